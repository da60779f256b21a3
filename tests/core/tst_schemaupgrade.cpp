/*
 * Runs the schema upgrade against every backend the test server offers and checks what it leaves
 * behind. Most tests start from a newly made company database, alter it into an older shape by
 * dropping columns, tables, indexes, keys or triggers, and run the upgrade through the data layer
 * or step by step through the remote connection. The helpers turn query rows into pipe-joined
 * text, so that single results, whole-database snapshots and schema-only structures compare as
 * string lists. snapshot includes every row and is used to prove that a failed or refused step
 * changed nothing. structure leaves out data and generated names, so that an upgraded database can
 * equal a new one. ShownBoxes records message boxes instead of showing them, and
 * FirstVersionServer plays an old application server over a local socket to show that the client
 * never sends it an upgrade request.
 */
#include "fieldvalue.h"
#include "messages.h"
#include "schemaupgrade.h"
#include "secretproof.h"
#include "serverfixture.h"
#include "testregistry.h"
#include "wireformat.h"

#include <QCborMap>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <future>
#include <thread>

namespace
{

// Writes an invalid QVariant, which is how a SQL null arrives, as "<null>", so that a null and an
// empty text differ; for example, a row of 1, null and 0 becomes "1|<null>|0".
QString rowText(const QVariantList &row)
{
    QStringList cells;
    for (const QVariant &v : row)
        cells << (v.isValid() ? fieldvalue::toText(v) : QStringLiteral("<null>"));
    return cells.join(u'|');
}

// Keeps the rows in the order the query returns them, so callers that compare results put an order
// by in the SQL.
QStringList rows(RemoteConnection &c, const QString &sql, const SqlParams &params = {})
{
    QStringList out;
    for (const QVariantList &row : c.query(sql, params).rows)
        out << rowText(row);
    return out;
}

// Everything an upgrade step could change: the tables, columns, keys, indexes and triggers,
// and every row of every table.
QStringList snapshot(RemoteConnection &c, TestServer::Backend backend)
{
    QStringList out;
    QStringList tables;
    // SQLite keeps every table, index and trigger with its create statement in sqlite_master. Its
    // own sqlite% tables are left out of the table list, because they hold SQLite's bookkeeping
    // rather than company data.
    if (backend == TestServer::Backend::Sqlite) {
        out += rows(c, "select type, name, tbl_name, sql from sqlite_master order by type, name");
        for (const QVariantList &row :
             c.query("select name from sqlite_master where type = 'table' "
                     "and name not like 'sqlite%' order by name")
                 .rows)
            tables << row.value(0).toString();
    } else {
        // The PostgreSQL catalogs are all filtered to current_schema(), so tables that other
        // schemas on the same server hold never enter the comparison.
        out += rows(c, "select table_name, column_name, data_type, character_maximum_length, "
                       "numeric_precision, numeric_scale, column_default, is_nullable, "
                       "is_identity from information_schema.columns "
                       "where table_schema = current_schema() order by table_name, column_name");
        out += rows(c, "select tablename, indexname, indexdef from pg_indexes "
                       "where schemaname = current_schema() order by tablename, indexname");
        out += rows(c, "select cast(conrelid::regclass as text), conname, "
                       "pg_get_constraintdef(oid) from pg_constraint "
                       "where connamespace = cast(current_schema() as regnamespace) "
                       "order by 1, 2");
        out += rows(c, "select event_object_table, trigger_name, event_manipulation "
                       "from information_schema.triggers where trigger_schema = current_schema() "
                       "order by 1, 2, 3");
        for (const QVariantList &row :
             c.query("select table_name from information_schema.tables "
                     "where table_schema = current_schema() and table_type = 'BASE TABLE' "
                     "order by table_name")
                 .rows)
            tables << row.value(0).toString();
    }
    // A select without order by returns rows in no fixed order, so each table's rows are sorted as
    // text before they are added. The table-name prefix keeps equal rows of different tables
    // apart.
    for (const QString &table : std::as_const(tables)) {
        QStringList data = rows(c, QStringLiteral("select * from %1").arg(table));
        std::sort(data.begin(), data.end());
        for (const QString &line : std::as_const(data))
            out << table + u':' + line;
    }
    return out;
}

// The schema alone, named so that a new database and an upgraded one compare: columns by
// name, keys and indexes by what they cover.
QStringList structure(RemoteConnection &c, TestServer::Backend backend)
{
    QStringList out;
    if (backend == TestServer::Backend::Sqlite) {
        for (const QVariantList &row :
             c.query("select name from sqlite_master where type = 'table' order by name").rows) {
            const SqlParams table{{"t", row.value(0)}};
            const QString name = row.value(0).toString() + u':';
            for (const QVariantList &column :
                 c.query("select name, type, \"notnull\", dflt_value, pk "
                         "from pragma_table_info(:t) order by name",
                         table)
                     .rows)
                out << name + rowText(column);
            // Foreign keys are described only by the referenced table and the columns on both
            // sides, without the ids SQLite numbers them by.
            for (const QVariantList &fk :
                 c.query("select \"table\", \"from\", \"to\" from pragma_foreign_key_list(:t)",
                         table)
                     .rows)
                out << name + QStringLiteral("fk ") + rowText(fk);
        }
        // Indexes and triggers count by type, name and table only; their sql text is not compared.
        out += rows(c, "select type, name, tbl_name from sqlite_master "
                       "where type in ('index', 'trigger') order by name");
        return out;
    }
    out += rows(c, "select table_name, column_name, data_type, character_maximum_length, "
                   "numeric_precision, numeric_scale, column_default, is_nullable, "
                   "is_identity from information_schema.columns "
                   "where table_schema = current_schema() order by table_name, column_name");
    // The index name is cut out of its definition, so that two indexes covering the same columns
    // compare equal whatever each is called.
    out += rows(c, "select tablename, replace(indexdef, indexname, '') from pg_indexes "
                   "where schemaname = current_schema() order by 1, 2");
    // Constraints are listed by table and definition only, leaving out conname, so a key the
    // upgrade adds under another name still matches.
    out += rows(c, "select cast(conrelid::regclass as text), pg_get_constraintdef(oid) "
                   "from pg_constraint where connamespace = cast(current_schema() as regnamespace) "
                   "order by 1, 2");
    out += rows(c, "select event_object_table, trigger_name, event_manipulation, action_statement "
                   "from information_schema.triggers where trigger_schema = current_schema() "
                   "order by 1, 2, 3");
    // Only functions whose names start with qintra_rtrim_ are compared, by name and source text.
    out += rows(c, "select proname, prosrc from pg_proc "
                   "where pronamespace = cast(current_schema() as regnamespace) "
                   "and proname like 'qintra_rtrim_%' order by 1");
    return out;
}

// A change of a schema upgrade step to the receipts table.
QCborMap jfChange(QLatin1String what, QLatin1String key, const char *value)
{
    // For example, jfChange(AddColumn, Column, "szfs") gives a change that adds column szfs to
    // table jf. The key argument lets the same helper fill the Sql or Name field for other kinds
    // of change.
    QCborMap map;
    map.insert(wire::upgrade::Do, what);
    map.insert(wire::upgrade::Table, QStringLiteral("jf"));
    map.insert(key, QLatin1String(value));
    return map;
}

// The interceptor lambda keeps this, so the object has to stay where it was made while boxes can
// appear. Every intercepted box is answered Ok, so code that asks a question goes on as if the
// user agreed. The destructor clears the interceptor, so boxes shown after the scope ends are not
// recorded.
struct ShownBoxes {
    QList<Messages::Shown> boxes;
    ShownBoxes()
    {
        Messages::setInterceptor([this](const Messages::Shown &s) {
            boxes << s;
            return Messages::Answer::Ok;
        });
    }
    ~ShownBoxes() { Messages::setInterceptor({}); }
};

// An application server of the protocol's first version, on a thread of its own: it logs the
// client in, tells no version, and, as those servers did, drops the connection on a request it
// does not know. It keeps the names of the requests it was sent.
class FirstVersionServer
{
public:
    // The client must connect with this secret and this connection name, because the Login answer
    // signs a message built from them. olderServerIsNotAsked passes both in its options.
    static constexpr const char *Secret = "old-secret";
    static constexpr const char *Connection = "old";

