/*
 * Runs many operators' bill saves at once, each thread on its own connection to a test server,
 * then reads the tables back to check that every save landed whole or not at all. linesOf gives
 * each client and round a fixed set of lines, and writeRound stores the pair as the remark
 * "client-round". A check can then split a stored remark and recompute the exact lines and piece
 * total the bill must hold. One test has twenty clients save five new issue bills each, one has
 * two operators resave a bill held by a third connection, and one has twenty clients change and
 * delete eight shared bills before matching the stock against the bills left. Message boxes are
 * intercepted or collected, so an unexpected one fails the test.
 */
#include "billoperators.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "lockwatch.h"
#include "messages.h"
#include "stockrule.h"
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

// Twenty clients of five bills each: the first test expects exactly 100 successful saves, 100
// bills and 100 distinct numbers.
constexpr int Clients = 20;
constexpr int BillsPerClient = 5;

// The lines of bill `n` of a client: one to four lines, so a bill cut short shows.
QList<std::pair<int, int>> linesOf(int client, int n)
{
    QList<std::pair<int, int>> lines;
    // The line count is (client + n) % 4 + 1, and the pieces encode client, round and line. Client
    // 3, round 2 gives (3+2)%4 = 1, so two lines, {1, 321} and {2, 322}, 643 pieces in all.
    // Specifications always run from 1 upward, the order the checks read lines back in.
    for (int l = 0; l <= (client + n) % 4; ++l)
        lines.append({l + 1, client * 100 + n * 10 + l + 1}); // specification, pieces
    return lines;
}

// Marks the bill in edit "client-n" and adds the lines of client `client`'s round `n`.
void writeRound(BillFrame &bill, int client, int n)
{
    // The remark is what the checks split on '-' to rebuild the expected lines; the caller must
    // already have the header in edit.
    bill.ADO_zz().fieldByName("bz")->setString(QStringLiteral("%1-%2").arg(client).arg(n));
    for (const auto &[specification, pieces] : linesOf(client, n)) {
        // Each line is added, filled and posted before the next addLine, so the line set holds one
        // finished record per specification.
        bill.addLine();
        bill.ADO_mx().fieldByName("clgg_bh")->setInteger(specification);
        bill.ADO_mx().fieldByName("sl")->setInteger(pieces);
        bill.ADO_mx().post();
    }
    bill.internalFreight = QString::number(n);
}

// One operator's program: its own connection, saving its bills one after the other.
void runClient(const ConnectionOptions &options, int client, std::atomic<int> &saved)
{
    // A Tdata per thread, so no connection or login state is shared between the clients.
    Tdata data;
    data.RADO().open(options);
    // Operator 100 + client, named with the prefix that the verification query later selects bills
    // by in kpr.
    data.loginState().setOperator(100 + client, QStringLiteral("操作员%1").arg(client), -1,
                                  QString(), QString(), QString());
    IssueBill bill(data);
    for (int n = 0; n < BillsPerClient; ++n) {
        // Loaded with id 0 before every round; the later check of 100 distinct bills and numbers
        // expects each round to save a new bill rather than the previous one again.
        bill.LoadBill(0);
        bill.editHeader();
        bill.ADO_zz().fieldByName("fhr")->setString(QStringLiteral("刘芳"));
        bill.setContract(1);
        writeRound(bill, client, n);
        // A failed save is not reported here: it shows as a shortfall in `saved` and as a captured
        // box text.
        if (bill.save())
            ++saved;
    }
}

// Opens saved bill `id` and changes its remark to `tag` and its one line to `pieces`.
void changeBill(BillFrame &bill, int id, const QString &tag, const QString &pieces)
{
    // beginEditing comes before editHeader, and only the first line is put in edit and changed, so
    // a bill with more lines keeps the others as they were.
    bill.LoadBill(id);
    bill.beginEditing();
    bill.editHeader();
    bill.ADO_zz().fieldByName("bz")->setString(tag);
    bill.ADO_mx().first();
    bill.ADO_mx().edit();
    bill.ADO_mx().fieldByName("sl")->setText(pieces);
    bill.ADO_mx().post();
}

} // namespace

class TestBillConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void twentyClientsSaveWholeBills_data() { addBackendRows(); }
    void twentyClientsSaveWholeBills();
    void twoSavesOfOneBillFollowEachOther_data();
    void twoSavesOfOneBillFollowEachOther();
    void twentyClientsShareBills_data() { addBackendRows(); }
    void twentyClientsShareBills();
};

// Each of the twenty threads saves five new bills. Afterwards every operator bill must hold
// exactly the lines its remark names, one transport row and one log row, under a number no other
// bill has.
void TestBillConcurrency::twentyClientsSaveWholeBills()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, true);
    QMutex lock;
    QStringList failures;
    // Called from the client threads, so the failure list is guarded by the mutex. Every box is
    // answered Ok so no thread waits on a dialog, and any text other than the save confirmation is
    // kept as a failure.
    Messages::setInterceptor([&](const Messages::Shown &s) {
        if (s.text != u"保存成功！") {
            QMutexLocker locker(&lock);
            failures << s.text;
        }
        return Messages::Answer::Ok;
    });
    // std::thread copies its arguments, so std::ref is what makes every client increment this one
    // counter.
    std::atomic<int> saved = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c)
        clients.emplace_back(runClient, server.options(), c, std::ref(saved));
    for (std::thread &t : clients)
        t.join();
    // Cleared only after every join, since a client may still show a box until it ends.
    Messages::setInterceptor({});
    QCOMPARE(failures, QStringList());
    QCOMPARE(saved.load(), Clients * BillsPerClient);

    const auto rado = server.connect();
    // One row per operator bill, with its line count, piece sum, transport rows of kind 'FL' and
    // log rows, each computed by a subquery.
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
        // A remark of "3-2" gives client 3, round 2: two expected lines and 643 pieces.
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
    // Distinct fldzbh values: two saves that drew the same bill number would leave fewer than 100.
    QCOMPARE(numbers.size(), Clients * BillsPerClient);
}

// One row per backend and bill kind; the kind travels as an int and is cast back to BillKind::Id
// in the test.
void TestBillConcurrency::twoSavesOfOneBillFollowEachOther_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("kind");
    for (TestServer::Backend backend : TestServer::backends())
        for (BillKind::Id kind : {BillKind::Issue, BillKind::Storage, BillKind::Transfer})
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(backend)),
                          billkinds::of(kind).caption)
                << backend << int(kind);
}

