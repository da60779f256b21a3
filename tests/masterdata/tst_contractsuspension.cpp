#include "contractfixture.h"
#include "contractsuspension.h"
#include "decimaltext.h"
#include "lockwatch.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QTest>
#include <atomic>
#include <map>
#include <thread>

using namespace suspension;

namespace
{

constexpr int Contract = 1; // the demonstration lease with 钢管, 扣件 and 钢模板

QDate may(int day)
{
    return QDate(2024, 5, day);
}

Draft draftOf(int id, const QDate &start, const QDate &end, QList<Material> materials = {})
{
    return {{id, Contract, may(1), QString(), start, end}, materials};
}

// A draft saved as the window saves it, inside the caller's transaction: its rows taken, then
// written.
int save(RemoteConnection &connection, const Draft &draft, const QString &maker)
{
    take(connection, draft.bill.contract, draft.bill.id);
    return write(connection, draft, maker);
}

// The credits a contract's materials earned over a period, as the ledger would answer them.
RentByMaterial rents(const QMap<QString, Decimal> &byName)
{
    return [byName](const QString &name) { return byName.value(name); };
}

} // namespace

// The suspension bills of a contract: the overlap refusal with the end day counted, the
// credits of checked and unchecked materials, a re-save keeping its booking date and maker,
// and the undo.
class TestContractSuspension : public QObject
{
    Q_OBJECT

    // One company per backend for the whole run; every case works in a transaction it
    // rolls back, over the 5–10 May bill made once.
    std::map<TestServer::Backend, std::unique_ptr<ContractServer>> m_servers;
    std::map<TestServer::Backend, int> m_mayBill;

    RemoteConnection &company(TestServer::Backend backend)
    {
        auto &server = m_servers[backend];
        if (!server) {
            server = std::make_unique<ContractServer>(backend);
            Transaction t(server->rado());
            m_mayBill[backend] = save(server->rado(), draftOf(0, may(5), may(10)), "张伟");
            t.commit();
        }
        return server->rado();
    }