    // The constructor blocks on the future until serve has bound a port, so port() is valid as
    // soon as construction ends.
    FirstVersionServer()
    {
        std::promise<quint16> listening;
        std::future<quint16> port = listening.get_future();
        m_thread = std::thread([this, &listening] { serve(listening); });
        m_port = port.get();
    }
    // serve returns when the client goes, after 30 seconds without a connection or data, or on an
    // Upgrade request, so this join ends.
    ~FirstVersionServer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }
    // Waits for the client to go; the requests it sent.
    QStringList requests()
    {
        // Joining first means m_requests, which only the serve thread writes, is read after that
        // thread has finished with it. The method can be called only once, since a second join on
        // the finished thread is not allowed.
        m_thread.join();
        return m_requests;
    }

private:
    void serve(std::promise<quint16> &listening)
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        listening.set_value(server.serverPort());
        // Only one client is served; a second connection is never accepted.
        if (!server.waitForNewConnection(30000))
            return;
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        wire::FrameReader reader(1024 * 1024);
        // A frame already in the reader is returned before the socket is read again.
        // waitForReadyRead fails on timeout or when the client closes, and that ends the request
        // loop.
        auto next = [&]() -> std::optional<QCborMap> {
            for (;;) {
                if (std::optional<QCborMap> frame = reader.next())
                    return frame;
                if (!socket->waitForReadyRead(30000))
                    return std::nullopt;
                reader.append(socket->readAll());
            }
        };
        // The reply carries the request's id and ok set to true, so the client can match each
        // answer to its request.
        auto reply = [&](const QCborMap &request, QCborMap body) {
            body.insert(QStringLiteral("id"), request.value(QStringLiteral("id")));
            body.insert(QStringLiteral("ok"), true);
            socket->write(wire::encodeFrame(body));
            socket->waitForBytesWritten(30000);
        };
        // The salt and the server nonce are made once per connection, because Hello sends them and
        // Login must sign with the same values.
        const QByteArray salt = secretproof::randomBytes(16), nonce = secretproof::randomBytes(32);
        QByteArray clientNonce;
        while (std::optional<QCborMap> request = next()) {
            const QString op = request->value(QStringLiteral("op")).toString();
            // The op is recorded before it is handled, so an Upgrade request would appear in the
            // list even though the server drops the connection on it.
            m_requests << op;
            QCborMap body;
            if (op == wire::op::Hello) {
                clientNonce = request->value(QStringLiteral("nonce")).toByteArray();
                body.insert(QStringLiteral("nonce"), nonce);
                body.insert(QStringLiteral("salt"), salt);
                body.insert(QStringLiteral("ops"), 1);
                // The key-derivation parameters announced here, ops 1 and mem 8192, must equal the
                // ones passed to deriveKeys at Login, or the client would reject the signature.
                body.insert(QStringLiteral("mem"), 8192);
            } else if (op == wire::op::Login) {
                // Derives the server key from the shared secret and the salt sent at Hello, then
                // signs the connection name together with both nonces, as the client expects.
                const secretproof::ClientKeys keys =
                    secretproof::deriveKeys(QLatin1String(Secret), salt, 1, 8192);
                body.insert(QStringLiteral("sig"),
                            secretproof::serverSignature(
                                keys.serverKey, secretproof::authMessage(QLatin1String(Connection),
                                                                         clientNonce, nonce)));
            } else if (op == wire::op::Upgrade) {
                // Returning destroys the socket and the listening server, so the client sees the
                // connection close without an answer.
                return; // unknown to this version: the connection goes
            }
            reply(*request, body);
        }
    }

    quint16 m_port = 0;
    QStringList m_requests;
    std::thread m_thread;
};

} // namespace

class TestSchemaUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void stepsTable();
    void addedColumnsGetTheirTypes_data();
    void addedColumnsGetTheirTypes();
    void failingStepLeavesDatabaseAsItWas_data() { addBackendRows(); }
    void failingStepLeavesDatabaseAsItWas();
    void refusedStepChangesNothing_data();
    void refusedStepChangesNothing();
    void refusalStopsTheUpgrade_data() { addBackendRows(); }
    void refusalStopsTheUpgrade();
    void olderServerIsNotAsked();
    void upToDateDatabaseUnchanged_data() { addBackendRows(); }
    void upToDateDatabaseUnchanged();
    void oldestDatabaseBecomesNew_data() { addBackendRows(); }
    void oldestDatabaseBecomesNew();
    void olderDatabase_data();
    void olderDatabase();
    void unitValueStep_data();
    void unitValueStep();
    void datesWithATimeAreCutToTheirDay_data() { addBackendRows(); }
    void datesWithATimeAreCutToTheirDay();
    void saveKeysGetTheirIndexes_data() { addBackendRows(); }
    void saveKeysGetTheirIndexes();
};

// Numbers must never go down, so several steps may share a number. Together with 67 distinct
// numbers running from 1 to 67, this means every number in that range is used. Each step must
// carry at least one change, and step 29 is the only one with a failure message.
void TestSchemaUpgrade::stepsTable()
{
    const QList<SchemaUpgrade::Step> &steps = SchemaUpgrade::steps();
    QSet<int> numbers;
    int previous = 0;
    for (const SchemaUpgrade::Step &step : steps) {
        QVERIFY2(step.number >= previous, qPrintable(QString::number(step.number)));
        QVERIFY(!step.changes.isEmpty());
        previous = step.number;
        numbers.insert(step.number);
        QCOMPARE(!step.failureMessage.isEmpty(), step.number == 29);
    }
    QCOMPARE(numbers.size(), 67);
    QCOMPARE(*std::min_element(numbers.begin(), numbers.end()), 1);
    QCOMPARE(*std::max_element(numbers.begin(), numbers.end()), 67);
}

