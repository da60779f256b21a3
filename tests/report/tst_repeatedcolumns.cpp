/*
 * Checks that repeatedcolumns::expanded replaces a cell marked repeat= with one cell for each
 * entry of the variable the mark names, and that the template reader and writer keep the mark as
 * written. Each test parses the fixed Source again through source(). It then sets the variable in
 * a ReportData or leaves it unset, expands the template, and reads back the columns, the title's
 * span and the rows. rowTexts flattens each row into column:text strings for comparison. Band 0 is
 * the title, band 1 the page header and band 2 the detail, in the order Source declares them.
 */
#include "repeatedcolumns.h"
#include "reportdata.h"
#include "templatereader.h"
#include "templatewriter.h"
#include "testregistry.h"

#include <QTest>

namespace
{

// Two fixed columns, a repeated one between them and a title over all three.
const char Source[] = "qintra-report 1\n"
                      "page size=A4 orientation=portrait margins=15,10,15,10\n"
                      "columns 30 20 40\n"
                      "band title\n"
                      "row height=8\n"
                      "  cell col=1 colspan=3 text=\"标题\"\n"
                      "band pageheader\n"
                      "row height=6\n"
                      "  cell text=\"日期\"\n"
                      "  cell text=\"@caption\" repeat=费用列\n"
                      "  cell text=\"合计\"\n"
                      "band detail data=行\n"
                      "row height=6\n"
                      "  cell text=\"[rq]\"\n"
                      "  cell text=\"[@field|#,##0.00]\" repeat=费用列\n"
                      "  cell text=\"[hj]\"\n"
                      "end\n";

// Parses Source and stops the whole test run on a read error, so every caller can dereference the
// result without a check.
ReportTemplate source()
{
    TemplateError error;
    const auto t = templatereader::read(QByteArray(Source), &error);
    if (!t)
        qFatal("%s", qPrintable(error.describe()));
    return *t;
}

// Pairs each cell's 0-based column index after expansion with its text, so a comparison checks
// positions and texts together.
QStringList rowTexts(const TemplateRow &row)
{
    QStringList out;
    for (const TemplateCell &cell : row.cells)
        out << QStringLiteral("%1:%2").arg(cell.column).arg(cell.text);
    return out;
}

} // namespace

// A column marked to repeat prints once per column the window hands over, and not at all
// when it hands none; the file keeps the mark as written.
class TestRepeatedColumns : public QObject
{
    Q_OBJECT

private slots:
    void markKeptByTheFile();
    void onePerEntry_data();
    void onePerEntry();
    void narrowedToThePage();
    void captionInBrackets();
};

void TestRepeatedColumns::markKeptByTheFile()
{
    const ReportTemplate t = source();
    // cellAt(1) is the second cell of the page header row, the one that carries repeat=.
    QCOMPARE(t.bands.at(1).rows.first().cellAt(1)->repeat, QStringLiteral("费用列"));
    TemplateError error;
    // Writing the template and reading it back must give an equal template, repeat mark included.
    const auto again = templatereader::read(templatewriter::write(t), &error);
    QVERIFY2(again, qPrintable(error.describe()));
    QCOMPARE(*again, t);
}

