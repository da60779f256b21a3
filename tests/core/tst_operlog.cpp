/*
 * Checks the operation log that records SQL statements and their parameters during a save. OperLog
 * gathers lines only between begin and end, and the formatters parameterLine and valueText turn
 * parameters into text. The database tests run once per backend row. They drive Tdata's
 * BeginOperLog, LogParams and WriteOperLog inside StatementSave.run, showing that a save writes
 * one oper_log row and that a rollback removes it together with the bill.
 */
#include "clock.h"
#include "messages.h"
#include "operlog.h"
#include "serverfixture.h"
#include "statementsave.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// The statement text is logged as written, so its own line break stays "\n" inside the stored
// content while the log's lines end in "\r\n".
const QString kInsert = QStringLiteral("insert into fldzz(fldzbh,rq,kpr,ck_bh,ht_bh)\n"
                                       "values(:_fldzbh,:_rq,:_kpr,:_ck_bh,:_ht_bh)");

// Only the bill number varies, so each test can find its own fldzz row by it.
LogParamList billParams(const QString &number)
{
    return {{"_fldzbh", number},
            {"_rq", QDate(2024, 3, 5)},
            {"_kpr", QStringLiteral("张伟")},
            {"_ck_bh", 1},
            {"_ht_bh", 1}};
}

// The log keeps parameters as an ordered list because the written line follows their order;
// execution only needs them by name.
SqlParams asSqlParams(const LogParamList &params)
{
    SqlParams out;
    for (const LogParam &p : params)
        out.insert(p.first, p.second);
    return out;
}

} // namespace

class TestOperLog : public QObject
{
    Q_OBJECT

private slots:
    // saveWritesOneRow fixes the clock; clearing it here keeps that time from reaching later tests
    // even when a check returns midway.
    void cleanup() { Clock::setFixed({}); }

    void parameterLine_data();
    void parameterLine();
    void valueText_data();
    void valueText();
    void collectsOnlyWhileBegun();
    void beginDropsWhatAFailedSaveLeft();

    void saveWritesOneRow_data() { addBackendRows(); }
    void saveWritesOneRow();
    void rolledBackSaveLeavesNoRow_data() { addBackendRows(); }
    void rolledBackSaveLeavesNoRow();
    void deleteLogsDelete_data() { addBackendRows(); }
    void deleteLogsDelete();
};

void TestOperLog::parameterLine_data()
{
    QTest::addColumn<LogParamList>("params");
    QTest::addColumn<QString>("line");
    // An empty list gives a null string rather than a line of separators.
    QTest::newRow("none") << LogParamList{} << QString();
    QTest::newRow("one") << LogParamList{{"_dj_bh", 12}} << QStringLiteral("_dj_bh:=12");
    // Two spaces before every parameter except the first and the last.
    QTest::newRow("two") << LogParamList{{"a", 1}, {"b", QStringLiteral("x")}}
                         << QStringLiteral("a:=1b:=x");
    QTest::newRow("three") << LogParamList{{"a", 1}, {"b", 2}, {"c", 3}}
                           << QStringLiteral("a:=1  b:=2c:=3");
    QTest::newRow("four") << LogParamList{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}}
                          << QStringLiteral("a:=1  b:=2  c:=3d:=4");
    // A null value leaves nothing after ":=", and the separators around it are kept as for any
    // other value.
    QTest::newRow("null in the middle")
        << LogParamList{{"a", 1}, {"b", QVariant()}, {"c", 3}} << QStringLiteral("a:=1  b:=c:=3");
}

void TestOperLog::parameterLine()
{
    QFETCH(LogParamList, params);
    QFETCH(QString, line);
    QCOMPARE(OperLog::parameterLine(params), line);
}