void TestSchemaUpgrade::addedColumnsGetTheirTypes_data()
{
    // What an older database lacks, and how each backend then declares one of the columns the
    // upgrade makes: SQLite as declared (type, not null, default), PostgreSQL as it reports
    // the column (type, length, precision, scale, nullable, default, identity).
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QStringList>("drop");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("declared");
    const QString noIdentityTrigger = QStringLiteral("drop trigger gs_tz_ID_identity");
    // Several cases drop the same table, nbys, and each checks a different column of the table the
    // upgrade re-creates.
    const struct {
        const char *name;
        QStringList drop;
        bool sqliteTrigger; // SQLite numbers the column by a trigger, dropped first
        const char *table, *column, *sqlite, *postgres;
    } cases[] = {
        {"price",
         {"alter table zfbz drop column mdsl"},
         false,
         "zfbz",
         "mdsl",
         "NUMERIC(18,7)|0|0",
         "numeric|<null>|18|7|YES|0|NO"},
        {"text with default",
         {"alter table password drop column rsxm"},
         false,
         "password",
         "rsxm",
         "VARCHAR(50)|0|''",
         "citext|<null>|<null>|<null>|YES|''::citext|NO"},
        {"date and time",
         {"alter table gs_tz drop column is_csh", "alter table gs_tz drop column ks_sj"},
         false,
         "gs_tz",
         "ks_sj",
         "DATETIME|0|<null>",
         "timestamp|<null>|<null>|<null>|YES|<null>|NO"},
        {"identity outside the key",
         {"alter table gs_tz drop column ID"},
         true,
         "gs_tz",
         "ID",
         "INTEGER|0|<null>",
         "int4|<null>|32|0|NO|<null>|YES"},
        {"table: its date",
         {"drop table nbys"},
         false,
         "nbys",
         "rq",
         "DATE|1|<null>",
         "date|<null>|<null>|<null>|NO|<null>|NO"},
        {"table: its money",
         {"drop table nbys"},
         false,
         "nbys",
         "yf",
         "NUMERIC(19,4)|1|<null>",
         "numeric|<null>|19|4|NO|<null>|NO"},
        {"table: its key",
         {"drop table nbys"},
         false,
         "nbys",
         "bh",
         "INTEGER|0|<null>",
         "int4|<null>|32|0|NO|<null>|YES"},
        {"table: a save's key",
         {"drop table save_key"},
         false,
         "save_key",
         "skey",
         "VARCHAR(32)|1|<null>",
         "citext|<null>|<null>|<null>|NO|<null>|NO"},
    };
    // Each case gets one row per backend, with the expected text for that backend. On SQLite,
    // cases marked sqliteTrigger have the identity trigger's drop put before their own drops.
    for (TestServer::Backend b : TestServer::backends()) {
        const bool sqlite = b == TestServer::Backend::Sqlite;
        for (const auto &c : cases)
            QTest::addRow("%s %s", qPrintable(TestServer::backendName(b)), c.name)
                << b
                << (sqlite && c.sqliteTrigger ? QStringList{noIdentityTrigger} + c.drop : c.drop)
                << c.table << c.column << (sqlite ? c.sqlite : c.postgres);
    }
}

void TestSchemaUpgrade::addedColumnsGetTheirTypes()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QStringList, drop);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, declared);

    // The database starts in its newly made form, so each case first removes only what it lists in
    // drop.
    ConnectedData c(backend, false);
    for (const QString &sql : std::as_const(drop))
        c.rado().exec(sql);
    const SqlParams names{{"t", table}, {"c", column}};
    // PostgreSQL folds unquoted names to lower case, so the column name is lowered before
    // matching; for example, ID is looked up as id.
    const QString declaration =
        backend == TestServer::Backend::Sqlite
            ? QStringLiteral("select type, \"notnull\", dflt_value from pragma_table_info(:t) "
                             "where name = :c")
            : QStringLiteral("select udt_name, character_maximum_length, numeric_precision, "
                             "numeric_scale, is_nullable, column_default, is_identity "
                             "from information_schema.columns "
                             "where table_schema = current_schema() and table_name = :t "
                             "and column_name = lower(:c)");
    // The column must be absent before the upgrade, which proves the drops took effect and that
    // the later row comes from the upgrade.
    QCOMPARE(c.rado().query(declaration, names).rows.size(), 0);

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    // A successful upgrade shows no message box.
    QCOMPARE(shown.boxes.size(), 0);
    QCOMPARE(rows(c.rado(), declaration, names), QStringList{declared});
    // The settings row there before the identity was added is numbered.
    QCOMPARE(c.scalar("select ID from gs_tz").toInt(), 1);
}

