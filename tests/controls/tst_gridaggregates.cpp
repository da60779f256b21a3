/*
 * Checks the aggregate list producer against in-memory tables by driving each table through
 * appends, edits, posts, cancels, deletes, filters, master scrolls, closes and recalculations,
 * then reading each aggregate's Total and EditValue. The reference for incremental totals is
 * freshSum, which builds a second producer and forces it to walk the data set from scratch.
 * Producer wires a sum and a count onto a table, and attaching the data set already yields totals,
 * so tests read them right after construction. Totals are scaled integers, and whole converts unit
 * counts into that scale so expected values read as plain numbers.
 */
#include "aggregates.h"
#include "dataset.h"
#include "dataseterror.h"
#include "decimal.h"
#include "decimaltext.h"
#include "memtable.h"
#include "testregistry.h"

#include <QTest>
#include <functional>
#include <memory>
#include <random>

namespace
{

// dec parses the text into the value; a null pointer gives a null QVariant, so a row can hold a
// missing amount that the sum must skip.
QVariant money(const char *text)
{
    return text ? QVariant::fromValue(dec(text)) : QVariant();
}

// Lines with an amount (Money), a quantity (Decimal, 4 places), a float and a key.
std::unique_ptr<MemTable> lines(const QList<const char *> &amounts)
{
    // Ids count up from 1, the same text goes into both je and sl, and f gets its double; a null
    // entry leaves all three value fields null.
    auto table = std::make_unique<MemTable>();
    table->addDataField(QStringLiteral("id"), FieldType::Integer);
    table->addDataField(QStringLiteral("je"), FieldType::Money);
    // sl must keep at least five decimals: eachRecordAddsItsValueAsShown expects 1.23456 to add
    // 123456000, which needs every digit.
    table->addDataField(QStringLiteral("sl"), FieldType::Decimal, 5);
    table->addDataField(QStringLiteral("f"), FieldType::Float);
    // The table is opened before any appendRecord, because rows are appended to the open data set.
    table->open();
    int id = 0;
    for (const char *amount : amounts)
        table->appendRecord({++id, money(amount), money(amount),
                             amount ? QVariant(dec(amount).toDouble()) : QVariant()});
    // Leaves the cursor on record 0 for the caller's tests.
    table->first();
    return table;
}

// `n` whole units as the aggregates hold them.
constexpr qint64 whole(qint64 n)
{
    // With the scale the test rows imply (1234.5 adds 123450000000), whole(3) is 300000000.
    return n * TQLAggregate::One;
}

// The totals a fresh producer finds for `field`: what incremental updates must equal.
qint64 freshSum(DataSet &ds, const QString &field)
{
    // The extra producer holds one sum, is attached only inside this call, and is destroyed on
    // return, which unhooks it as unhookingLeavesTheEventsAlone checks.
    TQLAggregateListProducer fresh(nullptr);
    TQLAggregate *sum = fresh.Aggregates().Add();
    sum->SetFieldName(field);
    fresh.SetDataSet(&ds);
    // Toggling off and on forces a complete walk of the rows ds shows now, so the result never
    // depends on incremental updates.
    fresh.SetActive(false);
    fresh.SetActive(true);
    return sum->Total;
}

// Both aggregates are configured before SetDataSet, so the first walk that attaching triggers
// already fills the sum and the count.
struct Producer {
    explicit Producer(DataSet &ds, const QString &field = QStringLiteral("je"))
    {
        sum = list.Aggregates().Add();
        sum->SetFieldName(field);
        count = list.Aggregates().Add();
        // A count takes no field name and adds one unit per record, nulls included.
        count->SetAggregateType(atCount);
        list.SetDataSet(&ds);
    }
    // Declared before sum and count, so it exists when the constructor body runs; the two pointers
    // refer to aggregates inside it.
    TQLAggregateListProducer list{nullptr};
    TQLAggregate *sum;
    TQLAggregate *count;
};

// A producer over a source without record numbers, to exercise the bookmark list.
class UnsequencedProducer : public TQLAggregateListProducer
{
public:
    UnsequencedProducer() : TQLAggregateListProducer(nullptr) {}

protected:
    bool IsSequenced() const override { return false; }
};

} // namespace