void TestOperLog::valueText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("int") << QVariant(-42) << QStringLiteral("-42");
    // A value beyond the 32-bit range is printed whole, not in exponent form.
    QTest::newRow("int64") << QVariant(qint64(8000000000)) << QStringLiteral("8000000000");
    QTest::newRow("float") << QVariant(12.5) << QStringLiteral("12.5");
    // Doubles are rounded to 15 significant digits, so 0.30000000000000004 prints as 0.3; a whole
    // double such as 300.0 drops its decimal point.
    QTest::newRow("float 15 digits") << QVariant(0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("float whole") << QVariant(300.0) << QStringLiteral("300");
    // Trailing zeros of a Decimal are removed: 0.0500000 becomes 0.05.
    QTest::newRow("decimal") << QVariant::fromValue(*Decimal::parse(u"0.0500000"))
                             << QStringLiteral("0.05");
    // Money counts ten-thousandths here: 12345000 units are 1234.5000, printed as 1234.5.
    QTest::newRow("money") << QVariant::fromValue(Money::fromUnits(12345000))
                           << QStringLiteral("1234.5");
    // Only the date part of a date-time is written, in yyyy-MM-dd form.
    QTest::newRow("date-time drops time")
        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 10)))
        << QStringLiteral("2024-03-05");
    QTest::newRow("date") << QVariant(QDate(2024, 12, 31)) << QStringLiteral("2024-12-31");
    // Booleans print as fixed words, not as 1 or 0.
    QTest::newRow("true") << QVariant(true) << QStringLiteral("真");
    QTest::newRow("false") << QVariant(false) << QStringLiteral("假");
    QTest::newRow("text") << QVariant(QStringLiteral("南京 A3")) << QStringLiteral("南京 A3");
    QTest::newRow("null") << QVariant() << QString();
    // A null of a known type prints like an invalid QVariant, as a null string rather than "0".
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<int>()) << QString();
}

void TestOperLog::valueText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(OperLog::valueText(value), text);
}

void TestOperLog::collectsOnlyWhileBegun()
{
    OperLog log;
    // A log that was never begun ignores statements.
    log.addStatement(kInsert, {{"a", 1}});
    QVERIFY(log.lines().isEmpty());

    log.begin();
    log.addStatement(kInsert, {{"a", 1}});
    // An empty statement text adds no header, only another parameter line under the previous
    // statement.
    log.addStatement(QString(), {{"a", 2}});
    // A statement with no parameters still gets its header and a line of 53 dashes, followed by an
    // empty parameter line.
    log.addStatement(QStringLiteral("delete from fldmxz"), {});
    const QStringList expected{kInsert,  QString(53, u'-'),    "a:=1",
                               "a:=2",   "delete from fldmxz", QString(53, u'-'),
                               QString()};
    QCOMPARE(log.lines(), expected);
    // content joins the lines with CRLF and ends with one more CRLF, so every line, the last empty
    // one included, is terminated.
    QCOMPARE(log.content(), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));

    // end stops collecting but keeps what was gathered.
    log.end();
    log.addStatement(kInsert, {{"a", 3}});
    QCOMPARE(log.lines(), expected);
}

void TestOperLog::beginDropsWhatAFailedSaveLeft()
{
    OperLog log;
    log.begin();
    log.addStatement(kInsert, {{"a", 1}});
    // A second begin without end restarts the log: it stays active and the earlier lines are
    // dropped, so they cannot reach the next written row.
    log.begin();
    QVERIFY(log.active());
    QVERIFY(log.lines().isEmpty());
}

void TestOperLog::saveWritesOneRow()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    Tdata &data = *c.data;
    // The name is stored trimmed: the trailing blank given here is gone from oper_name below.
    data.loginState().setOperator(3, QStringLiteral("刘芳 "), -1, QString(), QString(), QString());
    // The fixed clock supplies oper_time, which is compared to the second below.
    Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)));

    const LogParamList params = billParams(QStringLiteral("FL240305009"));
    qint64 id = 0;
    // run returns false when the lambda's statements fail, and its first argument heads the
    // message shown then.
    const bool saved = StatementSave(data).run(
        QStringLiteral("保存失败"),
        [&] {
            // BeginOperLog must come before LogParams, since statements added to a log that is not
            // begun are dropped.
            data.BeginOperLog();
            id = data.RADO().exec(kInsert, asSqlParams(params)).newId.toLongLong();
            data.LogParams(kInsert, params);
            // WriteOperLog writes the row from the collected lines; the insert's new id ties the
            // log row to the new bill.
            data.WriteOperLog(int(id), QStringLiteral("材料发料单"), OperLog::newBill(),
                              QStringLiteral("FL240305009"));
        },
        data.voice());
    QVERIFY(saved);
    // After the save the log is ended and emptied, so a later save starts clean.
    QVERIFY(!data.operLog().active());
    QVERIFY(data.operLog().lines().isEmpty());

    const ResultSet r = data.RADO().query(
        QStringLiteral("select dj_bh,dj_type,oper_name,oper_time,command_type,OperContent,djbh "
                       "from oper_log"));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.value(0, "dj_bh").toLongLong(), id);
    QCOMPARE(r.value(0, "dj_type").toString(), QStringLiteral("材料发料单"));
    QCOMPARE(r.value(0, "oper_name").toString(), QStringLiteral("刘芳"));
    QCOMPARE(r.value(0, "oper_time").toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 30, 15)));
    QCOMPARE(r.value(0, "command_type").toString(), QStringLiteral("新建"));
    QCOMPARE(r.value(0, "djbh").toString(), QStringLiteral("FL240305009"));
    // Expected content: the statement, the dash line, then one parameter line with the two-space
    // rule, each ending in CRLF.
    const QString content =
        kInsert + "\r\n" + QString(53, u'-') + "\r\n" +
        "_fldzbh:=FL240305009  _rq:=2024-03-05  _kpr:=张伟  _ck_bh:=1_ht_bh:=1\r\n";
    QCOMPARE(r.value(0, "OperContent").toString(), content);
}