void TestSchemaUpgrade::failingStepLeavesDatabaseAsItWas()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    // szfs is dropped first, so that the step's first change has a column to add.
    c.rado().exec("alter table jf drop column szfs");
    const QStringList before = snapshot(c.rado(), backend);

    // The column could be added; the data fix after it fails, and takes the column with it.
    const RemoteConnection::UpgradeAnswer answer =
        c.rado().upgrade({jfChange(wire::upgrade::AddColumn, wire::upgrade::Column, "szfs"),
                          jfChange(wire::upgrade::Statement, wire::upgrade::Sql,
                                   "update jf set szfs = 1 where no_such_column = 0")});
    // The step is reported as not applied with a failure text. The snapshot then proves the column
    // added by the first change was undone along with the failed update.
    QVERIFY(!answer.applied);
    QVERIFY(!answer.failure.isEmpty());
    QCOMPARE(snapshot(c.rado(), backend), before);
}

void TestSchemaUpgrade::refusedStepChangesNothing_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QCborMap>("change");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toLatin1();
        // Each row gives one change the server must refuse: an unknown kind of change, a column it
        // does not know to add, an unknown key name, an index it does not know, a text column
        // retyped as a decimal, and a statement that would end the step's transaction itself.
        QTest::newRow(name + " unknown change")
            << b << jfChange(QLatin1String("drop table"), wire::upgrade::Column, "szfs");
        QTest::newRow(name + " unknown column")
            << b << jfChange(wire::upgrade::AddColumn, wire::upgrade::Column, "no_such_column");
        QTest::newRow(name + " unknown key")
            << b << jfChange(wire::upgrade::AddForeignKey, wire::upgrade::Name, "fk_nothing");
        QTest::newRow(name + " unknown index")
            << b << jfChange(wire::upgrade::AddIndex, wire::upgrade::Column, "szfs");
        QTest::newRow(name + " text retyped as a number")
            << b << jfChange(wire::upgrade::RetypeDecimal, wire::upgrade::Column, "bz");
        QTest::newRow(name + " transaction control")
            << b << jfChange(wire::upgrade::Statement, wire::upgrade::Sql, "commit");
    }
}

void TestSchemaUpgrade::refusedStepChangesNothing()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QCborMap, change);
    ConnectedData c(backend);
    c.rado().exec("alter table jf drop column szfs");
    const QStringList before = snapshot(c.rado(), backend);

    // The step's first change would take effect, were the second one not refused.
    try {
        c.rado().upgrade(
            {jfChange(wire::upgrade::AddColumn, wire::upgrade::Column, "szfs"), change});
        QFAIL("the step was not refused");
    } catch (const RemoteError &refused) {
        QVERIFY2(refused.message().contains(QStringLiteral("应用服务器")),
                 qPrintable(refused.message()));
    }
    // The connection stays usable.
    QCOMPARE(snapshot(c.rado(), backend), before);
}

void TestSchemaUpgrade::refusalStopsTheUpgrade()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    c.rado().exec("alter table gs_tz drop column djgx");
    const QStringList before = snapshot(c.rado(), backend);

    // A step is a transaction of its own: the server will not make one inside another.
    c.rado().begin();
    QStringList warnings;
    const QList<SchemaUpgrade::Outcome> outcomes =
        SchemaUpgrade(c.rado()).run([&warnings](const QString &w) { warnings << w; });
    // The rollback ends the transaction the test itself opened.
    c.rado().rollback();
    // A single not-applied outcome and a single warning show that the run stops at the first
    // refused step instead of trying later ones. The warning must start with the fixed prefix and
    // contain the word checked.
    QCOMPARE(outcomes.size(), 1);
    QVERIFY(!outcomes[0].applied);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings[0].startsWith(QStringLiteral("数据库结构升级没有完成：")) &&
                 warnings[0].contains(QStringLiteral("事务")),
             qPrintable(warnings[0]));
    QCOMPARE(snapshot(c.rado(), backend), before);
}

