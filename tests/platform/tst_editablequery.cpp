/*
 * Exercises EditableQuery against each backend that TestServer::backends() lists. Rows that are
 * posted, edited and deleted through a query must reach the table. A write the database refuses
 * must raise DataSetError and leave the dataset's state and values as they were. Text fields must
 * refuse texts longer than their column, and cached updates must be saved all at once or not at
 * all. initTestCase starts one server per backend and opens two connections to it; connection()
 * and other() pick one of them by the row's backend column, the second acting as another operator
 * changing rows behind the query's back.
 */
#include "dataseterror.h"
#include "editablequery.h"
#include "remoteconnection.h"
#include "testregistry.h"
#include "testserver.h"

#include <QTest>
#include <map>

namespace
{

// Handed to setInUseMessage in refusedWritesKeepTheRow, and expected back when deleting a row that
// a clbz row still references.
const QString InUse = QStringLiteral("该材料已经被使用，不能删除。");

// Reads the first column of the first row as an integer, for single count(*) queries; params bind
// named placeholders such as :k.
qint64 countRows(RemoteConnection &db, const QString &sql, const SqlParams &params = {})
{
    return db.query(sql, params).rows.value(0).value(0).toLongLong();
}

// Inserts a clmc row with fixed units and sbht=1 and returns the key the server generated, so
// tests can address the row by cl_bh.
qint64 addName(RemoteConnection &db, const QString &name)
{
    return db
        .exec(
            QStringLiteral("insert into clmc (clmc, fldw, jsdw, sbht) values (:n, '根', '米', 1)"),
            {{QStringLiteral("n"), name}})
        .newId.toLongLong();
}

} // namespace

class TestEditableQuery : public QObject
{
    Q_OBJECT

private slots:
    // Connections are opened from their server, so each server is kept in m_servers for as long as
    // its connections live; all three maps are keyed by the backend's name.
    void initTestCase()
    {
        for (TestServer::Backend backend : TestServer::backends()) {
            const QString name = TestServer::backendName(backend);
            m_servers[name] = std::make_unique<TestServer>(backend);
            m_connections[name] = m_servers[name]->connect();
            m_others[name] = m_servers[name]->connect();
        }
    }

    // Drops both sets of connections before the servers they were opened from, reversing the order
    // initTestCase built them in.
    void cleanupTestCase()
    {
        m_others.clear();
        m_connections.clear();
        m_servers.clear();
    }

    // Supplies the backend column that connection() and other() fetch.
    void postedRowsAreWrittenBack_data() { addBackendRows(); }
    void postedRowsAreWrittenBack()
    {
        RemoteConnection &db = connection();
        EditableQuery names(&db);
        names.setSql(QStringLiteral("select * from clmc where sbht=1"));
        // Names the table that posts write to and the key column that identifies a row when it is
        // updated or deleted.
        names.setUpdateTable(QStringLiteral("clmc"), QStringLiteral("cl_bh"));
        names.open();

        names.append();
        names.fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("碗扣架立杆"));
        names.fieldByName(QStringLiteral("fldw"))->setString(QStringLiteral("根"));
        names.fieldByName(QStringLiteral("jsdw"))->setString(QStringLiteral("米"));
        names.post();
        // After post the appended row holds the key the database assigned, read back here through
        // the query's own field.
        const qint64 key = names.fieldByName(QStringLiteral("cl_bh"))->asInteger();
        QVERIFY(key > 0);
        // The database's defaults come back into the row.
        QCOMPARE(names.fieldByName(QStringLiteral("sbht"))->asInteger(), 1);
        // is_delete was never set here, so a non-null value can only have come from the database's
        // default.
        QVERIFY(!names.fieldByName(QStringLiteral("is_delete"))->isNull());
        const SqlParams byKey{{QStringLiteral("k"), key}};
        QCOMPARE(
            countRows(db, "select count(*) from clmc where cl_bh=:k and clmc='碗扣架立杆'", byKey),
            1);

        // An edit writes only what it changed: another operator's change stays.
        other().exec(QStringLiteral("update clmc set cljz = 25 where cl_bh = :k"), byKey);
        // Only jsdw changes here, so the post must leave cljz at 25, the value other() wrote after
        // the query loaded the row; writing every column back would restore the stale value.
        names.edit();
        names.fieldByName(QStringLiteral("jsdw"))->setString(QStringLiteral("根"));
        names.post();
        const ResultSet row =
            db.query(QStringLiteral("select jsdw, cljz from clmc where cl_bh=:k"), byKey);
        QCOMPARE(row.value(0, QStringLiteral("jsdw")).toString(), QStringLiteral("根"));
        // Decimal::parse is dereferenced, so its result must hold a value for this literal.
        QCOMPARE(row.value(0, QStringLiteral("cljz")).value<Decimal>(), *Decimal::parse(u"25"));

