/*
 * Tests the state machine of a MemTable of bill lines: which events fire and in what order, how
 * states change, and how edits are posted, cancelled or refused. Most tests start from three
 * records built by threeLines and drive the set through edit, insert, append, post, cancel, delete
 * and navigation. Data-driven tests pass each scenario as a Step, a function on the data set,
 * together with the results it should produce. EventLog records event names on the set so that a
 * whole sequence can be compared at once.
 */
#include "dataseterror.h"
#include "datasetfixtures.h"
#include "testregistry.h"

#include <QTest>
#include <functional>

using namespace fixtures;

using Step = std::function<void(DataSet &)>;
// Registering Step lets a std::function travel as a QTest data column.
Q_DECLARE_METATYPE(Step)

namespace
{

// The values are read back by the tests as bh 1, 2, 3, clgg_bh 1, 3, 4 and sl 100, 50, 20. The set
// is left on the first record.
std::unique_ptr<MemTable> threeLines(DataSet *list)
{
    auto lines = billLines(list);
    lines->appendRecord({1, 10, 1, QVariant::fromValue(dec("100"))});
    lines->appendRecord({2, 10, 3, QVariant::fromValue(dec("50"))});
    lines->appendRecord({3, 11, 4, QVariant::fromValue(dec("20"))});
    lines->first();
    return lines;
}

// Walks the whole set from the first record, so on return the set is past its end with eof set.
QList<qint64> column(DataSet &ds, const QString &name)
{
    QList<qint64> out;
    for (ds.first(); !ds.eof(); ds.next())
        out.append(ds.fieldByName(name)->asInteger());
    return out;
}

void setSl(DataSet &ds, const char *value)
{
    ds.fieldByName(QStringLiteral("sl"))->setDecimal(dec(value));
}

} // namespace