    static QString refusal(RemoteConnection &c, const Draft &draft)
    {
        Transaction t(c);
        try {
            save(c, draft, QStringLiteral("李明"));
        } catch (const SaveRefused &e) {
            return e.message();
        }
        return QString();
    }

private slots:
    void overlap_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("refused");
        const struct {
            const char *name;
            int start, end;
            bool refused;
        } cases[] = {
            {"its end day inside", 8, 20, true},
            {"around it", 1, 31, true},
            {"inside it", 6, 7, true},
            {"sharing the end day", 10, 20, true},
            {"sharing the first day", 1, 5, true},
            {"the day after", 11, 20, false},
            {"the days before", 1, 4, false},
        };
        for (TestServer::Backend b : TestServer::backends())
            for (const auto &c : cases)
                QTest::addRow("%s: %s", qPrintable(TestServer::backendName(b)), c.name)
                    << b << may(c.start) << may(c.end) << c.refused;
    }

    void overlap()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(bool, refused);
        RemoteConnection &c = company(backend);
        QCOMPARE(refusal(c, draftOf(0, start, end)),
                 refused ? QStringLiteral("系统不充许报停时间存在交叉！") : QString());
    }

    // Two operators saving overlapping periods at once: the second waits for the first's
    // hold on the contract, then sees its bill and is refused, so both never pass the check.
    void twoSaversKeptApart_data() { addBackendRows(); }

    void twoSaversKeptApart()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        Transaction first(db.rado());
        save(db.rado(), draftOf(0, may(15), may(20)), QStringLiteral("张伟"));
        std::atomic<bool> done = false;
        QString second;
        std::thread other([&] {
            const auto connection = db.server->connect();
            try {
                Transaction t(*connection);
                save(*connection, draftOf(0, may(18), may(25)), QStringLiteral("李明"));
                t.commit();
            } catch (const SaveRefused &e) {
                second = e.message();
            } catch (const std::exception &e) {
                second = QString::fromUtf8(e.what());
            }
            done = true;
        });
        const bool waited = LockWatch(*db.server).waiting(1) && !done;
        first.commit();
        other.join();
        QVERIFY(waited);
        QCOMPARE(second, QStringLiteral("系统不充许报停时间存在交叉！"));
        QCOMPARE(db.rado()
                     .query(QStringLiteral("select dj_bh from ptdzz where ht_bh=:h"),
                            {{QStringLiteral("h"), Contract}})
                     .rows.size(),
                 1);
    }

    // The bill itself is left out of the check, and a re-save keeps who booked it and when.
    void resaveKeepsBookingAndMaker_data() { addBackendRows(); }

    void resaveKeepsBookingAndMaker()
    {
        QFETCH(TestServer::Backend, backend);
        RemoteConnection &c = company(backend);
        const int id = m_mayBill[backend];
        Transaction t(c);
        Draft d = draftOf(id, may(5), may(12));
        d.bill.booked = may(20);
        QCOMPARE(save(c, d, QStringLiteral("李明")), id);
        const auto saved = bill(c, id);
        QVERIFY(saved);
        QCOMPARE(saved->end, may(12));
        QCOMPARE(saved->booked, may(1));
        QCOMPARE(saved->maker, QStringLiteral("张伟"));
    }

    // Only checked materials get a line, each with the credit of the last computation.
    void linesOfCheckedMaterials_data() { addBackendRows(); }

    void linesOfCheckedMaterials()
    {
        QFETCH(TestServer::Backend, backend);
        RemoteConnection &c = company(backend);
        Transaction t(c);
        QList<Material> materials = materialsOf(c, Contract, 0);
        QCOMPARE(materials.size(), 3);
        materials[1].checked = false;
        QMap<QString, Decimal> rent;
        for (const Material &m : materials)
            rent.insert(m.name, dec("123.4567"));
        computeCredits(materials, rents(rent));
        QCOMPARE(materials[1].credit, Decimal());
        const int id = save(c, draftOf(0, may(20), may(25), materials), "张伟");
        const QList<Material> loaded = materialsOf(c, Contract, id);
        for (int i = 0; i < loaded.size(); ++i) {
            QCOMPARE(loaded[i].checked, i != 1);
            QCOMPARE(loaded[i].credit, i != 1 ? dec("-123.4567") : Decimal());
        }
        QCOMPARE(spanText(*bill(c, id)), QStringLiteral("2024-05-20 - 2024-05-25"));
    }

    // A checked material whose credit was never computed cannot be saved as 0 by mistake.
    void uncomputedCreditRefused_data() { addBackendRows(); }

    void uncomputedCreditRefused()
    {
        QFETCH(TestServer::Backend, backend);
        RemoteConnection &c = company(backend);
        QCOMPARE(refusal(c, draftOf(0, may(20), may(25), materialsOf(c, Contract, 0))),
                 QStringLiteral("请先按“报停”计算应扣报停费！"));
        QCOMPARE(billsOf(c, Contract).size(), 1);
    }

    void undoRemovesBillAndLines_data() { addBackendRows(); }

    void undoRemovesBillAndLines()
    {
        QFETCH(TestServer::Backend, backend);
        RemoteConnection &c = company(backend);
        Transaction t(c);
        QList<Material> materials = materialsOf(c, Contract, 0);
        computeCredits(materials, rents({}));
        const int id = save(c, draftOf(0, may(20), may(25), materials), "张伟");
        undo(c, id);
        QVERIFY(!bill(c, id));
        QVERIFY(c.query("select * from ptdmxz where dj_bh=:d", {{"d", id}}).rows.isEmpty());
        QCOMPARE(billsOf(c, Contract).size(), 1);
    }

    // A window's bill save without the window: a bill without a contract is refused in the
    // operator's words before anything is begun; the undo asks first, leaves the bill on "否",
    // and on "是" takes the bill, its lines and the key row its save left.
    void billSaveAsksBeforeUndo_data() { addBackendRows(); }

    void billSaveAsksBeforeUndo()
    {
        QFETCH(TestServer::Backend, backend);
        ContractServer db(backend);
        RemoteConnection &c = db.rado();
        BillSave bills(*db.data);
        VoiceRecorder voice;
        Draft draft = draftOf(0, may(20), may(25), materialsOf(c, Contract, 0));
        computeCredits(draft.materials, rents({}));
        draft.bill.contract = 0;
        QVERIFY(!bills.save(draft, voice));
        draft.bill.contract = Contract;
        QVERIFY(bills.save(draft, voice));
        const int id = draft.bill.id;
        QVERIFY(id > 0);
        const auto keyRows = [&] {
            return c
                .query(QStringLiteral("select count(*) from save_key where doc_table='ptdzz' "
                                      "and doc_id=:d"),
                       {{QStringLiteral("d"), id}})
                .rows.value(0)
                .value(0)
                .toInt();
        };
        QCOMPARE(keyRows(), 1);
        voice.answer = false;
        QVERIFY(!bills.undo(draft, voice));
        QVERIFY(bill(c, id));
        voice.answer = true;
        QVERIFY(bills.undo(draft, voice));
        QVERIFY(!bill(c, id));
        QVERIFY(c.query("select * from ptdmxz where dj_bh=:d", {{"d", id}}).rows.isEmpty());
        QCOMPARE(keyRows(), 0);
        const QString question = QStringLiteral("你真的要撤消这份报停单吗？");
        QCOMPARE(voice.texts(),
                 (QStringList{QStringLiteral("对不起，你没有输入合同编号！"), question, question}));
        QCOMPARE(voice.said.first().tone, OperatorVoice::Tone::Error);
    }

    // Lease-out rent gives a negative credit, a sublease's negative rent a positive one.
    void credit_data()
    {
        QTest::addColumn<Decimal>("rent");
        QTest::addColumn<Decimal>("expected");
        QTest::newRow("lease out") << dec("123.4567") << dec("-123.4567");
        QTest::newRow("sublease") << dec("-80.5") << dec("80.5");
        QTest::newRow("no rent") << Decimal() << Decimal();
    }

    void credit()
    {
        QFETCH(Decimal, rent);
        QFETCH(Decimal, expected);
        QCOMPARE(suspension::credit(rent), expected);
    }
};

QINTRA_TEST(TestContractSuspension)
#include "tst_contractsuspension.moc"