        // Deletes the current row by its key; the fresh count through db confirms that the table
        // lost it.
        names.deleteRecord();
        QCOMPARE(countRows(db, "select count(*) from clmc where cl_bh=:k", byKey), 0);
    }

    // Each row gives the table and key column, the values to set on a new row, whether the refused
    // write is a delete, and the message DataSetError must carry. There are three cases per
    // backend: a clbz row pointing at a cl_bh that does not exist, a device_cflx row left empty,
    // and a clmc row that gets a specification before it is deleted.
    void refusedWritesKeepTheRow_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<QString>("message");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::newRow(qPrintable(name + ": specification of a missing name"))
                << b << "clbz"
                << "clgg_bh" << QVariantMap{{"cl_bh", 987654}, {"clgg", "Φ48×3.5×2m"}} << false
                << "所选的关联数据不存在，不能保存。";
            QTest::newRow(qPrintable(name + ": equipment charge type without its name"))
                << b << "device_cflx"
                << "bh" << QVariantMap{} << false << "收费类型不能为空！";
            QTest::newRow(qPrintable(name + ": name that has specifications"))
                << b << "clmc"
                << "cl_bh" << QVariantMap{{"clmc", "门式脚手架"}, {"fldw", "榀"}, {"jsdw", "榀"}}
                << true << InUse;
        }
    }
    void refusedWritesKeepTheRow()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QVariantMap, values);
        QFETCH(bool, deleting);
        QFETCH(QString, message);
        RemoteConnection &db = *m_connections.at(TestServer::backendName(backend));
        EditableQuery rows(&db);
        rows.setSql(QStringLiteral("select * from %1").arg(table));
        rows.setUpdateTable(table, key);
        rows.setInUseMessage(InUse);
        rows.open();
        // The expected message for the empty device_cflx row names the field by this caption;
        // tables without zflx skip the step.
        if (Field *f = rows.findField(QStringLiteral("zflx")))
            f->setDisplayLabel(QStringLiteral("收费类型"));
        // Taken before the append, so the final counts can be compared with the table as it was
        // loaded.
        const int before = rows.recordCount();

        rows.append();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            rows.fieldByName(it.key())->setValue(it.value());
        // For the delete case the row is posted first, and then a clbz row is made to reference
        // its new key, so the delete below is refused with the InUse message.
        if (deleting) {
            rows.post();
            db.exec(QStringLiteral("insert into clbz (cl_bh, clgg, cs, zl) values (:k, 'x', 1, 1)"),
                    {{QStringLiteral("k"), rows.fieldByName(key)->value()}});
        }
        try {
            deleting ? rows.deleteRecord() : rows.post();
            QFAIL("the database took the write");
        } catch (const DataSetError &e) {
            QCOMPARE(e.message(), message);
        }
        // A refused post leaves the row in Insert, so it can be corrected and posted again; a
        // refused delete returns to Browse with the row still current.
        QCOMPARE(rows.state(), deleting ? DataSetState::Browse : DataSetState::Insert);
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(rows.fieldByName(it.key())->value().toString(), it.value().toString());
        const qint64 stored = countRows(db, QStringLiteral("select count(*) from %1").arg(table));
        // Only the delete case adds a stored row: the clmc row posted before the refused delete.
        QCOMPARE(stored, qint64(before + (deleting ? 1 : 0)));
        // Cancelling the unposted insert must bring recordCount back to its count before the
        // append.
        if (!deleting)
            rows.cancel();
        QCOMPARE(rows.recordCount(), before + (deleting ? 1 : 0));
    }

    // A text field knows its column's length on both backends and refuses a longer text
    // as it is set, in GBK bytes, naming the field by its caption; nothing reaches the
    // server.
    void textFieldsRefuseTextsLongerThanTheirColumns_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("limit");
        for (TestServer::Backend b : TestServer::backends()) {
            const QString name = TestServer::backendName(b);
            QTest::newRow(qPrintable(name + ": receipt note")) << b << "jf"
                                                               << "bz" << 120;
            QTest::newRow(qPrintable(name + ": freight destination")) << b << "nbys"
                                                                      << "ysmdd" << 255;
            QTest::newRow(qPrintable(name + ": labour contractor")) << b << "nblwhtzl"
                                                                    << "cbf" << 60;
            QTest::newRow(qPrintable(name + ": project name")) << b << "htkzb"
                                                               << "gcmc" << 140;
        }
    }
    // The field's size comes from the column after open, and each limit in the data must match it.
    void textFieldsRefuseTextsLongerThanTheirColumns()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(int, limit);
        RemoteConnection &db = *m_connections.at(TestServer::backendName(backend));
        EditableQuery rows(&db);
        rows.setSql(QStringLiteral("select * from %1").arg(table));
        rows.open();
        Field *field = rows.fieldByName(column);
        QCOMPARE(field->size(), limit);
        field->setDisplayLabel(QStringLiteral("说明"));
        rows.append();
        // Each of these characters takes two GBK bytes, so limit/2 of them fill the column to
        // within one byte; an odd limit gets one ASCII letter more, e.g. 255 gives 127×2+1=255
        // bytes.
        QString fitting(limit / 2, QChar(0x6c49)); // 汉, two GBK bytes
        if (limit % 2 == 1)
            fitting += u'a';
        field->setString(fitting);
        try {
            // One more byte than the column holds, refused as it is set.
            field->setString(fitting + u'a');
            QFAIL("the field took a text longer than its column");
        } catch (const DataSetError &e) {
            QCOMPARE(e.message(), Field::tooLongMessage(QStringLiteral("说明"), limit));
        }
        // The refused text leaves the field holding the text that fitted.
        QCOMPARE(field->asString(), fitting);
        // Drops the unposted row, so nothing reaches the server.
        rows.cancel();
    }

    void cachedUpdatesAreWrittenAllOrNothing_data() { addBackendRows(); }
    void cachedUpdatesAreWrittenAllOrNothing()
    {
        RemoteConnection &db = connection();
        const qint64 tube = addName(db, QStringLiteral("套管"));
        const qint64 gone = addName(db, QStringLiteral("旧料"));
        EditableQuery names(&db);
        // The two named parameters confine the query to the two rows just added.
        names.setSql(QStringLiteral("select * from clmc where cl_bh=:a or cl_bh=:b"));
        names.setParam(QStringLiteral("a"), tube);
        names.setParam(QStringLiteral("b"), gone);
        names.setUpdateTable(QStringLiteral("clmc"), QStringLiteral("cl_bh"));
        // Deletes, edits and posts are held in the dataset until applyUpdates sends them together.
        names.setCachedUpdates(true);
        names.open();
        QVERIFY(names.locate(QStringLiteral("cl_bh"), {gone}));
        names.deleteRecord();
        QVERIFY(names.locate(QStringLiteral("cl_bh"), {tube}));
        names.edit();
        names.fieldByName(QStringLiteral("fldw"))->setString(QStringLiteral("节"));
        names.post();
        names.append();
        names.fieldByName(QStringLiteral("clmc"))->setString(QStringLiteral("顶托"));
        names.post();
        // An appended row has no key under cached updates until applyUpdates writes it.
        QVERIFY(names.fieldByName(QStringLiteral("cl_bh"))->isNull());
        const QString sure = QStringLiteral("select count(*) from clmc where cl_bh=:k");
        QCOMPARE(countRows(db, sure, {{"k", gone}}), 1); // nothing written yet

        // The deleted name gains a specification meanwhile: the whole save is refused.
        const qint64 spec =
            other()
                .exec(QStringLiteral("insert into clbz (cl_bh, clgg) values (:k, 'y')"),
                      {{QStringLiteral("k"), gone}})
                .newId.toLongLong();
        // The new clbz row makes deleting gone fail. The edit and insert in the same batch must
        // not reach the table either, which the counts below check.
        QVERIFY_THROWS_EXCEPTION(DataSetError, names.applyUpdates());
        // After a refused save every change stays pending, so applyUpdates can be called again.
        QVERIFY(names.updatesPending());
        QCOMPARE(countRows(db, "select count(*) from clmc where clmc='顶托'"), 0);
        QCOMPARE(countRows(db, "select count(*) from clmc where fldw='节'"), 0);

        // Removing the specification lets the same pending batch succeed on the second
        // applyUpdates.
        other().exec(QStringLiteral("delete from clbz where clgg_bh=:s"), {{"s", spec}});
        names.applyUpdates();
        QVERIFY(!names.updatesPending());
        QCOMPARE(countRows(db, sure, {{"k", gone}}), 0);
        QCOMPARE(countRows(db, "select count(*) from clmc where fldw='节'"), 1);
        // The inserted row now carries the key the database assigned, and that key finds it in the
        // table.
        QVERIFY(names.locate(QStringLiteral("clmc"), {QStringLiteral("顶托")}));
        const qint64 added = names.fieldByName(QStringLiteral("cl_bh"))->asInteger();
        QCOMPARE(countRows(db, sure, {{"k", added}}), 1);
    }

private:
    // QFETCH reads the current data row, so this helper works only inside a data-driven test whose
    // data has a backend column; the same holds for other().
    RemoteConnection &connection()
    {
        QFETCH(TestServer::Backend, backend);
        return *m_connections.at(TestServer::backendName(backend));
    }
    RemoteConnection &other()
    {
        QFETCH(TestServer::Backend, backend);
        return *m_others.at(TestServer::backendName(backend));
    }

    std::map<QString, std::unique_ptr<TestServer>> m_servers;
    std::map<QString, std::unique_ptr<RemoteConnection>> m_connections;
    std::map<QString, std::unique_ptr<RemoteConnection>> m_others;
};

QINTRA_TEST(TestEditableQuery)
#include "tst_editablequery.moc"