void TestOperLog::rolledBackSaveLeavesNoRow()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    Tdata &data = *c.data;
    QStringList shown;
    // The interceptor takes the place of the message window, recording each text and answering Ok
    // so the test does not block.
    Messages::setInterceptor([&](const Messages::Shown &s) {
        shown << s.text;
        return Messages::Answer::Ok;
    });
    const LogParamList params = billParams(QStringLiteral("FL240305010"));
    const bool saved = StatementSave(data).run(
        QStringLiteral("发料单保存失败！"),
        [&] {
            data.BeginOperLog();
            const qint64 id = data.RADO().exec(kInsert, asSqlParams(params)).newId.toLongLong();
            data.LogParams(kInsert, params);
            data.WriteOperLog(int(id), QStringLiteral("材料发料单"), OperLog::newBill(),
                              QStringLiteral("FL240305010"));
            // A check after the log, before the commit, fails the save.
            data.RADO().exec(QStringLiteral("insert into no_such_table values (1)"));
        },
        data.voice());
    // Removed before any check, so a check that returns early cannot leave it catching later
    // tests' messages.
    Messages::setInterceptor({});
    QVERIFY(!saved);
    // The window's words, the database's reason under them.
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].startsWith(QStringLiteral("发料单保存失败！\n")));
    // The log row was written in the same transaction as the bill, so the rollback removes both.
    QCOMPARE(c.scalar("select count(*) from oper_log").toLongLong(), 0);
    QCOMPARE(c.scalar("select count(*) from fldzz where fldzbh = :n", {{"n", "FL240305010"}})
                 .toLongLong(),
             0);
    // The failed save must not leave a transaction open on the connection.
    QVERIFY(!data.RADO().inTransaction());
}

void TestOperLog::deleteLogsDelete()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    Tdata &data = *c.data;
    // As administrator, oper_name gets the fixed administrator name checked below.
    data.loginState().setAdministrator();
    const QString sql = QStringLiteral("delete from fldzz where dj_bh=:_dj_bh");
    const LogParamList params{{"_dj_bh", 1}};
    // This run gets Transaction::Mode::AlwaysBegin and no failure caption; both deletes and the
    // log row go through the one StatementSave.
    const bool deleted = StatementSave(data).run(
        QString(),
        [&] {
            data.BeginOperLog();
            data.RADO().exec(QStringLiteral("delete from fldmxz where dj_bh=:_dj_bh"),
                             asSqlParams(params));
            data.LogParams(QStringLiteral("delete from fldmxz where dj_bh=:_dj_bh"), params);
            data.RADO().exec(sql, asSqlParams(params));
            data.LogParams(sql, params);
            data.WriteOperLog(1, QStringLiteral("材料发料单"), OperLog::deletedBill(),
                              QStringLiteral("FL240305001"));
        },
        data.voice(), Transaction::Mode::AlwaysBegin);
    QVERIFY(deleted);
    const ResultSet r = data.RADO().query(
        QStringLiteral("select command_type, oper_name, dj_bh, OperContent from oper_log"));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.value(0, "command_type").toString(), QStringLiteral("删除"));
    QCOMPARE(r.value(0, "oper_name").toString(), QStringLiteral("系统管理员"));
    QCOMPARE(r.value(0, "dj_bh").toLongLong(), 1);
    // Each LogParams call adds its own parameter line, so the single-parameter line appears twice,
    // once under each delete statement.
    QCOMPARE(r.value(0, "OperContent").toString().count(QStringLiteral("_dj_bh:=1\r\n")), 2);
    // The bill row is gone, deleted in the same save that wrote the log.
    QCOMPARE(c.scalar("select count(*) from fldzz where dj_bh=1").toLongLong(), 0);
}

QINTRA_TEST(TestOperLog)
#include "tst_operlog.moc"