class TestDataSetState : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a Step, the exact events it should fire, the record count afterwards and the
    // final state. For example, "edit changed, next" posts before scrolling, while "edit
    // unchanged, next" cancels instead because nothing was modified.
    void eventOrder_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("state");
        const QStringList editing = {"beforeEdit", "afterEdit"};
        // Insert fires scroll events around newRecord because the new row becomes current.
        // Cancelling an insert scrolls back to a stored record.
        const QStringList inserting = {"beforeInsert", "beforeScroll", "newRecord", "afterInsert",
                                       "afterScroll"};
        const QStringList cancelInsert = {"beforeCancel", "beforeScroll", "afterCancel",
                                          "afterScroll"};
        const QStringList posting = {"beforePost", "afterPost"};
        const QStringList scrolling = {"beforeScroll", "afterScroll"};
        const int browse = int(DataSetState::Browse);

        QTest::newRow("edit") << Step([](DataSet &ds) { ds.edit(); }) << editing << 3
                              << int(DataSetState::Edit);
        QTest::newRow("edit, post") << Step([](DataSet &ds) {
            ds.edit();
            setSl(ds, "7");
            ds.post();
        }) << editing + posting << 3 << browse;
        QTest::newRow("edit unchanged, next") << Step([](DataSet &ds) {
            ds.edit();
            ds.next();
        }) << editing + QStringList{"beforeCancel", "afterCancel"} + scrolling
                                              << 3 << browse;
        QTest::newRow("edit changed, next") << Step([](DataSet &ds) {
            ds.edit();
            setSl(ds, "7");
            ds.next();
        }) << editing + posting + scrolling << 3
                                            << browse;
        QTest::newRow("append, cancel") << Step([](DataSet &ds) {
            ds.append();
            setSl(ds, "7");
            ds.cancel();
        }) << inserting + cancelInsert << 3
                                        << browse;
        QTest::newRow("append, post") << Step([](DataSet &ds) {
            ds.append();
            setSl(ds, "7");
            ds.post();
        }) << inserting + posting << 4 << browse;
        // Leaving an unmodified inserted record cancels it, so no record is added and the first()
        // that follows fires its own scroll pair.
        QTest::newRow("insert unchanged, first") << Step([](DataSet &ds) {
            ds.insert();
            ds.first();
        }) << inserting + cancelInsert + scrolling
                                                 << 3 << browse;
        QTest::newRow("delete") << Step([](DataSet &ds) {
            ds.deleteRecord();
        }) << QStringList{"beforeDelete", "beforeScroll", "afterDelete", "afterScroll"}
                                << 2 << browse;
        // Deleting a record that was never posted only cancels the insert, so no delete events
        // fire.
        QTest::newRow("delete while inserting") << Step([](DataSet &ds) {
            ds.append();
            ds.deleteRecord();
        }) << inserting + cancelInsert << 3 << browse;
        // Closing and reopening leaves zero records.
        QTest::newRow("close, open") << Step([](DataSet &ds) {
            ds.close();
            ds.open();
        }) << QStringList{"beforeClose", "afterClose", "beforeOpen", "afterOpen"}
                                     << 0 << browse;
    }

    void eventOrder()
    {
        QFETCH(Step, step);
        QFETCH(QStringList, events);
        QFETCH(int, records);
        QFETCH(int, state);
        auto list = materialList();
        auto lines = threeLines(list.get());
        // The log is attached after threeLines, so the appends that filled the set are not part of
        // the compared events.
        EventLog log(*lines);
        step(*lines);
        QCOMPARE(log.take(), events);
        QCOMPARE(lines->recordCount(), records);
        QCOMPARE(int(lines->state()), state);
    }

    void stateChangesAreAnnounced()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        QList<DataSetState> seen;
        // The listener receives the data set already in its new state, so the list holds the
        // states entered: one entry per transition.
        lines->events().stateChanged.add([&](DataSet &ds) { seen.append(ds.state()); });
        lines->edit();
        setSl(*lines, "1");
        lines->post();
        lines->append();
        lines->cancel();
        lines->close();
        lines->open();
        QCOMPARE(seen, (QList<DataSetState>{DataSetState::Edit, DataSetState::Browse,
                                            DataSetState::Insert, DataSetState::Browse,
                                            DataSetState::Inactive, DataSetState::Browse}));
    }

    void oldValueIsTheStoredOne()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        Field *sl = lines->fieldByName(QStringLiteral("sl"));
        lines->edit();
        setSl(*lines, "7");
        QCOMPARE(sl->asDecimal(), dec("7"));
        // oldValue keeps the stored 100 while the field holds 7. Cancel restores it, and a new
        // record has no stored value, so its oldValue is invalid.
        QCOMPARE(sl->oldValue().value<Decimal>(), dec("100"));
        lines->cancel();
        QCOMPARE(sl->asDecimal(), dec("100"));
        lines->append();
        QVERIFY(!sl->oldValue().isValid());
    }

    void insertThenCancelLeavesNoRow()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        lines->next();
        // insert places the new row before the current record at position 1. viewRowCount counts
        // the pending row, while recordCount does not.
        lines->insert();
        QCOMPARE(lines->recNo(), 1);
        QCOMPARE(lines->viewRowCount(), 4);
        lines->fieldByName(QStringLiteral("bh"))->setInteger(99);
        setSl(*lines, "5");
        // After the cancel the record that was current before the insert (bh 2) is current again,
        // and the stored order is unchanged.
        lines->cancel();
        QCOMPARE(lines->recordCount(), 3);
        QCOMPARE(lines->viewRowCount(), 3);
        QCOMPARE(lines->fieldByName(QStringLiteral("bh"))->asInteger(), 2);
        QCOMPARE(column(*lines, QStringLiteral("bh")), (QList<qint64>{1, 2, 3}));
    }

    void refusedPostKeepsTheEdit()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        lines->events().beforePost.add([](DataSet &ds) {
            if (ds.fieldByName(QStringLiteral("clgg_bh"))->isNull())
                throw DataSetError(QStringLiteral("材料规格不能为空!"));
        });
        lines->append();
        setSl(*lines, "12.5");
        // post lets the listener's DataSetError reach the caller, so the test must see the throw
        // to pass.
        try {
            lines->post();
            QFAIL("the post was not refused");
        } catch (const DataSetError &e) {
            QCOMPARE(e.message(), QStringLiteral("材料规格不能为空!"));
        }
        QCOMPARE(lines->state(), DataSetState::Insert);
        QVERIFY(lines->modified());
        QCOMPARE(lines->fieldByName(QStringLiteral("sl"))->asDecimal(), dec("12.5"));
        QCOMPARE(lines->recordCount(), 3);
        // Navigation has to post the pending record first, so first() throws too and the set stays
        // on the new row at position 3.
        QVERIFY_THROWS_EXCEPTION(DataSetError, lines->first());
        QCOMPARE(lines->recNo(), 3);

        lines->fieldByName(QStringLiteral("clgg_bh"))->setInteger(2);
        lines->post();
        QCOMPARE(lines->state(), DataSetState::Browse);
        QCOMPARE(lines->recordCount(), 4);
        // Appended records go to the end, so clgg_bh 2 follows the original 1, 3, 4.
        QCOMPARE(column(*lines, QStringLiteral("clgg_bh")), (QList<qint64>{1, 3, 4, 2}));
    }

    void listenersRunInOrderOfAttachment()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        QStringList ran;
        lines->events().beforePost.add([&](DataSet &) { ran << "a"; });
        // add returns an id. A throwing listener stops the listeners after it, so "c" does not run
        // until "b" is removed by that id.
        const ListenerId refusing = lines->events().beforePost.add([&](DataSet &) {
            ran << "b";
            throw DataSetError();
        });
        lines->events().beforePost.add([&](DataSet &) { ran << "c"; });
        lines->edit();
        setSl(*lines, "1");
        QVERIFY_THROWS_EXCEPTION(DataSetError, lines->post());
        QCOMPARE(ran, (QStringList{"a", "b"}));
        lines->events().beforePost.remove(refusing);
        lines->post();
        QCOMPARE(ran, (QStringList{"a", "b", "a", "c"}));
    }

    void walkingSetsBofAndEof()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        QVERIFY(lines->bof());
        QVERIFY(!lines->eof());
        // moveBy returns how far it actually moved. From record 0 only 2 steps exist, and they
        // reach the last record and set eof. Another step forward moves 0.
        QCOMPARE(lines->moveBy(5), 2);
        QCOMPARE(lines->recNo(), 2);
        QVERIFY(lines->eof());
        QCOMPARE(lines->moveBy(1), 0);
        lines->prior();
        QVERIFY(!lines->eof());
        // From record 1 only one step back is possible, so it returns -1 and sets bof.
        QCOMPARE(lines->moveBy(-4), -1);
        QVERIFY(lines->bof());
        lines->last();
        QCOMPARE(lines->fieldByName(QStringLiteral("bh"))->asInteger(), 3);
        QList<qint64> backwards;
        // prior on the first record sets bof rather than moving, which ends the loop after all
        // three records are collected.
        for (lines->last(); !lines->bof(); lines->prior())
            backwards.append(lines->fieldByName(QStringLiteral("bh"))->asInteger());
        QCOMPARE(backwards, (QList<qint64>{3, 2, 1}));
        lines->setRecNo(1);
        QCOMPARE(lines->fieldByName(QStringLiteral("bh"))->asInteger(), 2);
    }

    void editOnAnEmptyDataSetAppends()
    {
        auto list = materialList();
        auto lines = billLines(list.get());
        QVERIFY(lines->isEmpty());
        QVERIFY(lines->eof() && lines->bof());
        // With no record to edit, edit switches to Insert, so the post adds the first record.
        lines->edit();
        QCOMPARE(lines->state(), DataSetState::Insert);
        setSl(*lines, "3");
        lines->post();
        QCOMPARE(lines->recordCount(), 1);
    }

    void newRecordGivesDefaults()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        lines->events().newRecord.add(
            [](DataSet &ds) { ds.fieldByName(QStringLiteral("dj_bh"))->setInteger(42); });
        lines->append();
        QCOMPARE(lines->fieldByName(QStringLiteral("dj_bh"))->asInteger(), 42);
        // Values set in newRecord do not mark the record modified, so the first() below cancels it
        // and the count stays 3.
        QVERIFY(!lines->modified()); // defaults alone do not make a record worth posting
        lines->first();
        QCOMPARE(lines->recordCount(), 3);
    }

    void deleteKeepsTheNextRecordCurrent()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        lines->next();
        // Deleting the middle record makes the next one (bh 3) current. Deleting the last record
        // makes the previous one (bh 1) current. Deleting in an empty set throws.
        lines->deleteRecord();
        QCOMPARE(lines->fieldByName(QStringLiteral("bh"))->asInteger(), 3);
        lines->deleteRecord();
        QCOMPARE(lines->fieldByName(QStringLiteral("bh"))->asInteger(), 1);
        lines->deleteRecord();
        QVERIFY(lines->isEmpty() && lines->eof() && lines->bof());
        QVERIFY_THROWS_EXCEPTION(DataSetError, lines->deleteRecord());
    }

    // Each Step must end in a DataSetError, whether the refusal comes from a field rule, the data
    // set's state or a validating listener.
    void fieldRulesRefuseValues_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addRow("required field left empty") << Step([](DataSet &ds) {
            ds.fieldByName(QStringLiteral("clgg_bh"))->setRequired(true);
            ds.append();
            setSl(ds, "1");
            // Only this scenario is refused while in Insert, because a required field is null at
            // post time.
            ds.post();
        });
        QTest::addRow("read-only field") << Step([](DataSet &ds) {
            ds.fieldByName(QStringLiteral("bh"))->setReadOnly(true);
            ds.edit();
            ds.fieldByName(QStringLiteral("bh"))->setInteger(5);
        });
        QTest::addRow("calculated field") << Step([](DataSet &ds) {
            ds.edit();
            ds.fieldByName(QStringLiteral("F_CL_ZL"))->setDecimal(dec("1"));
        });
        QTest::addRow("browse state") << Step([](DataSet &ds) { setSl(ds, "1"); });
        QTest::addRow("read-only data set") << Step([](DataSet &ds) {
            ds.setReadOnly(true);
            ds.edit();
        });
        QTest::addRow("validating listener") << Step([](DataSet &ds) {
            ds.fieldByName(QStringLiteral("sl"))->validating.add([](Field &, const QVariant &v) {
                if (v.value<Decimal>() < Decimal(0))
                    throw DataSetError(QStringLiteral("数量不能为负"));
            });
            ds.edit();
            setSl(ds, "-1");
        });
        QTest::addRow("text into an integer") << Step([](DataSet &ds) {
            ds.edit();
            ds.fieldByName(QStringLiteral("bh"))->setText(QStringLiteral("1.5"));
        });
    }

    void fieldRulesRefuseValues()
    {
        QFETCH(Step, step);
        auto list = materialList();
        auto lines = threeLines(list.get());
        QVERIFY_THROWS_EXCEPTION(DataSetError, step(*lines));
        // A refused append leaves the set in Insert, and the count shows that nothing was stored.
        // Every other scenario must leave the first record unchanged.
        if (lines->state() == DataSetState::Insert) {
            QCOMPARE(lines->recordCount(), 3);
            return;
        }
        QCOMPARE(lines->fieldByName(QStringLiteral("bh"))->asInteger(), 1);
        QCOMPARE(lines->fieldByName(QStringLiteral("sl"))->asDecimal(), dec("100"));
    }

    void appendRecordWithABadValueAddsNothing()
    {
        auto list = materialList();
        auto lines = threeLines(list.get());
        QVERIFY_THROWS_EXCEPTION(DataSetError,
                                 lines->appendRecord({4, 10, QStringLiteral("abc"), 1}));
        QCOMPARE(lines->state(), DataSetState::Browse);
        QCOMPARE(lines->recordCount(), 3);
    }
};

QINTRA_TEST(TestDataSetState)
#include "tst_datasetstates.moc"
