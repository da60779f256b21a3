/*
 * Runs round trips through a real appserver, started anew in each test with one data row per
 * backend, and checks values, identity keys, transaction depth, error recovery, login refusal,
 * concurrent bill numbers, text collation and file transfer. Each test opens a TestServer,
 * connects through RemoteConnection and compares what the server answers with what was sent.
 * Tables such as ck, khda and tavo.init come from the server's own schema, while t_values is
 * created here by createValuesTable.
 */
#include "decimal.h"
#include "testregistry.h"
#include "testserver.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Round trips through a real appserver, on every backend this run has.
class TestConnection : public QObject
{
    Q_OBJECT

    static void createValuesTable(RemoteConnection &c, TestServer::Backend backend)
    {
        // Postgres gets timestamp and double precision, other backends datetime and real;
        // numeric(18,4) is what gives the scale of 4 checked later.
        const bool pg = backend == TestServer::Backend::Postgres;
        c.exec(QStringLiteral("create table t_values (k integer primary key, n numeric(18,4), "
                              "d date, dt %1, s varchar(50), f %2, b boolean)")
                   .arg(pg ? "timestamp" : "datetime", pg ? "double precision" : "real"));
    }

private slots:
    void valuesSurviveTheRoundTrip_data() { addBackendRows(); }
    void valuesSurviveTheRoundTrip()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        createValuesTable(*c, backend);
        const Decimal amount = *Decimal::parse(u"-12345678.1235");
        const QDate day(2026, 2, 28);
        const QDateTime moment(QDate(2026, 12, 12), QTime(8, 30, 15));
        // Parameter names differ from the placeholders: k matches :K, _N matches :_n and :d keeps
        // its colon, so names are matched regardless of case and of a leading colon.
        ExecResult ins = c->exec(QStringLiteral("insert into t_values (k, n, d, dt, s, f, b) "
                                                "values (:K, :_n, :d, :dt, :s, :f, :b)"),
                                 {{QStringLiteral("k"), 1},
                                  {QStringLiteral("_N"), QVariant::fromValue(amount)},
                                  {QStringLiteral(":d"), day},
                                  {QStringLiteral("dt"), moment},
                                  {QStringLiteral("s"), QStringLiteral("钢管 Φ48×3.5")},
                                  {QStringLiteral("f"), 0.1},
                                  {QStringLiteral("b"), true}});
        QCOMPARE(ins.rowsAffected, 1);
        // Row 2 sets only k, so every other column reads back as an invalid QVariant, which is how
        // a NULL arrives.
        c->exec(QStringLiteral("insert into t_values (k) values (2)"));

        ResultSet r =
            c->query(QStringLiteral("select k, n, d, dt, s, f, b from t_values order by k"));
        QCOMPARE(r.rows.size(), 2);
        QCOMPARE(r.columns[1].type, ColumnType::Decimal);
        QCOMPARE(r.columns[1].scale, 4);
        QCOMPARE(r.columns[2].type, ColumnType::Date);
        QCOMPARE(r.columns[3].type, ColumnType::DateTime);
        // Column lookups by name ignore case as well: N finds column n.
        QCOMPARE(r.value(0, QStringLiteral("N")).value<Decimal>(), amount);
        QCOMPARE(r.value(0, QStringLiteral("d")).toDate(), day);
        QCOMPARE(r.value(0, QStringLiteral("dt")).toDateTime(), moment);
        QCOMPARE(r.value(0, QStringLiteral("s")).toString(), QStringLiteral("钢管 Φ48×3.5"));
        // 0.1 must come back as exactly the same double, so neither backend's float column may
        // lose precision on the way.
        QCOMPARE(r.value(0, QStringLiteral("f")).toDouble(), 0.1);
        QCOMPARE(r.value(0, QStringLiteral("b")).toBool(), true);
        for (const QString &col : {QStringLiteral("n"), QStringLiteral("d"), QStringLiteral("dt"),
                                   QStringLiteral("s"), QStringLiteral("f"), QStringLiteral("b")})
            QVERIFY2(!r.value(1, col).isValid(), qPrintable(col + " should be null"));

