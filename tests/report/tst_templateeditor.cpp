/*
 * Exercises the template editor on a small four-column grid read from text. The tests cover
 * merging and unmerging cells, merges it refuses, row and column edits around a merge, the last
 * row and column that cannot be removed, and adding and removing bands. Each test builds a fresh
 * editor from grid(), edits it through the editor's methods, and checks the resulting spans, texts
 * or band kinds. Most then call readsBack(), which writes the template to text and reads it again,
 * proving the edit left a template the reader accepts unchanged.
 */
#include "templateeditor.h"
#include "templatereader.h"
#include "templatewriter.h"
#include "testregistry.h"

#include <QPoint>
#include <QSize>
#include <QTest>

namespace
{

// Four columns; a title of two rows, a detail band of two rows, a page footer of one.
ReportTemplate grid()
{
    // Cells without col= follow each other, so A sits at column 0 and B at column 1. Rows are
    // numbered across bands in one sequence: title rows 0 and 1, detail rows 2 and 3, page footer
    // row 4. The detail band names a data set because the reader refuses one without it. No error
    // object is passed.
    return *templatereader::read("qintra-report 1\ncolumns 10 20 30 40\n"
                                 "band title\nrow\ncell text=\"A\"\ncell text=\"B\"\nrow\n"
                                 "band detail data=明细\nrow\ncell text=\"[明细.x]\"\nrow\n"
                                 "band pagefooter\nrow\nend\n",
                                 nullptr);
}

// Whatever the editor did, the template must still read back as it is.
bool readsBack(const TemplateEditor &editor)
{
    TemplateError error;
    // Round trip: serialise the edited template, then parse that text back.
    const auto read = templatereader::read(templatewriter::write(editor.reportTemplate()), &error);
    if (!read)
        qWarning() << error.describe();
    // Both conditions are needed: the text must parse, and the result must equal the editor's
    // template field for field.
    return read && *read == editor.reportTemplate();
}

// Lists the band kinds in template order, so band insertions and removals can be compared as one
// list.
QList<BandKind> kinds(const TemplateEditor &editor)
{
    QList<BandKind> out;
    for (const Band &band : editor.reportTemplate().bands)
        out.append(band.kind);
    return out;
}

} // namespace

// Registers QList<BandKind> with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<BandKind>)

class TestTemplateEditor : public QObject
{
    Q_OBJECT

private slots:
    void mergeKeepsFirstText()
    {
        TemplateEditor editor(grid());
        // The arguments are top, left, bottom, right: rows 0 to 1 and columns 1 to 3. The span is
        // therefore QSize(3, 2), width in columns and height in rows. The merged cell keeps the
        // top-left text B.
        QVERIFY(editor.merge(0, 1, 1, 3));
        QCOMPARE(editor.span(0, 1), QSize(3, 2));
        QCOMPARE(editor.cellText(0, 1), QStringLiteral("B"));
        QVERIFY(editor.isCovered(1, 3));
        // owner() returns QPoint(column, row), so the covered cell at row 1, column 3 belongs to
        // column 1, row 0.
        QCOMPARE(editor.owner(1, 3), QPoint(1, 0));
        // A at column 0 lies left of the merge and stays its own cell.
        QCOMPARE(editor.cellText(0, 0), QStringLiteral("A"));
        QVERIFY(editor.isModified());
        QVERIFY(readsBack(editor));
        // Unmerging is addressed by the merged cell's top-left position.
        editor.unmerge(0, 1);
        QVERIFY(!editor.isCovered(1, 3));
        QVERIFY(readsBack(editor));
    }