void TestSchemaUpgrade::olderServerIsNotAsked()
{
    FirstVersionServer server;
    RemoteConnection connection;
    ConnectionOptions options;
    options.port = server.port();
    options.connectionName = QLatin1String(FirstVersionServer::Connection);
    options.secret = QLatin1String(FirstVersionServer::Secret);
    // Hello and Login succeed against the fake server, so the connection is open when the upgrade
    // runs.
    connection.open(options);

    QStringList warnings;
    const QList<SchemaUpgrade::Outcome> outcomes =
        SchemaUpgrade(connection).run([&warnings](const QString &w) { warnings << w; });
    connection.close();
    // The run ends with one not-applied outcome and the fixed warning, decided from the Hello
    // answer alone.
    QCOMPARE(outcomes.size(), 1);
    QVERIFY(!outcomes[0].applied);
    QCOMPARE(warnings, QStringList{QStringLiteral("数据库结构升级没有完成：应用服务器的版本较旧，"
                                                  "不能升级数据库结构。请先升级应用服务器。")});
    // Only Hello and Login reached the server. Since an Upgrade request would have been recorded
    // before the server dropped the connection, the client never sent one.
    QCOMPARE(server.requests(), (QStringList{wire::op::Hello, wire::op::Login}));
}

void TestSchemaUpgrade::upToDateDatabaseUnchanged()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    const QStringList before = snapshot(c.rado(), backend);
    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(shown.boxes.size(), 0);
    // Running the upgrade on a current database must leave every schema entry and every row as it
    // was, so each step has to find its change already in place and leave it alone.
    QCOMPARE(snapshot(c.rado(), backend), before);
}

void TestSchemaUpgrade::oldestDatabaseBecomesNew()
{
    QFETCH(TestServer::Backend, backend);
    const bool postgres = backend == TestServer::Backend::Postgres;
    ConnectedData c(backend, false);
    // The structure of a newly made database is the target that the upgraded one must reach.
    const QStringList fresh = structure(c.rado(), backend);

    // Everything the steps create or add, taken away again.
    QStringList older;
    for (const char *key : {"fldzz_fldzbh", "sldzz_sldbh", "zcdzz_zcdbh", "zcthdzz_zcthdbh",
                            "zrdzz_zrdbh", "zrghdzz_zrghdbh", "gmrkd_rkdbh", "csdzz_csdbh",
                            "dbdzz_dbdbh", "pcdzz_pcdbh", "htkzb_htbh", "nblwhtzl_nblwhtbh"})
        older << QStringLiteral("drop index ux_%1").arg(QLatin1String(key));
    older << QStringLiteral("drop table djbh_lock");
    for (const char *table : {"fdzfbz", "fdzxpcbz", "fdxlbz", "dev_ice", "nbys", "cl_sb",
                              "device_cf", "device_hao", "device_cflx", "save_key"})
        older << QStringLiteral("drop table %1").arg(QLatin1String(table));
    // On PostgreSQL, the keys the steps add are dropped as constraints. On SQLite, the trigger
    // that numbers gs_tz.ID is dropped before the column list removes ID.
    if (postgres) {
        older << "alter table gs_tz drop constraint gs_tz_pkey"
              << "alter table clbz drop constraint fk_clbz_cl_bh"
              << "alter table fldmxz drop constraint fldmxz_clgg_bh"
              << "alter table sldmxz drop constraint sldmxz_clgg_bh";
    } else {
        older << "drop trigger gs_tz_ID_identity";
    }
    const QList<std::pair<const char *, const char *>> columns{
        {"gs_tz", "ID"},       {"password", "rsxm"},   {"password", "rsbh"}, {"ck", "status"},
        {"password", "ck_bh"}, {"dbdzz", "ckck_bh"},   {"htkzb", "zlztts"},  {"zflx", "sfzdjs"},
        {"gs_tz", "is_csh"},   {"gs_tz", "ks_sj"},     {"gs_tz", "djgx"},    {"gs_tz", "htgx"},
        {"gs_tz", "tzqsrq"},   {"zrghdxlclmx", "xld"}, {"gs_tz", "kscl"},    {"jf", "szfs"},
        {"htkzb", "sbht"},     {"clmc", "sbht"},       {"zfbz", "js_dw"},    {"zrdzz", "dj_lx"},
        {"fldzz", "dj_lx"},    {"zrghdzz", "dj_lx"},   {"zfbz", "mdsl"}};
    for (const auto &[table, column] : columns)
        older << QStringLiteral("alter table %1 drop column %2")
                     .arg(QLatin1String(table), QLatin1String(column));
    // The indexes and tables go before the columns, in list order.
    for (const QString &sql : std::as_const(older))
        c.rado().exec(sql);
    // This check proves that the drops really changed the structure, so the equality after the
    // upgrade means the upgrade restored it.
    QVERIFY(structure(c.rado(), backend) != fresh);

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(shown.boxes.size(), 0);
    QCOMPARE(structure(c.rado(), backend), fresh);
    // The single gs_tz row gets ID 1, and the re-added columns get the values the steps give:
    // is_csh 1, and djgx, htgx and tzqsrq 0.
    QCOMPARE(rows(c.rado(), "select ID, is_csh, djgx, htgx, tzqsrq from gs_tz"),
             QStringList{"1|1|0|0|0"});
}

