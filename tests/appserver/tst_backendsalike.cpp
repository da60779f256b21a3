/*
 * Checks that SQL sent through the appserver gets the same answers on every backend
 * TestServer::backends() names, each case starting a fresh TestServer and connecting a client to
 * it. The data functions add one row per backend, crossed with each function's own cases. Several
 * tests walk a table of cases inside a single row and gather every mismatch into a list reported
 * at the end, so one run shows all the differences at once. Refusals arrive as RemoteError
 * exceptions, and their message is compared with the expected text.
 */
#include "decimal.h"
#include "directconnection.h"
#include "gbk.h"
#include "testregistry.h"
#include "testserver.h"
#include "unreadablefigures.h"

#include <QTest>

namespace
{

Decimal decimal(const char *text)
{
    // The optional is dereferenced unchecked, so this is only for literals written to parse.
    return *Decimal::parse(QString::fromLatin1(text));
}

QString chinese(int characters)
{
    // chinese(60), for example, is 120 GBK bytes.
    return QString(characters, QChar(0x6c49)); // 汉, two GBK bytes
}

} // namespace

// A client's SQL gets the same answers on SQLite and on PostgreSQL: a failure
// inside a transaction, money sums, counts of changed rows, document numbers.
class TestBackendsAlike : public QObject
{
    Q_OBJECT

private slots:
    // With its values bound, a statement run again is the one the server prepared the
    // first time, and goes to the database together with its savepoint.
    void aFailedStatementLeavesTheTransactionGoing_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<bool>("bound");
        // One row for each backend, with the values written into the SQL text and with them bound.
        for (TestServer::Backend b : TestServer::backends())
            for (const bool bound : {false, true})
                QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                              bound ? "bound" : "literal")
                    << b << bound;
    }
    void aFailedStatementLeavesTheTransactionGoing()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, bound);
        TestServer server(backend);
        auto c = server.connect();
        // Bound, k goes as the named parameter :k; literal, the number is written into the SQL
        // text.
        const auto insert = [&](int k) {
            if (bound)
                c->exec(QStringLiteral("insert into kept (k) values (:k)"), {{"k", k}});
            else
                c->exec(QStringLiteral("insert into kept (k) values (%1)").arg(k));
        };
        c->exec(QStringLiteral("create table kept (k integer primary key)"));
        c->begin();
        insert(1);
        try {
            // A second 1 breaks the primary key, so this insert must throw.
            insert(1);
            QFAIL("a duplicate key was taken");
        } catch (const RemoteError &e) {
            // Only a readable message of more than five characters is asked for, not its wording.
            QVERIFY2(e.message().size() > 5, qPrintable(e.message()));
        }
        // This insert succeeding shows the transaction is still open after the failed statement.
        insert(2);
        QCOMPARE(c->commit(), 0);
        const ResultSet r = c->query(QStringLiteral("select k from kept order by k"));
        // Both 1 and 2 are kept: the failed statement undid only itself, not the insert before it.
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.rows[0][0].toLongLong(), 1);
        QCOMPARE(r.rows[1][0].toLongLong(), 2);
    }

    void moneySumsAreExact_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<Decimal>("expected");
        struct Case {
            const char *name;
            const char *sql;
            const char *expected;
        };
        // Traced with the four values inserted below: sum 1234567.891 + 2469136.782 + 0.1 + 0.4 =
        // 3703705.173; avg that over 4 = 925926.29325, more places than the column's four; max −
        // min = 2469136.782 − 0.1 = 2469136.682; the window's pair sums in je order are 0.1, 0.5,
        // 1234568.291 and 3703704.673, the last being the max.
        const Case cases[] = {
            {"sum", "select sum(je) from money", "3703705.173"},
            {"avg", "select avg(je) from money", "925926.29325"},
            {"sum of a product", "select sum(je * 3) from money", "11111115.519"},
            {"difference", "select max(je) - min(je) from money", "2469136.682"},
            {"window",
             "select max(s) from (select sum(je) over (order by je rows 1 preceding) s "
             "from money) w",
             "3703704.673"},
        };
        for (TestServer::Backend b : TestServer::backends())
            for (const Case &c : cases)
                QTest::newRow(qPrintable(TestServer::backendName(b) + u' ' + QLatin1String(c.name)))
                    << b << QString::fromLatin1(c.sql) << decimal(c.expected);
    }
    void moneySumsAreExact()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, sql);
        QFETCH(Decimal, expected);
        TestServer server(backend);
        auto c = server.connect();
        c->exec(QStringLiteral("create table money (je numeric(18,4))"));
        for (const char *je : {"1234567.891", "2469136.782", "0.1", "0.4"})
            c->exec(QStringLiteral("insert into money (je) values (:je)"),
                    {{"je", QVariant::fromValue(decimal(je))}});
        const ResultSet r = c->query(sql);
        // The column type is checked as well as the value, so a sum that came back as a double
        // would fail here.
        QCOMPARE(r.columns[0].type, ColumnType::Decimal);
        QCOMPARE(r.rows[0][0].value<Decimal>(), expected);
    }

    void aStatementEndingInASemicolonRuns_data() { addBackendRows(); }
    void aStatementEndingInASemicolonRuns()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        // The ck table is not created here, so it must already exist in the server's database; the
        // trailing semicolon must not make the statement fail.
        const ExecResult r = c->exec(QStringLiteral("insert into ck (ckbh, ckmc) values (:b, :m);"),
                                     {{"b", "C9"}, {"m", QStringLiteral("九号仓")}});
        QCOMPARE(r.rowsAffected, 1);
        QVERIFY(r.newId.toLongLong() > 0);
    }

    void definitionsChangeNoRows_data() { addBackendRows(); }
    void definitionsChangeNoRows()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        c->exec(QStringLiteral("create table t (k integer)"));
        // Three rows inserted must count 3; the index and an update that matches nothing must each
        // count 0.
        QCOMPARE(c->exec(QStringLiteral("insert into t (k) values (1), (2), (3)")).rowsAffected, 3);
        QCOMPARE(c->exec(QStringLiteral("create index t_k on t (k)")).rowsAffected, 0);
        QCOMPARE(c->exec(QStringLiteral("update t set k = k where k > 5")).rowsAffected, 0);
    }

    // A number beyond its column's precision is refused in the same words on both backends,
    // naming the column, and the row keeps what it held; the largest number that fits is kept.
    void decimalsBeyondTheirColumnAreRefused_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("column");
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<bool>("refused");
        struct Case {
            const char *name;
            const char *write;
            const char *read;
            const char *column;
            const char *value;
            bool refused;
        };
        const char *lineIn = "insert into dbdmxz (dj_bh, sl) values (7, :v)";
        const char *lineRead = "select sl from dbdmxz where dj_bh=7";
        // The cases place sl's limit at 10^14, tzzf's at 10^11, and clyf's and df's at 10^15;
        // refused rows sit at or beyond a limit, kept rows just below it.
        const Case cases[] = {
            {"quantity fits", lineIn, lineRead, "sl", "99999999999999.5", false},
            {"quantity at its limit", lineIn, lineRead, "sl", "100000000000000", true},
            {"quantity 10^15", lineIn, lineRead, "sl", "1000000000000000", true},
            {"quantity below its negative limit", lineIn, lineRead, "sl", "-100000000000000.5",
             true},
            {"price fits", "update gs_tz set tzzf=:v", "select tzzf from gs_tz", "tzzf",
             "99999999999.5", false},
            {"price at its limit", "update gs_tz set tzzf=:v", "select tzzf from gs_tz", "tzzf",
             "100000000000", true},
            {"money fits", "update gs_tz set clyf=:v", "select clyf from gs_tz", "clyf",
             "999999999999999", false},
            {"money at its limit", "update gs_tz set clyf=:v", "select clyf from gs_tz", "clyf",
             "1000000000000000", true},
            {"three decimals at their limit", "update gs_tz set df=:v", "select df from gs_tz",
             "df", "-1000000000000000", true},
        };
        for (TestServer::Backend b : TestServer::backends())
            for (const Case &c : cases)
                QTest::newRow(qPrintable(TestServer::backendName(b) + u' ' + QLatin1String(c.name)))
                    << b << QString::fromLatin1(c.write) << QString::fromLatin1(c.read)
                    << QString::fromLatin1(c.column) << decimal(c.value) << c.refused;
    }
    void decimalsBeyondTheirColumnAreRefused()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, write);
        QFETCH(QString, read);
        QFETCH(QString, column);
        QFETCH(Decimal, value);
        QFETCH(bool, refused);
        TestServer server(backend);
        auto c = server.connect();
        // Read before the write, so a refused write can be shown to have changed nothing.
        const ResultSet before = c->query(read);
        try {
            c->exec(write, {{"v", QVariant::fromValue(value)}});
            QVERIFY2(!refused, "kept a number beyond its column");
        } catch (const RemoteError &e) {
            QVERIFY2(refused, qPrintable(e.detail()));
            // The refusal names the column and echoes the value as Decimal::toString() writes it.
            QCOMPARE(e.message(), QStringLiteral("“%1”数值超出了允许的范围（%2），没有保存")
                                      .arg(column, value.toString()));
        }
        const ResultSet after = c->query(read);
        if (refused) {
            QCOMPARE(after.rows, before.rows);
        } else {
            QCOMPARE(after.rows.size(), 1);
            // The read must equal the exact value, so 99999999999999.5 must not come back rounded.
            QCOMPARE(after.rows[0][0].value<Decimal>(), value);
        }
    }

    // A row holding a figure its column cannot hold (written by hand beside the appserver: an
    // infinity on SQLite, NaN on PostgreSQL) is taken by setting a column to itself, has its
    // other columns written and is deleted; a value written beyond its column is refused still,
    // in that row too.
    void aRowWithASpoiledFigureIsTakenAndDeleted_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        // A kind gets a row only for the backends where unreadablefigures::held() says it can be
        // stored.
        for (TestServer::Backend b : TestServer::backends())
            for (int k = 0; k < int(std::size(unreadablefigures::kinds)); ++k)
                if (unreadablefigures::held(b, unreadablefigures::kinds[k]))
                    QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)),
                                  unreadablefigures::kinds[k].name)
                        << b << k;
    }
    void aRowWithASpoiledFigureIsTakenAndDeleted()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        TestServer server(backend);
        auto c = server.connect();
        // Inserted through the client with jh=10; write() then spoils jh directly.
        c->exec("insert into jfk(dj_bh,djbh,jh,bz) values(7,'JF7',10,'')");
        QVERIFY(unreadablefigures::write(server, unreadablefigures::kinds[kind],
                                         QStringLiteral("jfk"), QStringLiteral("jh"),
                                         QStringLiteral("dj_bh=7")));
        c->begin();
        // Each self-assignment must count one row, including the one that sets the spoiled column
        // jh to itself.
        QCOMPARE(c->exec("update jfk set djbh=djbh where dj_bh=7").rowsAffected, 1);
        QCOMPARE(c->exec("update jfk set jh=jh where dj_bh=7").rowsAffected, 1);
        QCOMPARE(c->exec("update jfk set bz=:b where dj_bh=7", {{"b", "x"}}).rowsAffected, 1);
        c->commit();
        QCOMPARE(c->query("select bz from jfk where dj_bh=7").rows.value(0).value(0).toString(),
                 QStringLiteral("x"));
        // jfk.jh keeps 15 digits before the point.
        for (const char *beyond : {"update jfk set jh=1e16 where dj_bh=7",
                                   "update jfk set bz='y',jh=1e16 where dj_bh=7"}) {
            try {
                c->exec(QString::fromLatin1(beyond));
                QFAIL(beyond);
            } catch (const RemoteError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("数值超出了允许的范围")),
                         qPrintable(e.message()));
            }
        }
        QCOMPARE(c->query("select bz from jfk where dj_bh=7").rows.value(0).value(0).toString(),
                 QStringLiteral("x"));
        // The row must still be deletable, and the count after shows it gone.
        QCOMPARE(c->exec("delete from jfk where dj_bh=7").rowsAffected, 1);
        QCOMPARE(c->query("select count(*) from jfk where dj_bh=7").rows.value(0).value(0).toInt(),
                 0);
    }

    // A value bound into a column that cannot hold it is refused before either database
    // sees it, in the same words on both backends, and nothing of the statement is
    // written: a text longer than its column in GBK bytes (PostgreSQL's citext has no
    // length), a date that is no day (SQLite stored it, even into a NOT NULL column, and
    // read it back empty), a whole number beyond an integer column (SQLite kept it).
    void unfitValuesAreRefusedAlike_data() { addBackendRows(); }
    void unfitValuesAreRefusedAlike()
    {
        QFETCH(TestServer::Backend, backend);
        struct Case {
            const char *name;
            const char *write;
            const char *count;
            QVariant value;
            QString refusal; // empty: kept
        };
        const char *receipt = "insert into jf (ht_bh, bz) values (1, :v)";
        const char *receipts = "select count(*) from jf";
        const char *freight = "insert into nbys (rq, djbh, yf, cph, ysmdd) "
                              "values ('2026-01-05', 'X1', 0, 'A1', :v)";
        const char *freightDated =
            "insert into nbys (rq, djbh, yf, cph) values (:v, 'X1', 0, 'A1')";
        const char *freights = "select count(*) from nbys";
        const char *device = "insert into dev_ice (ht_bh, device_clgg_bh, tczf, yj, fkfs, gz, rs, "
                             "device_tech) values (1, 1, 0, 0, 1, 0, :v, 'T')";
        const char *deviceTech = "insert into dev_ice (ht_bh, device_clgg_bh, tczf, yj, fkfs, gz, "
                                 "rs, device_tech) values (1, 1, 0, 0, 1, 0, 1, :v)";
        const char *devices = "select count(*) from dev_ice";
        // Traced in GBK bytes: 60 characters are 120 bytes and fit bz's 120, 130 are 260 and do
        // not; 59 characters and an "a" are 119 bytes, and the five trailing blanks are not held
        // against the limit; 300 → 600 > 255, 30 + "x" → 61 > 60, 26 → 52 > 50, 71 → 142 > 140, 51
        // → 102 > 100. The largest 32-bit integer, 2147483647, is kept; 3000000000 is refused
        // whether bound as an integer, a Decimal or text.
        const Case cases[] = {
            {"receipt note of 60 characters", receipt, receipts, chinese(60), {}},
            {"receipt note of 130 characters", receipt, receipts, chinese(130),
             gbk::tooLongMessage(QStringLiteral("bz"), 120)},
            {"receipt note of 119 bytes and trailing blanks",
             receipt,
             receipts,
             QString(chinese(59) + QStringLiteral("a     ")),
             {}},
            {"freight destination of 300 characters", freight, freights, chinese(300),
             gbk::tooLongMessage(QStringLiteral("ysmdd"), 255)},
            {"labour contractor", "insert into nblwhtzl (cbf) values (:v)",
             "select count(*) from nblwhtzl", QString(chinese(30) + u'x'),
             gbk::tooLongMessage(QStringLiteral("cbf"), 60)},
            {"device technique", deviceTech, devices, chinese(26),
             gbk::tooLongMessage(QStringLiteral("device_tech"), 50)},
            {"project name in an update", "update htkzb set gcmc=:v", "select count(*) from htkzb",
             chinese(71), gbk::tooLongMessage(QStringLiteral("gcmc"), 140)},
            {"pallet bill note", "insert into tpdzz (ht_bh, bz) values (1, :v)",
             "select count(*) from tpdzz", chinese(51),
             gbk::tooLongMessage(QStringLiteral("bz"), 100)},
            {"freight dated 28 February", freightDated, freights, QStringLiteral("2026-02-28"), {}},
            {"freight dated 30 February", freightDated, freights, QStringLiteral("2026-02-30"),
             QStringLiteral("“rq”日期无效（2026-02-30），没有保存")},
            {"freight dated with words", freightDated, freights, QStringLiteral("next week"),
             QStringLiteral("“rq”日期无效（next week），没有保存")},
            {"freight dated with a time", freightDated, freights,
             QStringLiteral("2026-02-28 10:00"),
             QStringLiteral("“rq”日期无效（2026-02-28 10:00），没有保存")},
            {"device count of 2,147,483,647", device, devices, qint64(2147483647), {}},
            {"device count of 3,000,000,000", device, devices, qint64(3000000000),
             QStringLiteral("“rs”数值超出了允许的范围（3000000000），没有保存")},
            {"device count of 3,000,000,000 as a decimal", device, devices,
             QVariant::fromValue(decimal("3000000000")),
             QStringLiteral("“rs”数值超出了允许的范围（3000000000），没有保存")},
            {"device count of 3,000,000,000 as text", device, devices, QStringLiteral("3000000000"),
             QStringLiteral("“rs”数值超出了允许的范围（3000000000），没有保存")},
            {"device count in words", device, devices, QStringLiteral("three"),
             QStringLiteral("“rs”不是有效的整数（three），没有保存")},
        };
        TestServer server(backend);
        auto c = server.connect();
        // Gives the update case a row to change; an update leaves the count alone, so it is
        // expected to write 0 rows whether refused or not.
        c->exec(QStringLiteral("insert into htkzb (htbh) values ('H1')"));
        QStringList wrong; // every case that went otherwise, to see them all at once
        for (const Case &k : cases) {
            const QString count = QString::fromLatin1(k.count);
            const QString write = QString::fromLatin1(k.write);
            // Rows are counted before and after, so a refused statement that still wrote something
            // is caught.
            const qint64 before = c->query(count).rows.value(0).value(0).toLongLong();
            QString answer;
            try {
                c->exec(write, {{"v", k.value}});
            } catch (const RemoteError &e) {
                answer = e.message();
            }
            const qint64 after = c->query(count).rows.value(0).value(0).toLongLong();
            const bool inserting = write.startsWith(QLatin1String("insert"));
            const qint64 written = after - before;
            // One row is expected only from an insert that is kept; a refusal, or any update, must
            // add none.
            if (answer != k.refusal || written != (k.refusal.isEmpty() && inserting ? 1 : 0))
                wrong << QStringLiteral("%1: answered \"%2\", %3 row(s) written")
                             .arg(QString::fromLatin1(k.name), answer)
                             .arg(written);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // A value is kept alike on both backends: a truth value in a text column as "1" or "0",
    // money of many places rounded once from the exact value onto its column's places, a
    // date-time given for a date column as its day.
    void valuesAreKeptAlike_data() { addBackendRows(); }
    void valuesAreKeptAlike()
    {
        QFETCH(TestServer::Backend, backend);
        struct Case {
            const char *name;
            QVariant value;
            const char *column;
            QString kept; // as the column reads back, as text
        };
        // The money column keeps four places: 0.0000499… rounds down to 0.0000, the exact tie
        // 0.00005 to 0.0001, and −0.00005000…01 to −0.0001, all decided by digits well beyond what
        // a double holds.
        const Case cases[] = {
            {"true in a text column", true, "bz", QStringLiteral("1")},
            {"false in a text column", false, "bz", QStringLiteral("0")},
            {"money just below a tie past 20 places",
             QStringLiteral("0.00004999999999999999999999"), "fy", QStringLiteral("0.0000")},
            {"money at a tie past 20 places", QStringLiteral("0.00005000000000000000000000"), "fy",
             QStringLiteral("0.0001")},
            {"money just above a tie past 20 places",
             QStringLiteral("-0.00005000000000000000000001"), "fy", QStringLiteral("-0.0001")},
            {"a date-time in a date column", QDateTime(QDate(2026, 1, 31), QTime(15, 30)), "jfrq",
             QStringLiteral("2026-01-31")},
        };
        TestServer server(backend);
        auto c = server.connect();
        QStringList wrong;
        for (const Case &k : cases) {
            const QString column = QString::fromLatin1(k.column);
            // Emptied each time, so the select reads back only this case's row.
            c->exec(QStringLiteral("delete from jf"));
            c->exec(QStringLiteral("insert into jf (ht_bh, %1) values (1, :v)").arg(column),
                    {{"v", k.value}});
            const QVariant read =
                c->query(QStringLiteral("select %1 from jf").arg(column)).rows.value(0).value(0);
            // A Decimal is written by its own toString(), so the column's places show (0.0000, not
            // 0), and a date in ISO form, for one text to compare on both backends.
            const QString text =
                read.metaType() == QMetaType::fromType<Decimal>() ? read.value<Decimal>().toString()
                : read.metaType().id() == QMetaType::QDate ? read.toDate().toString(Qt::ISODate)
                                                           : read.toString();
            if (text != k.kept)
                wrong << QStringLiteral("%1: kept \"%2\"").arg(QLatin1String(k.name), text);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // The client is told a text column's length on both backends, so its fields refuse a
    // longer text before anything is sent; a computed text has none.
    void textColumnsTellTheirLength_data() { addBackendRows(); }
    void textColumnsTellTheirLength()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        for (int round = 0; round < 2; ++round) { // the second from what the server learnt
            const ResultSet r = c->query(QStringLiteral(
                "select j.bz, j.bzh, n.ysmdd, j.bz || 'x' as joined, n.cph from jf j "
                "left join nbys n on n.bh = j.jf_bh"));
            QList<int> sizes;
            for (const ColumnInfo &column : r.columns)
                sizes << column.size;
            // Expected sizes in column order: bz 120, bzh 20, ysmdd 255, the computed joined
            // column 0, cph 50.
            QCOMPARE(sizes, (QList<int>{120, 20, 255, 0, 50}));
        }
    }

    // A number drawn in a transaction that is then undone stays drawn, as a
    // sequence's does: the window that showed it may have printed it already.
    void aDocumentNumberIsNeverHandedOutTwice_data() { addBackendRows(); }
    void aDocumentNumberIsNeverHandedOutTwice()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        auto other = server.connect();
        // @xdjbh is passed in and read back from the procedure's outputs as the drawn number.
        const SqlParams params{{"@djlx", "FL"}, {"@gsbm", 1}, {"@xdjbh", "1"}};
        const auto draw = [&](RemoteConnection &on) {
            return on.callProc(QStringLiteral("Get_djbh"), params)
                .outputs.value("@xdjbh")
                .toString();
        };
        // Draws: one outside a transaction, one in a transaction then rolled back, one on the
        // other connection, two in a second transaction also rolled back, one after: six in all.
        QSet<QString> drawn{draw(*c)};
        c->begin();
        drawn.insert(draw(*c));
        c->rollback();
        drawn.insert(draw(*other));
        c->begin();
        drawn.insert(draw(*c));
        drawn.insert(draw(*c));
        c->rollback();
        drawn.insert(draw(*c));
        // Six distinct numbers in the set show that no draw repeated, rolled back or not.
        QCOMPARE(drawn.size(), 6);
    }
};

QINTRA_TEST(TestBackendsAlike)
#include "tst_backendsalike.moc"