    void refusedMerges_data()
    {
        QTest::addColumn<QList<int>>("first");  // a merge made before: top, left, bottom, right
        QTest::addColumn<QList<int>>("second"); // the merge refused
        QTest::addColumn<QString>("message");
        // Row 1 is in the title band and row 2 in the detail band, so the rectangle crosses a band
        // boundary.
        QTest::newRow("across bands")
            << QList<int>{} << QList<int>{1, 0, 2, 0} << QStringLiteral("不能跨栏目");
        QTest::newRow("one cell") << QList<int>{} << QList<int>{0, 0, 0, 0}
                                  << QStringLiteral("两个以上");
        // The first merge covers rows 0 to 1 and columns 0 to 1. The second takes row 0, columns 1
        // to 2, which lies half inside it.
        QTest::newRow("part of a merge")
            << QList<int>{0, 0, 1, 1} << QList<int>{0, 1, 0, 2} << QStringLiteral("部分重叠");
    }
    void refusedMerges()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(QString, message);
        TemplateEditor editor(grid());
        if (!first.isEmpty())
            QVERIFY(editor.merge(first[0], first[1], first[2], first[3]));
        // A copy taken before the refused call, so the test can prove the refusal changed nothing.
        const ReportTemplate before = editor.reportTemplate();
        QString error;
        QVERIFY(!editor.merge(second[0], second[1], second[2], second[3], &error));
        // QVERIFY2 prints the actual message when the expected fragment is missing.
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(editor.reportTemplate() == before);
    }

    // Rows and columns inserted or removed through a merged cell make it grow or shrink.
    void structureAroundMerges_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QSize>("span");
        QTest::addColumn<int>("columns");
        // The merge covers columns 1 to 3. Inserting at 2 falls inside it, so its width grows to
        // 4. Inserting at 0 falls before it, so it shifts right and keeps a width of 3.
        QTest::newRow("insert column inside") << "insertColumn 2" << QSize(4, 2) << 5;
        QTest::newRow("insert column before") << "insertColumn 0" << QSize(3, 2) << 5;
        QTest::newRow("remove column inside") << "removeColumn 2" << QSize(2, 2) << 3;
        QTest::newRow("insert row inside") << "insertRow 1" << QSize(3, 3) << 4;
        QTest::newRow("remove row inside") << "removeRow 1" << QSize(3, 1) << 4;
        // Removing row 0, the merged cell's own row, keeps the cell with text B. The cell is then
        // at the new row 0 with a height of 1.
        QTest::newRow("remove first row") << "removeRow 0" << QSize(3, 1) << 4;
    }
    void structureAroundMerges()
    {
        QFETCH(QString, edit);
        QFETCH(QSize, span);
        QFETCH(int, columns);
        TemplateEditor editor(grid());
        QVERIFY(editor.merge(0, 1, 1, 3));
        const QStringList words = edit.split(u' ');
        const int at = words.at(1).toInt();
        if (words.first() == QLatin1String("insertColumn"))
            editor.insertColumn(at, 15);
        else if (words.first() == QLatin1String("removeColumn"))
            QVERIFY(editor.removeColumn(at));
        else if (words.first() == QLatin1String("insertRow"))
            editor.insertRow(at);
        else
            QVERIFY(editor.removeRow(at));
        // Column where the merged cell starts after the edit. insertColumn 0 moves it from 1 to 2.
        // insertColumn 2 and removeColumn 2 leave it at 1. Row edits never move it.
        const int column = words.first() == QLatin1String("insertColumn") && at <= 1 ? 2 : 1;
        QCOMPARE(editor.span(0, column), span);
        QCOMPARE(editor.cellText(0, column), QStringLiteral("B"));
        QCOMPARE(editor.columnCount(), columns);
        QVERIFY(readsBack(editor));
    }

    void lastRowAndColumnStay()
    {
        TemplateEditor editor(grid());
        QString error;
        QVERIFY(!editor.removeRow(4, &error)); // the page footer's only row
        // The refusal gives a message, checked by fragment.
        QVERIFY(error.contains(QStringLiteral("删除栏目")));
        // Three removals take the grid from four columns to one. Removing the last one must then
        // be refused.
        for (int i = 0; i < 3; ++i)
            QVERIFY(editor.removeColumn(0));
        QVERIFY(!editor.removeColumn(0, &error));
        QCOMPARE(editor.columnCount(), 1);
        QVERIFY(readsBack(editor));
    }

    void bandsKeepTheirOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<BandKind>>("expected");
        using B = BandKind;
        QTest::newRow("page header")
            << int(B::PageHeader) << QList<B>{B::Title, B::PageHeader, B::Detail, B::PageFooter};
        QTest::newRow("group header")
            << int(B::GroupHeader) << QList<B>{B::Title, B::GroupHeader, B::Detail, B::PageFooter};
        QTest::newRow("group footer")
            << int(B::GroupFooter) << QList<B>{B::Title, B::Detail, B::GroupFooter, B::PageFooter};
        QTest::newRow("detail") << int(B::Detail)
                                << QList<B>{B::Title, B::Detail, B::Detail, B::PageFooter};
        QTest::newRow("summary") << int(B::Summary)
                                 << QList<B>{B::Title, B::Detail, B::Summary, B::PageFooter};
    }
    void bandsKeepTheirOrder()
    {
        QFETCH(int, kind);
        QFETCH(QList<BandKind>, expected);
        TemplateEditor editor(grid());
        // Index 1 is the detail band in grid (Title 0, Detail 1, PageFooter 2). Each expected list
        // shows where the new band is placed: a page header after the title, a group header before
        // the detail, and a group footer, detail or summary after the detail. The result is the
        // new band's index, or -1 when the band is refused.
        QVERIFY(editor.addBand(BandKind(kind), 1) >= 0);
        QCOMPARE(kinds(editor), expected);
        // The new detail band has no data set, and the reader refuses such a band. It gets one
        // before the round trip.
        if (BandKind(kind) == BandKind::Detail)
            editor.setBandData(2, QStringLiteral("明细"), QString());
        QVERIFY(readsBack(editor));
    }

    void refusedBands_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("detail");
        QTest::addColumn<QString>("message");
        // A title cannot be added when grid already has one. The detail index -1 is never
        // consulted there.
        QTest::newRow("second title") << int(BandKind::Title) << -1 << QStringLiteral("已经有");
        // Index 0 is the title band, not a detail band, so a group footer has nothing to attach
        // to.
        QTest::newRow("group without detail")
            << int(BandKind::GroupFooter) << 0 << QStringLiteral("明细栏目");
    }
    void refusedBands()
    {
        QFETCH(int, kind);
        QFETCH(int, detail);
        QFETCH(QString, message);
        TemplateEditor editor(grid());
        QString error;
        QCOMPARE(editor.addBand(BandKind(kind), detail, &error), -1);
        QVERIFY2(error.contains(message), qPrintable(error));
        // The refusal leaves grid's three bands in place.
        QCOMPARE(editor.reportTemplate().bands.size(), 3);
    }

    void detailTakesItsGroupsAlong()
    {
        TemplateEditor editor(grid());
        // The group header goes in before the detail band at index 1, pushing the detail band to
        // index 2.
        QVERIFY(editor.addBand(BandKind::GroupHeader, 1) == 1);
        // The group footer goes directly after the detail band, at index 3.
        QVERIFY(editor.addBand(BandKind::GroupFooter, 2) == 3);
        QString error;
        // A second group footer for the same detail band is refused.
        QCOMPARE(editor.addBand(BandKind::GroupFooter, 2, &error), -1);
        // Removing the detail band at index 2 also removes its group header and footer, leaving
        // only the title and the page footer.
        editor.removeBand(2);
        QCOMPARE(kinds(editor), (QList<BandKind>{BandKind::Title, BandKind::PageFooter}));
        QVERIFY(readsBack(editor));
    }
};

QINTRA_TEST(TestTemplateEditor)
#include "tst_templateeditor.moc"