// A company whose key table came without its indexes gets them, as a new company has them.
void TestSchemaUpgrade::saveKeysGetTheirIndexes()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend, false);
    const QStringList fresh = structure(c.rado(), backend);
    // Only the two indexes are dropped; the save_key table itself stays.
    for (const char *index : {"ix_save_key_doc_table_doc_id", "ix_save_key_saved_at"})
        c.rado().exec(QStringLiteral("drop index %1").arg(QLatin1String(index)));
    QVERIFY(structure(c.rado(), backend) != fresh);
    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(shown.boxes.size(), 0);
    QCOMPARE(structure(c.rado(), backend), fresh);
}

void TestSchemaUpgrade::olderDatabase_data()
{
    // The database lacks a column; the upgrade adds it with the values the step gives, and a
    // later start keeps what the program stored since.
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("expectedAfterChange");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toLatin1();
        // Each row lists the drop, any rows inserted while the column is missing, the query that
        // reads the column, its values after the first upgrade, a later change the program might
        // make, and the values that must survive the next start.
        QTest::newRow(name + " gs_tz.djgx")
            << b << "alter table gs_tz drop column djgx" << QStringList{}
            << "select gsbh, djgx from gs_tz" << QStringList{"1|0"} << "update gs_tz set djgx = 1"
            << QStringList{"1|1"};
        // The two inserted rows show the step's values depend on the row: jf_bh 2, with fy -300,
        // gets 2, while jf_bh 1 and jf_bh 3 get 1.
        QTest::newRow(name + " jf.szfs")
            << b << "alter table jf drop column szfs"
            << QStringList{"insert into jf (jf_bh, ht_bh, fy_lx, fy) values (2, 1, 1, -300)",
                           "insert into jf (jf_bh, ht_bh, fy_lx, fy) values (3, 1, 5, 0)"}
            << "select jf_bh, szfs from jf where ht_bh = 1 and jf_bh <= 3 order by jf_bh"
            << QStringList{"1|1", "2|2", "3|1"} << "update jf set szfs = 2 where jf_bh = 1"
            << QStringList{"1|2", "2|2", "3|1"};
        // Once some names are equipment models, a start must not make them materials again.
        QTest::newRow(name + " clmc.sbht")
            << b << "alter table clmc drop column sbht" << QStringList{}
            << "select cl_bh, sbht from clmc where cl_bh <= 4 order by cl_bh"
            << QStringList{"1|1", "2|1", "3|1", "4|1"} << "update clmc set sbht = 2 where cl_bh = 4"
            << QStringList{"1|1", "2|1", "3|1", "4|2"};
    }
}

void TestSchemaUpgrade::olderDatabase()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, drop);
    QFETCH(QStringList, setup);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    QFETCH(QString, change);
    QFETCH(QStringList, expectedAfterChange);

    ConnectedData c(backend);
    c.rado().exec(drop);
    for (const QString &sql : std::as_const(setup))
        c.rado().exec(sql);
    // The check query must fail before the upgrade, which proves the column really is gone.
    QVERIFY_THROWS_EXCEPTION(RemoteError, c.rado().query(check));

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(rows(c.rado(), check), expected);

    // A second upgrade on the upgraded database must change nothing.
    const QStringList upgraded = snapshot(c.rado(), backend);
    c.data->UpgradeDatabase();
    QCOMPARE(snapshot(c.rado(), backend), upgraded);

    // A value changed after the upgrade must outlive a further upgrade, so the step must not run
    // again once its column exists.
    c.rado().exec(change);
    c.data->UpgradeDatabase();
    QCOMPARE(rows(c.rado(), check), expectedAfterChange);
    // No box may appear across all three runs.
    QCOMPARE(shown.boxes.size(), 0);
}