        // k >= 1 matches both rows, hence 2 affected. The null QString reads back equal to
        // QVariant(QString()), a string-typed variant, not the invalid variant that row 2's NULLs
        // gave.
        ExecResult upd = c->exec(QStringLiteral("update t_values set s = :s where k >= :k"),
                                 {{QStringLiteral("s"), QString()}, {QStringLiteral("k"), 1}});
        QCOMPARE(upd.rowsAffected, 2);
        QCOMPARE(c->query(QStringLiteral("select s from t_values where k = 1")).rows[0][0],
                 QVariant(QString()));
    }

    void insertAnswersTheNewIdentityKey_data() { addBackendRows(); }
    void insertAnswersTheNewIdentityKey()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        const QString sql =
            QStringLiteral("insert into ck (ckbh, ckmc, status) values (:a, :b, :c)");
        ExecResult first = c->exec(sql, {{"a", "CK01"}, {"b", "一号库"}, {"c", "正常"}});
        ExecResult second = c->exec(sql, {{"a", "CK02"}, {"b", "二号库"}, {"c", "正常"}});
        // newId is the key the insert created. The second being the first plus one shows both came
        // from the same counter, and looking up ck_bh by it finds the second row.
        QVERIFY(first.newId.isValid());
        QCOMPARE(second.newId.toLongLong(), first.newId.toLongLong() + 1);
        ResultSet r = c->query(QStringLiteral("select ckmc from ck where ck_bh = :id"),
                               {{"id", second.newId}});
        // Trimmed so that padding in a fixed-width column does not affect the comparison.
        QCOMPARE(r.rows.value(0).value(0).toString().trimmed(), QStringLiteral("二号库"));
    }

    void nestedTransactionsKeepTheServersCount_data() { addBackendRows(); }
    void nestedTransactionsKeepTheServersCount()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        createValuesTable(*c, backend);
        const QString insert = QStringLiteral("insert into t_values (k) values (:k)");
        // begin and commit return the nesting depth after the call, and at depth 0 both commit and
        // rollback do nothing and return 0.
        QCOMPARE(c->commit(), 0); // nothing open: nothing happens
        QCOMPARE(c->rollback(), 0);
        QCOMPARE(c->begin(), 1);
        QCOMPARE(c->begin(), 2);
        c->exec(insert, {{"k", 1}});
        // Committing from depth 2 only lowers the depth to 1; the insert of k = 1 is still
        // uncommitted.
        QCOMPARE(c->commit(), 1);
        QVERIFY(c->inTransaction());
        QCOMPARE(c->rollback(), 0); // the whole transaction goes
        QCOMPARE(c->begin(), 1);
        c->exec(insert, {{"k", 2}});
        QCOMPARE(c->commit(), 0);
        // A second connection sees only committed rows, so k = 1 must be gone and k = 2 present.
        auto other = server.connect();
        ResultSet r = other->query(QStringLiteral("select k from t_values"));
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows[0][0].toLongLong(), 2);
    }

    void serverErrorsReachTheCallerAndTheConnectionGoesOn_data() { addBackendRows(); }
    void serverErrorsReachTheCallerAndTheConnectionGoesOn()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        // Each failure, whether from the database, an unbound parameter, a missing procedure or a
        // missing plugin, arrives as a RemoteError; afterwards ping and a query on the server's
        // own schema still succeed on the same connection.
        QVERIFY_THROWS_EXCEPTION(RemoteError,
                                 c->query(QStringLiteral("select * from no_such_table")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->query(QStringLiteral("select :missing")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->callProc(QStringLiteral("no_such_proc")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->pluginCall(QStringLiteral("NoSuchPlugin"), {}));
        QVERIFY(c->ping() >= 0);
        QCOMPARE(c->query(QStringLiteral("select variablevalue from tavo.init "
                                         "where variablename = 'VERSION'"))
                     .rows.value(0)
                     .value(0)
                     .toString()
                     .trimmed(),
                 QStringLiteral("20120009"));
    }

    void wrongSecretsAreRefused_data() { addBackendRows(); }
    void wrongSecretsAreRefused()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        ConnectionOptions wrongSecret = server.options();
        wrongSecret.secret = QStringLiteral("not-the-secret");
        ConnectionOptions wrongName = server.options();
        wrongName.connectionName = QStringLiteral("nobody");
        // A wrong secret and an unknown connection name are both refused at open and leave the
        // connection closed; the correct options then open, showing the refusals left the server
        // accepting logins.
        for (const ConnectionOptions &o : {wrongSecret, wrongName}) {
            RemoteConnection c;
            QVERIFY_THROWS_EXCEPTION(RemoteError, c.open(o));
            QVERIFY(!c.isOpen());
        }
        RemoteConnection good;
        good.open(server.options());
        QVERIFY(good.isOpen());
    }

    void billNumbersAreUniqueUnderConcurrency_data() { addBackendRows(); }
    void billNumbersAreUniqueUnderConcurrency()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        // 20 clients drawing 100 numbers each must yield 2000 distinct numbers.
        constexpr int Clients = 20, Each = 100;
        // Sized before any thread starts, so each thread writes only its own slots drawn[i] and
        // errors[i], and no list is reallocated while they run.
        QList<QStringList> drawn(Clients);
        QList<QString> errors(Clients);
        QList<QThread *> threads;
        for (int i = 0; i < Clients; ++i) {
            threads.append(QThread::create([&, i] {
                try {
                    RemoteConnection c;
                    // Each thread opens its own RemoteConnection rather than sharing one.
                    c.open(server.options());
                    for (int n = 0; n < Each; ++n) {
                        ProcResult r = c.callProc(QStringLiteral("Get_djbh"),
                                                  {{"@djlx", "FL"}, {"@gsbm", 1}, {"@xdjbh", "1"}});
                        drawn[i].append(r.outputs.value(QStringLiteral("@xdjbh")).toString());
                    }
                } catch (const RemoteError &e) {
                    // An error ends only this thread's drawing; it is recorded here and verified
                    // after the join below.
                    errors[i] = e.message();
                }
            }));
            threads.last()->start();
        }
        // Every thread is waited for before the lists, and the server the lambdas capture by
        // reference, go out of scope.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QSet<QString> unique;
        for (int i = 0; i < Clients; ++i) {
            QVERIFY2(errors[i].isEmpty(), qPrintable(errors[i]));
            for (const QString &no : drawn[i]) {
                QVERIFY(no.startsWith(QLatin1String("FL")));
                // Numbers carry the FL type prefix and fit in 12 characters.
                QVERIFY(no.size() <= 12);
                unique.insert(no);
            }
        }
        QCOMPARE(unique.size(), Clients * Each);
        // Another type counts on its own.
        auto c = server.connect();
        QString contract = c->callProc(QStringLiteral("Get_djbh"), {{"@djlx", "HT"}, {"@gsbm", 1}})
                               .outputs.value(QStringLiteral("@xdjbh"))
                               .toString();
        // The HT counter is separate from FL's: its first number is HT0000000001, two letters and
        // then 1 padded to ten digits, twelve characters in all.
        QCOMPARE(contract, QStringLiteral("HT0000000001"));
    }

    void textComparesAndSortsLikeTheChineseCollation_data() { addBackendRows(); }
    void textComparesAndSortsLikeTheChineseCollation()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        const QStringList names{QStringLiteral("众衡建设"), QStringLiteral("abc"),
                                QStringLiteral("安禾建筑"), QStringLiteral("Bcd"),
                                QStringLiteral("北澜建工")};
        // Keys start at 100 so that the sort and the lookup below pick only these rows; names[1]
        // is abc and gets key 101.
        for (int i = 0; i < names.size(); ++i)
            c->exec(
                QStringLiteral("insert into khda (kh_bh, khdm, khqc) values (:id, :code, :name)"),
                {{"id", 100 + i}, {"code", QStringLiteral("K%1").arg(i)}, {"name", names[i]}});
        ResultSet sorted = c->query(QStringLiteral("select khqc from khda where kh_bh >= 100 "
                                                   "order by khqc"));
        QStringList order;
        for (const QVariantList &row : sorted.rows)
            order << row[0].toString().trimmed();
        // Latin names come first with case ignored, abc before Bcd, then the Chinese names.
        QCOMPARE(order, (QStringList{QStringLiteral("abc"), QStringLiteral("Bcd"),
                                     QStringLiteral("安禾建筑"), QStringLiteral("北澜建工"),
                                     QStringLiteral("众衡建设")}));
        // ABC with trailing spaces finds abc, so equality ignores case and trailing blanks.
        ResultSet same = c->query(QStringLiteral("select kh_bh from khda where khqc = :name"),
                                  {{"name", QStringLiteral("ABC  ")}});
        QCOMPARE(same.rows.size(), 1);
        QCOMPARE(same.rows[0][0].toLongLong(), 101);
    }

    void filesTravelOnlyInsideTheTransferFolder_data() { addBackendRows(); }
    void filesTravelOnlyInsideTheTransferFolder()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        QTemporaryDir local;
        const QString source = local.filePath(QStringLiteral("备份.thr"));
        // 700 KiB of a repeating pattern, large enough for the upload's progress callback to fire
        // at least three times.
        QByteArray content(700 * 1024, Qt::Uninitialized);
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i * 7 % 251);
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QList<qint64> steps;
        c->upload(source, QStringLiteral("备份.zip"), [&](qint64 done, qint64) { steps << done; });
        QVERIFY(steps.size() >= 3);
        // The last progress report must equal the full size, just as the download callback's total
        // must below.
        QCOMPARE(steps.last(), content.size());
        QVERIFY(QFile::exists(server.transferDir() + QStringLiteral("/备份.zip")));

        const QString back = local.filePath(QStringLiteral("back.zip"));
        qint64 total = 0;
        c->download(QStringLiteral("备份.zip"), back, [&](qint64, qint64 t) { total = t; });
        QCOMPARE(total, content.size());
        QFile f(back);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);

        c->deleteFile(QStringLiteral("备份.zip"));
        QVERIFY(!QFile::exists(server.transferDir() + QStringLiteral("/备份.zip")));
        // Parent paths, absolute paths, subfolders, backslashes, device names and an empty name
        // are refused by all three operations; the ini file still existing afterwards shows that
        // ../appserver.ini was not deleted.
        for (const QString &bad :
             {QStringLiteral("../appserver.ini"), QStringLiteral("/etc/passwd"),
              QStringLiteral("a/b"), QStringLiteral("..\\x"), QStringLiteral("CON"),
              QStringLiteral("lpt1.txt"), QStringLiteral("")}) {
            QVERIFY_THROWS_EXCEPTION(RemoteError, c->download(bad, back));
            QVERIFY_THROWS_EXCEPTION(RemoteError, c->upload(source, bad));
            QVERIFY_THROWS_EXCEPTION(RemoteError, c->deleteFile(bad));
        }
        QVERIFY(QFile::exists(server.iniPath()));
    }

    void linksOutOfTheTransferFolderLeadNowhere_data() { addBackendRows(); }
    void linksOutOfTheTransferFolderLeadNowhere()
    {
        QFETCH(TestServer::Backend, backend);
        TestServer server(backend);
        auto c = server.connect();
        QTemporaryDir outside;
        const QString secretFile = outside.filePath(QStringLiteral("secret.txt"));
        const QByteArray secretContent("outside the transfer folder");
        QFile f(secretFile);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(secretContent) > 0);
        f.close();
        const QString source = outside.filePath(QStringLiteral("upload.bin"));
        QFile s(source);
        QVERIFY(s.open(QIODevice::WriteOnly) && s.write("overwritten") > 0);
        s.close();
        const QDir transfer(server.transferDir());
        // Links inside the transfer folder point at a file and a folder outside it; every
        // operation through them must be refused.
        QVERIFY(QFile::link(secretFile, transfer.filePath(QStringLiteral("to-file.zip"))));
        QVERIFY(QFile::link(outside.path(), transfer.filePath(QStringLiteral("to-folder"))));
        // An upload is written beside its name first: a link there must not lead out either.
        QVERIFY(QFile::link(secretFile, transfer.filePath(QStringLiteral("new.zip.part"))));

        const QString back = outside.filePath(QStringLiteral("back.bin"));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->download(QStringLiteral("to-file.zip"), back));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->upload(source, QStringLiteral("to-file.zip")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->deleteFile(QStringLiteral("to-file.zip")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->upload(source, QStringLiteral("to-folder")));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->download(QStringLiteral("to-folder"), back));
        QVERIFY_THROWS_EXCEPTION(RemoteError, c->upload(source, QStringLiteral("new.zip")));

        // The link is still there and the outside file keeps its content, so neither the delete
        // nor the uploads went through it, and the connection still answers a ping.
        QVERIFY(QFileInfo(transfer.filePath(QStringLiteral("to-file.zip"))).isSymLink());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), secretContent);
        QVERIFY(c->ping() >= 0);
    }
};

QINTRA_TEST(TestConnection)
#include "tst_connection.moc"