// A third connection holds the bill's header while two operators save it, one after the other:
// when it lets go, the saves follow each other and the later one's lines stand alone.
void TestBillConcurrency::twoSavesOfOneBillFollowEachOther()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, kind);
    TestServer server(backend, true);
    const BillKind &k = billkinds::of(BillKind::Id(kind));
    OperatorBoxes boxes;
    // The bill to resave is created and saved in its own scope, so that operator and its
    // connection are gone before the header is held.
    int id = 0;
    {
        BillOperator first(server.options());
        const std::unique_ptr<BillFrame> bill = frameOf(first.data, k.id);
        startBill(*bill, QStringLiteral("5"));
        QVERIFY(bill->save());
        id = bill->CurDjBh();
    }
    // The waiting results are checked only after the rollback and both joins. A failed QVERIFY
    // before the joins would return with joinable threads, and destroying a joinable std::thread
    // ends the program.
    const LockWatch watch(server);
    const auto holder = server.connect();
    holder->begin();
    // A no-op update of the header row inside an open transaction keeps that row locked until the
    // rollback.
    holder->exec(QStringLiteral("update %1 set bz=bz where dj_bh=:id").arg(QLatin1String(k.header)),
                 {{"id", id}});
    std::atomic<int> saved = 0;
    const auto resave = [&](const QString &tag, const QString &pieces) {
        BillOperator op(server.options());
        const std::unique_ptr<BillFrame> bill = frameOf(op.data, k.id);
        changeBill(*bill, id, tag, pieces);
        if (bill->save())
            ++saved;
    };
    // B starts only after A is seen waiting, so A is first in line for the lock; the stored
    // remark, not this order, decides which pieces are expected.
    std::thread a(resave, QStringLiteral("A"), QStringLiteral("10"));
    const bool aWaits = watch.waiting(1);
    std::thread b(resave, QStringLiteral("B"), QStringLiteral("20"));
    const bool bothWait = watch.waiting(2);
    // Rollback releases the row without any change, letting the two saves run one after the other.
    holder->rollback();
    a.join();
    b.join();
    QVERIFY(aWaits && bothWait);
    QCOMPARE(boxes.others(), QStringList());
    QCOMPARE(saved.load(), 2);

    const auto rado = server.connect();
    // Shadows the namespace linesOf: it returns the pieces of a bill's lines, sorted and
    // normalized so that 10.00 reads as "10".
    const auto linesOf = [&](int bill) {
        QStringList pieces;
        const ResultSet r =
            rado->query(QStringLiteral("select sl from %1 where dj_bh=:id order by sl")
                            .arg(QLatin1String(k.lines)),
                        {{"id", bill}});
        for (const QVariantList &row : r.rows)
            pieces << fieldvalue::toDecimal(row[0]).normalized().toString();
        return pieces;
    };
    // The remark left in the header names the save that committed last; it is trimmed in case the
    // column pads it.
    const QString later =
        rado->query(
                QStringLiteral("select bz from %1 where dj_bh=:id").arg(QLatin1String(k.header)),
                {{"id", id}})
            .rows[0][0]
            .toString()
            .trimmed();
    // Exactly one line, carrying the later save's pieces: the earlier save's line must not remain
    // beside it.
    QCOMPARE(linesOf(id), QStringList{later == u"A" ? QStringLiteral("10") : QStringLiteral("20")});
    if (k.id == BillKind::Transfer) {
        // A transfer's paired bill (db_lx 2, linked by dcd_dj_bh) must carry the same lines as the
        // bill itself.
        const int in =
            rado->query("select dj_bh from dbdzz where dcd_dj_bh=:id and db_lx=2", {{"id", id}})
                .rows[0][0]
                .toInt();
        QCOMPARE(linesOf(in), linesOf(id));
    } else {
        // Other kinds keep exactly one transport row, matched by the kind's prefix.
        QCOMPARE(fieldvalue::toInteger(
                     rado->query("select count(*) from nbys where dj_bh=:id and djlx=:lx",
                                 {{"id", id}, {"lx", QLatin1String(k.prefix)}})
                         .rows[0][0]),
                 1);
    }
}

namespace
{

// Eight shared bills: clients delete only the even-indexed four, so four are left.
constexpr int SharedBills = 8;

// Replaces the lines of issue bill `bill` by those of client `client`'s round `n`.
void fillShared(BillFrame &bill, int client, int n)
{
    bill.editHeader();
    // Goes back to the first line before each removal until no line is left; an already empty bill
    // skips the loop.
    while (!bill.ADO_mx().isEmpty()) {
        bill.ADO_mx().first();
        bill.removeLine();
    }
    writeRound(bill, client, n);
}

// A client that opens the shared bills in turn and changes or deletes each one it finds.
void shareBills(const ConnectionOptions &options, int client, const QList<int> &ids)
{
    BillOperator op(options);
    const std::unique_ptr<BillFrame> bill = frameOf(op.data, BillKind::Issue);
    for (int n = 0; n < BillsPerClient; ++n) {
        // Half of the bills are deleted by some client at some point, the others never.
        const int shared = (client * 3 + n) % int(ids.size());
        bill->LoadBill(ids[shared]);
        // A bill that another client deleted loads without a header row and is passed over.
        if (!bill->hasHeaderRow())
            continue;
        // Only even indices are ever deleted, and each of 0, 2, 4 and 6 meets the condition for
        // some client: 0 at client 0 round 0, 2 at client 6 round 0, 4 at client 8 round 4, and 6
        // at client 4 round 2. Odd bills are only ever rewritten.
        if (shared % 2 == 0 && (client + n) % 3 == 0) {
            bill->remove();
            continue;
        }
        bill->beginEditing();
        // The whole line set is replaced and the remark set to this client and round, so a
        // survivor can be checked against a single writer.
        fillShared(*bill, client, n);
        // The result is not checked, because a save may run into a deleting client; the end state
        // is verified instead.
        bill->save();
    }
}

// Pieces of the company's stock rule per specification in 江宁总仓.
QMap<int, qint64> stockOf(RemoteConnection &rado)
{
    QMap<int, qint64> stock;
    // Pieces per specification under the stock rule for warehouse 1, rounded to whole pieces; a
    // specification with no row is absent from the map.
    const ResultSet r = rado.query(StockRule().perSpecification(), {{"ck_bh", 1}});
    for (int i = 0; i < r.rows.size(); ++i)
        stock[r.value(i, "clgg_bh").toInt()] =
            fieldvalue::toDecimal(r.value(i, "sl")).rounded(0).toInt64Truncated();
    return stock;
}

} // namespace

