#include "fieldvalue.h"
#include "issuebill.h"
#include "messages.h"
#include "tdata.h"
#include "testregistry.h"
#include "testserver.h"

#include <QMutex>
#include <QSet>
#include <QTest>
#include <atomic>
#include <thread>

namespace
{

constexpr int Clients = 20;
constexpr int BillsPerClient = 5;

// The lines of bill `n` of a client: one to four lines, so a bill cut short shows.
QList<std::pair<int, int>> linesOf(int client, int n)
{
    QList<std::pair<int, int>> lines;
    for (int l = 0; l <= (client + n) % 4; ++l)
        lines.append({l + 1, client * 100 + n * 10 + l + 1}); // specification, pieces
    return lines;
}

// One operator's program: its own connection, saving its bills one after the other.
void runClient(const ConnectionOptions &options, int client, std::atomic<int> &saved)
{
    Tdata data;
    data.RADO().open(options);
    data.loginState().setOperator(100 + client, QStringLiteral("操作员%1").arg(client), -1,
                                  QString(), QString(), QString());
    IssueBill bill(data);
    for (int n = 0; n < BillsPerClient; ++n) {
        bill.LoadBill(0);
        bill.editHeader();
        bill.ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
        bill.ADO_zz().fieldByName("bz")->setString(QStringLiteral("%1-%2").arg(client).arg(n));
        bill.setContract(1);
        for (const auto &[specification, pieces] : linesOf(client, n)) {
            bill.addLine();
            bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specification);
            bill.ADO_mx().fieldByName("sl")->setInteger(pieces);
            bill.ADO_mx().post();
        }
        bill.internalFreight = QString::number(n);
        if (bill.save())
            ++saved;
    }
}

} // namespace

class TestBillConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void twentyClientsSaveWholeBills_data() { addBackendRows(); }
    void twentyClientsSaveWholeBills();
};

void TestBillConcurrency::twentyClientsSaveWholeBills()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, true);
    QMutex lock;
    QStringList failures;
    Messages::setInterceptor([&](const Messages::Shown &s) {
        if (s.text != u"保存成功!") {
            QMutexLocker locker(&lock);
            failures << s.text;
        }
        return Messages::Answer::Ok;
    });
    std::atomic<int> saved = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c)
        clients.emplace_back(runClient, server.options(), c, std::ref(saved));
    for (std::thread &t : clients)
        t.join();
    Messages::setInterceptor({});
    QCOMPARE(failures, QStringList());
    QCOMPARE(saved.load(), Clients * BillsPerClient);

    const auto rado = server.connect();
    const ResultSet bills = rado->query(
        "select h.dj_bh,h.fldzbh,h.bz,(select count(*) from fldmxz m where m.dj_bh=h.dj_bh) as n,"
        "(select sum(sl) from fldmxz m where m.dj_bh=h.dj_bh) as pieces,"
        "(select count(*) from nbys t where t.dj_bh=h.dj_bh and t.djlx='FL') as transport,"
        "(select count(*) from oper_log o where o.dj_bh=h.dj_bh) as logs "
        "from fldzz h where h.kpr like '操作员%'");
    QCOMPARE(bills.rows.size(), Clients * BillsPerClient);
    QSet<QString> numbers;
    for (int i = 0; i < bills.rows.size(); ++i) {
        numbers << bills.value(i, "fldzbh").toString();
        const QStringList owner = bills.value(i, "bz").toString().split(u'-');
        const QList<std::pair<int, int>> lines = linesOf(owner[0].toInt(), owner[1].toInt());
        int pieces = 0;
        for (const auto &line : lines)
            pieces += line.second;
        QCOMPARE(bills.value(i, "n").toInt(), lines.size());
        QCOMPARE(fieldvalue::toInteger(bills.value(i, "pieces")), pieces);
        QCOMPARE(bills.value(i, "transport").toInt(), 1);
        QCOMPARE(bills.value(i, "logs").toInt(), 1);
    }
    QCOMPARE(numbers.size(), Clients * BillsPerClient);
}

QINTRA_TEST(TestBillConcurrency)
#include "tst_billconcurrency.moc"