void TestRepeatedColumns::onePerEntry_data()
{
    QTest::addColumn<QVariant>("list");
    QTest::addColumn<QList<double>>("columns");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QStringList>("detail");
    QTest::addColumn<int>("titleSpan");
    // Each entry is name=caption. The repeated column's width 20 is copied for each entry, so 30
    // 20 40 becomes 30 20 20 40. The header gets the caption with its opening bracket doubled, the
    // detail gets the name in place of @field, and the title's colspan grows from 3 to 4.
    QTest::newRow("two") << QVariant(QStringList{"Dzf_3=弯曲[校直]", "Dzf_7=丢失"})
                         << QList<double>{30, 20, 20, 40}
                         << QStringList{"0:日期", "1:弯曲[[校直]", "2:丢失", "3:合计"}
                         << QStringList{"0:[rq]", "1:[Dzf_3|#,##0.00]", "2:[Dzf_7|#,##0.00]",
                                        "3:[hj]"}
                         << 4;
    // The list may also be one string. Here the trailing ; leaves a single entry, so the columns
    // stay three.
    QTest::newRow("one, as text") << QVariant(QStringLiteral("Dzf_3=弯曲;"))
                                  << QList<double>{30, 20, 40}
                                  << QStringList{"0:日期", "1:弯曲", "2:合计"}
                                  << QStringList{"0:[rq]", "1:[Dzf_3|#,##0.00]", "2:[hj]"} << 3;
    // With the variable unset, the repeated column disappears: the widths become 30 40 and the
    // title spans 2.
    QTest::newRow("none") << QVariant() << QList<double>{30, 40} << QStringList{"0:日期", "1:合计"}
                          << QStringList{"0:[rq]", "1:[hj]"} << 2;
}

void TestRepeatedColumns::onePerEntry()
{
    QFETCH(QVariant, list);
    QFETCH(QList<double>, columns);
    QFETCH(QStringList, header);
    QFETCH(QStringList, detail);
    QFETCH(int, titleSpan);
    ReportData data;
    // An invalid QVariant stands for a window that hands over no list, so the variable is not set
    // at all.
    if (list.isValid())
        data.variables().set(QStringLiteral("费用列"), list);
    const ReportTemplate t = repeatedcolumns::expanded(source(), data);
    QCOMPARE(t.columns, columns);
    QCOMPARE(rowTexts(t.bands.at(1).rows.first()), header);
    QCOMPARE(rowTexts(t.bands.at(2).rows.first()), detail);
    QCOMPARE(t.bands.at(0).rows.first().cells.first().colSpan, titleSpan);
    // After expansion no cell in any band may keep a repeat mark.
    for (const Band &band : t.bands)
        for (const TemplateRow &row : band.rows)
            for (const TemplateCell &cell : row.cells)
                QVERIFY(cell.repeat.isEmpty());
}

void TestRepeatedColumns::narrowedToThePage()
{
    ReportData data;
    // Twelve entries give 30 + 12 × 20 + 40 = 310 in column widths before any narrowing.
    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("Dzf_%1=费用%1").arg(i);
    data.variables().set(QStringLiteral("费用列"), many);
    const ReportTemplate t = repeatedcolumns::expanded(source(), data);
    // The expected result is 14 columns that exactly fill the page's content width without
    // overflow. They stay in proportion, so the first column (30 before) is still wider than a
    // repeated one (20 before).
    QCOMPARE(t.columns.size(), 14);
    QVERIFY(t.columnsOverflow() < 0.001);
    QVERIFY(qAbs(t.columnsWidth(0, 14) - t.page.contentRect().width()) < 0.01);
    QVERIFY(t.columns.first() > t.columns.at(1));
}

// "[@caption]" in brackets is the entry's caption as "@caption" is, not a field named by it.
void TestRepeatedColumns::captionInBrackets()
{
    QByteArray text(Source);
    // Only the page header's repeated cell changes. The expected header equals the @caption result
    // of onePerEntry's two-entry case.
    text.replace("cell text=\"@caption\" repeat", "cell text=\"[@caption]\" repeat");
    const auto read = templatereader::read(text, nullptr);
    QVERIFY(read);
    ReportData data;
    data.variables().set(QStringLiteral("费用列"), QStringList{"Dzf_3=弯曲[校直]", "Dzf_7=丢失"});
    const ReportTemplate t = repeatedcolumns::expanded(*read, data);
    QCOMPARE(rowTexts(t.bands.at(1).rows.first()),
             (QStringList{"0:日期", "1:弯曲[[校直]", "2:丢失", "3:合计"}));
}

QINTRA_TEST(TestRepeatedColumns)
#include "tst_repeatedcolumns.moc"
