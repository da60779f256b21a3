#include "datasetfixtures.h"
#include "testregistry.h"

#include <QTest>

using namespace fixtures;

namespace
{

std::unique_ptr<MemTable> headers()
{
    auto h = std::make_unique<MemTable>();
    h->addDataField(QStringLiteral("dj_bh"), FieldType::Integer);
    h->addDataField(QStringLiteral("fldzbh"), FieldType::Text, 15);
    h->open();
    for (int id : {10, 11, 12})
        h->appendRecord({id, QStringLiteral("FL%1").arg(id)});
    h->first();
    return h;
}

std::unique_ptr<MemTable> linesOf(DataSet *list)
{
    auto lines = billLines(list);
    const QList<QPair<int, int>> rows = {{1, 10}, {2, 11}, {3, 10}, {4, 12}, {5, 11}};
    for (const auto &[bh, dj] : rows)
        lines->appendRecord({bh, dj, 1, QVariant::fromValue(Decimal(bh))});
    return lines;
}

QList<qint64> shownLines(DataSet &lines)
{
    QList<qint64> out;
    const Bookmark here = lines.bookmark();
    for (lines.first(); !lines.eof(); lines.next())
        out.append(lines.fieldByName(QStringLiteral("bh"))->asInteger());
    if (lines.bookmarkValid(here))
        lines.gotoBookmark(here);
    return out;
}

} // namespace

class TestMasterDetail : public QObject
{
    Q_OBJECT

private slots:
    void detailFollowsTheMaster_data()
    {
        QTest::addColumn<int>("masterRecord");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::newRow("first bill") << 0 << QList<qint64>{1, 3};
        QTest::newRow("second bill") << 1 << QList<qint64>{2, 5};
        QTest::newRow("third bill") << 2 << QList<qint64>{4};
    }

    void detailFollowsTheMaster()
    {
        QFETCH(int, masterRecord);
        QFETCH(QList<qint64>, lines);
        auto list = materialList();
        auto master = headers();
        auto detail = linesOf(list.get());
        QCOMPARE(detail->recordCount(), 5);
        // Linking filters at once: five lines before, only those of the current bill after.
        detail->setMasterSource(master.get(), QStringLiteral("dj_bh"), QStringLiteral("dj_bh"));
        QCOMPARE(detail->masterSource(), master.get());
        master->setRecNo(masterRecord);
        QCOMPARE(shownLines(*detail), lines);
        // After the master moves, the detail cursor stands on its first line.
        QCOMPARE(detail->recNo(), 0);
        master->last();
        master->first();
        // Moving away and back shows bill 10's lines again.
        QCOMPARE(shownLines(*detail), (QList<qint64>{1, 3}));
    }

    void newDetailTakesTheMasterKey()
    {
        auto list = materialList();
        auto master = headers();
        auto detail = linesOf(list.get());
        detail->setMasterSource(master.get(), QStringLiteral("dj_bh"), QStringLiteral("dj_bh"));
        master->last();
        // An appended line takes the master's key 12 without being set.
        detail->append();
        QCOMPARE(detail->fieldByName(QStringLiteral("dj_bh"))->asInteger(), 12);
        detail->fieldByName(QStringLiteral("bh"))->setInteger(6);
        detail->post();
        QCOMPARE(shownLines(*detail), (QList<qint64>{4, 6}));
        master->first();
        QCOMPARE(shownLines(*detail), (QList<qint64>{1, 3}));
    }

    void detailEditedAwayFromItsMasterLeaves()
    {
        auto list = materialList();
        auto master = headers();
        auto detail = linesOf(list.get());
        detail->setMasterSource(master.get(), QStringLiteral("dj_bh"), QStringLiteral("dj_bh"));
        detail->edit();
        detail->fieldByName(QStringLiteral("dj_bh"))->setInteger(11);
        detail->post();
        QCOMPARE(shownLines(*detail), (QList<qint64>{3}));
        master->next();
        QCOMPARE(shownLines(*detail), (QList<qint64>{1, 2, 5}));
    }

    void disabledMasterHoldsItsDetails()
    {
        auto list = materialList();
        auto master = headers();
        auto detail = linesOf(list.get());
        detail->setMasterSource(master.get(), QStringLiteral("dj_bh"), QStringLiteral("dj_bh"));
        int detailScrolls = 0;
        detail->events().afterScroll.add([&](DataSet &) { ++detailScrolls; });
        // While controls are disabled, the master walks and repositions with no detail scroll;
        // enableControls then refreshes once, to the record the master stands on, bill 11.
        master->disableControls();
        for (master->first(); !master->eof(); master->next()) {
        }
        master->setRecNo(1);
        QCOMPARE(detailScrolls, 0);
        QCOMPARE(shownLines(*detail), (QList<qint64>{1, 3}));
        detailScrolls = 0;
        master->enableControls();
        QCOMPARE(detailScrolls, 1);
        QCOMPARE(shownLines(*detail), (QList<qint64>{2, 5}));
    }

    void masterKeyChangesAndNewMasters()
    {
        auto list = materialList();
        auto master = headers();
        auto detail = linesOf(list.get());
        detail->setMasterSource(master.get(), QStringLiteral("dj_bh"), QStringLiteral("dj_bh"));
        master->edit();
        // The detail follows the unposted key, and cancel brings back bill 10's lines.
        master->fieldByName(QStringLiteral("dj_bh"))->setInteger(11);
        QCOMPARE(shownLines(*detail), (QList<qint64>{2, 5}));
        master->cancel();
        QCOMPARE(shownLines(*detail), (QList<qint64>{1, 3}));
        master->last();
        master->append(); // a new bill has no key yet, so no lines
        QVERIFY(detail->isEmpty());
        master->cancel();
        QCOMPARE(shownLines(*detail), (QList<qint64>{4}));
    }

    void unlinkingAndLosingTheMaster()
    {
        auto list = materialList();
        auto master = headers();
        auto detail = linesOf(list.get());
        detail->setMasterSource(master.get(), QStringLiteral("dj_bh"), QStringLiteral("dj_bh"));
        // A null master unlinks and shows all five lines; relinking filters to the current bill
        // again.
        detail->setMasterSource(nullptr, QString(), QString());
        QCOMPARE(detail->recordCount(), 5);
        detail->setMasterSource(master.get(), QStringLiteral("dj_bh"), QStringLiteral("dj_bh"));
        QCOMPARE(detail->recordCount(), 2);
        // Destroying the master clears the link without refreshing the detail: its two lines stay,
        // and moving in it still works.
        master.reset();
        QCOMPARE(detail->masterSource(), nullptr);
        QCOMPARE(detail->recordCount(), 2);
        detail->first();
    }
};

QINTRA_TEST(TestMasterDetail)
#include "tst_masterdetail.moc"