void TestSchemaUpgrade::unitValueStep_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("stored");
    for (TestServer::Backend b : TestServer::backends()) {
        const QByteArray name = TestServer::backendName(b).toLatin1();
        // A value with a non-numeric character makes the step fail and stays as it was; a number
        // written as text passes.
        QTest::newRow(name + " not a number") << b << "12元" << true << "12元";
        QTest::newRow(name + " a number as text") << b << "18.5" << false << "18.5";
    }
}

void TestSchemaUpgrade::unitValueStep()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(QString, value);
    QFETCH(bool, fails);
    QFETCH(QString, stored);

    ConnectedData c(backend);
    // A unit value typed as text, as an old database could hold it, and a later step to do.
    // Written as a literal: the server refuses a text bound into a number column.
    if (backend == TestServer::Backend::Postgres)
        c.rado().exec("alter table clmc alter column cljz type varchar(30)");
    c.rado().exec(QStringLiteral("update clmc set cljz = '%1' where cl_bh = 1").arg(value));
    // Dropping djgx gives a later step work to do, to show that a failing step does not stop the
    // rest.
    c.rado().exec("alter table gs_tz drop column djgx");

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    // The failing case shows exactly one box, with the fixed text, a warning icon and the
    // program's title as its caption.
    if (fails) {
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes[0].text,
                 QStringLiteral(
                     "对不起，[基础数据]--[材料分类管理]--[材料名称]--[单位价值]存在非法数据！"));
        QCOMPARE(shown.boxes[0].icon, Messages::Icon::Warning);
        QCOMPARE(shown.boxes[0].caption, Messages::programTitle());
    } else {
        QCOMPARE(shown.boxes.size(), 0);
    }
    // Read as text: a value no number type takes reads as no number at all.
    QString text =
        c.scalar("select cast(cljz as varchar(30)) from clmc where cl_bh = 1").toString();
    // When the text parses as a Decimal, it is rewritten by toGeneralString, so the way a number
    // column prints its value does not decide the comparison.
    if (auto number = Decimal::parse(text))
        text = number->toGeneralString();
    QCOMPARE(text, stored);
    // The steps after it ran all the same.
    QCOMPARE(rows(c.rado(), "select djgx from gs_tz"), QStringList{"0"});
}

QINTRA_TEST(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"

// An older SQLite company holds dates with a time of day (written as literals here, as the
// server now keeps a day in a date column): the upgrade cuts them to their day, so that a
// period ending on that day counts them; date-time columns keep their time. PostgreSQL holds
// days already and has nothing to do.
void TestSchemaUpgrade::datesWithATimeAreCutToTheirDay()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData c(backend);
    // The literals carry a time of day; fldzz.clrq is given a bare day and must stay unchanged.
    c.rado().exec("insert into jf (jf_bh, ht_bh, jfrq, szfs, fy_lx, fy) "
                  "values (7, 1, '2026-01-31 15:30:00', 1, 1, 100)");
    c.rado().exec("insert into fldzz (fldzbh, rq, clrq, ht_bh) "
                  "values ('F7', '2026-01-31 09:15:00', '2026-01-30', 1)");
    c.rado().exec("update gs_tz set ks_sj = '2026-01-31 08:00:00'");
    const QString inMonth =
        "select (select count(*) from jf where jf_bh = 7 and jfrq <= '2026-01-31'), "
        "(select count(*) from fldzz where fldzbh = 'F7' and rq between '2026-01-01' and "
        "'2026-01-31')";
    // Compared as text, a value with a time sorts after its bare day, so on the older SQLite
    // company neither row falls within the period.
    if (backend == TestServer::Backend::Sqlite)
        QCOMPARE(rows(c.rado(), inMonth), QStringList{"0|0"}); // what the older company shows

    ShownBoxes shown;
    c.data->UpgradeDatabase();
    QCOMPARE(shown.boxes.size(), 0);
    // After the upgrade, both rows count. Their stored values are bare days, while gs_tz.ks_sj, a
    // date-time column, keeps its time.
    QCOMPARE(rows(c.rado(), inMonth), QStringList{"1|1"});
    QCOMPARE(rows(c.rado(), "select jfrq from jf where jf_bh = 7"), QStringList{"2026-01-31"});
    QCOMPARE(rows(c.rado(), "select rq, clrq from fldzz where fldzbh = 'F7'"),
             QStringList{"2026-01-31|2026-01-30"});
    QCOMPARE(c.rado().query("select ks_sj from gs_tz").rows.value(0).value(0).toDateTime(),
             QDateTime(QDate(2026, 1, 31), QTime(8, 0)));
}