// Twenty clients change and delete the same bills: each bill ends whole, as one client's save
// wrote it, or gone with everything it had; the stock is the sum of the bills left.
void TestBillConcurrency::twentyClientsShareBills()
{
    QFETCH(TestServer::Backend, backend);
    TestServer server(backend, true);
    OperatorBoxes boxes;
    const auto rado = server.connect();
    // Stock before the shared bills exist. Each surviving bill's pieces are taken off it below, so
    // deleted bills must have given their pieces back.
    QMap<int, qint64> stock = stockOf(*rado);
    QList<int> ids;
    {
        BillOperator first(server.options());
        const std::unique_ptr<BillFrame> bill = frameOf(first.data, BillKind::Issue);
        for (int i = 0; i < SharedBills; ++i) {
            startBill(*bill, QStringLiteral("1"));
            // Seeded as clients 20 to 27, round 0, so a bill that no thread rewrote is still
            // recognised: i = 3 gives client 23, (23+0)%4 = 3, four lines.
            fillShared(*bill, Clients + i, 0);
            QVERIFY(bill->save());
            ids << bill->CurDjBh();
        }
    }
    std::vector<std::thread> clients;
    for (int c = 0; c < Clients; ++c)
        clients.emplace_back(shareBills, server.options(), c, ids);
    for (std::thread &t : clients)
        t.join();
    // The only box a client may see is the deleted-document one, from meeting a bill that another
    // client removed.
    for (const QString &text : boxes.others())
        QCOMPARE(text, documentheader::deletedDocument());

    int left = 0;
    for (const int id : ids) {
        const ResultSet header = rado->query("select bz from fldzz where dj_bh=:id", {{"id", id}});
        const ResultSet lines = rado->query(
            "select clgg_bh,sl from fldmxz where dj_bh=:id order by clgg_bh", {{"id", id}});
        const qint64 transport = fieldvalue::toInteger(
            rado->query("select count(*) from nbys where dj_bh=:id and djlx='FL'", {{"id", id}})
                .rows[0][0]);
        // A deleted bill must be gone along with its lines and its transport rows.
        if (header.rows.isEmpty()) {
            QCOMPARE(lines.rows.size(), 0);
            QCOMPARE(transport, 0);
            continue;
        }
        ++left;
        // Lines come back ordered by specification, the same ascending order that linesOf
        // produces, so the lists compare directly.
        const QStringList owner = header.rows[0][0].toString().trimmed().split(u'-');
        QList<std::pair<int, int>> written;
        for (const QVariantList &row : lines.rows)
            written.append({row[0].toInt(), int(fieldvalue::toInteger(row[1]))});
        const QList<std::pair<int, int>> expected = linesOf(owner[0].toInt(), owner[1].toInt());
        QCOMPARE(written, expected);
        QCOMPARE(transport, 1);
        for (const auto &[specification, pieces] : expected)
            stock[specification] -= pieces;
    }
    // Four of eight remain: exactly the odd-indexed bills.
    QCOMPARE(left, SharedBills / 2);
    QCOMPARE(stockOf(*rado), stock);
}

QINTRA_TEST(TestBillConcurrency)
#include "tst_billconcurrency.moc"