// Each private slot is a test case; a slot with a _data partner runs once per row that partner
// adds.
class TestGridAggregates : public QObject
{
    Q_OBJECT

private slots:
    void eachRecordAddsItsValueAsShown_data()
    {
        // part is the expected change in Total, the value scaled by 10^8: -0.00025 gives -25000,
        // and the float 0.00015 must land exactly on 15000.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("part");
        const struct {
            const char *field, *value;
            qint64 part;
        } rows[] = {
            {"sl", "1.23456", 123456000}, {"f", "1.23456", 123456000},
            {"sl", "0.00005", 5000},      {"sl", "-0.00025", -25000},
            {"f", "0.00015", 15000},      {"je", "1234.5", 123450000000},
            {"sl", "-8", -800000000},
        };
        // Row names read like "sl=1.23456", so a failure names the field and value.
        for (const auto &r : rows)
            QTest::addRow("%s=%s", r.field, r.value)
                << QString::fromLatin1(r.field) << QString::fromLatin1(r.value) << r.part;
    }
    void eachRecordAddsItsValueAsShown()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(qint64, part);
        // A starting row of 100 makes the total nonzero, so the check is on the difference the
        // posted record adds.
        auto table = lines({"100"});
        Producer p(*table, field);
        const qint64 before = p.sum->Total;
        table->append();
        // Only id and the field under test get values; the other fields of the new record are not
        // summed by this producer.
        table->fieldByName(QStringLiteral("id"))->setInteger(9);
        table->fieldByName(field)->setText(value);
        table->post();
        QCOMPARE(p.sum->Total - before, part);
        // Besides the delta, the incremental total must match a full walk over both rows.
        QCOMPARE(p.sum->Total, freshSum(*table, field));
    }

    // Every change keeps the totals equal to a fresh walk.
    void incrementalTotalsEqualAFreshSum_data()
    {
        // Each step is a verb and an optional argument: at moves to a record number, append,
        // insert and edit set je, and the argument null clears it.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("insert") << QStringList{"append 12.3456", "post"};
        QTest::newRow("insert in the middle") << QStringList{"at 1", "insert 0.00015", "post"};
        QTest::newRow("edit") << QStringList{"at 2", "edit 7.77775", "post"};
        QTest::newRow("edit to null") << QStringList{"at 0", "edit null", "post"};
        QTest::newRow("edit from null") << QStringList{"at 3", "edit 5.5", "post"};
        QTest::newRow("cancel edit") << QStringList{"at 2", "edit 99", "cancel"};
        QTest::newRow("cancel insert") << QStringList{"append 99", "cancel"};
        QTest::newRow("delete") << QStringList{"at 1", "delete"};
        QTest::newRow("delete while editing") << QStringList{"at 1", "edit 50", "delete"};
        // Moving off a record being edited posts it, and the totals must take in the 0.5.
        QTest::newRow("post by moving") << QStringList{"at 0", "edit 0.5", "at 2"};
        QTest::newRow("many") << QStringList{
            "append 1.00005", "post",     "at 0",   "edit 2.00005",   "post", "at 1",
            "delete",         "append 3", "cancel", "append 0.00025", "post"};
    }
    void incrementalTotalsEqualAFreshSum()
    {
        QFETCH(QStringList, steps);
        // Four rows with the last one null, so the edit-to-null and edit-from-null steps have a
        // null to work with.
        auto table = lines({"1.23456", "2.5", "-0.75", nullptr});
        Producer p(*table);
        for (const QString &step : steps) {
            // section(u' ', 1) is empty for verbs such as post, cancel and delete.
            const QString verb = step.section(u' ', 0, 0);
            const QString arg = step.section(u' ', 1);
            // Looked up on every step; the set lambda below captures it by reference.
            Field *je = table->fieldByName(QStringLiteral("je"));
            auto set = [&] { arg == u"null" ? je->clear() : je->setText(arg); };
            if (verb == u"at") {
                table->setRecNo(arg.toInt());
            } else if (verb == u"append" || verb == u"insert") {
                verb == u"append" ? table->append() : table->insert();
                set();
            } else if (verb == u"edit") {
                table->edit();
                set();
            } else if (verb == u"post") {
                table->post();
            } else if (verb == u"cancel") {
                table->cancel();
            } else if (verb == u"delete") {
                table->deleteRecord();
            }
        }
        // Every scenario ends in a post, cancel, delete or move, so the table must be back in
        // Browse before totals are compared.
        QCOMPARE(table->state(), DataSetState::Browse);
        QCOMPARE(p.sum->Total, freshSum(*table, QStringLiteral("je")));
        // The count must equal one unit for every record still stored.
        QCOMPARE(p.count->Total, qint64(table->recordCount()) * TQLAggregate::One);
    }

    void nullsAddNothingButCount()
    {
        // Two null amounts and one 3: the sum sees only 3, while the count still adds a unit for
        // each of the three records.
        auto table = lines({nullptr, nullptr, "3"});
        Producer p(*table);
        QCOMPARE(p.sum->Total, 3 * TQLAggregate::One);
        QCOMPARE(p.count->Total, 3 * TQLAggregate::One);
        table->setRecNo(0);
        table->edit();
        table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("5.5"));
        table->post();
        // 3 plus 5.5, written as 55 * One / 10 to stay in the scaled integers.
        QCOMPARE(p.sum->Total, 3 * TQLAggregate::One + 55 * TQLAggregate::One / 10);
        table->edit();
        table->fieldByName(QStringLiteral("je"))->clear();
        table->post();
        // Clearing the field back to null removes the 5.5 again.
        QCOMPARE(p.sum->Total, 3 * TQLAggregate::One);
    }

    void editValueHoldsThePartInTheTotal()
    {
        auto table = lines({"4", "6"});
        Producer p(*table);
        table->setRecNo(1);
        table->edit();
        // While editing, the sum's EditValue holds the stored 6 of the record, and the count's is
        // 0 because the record is already counted.
        QCOMPARE(p.sum->EditValue, whole(6));
        QCOMPARE(p.count->EditValue, 0);
        table->cancel();
        table->append();
        // While inserting, the sum's EditValue is 0 because no amount is set, and the count's is
        // one unit for the new record.
        QCOMPARE(p.sum->EditValue, 0);
        QCOMPARE(p.count->EditValue, whole(1));
        // A recalculation in the middle of an edit keeps the record's stored part.
        table->cancel();
        table->setRecNo(0);
        table->edit();
        table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("40"));
        p.list.Recalc();
        // The walk reads the stored 4 and 6, not the unposted 40, so the total is 10.
        QCOMPARE(p.sum->Total, whole(10));
        QCOMPARE(p.sum->EditValue, whole(4));
        table->post();
        // Posting swaps the stored 4 for 40: 40 + 6 = 46.
        QCOMPARE(p.sum->Total, whole(46));
    }

    void recalculationKeepsTheCurrentRecord()
    {
        auto table = lines({"1", "2", "3", "4"});
        Producer p(*table);
        table->setRecNo(2);
        int scrolls = 0;
        // Counts afterScroll events to show that the walk fires none.
        table->events().afterScroll.add([&](DataSet &) { ++scrolls; });
        p.list.Recalc();
        QCOMPARE(table->recNo(), 2);
        QCOMPARE(scrolls, 0);
        // 1 + 2 + 3 + 4.
        QCOMPARE(p.sum->Total, whole(10));
    }

    void filterChangesRecalculate()
    {
        auto table = lines({"1", "2", "3", "4"});
        Producer p(*table);
        table->setFilter(QStringLiteral("id > 2"));
        // setFilter alone changes nothing until filtering is switched on.
        QCOMPARE(p.sum->Total, whole(10)); // not filtered yet
        table->setFiltered(true);
        // Only ids 3 and 4 pass: 3 + 4 = 7, and 2 records are counted.
        QCOMPARE(p.sum->Total, whole(7));
        QCOMPARE(p.count->Total, whole(2));
        table->setFilter(QStringLiteral("id = 1"));
        // Changing the filter text while filtered recalculates at once.
        QCOMPARE(p.sum->Total, whole(1));
        table->setFiltered(false);
        QCOMPARE(p.sum->Total, whole(10));
        // A filter handler re-applied shows other rows without a new filter text.
        int limit = 3;
        table->setFilterHandler([&](DataSet &ds) {
            return ds.fieldByName(QStringLiteral("id"))->asInteger() <= limit;
        });
        // The filter text is emptied so that only the handler decides which rows pass.
        table->setFilter(QString());
        table->setFiltered(true);
        // Ids 1 to 3 pass: 1 + 2 + 3 = 6.
        QCOMPARE(p.sum->Total, whole(6));
        limit = 1;
        table->refilter();
        // refilter alone, with limit now 1, must lead to a new total.
        QCOMPARE(p.sum->Total, whole(1));
    }

    void aPostedRecordTheFilterHidesLeavesTheTotals()
    {
        auto table = lines({"1", "2", "3"});
        table->setFilter(QStringLiteral("je < 10"));
        table->setFiltered(true);
        // Attached after the filter, so the first walk sees all three rows, totalling 6.
        Producer p(*table);
        table->setRecNo(1);
        table->edit();
        table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("20"));
        table->post();
        QCOMPARE(table->recordCount(), 2);
        // Row 2 now holds 20 and fails je < 10, so only 1 + 3 remain, in 2 records.
        QCOMPARE(p.sum->Total, whole(4));
        QCOMPARE(p.count->Total, whole(2));
    }

    void masterScrollRecalculatesTheDetail()
    {
        MemTable master;
        master.addDataField(QStringLiteral("ht"), FieldType::Integer);
        master.open();
        master.appendRecord({1});
        master.appendRecord({2});
        master.first();
        MemTable detail;
        detail.addDataField(QStringLiteral("ht"), FieldType::Integer);
        detail.addDataField(QStringLiteral("je"), FieldType::Money);
        detail.open();
        detail.appendRecord({1, money("10")});
        detail.appendRecord({1, money("5")});
        detail.appendRecord({2, money("7")});
        // Links detail ht to master ht; with the master on ht 1, only the 10 and 5 rows show.
        detail.setMasterSource(&master, QStringLiteral("ht"), QStringLiteral("ht"));
        Producer p(detail);
        // The producer finds the master through the detail's link.
        QVERIFY(p.list.MasterDataSet() == &master);
        QCOMPARE(p.sum->Total, whole(15));
        master.next();
        // On master ht 2 only the 7 row shows.
        QCOMPARE(p.sum->Total, whole(7));
        QCOMPARE(p.count->Total, whole(1));
        // Controls disabled: the detail hears nothing but the master's scroll.
        detail.disableControls();
        master.first();
        // Even with the detail's controls disabled, the master's scroll recalculates it back to
        // 15.
        QCOMPARE(p.sum->Total, whole(15));
        detail.enableControls();
        // Enabling controls again leaves the total as it is.
        QCOMPARE(p.sum->Total, whole(15));
    }

    void closingResetsAndOpeningRecalculates()
    {
        auto table = lines({"2", "3"});
        Producer p(*table);
        int changes = 0;
        p.list.OnChanged = [&](TQLAggregateListProducer &) { ++changes; };
        table->close();
        // Closing resets both totals to 0.
        QCOMPARE(p.sum->Total, 0);
        QCOMPARE(p.count->Total, 0);
        // The test expects exactly two change notifications from the close.
        QCOMPARE(changes, 2);
        // The producer stays attached, so reopening needs no new SetDataSet.
        QVERIFY(p.list.Hooked());
        table->open();
        table->appendRecord({1, money("8"), {}, {}});
        // After the close the table holds only the new row, so the total is 8.
        QCOMPARE(p.sum->Total, whole(8));
    }

    // The producer's work comes before after-post and after-open listeners,
    // whenever they were added, and after the after-edit listeners added before it.
    void listenersOfTheWindowSeeUpdatedTotals()
    {
        auto table = lines({"1"});
        TQLAggregateListProducer list(nullptr);
        TQLAggregate *sum = list.Aggregates().Add();
        sum->SetFieldName(QStringLiteral("je"));
        qint64 seenAfterPost = -1;
        qint64 seenAfterOpen = -1;
        qint64 editValueInAfterEdit = -1;
        // These three listeners are added before the producer attaches, so order of registration
        // alone would put them first.
        table->events().afterPost.add([&](DataSet &) { seenAfterPost = sum->Total; });
        table->events().afterOpen.add([&](DataSet &) { seenAfterOpen = sum->Total; });
        table->events().afterEdit.add([&](DataSet &) { editValueInAfterEdit = sum->EditValue; });
        list.SetDataSet(table.get());
        table->append();
        table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("2"));
        table->post();
        // The stored 1 plus the posted 2: the after-post listener already sees 3.
        QCOMPARE(seenAfterPost, whole(3));
        table->edit();
        QCOMPARE(editValueInAfterEdit, 0); // the producer had not set it yet
        // After edit returns, the producer has set the record's stored 2.
        QCOMPARE(sum->EditValue, whole(2));
        table->cancel();
        table->close();
        table->open();
        table->appendRecord({1, money("4"), {}, {}});
        table->close();
        table->open();
        QCOMPARE(seenAfterOpen, 0); // the table keeps no rows across a close
    }

    // Deactivated or destroyed, the producer leaves the data set's events alone.
    void unhookingLeavesTheEventsAlone()
    {
        MemTable master;
        master.addDataField(QStringLiteral("ht"), FieldType::Integer);
        master.open();
        master.appendRecord({1});
        master.appendRecord({2});
        auto table = lines({"1", "2"});
        // The table's rows follow the master: table id is matched to master ht.
        table->setMasterSource(&master, QStringLiteral("ht"), QStringLiteral("id"));
        {
            Producer p(*table);
            p.list.SetActive(false);
            // Deactivating unhooks the producer and zeroes its totals.
            QVERIFY(!p.list.Hooked());
            QCOMPARE(p.sum->Total, 0);
            master.first();
            table->append();
            table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("5"));
            table->post();
            // While inactive, posts leave both totals at 0.
            QCOMPARE(p.sum->Total, 0);
            QCOMPARE(p.count->Total, 0);
            p.list.SetActive(true);
            // Reactivating walks again: the row with amount 1 plus the appended 5, both under
            // master ht 1.
            QCOMPARE(p.sum->Total, whole(6));
        }
        // Its listeners went with it: the data sets work on without it.
        master.next();
        master.first();
        table->edit();
        table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("6"));
        table->post();
        table->deleteRecord();
        table->close();
        table->open();
        // The table keeps no rows across a close and open.
        QCOMPARE(table->recordCount(), 0);
    }

    void aRefusedDeleteLeavesTheTotalsAtOnce()
    {
        auto table = lines({"1", "2"});
        Producer p(*table);
        // Every delete is refused by a listener that throws.
        table->events().beforeDelete.add([](DataSet &) { throw DataSetError(); });
        QVERIFY_THROWS_EXCEPTION(DataSetError, table->deleteRecord());
        // The refused delete leaves 1 + 2 in the sum and both records counted.
        QCOMPARE(p.sum->Total, whole(3));
        QCOMPARE(p.count->Total, whole(2));
    }

    // A calculated amount read back during an edit is the stored record's, so a
    // recalculation in the middle of the edit and then Esc leave the total right.
    void aCalculatedFieldRecalculatedDuringAnEditThenCancelled()
    {
        auto table = lines({"1", "2"});
        // Closed so a calculated field can be added; reopening leaves the table empty.
        table->close();
        table->addCalculatedField(QStringLiteral("twice"), FieldType::Decimal, 4);
        table->events().calcFields.add([](DataSet &ds) {
            ds.fieldByName(QStringLiteral("twice"))
                ->setDecimal(ds.fieldByName(QStringLiteral("je"))->asDecimal() * Decimal(2));
        });
        table->open();
        // Rows are appended again with only id and je; twice is computed by the calcFields
        // listener as double je.
        table->appendRecord({1, money("1")});
        table->appendRecord({2, money("2")});
        Producer p(*table, QStringLiteral("twice"));
        // twice holds 2 and 4: 6 in all.
        QCOMPARE(p.sum->Total, whole(6));
        table->first();
        table->edit();
        // The edit changes je, which would change twice if the edited buffer were summed.
        table->fieldByName(QStringLiteral("je"))->setMoney(Money::fromUnits(1000000));
        p.list.Recalc();
        // The walk in the middle of the edit takes twice from the stored record, so the total
        // stays 6.
        QCOMPARE(p.sum->Total, whole(6));
        table->cancel();
        QCOMPARE(p.sum->Total, whole(6));
        QCOMPARE(p.sum->Total, freshSum(*table, QStringLiteral("twice")));
    }

    // Edits, inserts, deletes, refusals, filters, scrolls and recalculations in an
    // order drawn from a fixed seed: after every step each total equals a fresh walk.
    void randomEventsKeepEveryTotal()
    {
        MemTable master;
        master.addDataField(QStringLiteral("ht"), FieldType::Integer);
        master.open();
        for (int ht = 1; ht <= 3; ++ht)
            master.appendRecord({ht});
        master.first();
        MemTable detail;
        detail.addDataField(QStringLiteral("ht"), FieldType::Integer);
        detail.addDataField(QStringLiteral("je"), FieldType::Money);
        detail.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4);
        detail.addCalculatedField(QStringLiteral("twice"), FieldType::Decimal, 4);
        detail.events().calcFields.add([](DataSet &ds) {
            ds.fieldByName(QStringLiteral("twice"))
                ->setDecimal(ds.fieldByName(QStringLiteral("je"))->asDecimal() * Decimal(2));
        });
        detail.open();
        // A fixed seed makes the whole sequence repeatable, so a failing step number can be
        // replayed.
        std::mt19937 random(20121212);
        const auto amount = [&] {
            return QVariant::fromValue(Decimal::fromUnits(Decimal::Units(random() % 100000), 2));
        };
        for (int i = 0; i < 12; ++i)
            detail.appendRecord({int(random() % 3) + 1, amount(), amount()});
        detail.setMasterSource(&master, QStringLiteral("ht"), QStringLiteral("ht"));
        const QStringList summed = {QStringLiteral("je"), QStringLiteral("sl"),
                                    QStringLiteral("twice")};
        TQLAggregateListProducer producer(nullptr);
        for (const QString &field : summed)
            producer.Aggregates().Add()->SetFieldName(field);
        producer.Aggregates().Add()->SetAggregateType(atCount);
        // Aggregates 0 to 2 sum je, sl and twice in the order of summed; 3 is the count.
        producer.SetDataSet(&detail);
        // Refusals by the window come after the producer, as they do in the windows.
        bool refuse = false;
        const auto refusal = [&](DataSet &) {
            if (refuse)
                throw DataSetError();
        };
        // Added after the producer attached, so a refusal comes after its own handling of the
        // event.
        detail.events().beforeDelete.add(refusal);
        detail.events().beforePost.add(refusal);

        const auto setAmount = [&] {
            // Only je or sl is set; twice is calculated and cannot be written.
            detail.fieldByName(summed[int(random() % 2)])->setValue(amount());
        };
        const std::function<void()> steps[] = {
            [&] {
                detail.edit();
                setAmount();
            },
            [&] { setAmount(); },
            [&] {
                detail.append();
                detail.fieldByName(QStringLiteral("ht"))
                    ->setValue(master.fieldByName(QStringLiteral("ht"))->value());
                setAmount();
            },
            [&] { detail.post(); },
            [&] { detail.cancel(); },
            [&] { detail.deleteRecord(); },
            [&] {
                detail.setFilter(QStringLiteral("je > 300"));
                // Each call flips filtering on or off with the same text.
                detail.setFiltered(!detail.filtered());
            },
            [&] { random() % 2 ? master.next() : master.first(); },
            [&] { random() % 2 ? detail.next() : detail.prior(); },
            [&] { producer.Recalc(); },
        };
        for (int step = 0; step < 3000; ++step) {
            // About one step in four runs with the refusal listeners throwing.
            refuse = random() % 4 == 0;
            // Picks one of the ten steps uniformly.
            const int which = int(random() % std::size(steps));
            try {
                steps[which]();
            } catch (const DataSetError &) {
                // Refused, or not possible in this state: the totals must hold all the same.
            }
            // Checked after every step, including those that threw.
            for (int i = 0; i < summed.size(); ++i)
                QVERIFY2(
                    producer.Aggregates().Items(i)->Total == freshSum(detail, summed[i]),
                    qPrintable(
                        QStringLiteral("step %1 (%2), %3").arg(step).arg(which).arg(summed[i])));
            // The count must equal one unit per record the detail shows now.
            QCOMPARE(producer.Aggregates().Items(3)->Total, whole(detail.recordCount()));
        }
    }

    void theDataSetGoingAwayIsForgotten()
    {
        auto table = lines({"1"});
        Producer p(*table);
        // Destroying the table must clear the producer's data set pointer.
        table.reset();
        QVERIFY(p.list.GetDataSet() == nullptr);
        QCOMPARE(p.sum->Total, 0);
        // Called with no data set; the test expects it to return normally.
        p.list.Recalc();
    }

    void externalRecalcLeavesTheTotalsToItsHandler()
    {
        auto table = lines({"1", "2"});
        Producer p(*table);
        // The handler replaces the producer's own walk and sets one total to a marker value.
        p.list.OnRecalcAll = [&](TQLAggregateListProducer &) { p.sum->Total = 424242; };
        p.list.SetExternalRecalc(true);
        QCOMPARE(p.sum->Total, 424242);
        // The producer computes nothing itself, so the count stays 0.
        QCOMPARE(p.count->Total, 0);
    }

    void aggregatesWithoutWorkAreNotTouched()
    {
        auto table = lines({"1", "2"});
        TQLAggregateListProducer list(nullptr);
        // A sum with no field has nothing to read; posts and deletes must leave both of its values
        // at 0.
        TQLAggregate *empty = list.Aggregates().Add(); // a sum without a field
        list.SetDataSet(table.get());
        table->append();
        table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("5"));
        table->post();
        table->deleteRecord();
        QCOMPARE(empty->Total, 0);
        QCOMPARE(empty->EditValue, 0);
    }

    void findMatchesTypeAndExactName()
    {
        TQLAggregateListProducer list(nullptr);
        TQLAggregates &all = list.Aggregates();
        TQLAggregate *je = all.Add();
        je->SetFieldName(QStringLiteral("je"));
        TQLAggregate *first = all.Add();
        first->SetAggregateType(atCount);
        TQLAggregate *second = all.Add();
        second->SetAggregateType(atCount);
        // Names match exactly, and case matters: je is found but JE is not.
        QCOMPARE(all.Find(atSum, QStringLiteral("je")), je);
        QCOMPARE(all.Find(atSum, QStringLiteral("JE")), nullptr);
        QCOMPARE(all.Find(atCount, QStringLiteral("je")), nullptr);
        // With two counts and an empty name, the first one added is returned.
        QCOMPARE(all.Find(atCount, QString()), first);
        all.Remove(first);
        // Once it is removed, the remaining count is found.
        QCOMPARE(all.Find(atCount, QString()), second);
    }

    void anUnknownFieldReachesTheCaller()
    {
        auto table = lines({"1"});
        TQLAggregateListProducer list(nullptr);
        int changes = 0;
        list.OnChanged = [&](TQLAggregateListProducer &) { ++changes; };
        list.SetDataSet(table.get());
        QVERIFY_THROWS_EXCEPTION(DataSetError,
                                 list.Aggregates().Add()->SetFieldName(QStringLiteral("nope")));
        QVERIFY(changes >= 2); // reset, and the end of the failed walk
        // The recalculating flag is cleared even though the walk threw.
        QVERIFY(!list.Recalculating());
    }

    void settingsChangedRecalculateUnlessLoading()
    {
        auto table = lines({"1", "2"});
        TQLAggregateListProducer list(nullptr);
        list.SetOwnerLoading(true);
        // While the owner is loading, attaching and setting a field neither walk nor hook.
        list.SetDataSet(table.get());
        TQLAggregate *sum = list.Aggregates().Add();
        sum->SetFieldName(QStringLiteral("je"));
        QCOMPARE(sum->Total, 0);
        QVERIFY(!list.Hooked());
        list.SetOwnerLoading(false);
        // After loading ends, DataSetChanged performs the walk: 1 + 2 = 3.
        list.DataSetChanged();
        QCOMPARE(sum->Total, whole(3));
        sum->SetFieldName(QStringLiteral("sl"));
        // sl holds the same amounts as je, so the switch keeps 3.
        QCOMPARE(sum->Total, whole(3));
        sum->SetAggregateType(atCount);
        // As a count over two records, the total becomes two units.
        QCOMPARE(sum->Total, whole(2));
    }

    void gridListStartsInactive()
    {
        auto table = lines({"1"});
        TQLDBGridAggregateList list(nullptr);
        TQLAggregate *sum = list.Aggregates().Add();
        sum->SetFieldName(QStringLiteral("je"));
        list.SetDataSet(table.get());
        // Unlike the plain producer, this list is inactive after SetDataSet and leaves totals at 0
        // until SetActive(true).
        QVERIFY(!list.Active());
        QCOMPARE(sum->Total, 0);
        list.SetActive(true);
        QCOMPARE(sum->Total, whole(1));
    }

    void assignCopiesTheSettings()
    {
        auto table = lines({"3"});
        Producer source(*table);
        TQLAggregateListProducer copy(nullptr);
        // Copies the aggregates and the data set; the copy walks at once, so its sum already reads
        // 3.
        copy.Assign(source.list);
        QCOMPARE(copy.Aggregates().Count(), 2);
        QCOMPARE(copy.GetDataSet(), table.get());
        QCOMPARE(copy.Aggregates().Items(0)->Total, whole(3));
    }

    void bookmarkListFollowsRecordsWithVirtualRecords()
    {
        auto table = lines({"1", "2", "3"});
        UnsequencedProducer list;
        TQLAggregate *sum = list.Aggregates().Add();
        sum->SetFieldName(QStringLiteral("je"));
        list.SetDataSet(table.get());
        // With virtual records on, an unsequenced producer keeps one bookmark per record in row
        // order.
        list.SetVirtualRecords(true);
        QCOMPARE(list.Bookmarks().size(), 3);
        table->setRecNo(1);
        // The bookmark of record 1 sits at index 1.
        QCOMPARE(list.IndexOfBookmark(table->bookmark()), 1);
        table->insert();
        table->fieldByName(QStringLiteral("je"))->setText(QStringLiteral("9"));
        table->post();
        // The insert at row 1 adds an entry, and every later position still matches its record
        // number.
        QCOMPARE(list.Bookmarks().size(), 4);
        for (int i = 0; i < 4; ++i) {
            table->setRecNo(i);
            QCOMPARE(list.IndexOfBookmark(table->bookmark()), i);
        }
        table->setRecNo(0);
        table->deleteRecord();
        QCOMPARE(list.Bookmarks().size(), 3);
        // A bookmark matching no record gives -1.
        QCOMPARE(list.IndexOfBookmark(Bookmark{99999}), -1);
        // The sum still equals a fresh walk after the insert and the delete.
        QCOMPARE(sum->Total, freshSum(*table, QStringLiteral("je")));
    }
};

QINTRA_TEST(TestGridAggregates)
#include "tst_gridaggregates.moc"
