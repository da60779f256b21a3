/*
 * Checks the template text format end to end. The reader is tested on the shipped sample and
 * layouts, the writer on the round trip of every attribute, number and comment. Other tests cover
 * the reader's refusals with line numbers and message fragments, its size limits, and damaged or
 * truncated input. The cell text parser's part kinds and the writer's backup on save are also
 * checked. Most tests parse with templatereader::read or readFile, write with
 * templatewriter::write, and require the reread template to equal the first. Error line numbers
 * count from 1, and 0 marks a fault of the whole file.
 */
#include "celltext.h"
#include "reportbuilder.h"
#include "reportfixture.h"
#include "templatereader.h"
#include "templatewriter.h"
#include "testregistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

const char Head[] = "qintra-report 1\ncolumns 20 30\n";

} // namespace

class TestTemplateFormat : public QObject
{
    Q_OBJECT

private slots:
    void sampleReadsAsWritten()
    {
        TemplateError error;
        const auto sample = templatereader::readFile(reportfixture::sampleTemplate(), &error);
        QVERIFY2(sample, qPrintable(error.describe()));
        // The sample has six column widths and seven bands.
        QCOMPARE(sample->columns, (QList<double>{12, 40, 40, 25, 20, 38}));
        QCOMPARE(sample->bands.size(), 7);
        const Band &detail = sample->bands.at(3);
        QCOMPARE(detail.kind, BandKind::Detail);
        QCOMPARE(detail.dataSet, QStringLiteral("发料单明细表"));
        QCOMPARE(detail.groupField, QStringLiteral("F_clmc"));
        // Cells without col= follow each other; the merged title cell spans the page.
        QCOMPARE(detail.rows.first().cells.size(), 6);
        // The six cells placed without col= fill columns in turn. The last one lands on column 5,
        // so template columns count from 0.
        QCOMPARE(detail.rows.first().cells.last().column, 5);
        // The title band's first cell spans all six columns.
        QCOMPARE(sample->bands.first().rows.first().cells.first().colSpan, 6);
        // cellStyle() resolves a cell's effective style from its row and the cell, here for the
        // first cell of band 1.
        const CellStyle heading = sample->cellStyle(sample->bands.at(1).rows.first(),
                                                    sample->bands.at(1).rows.first().cellAt(0));
        QVERIFY(heading.bold);
        QCOMPARE(heading.borders, int(BorderAll));
        QCOMPARE(heading.fill, QColor(0xeeeeee));

        // The sample must survive a write and reread unchanged.
        const auto again = templatereader::read(templatewriter::write(*sample), &error);
        QVERIFY2(again, qPrintable(error.describe()));
        QVERIFY(*again == *sample);
    }

    void everyAttributeSurvivesWriting()
    {
        // Each field is set away from its default, so any attribute the writer drops or the reader
        // misreads breaks the equality at the end.
        ReportTemplate report;
        // The paper name is cleared so the explicit size is what gets written.
        report.page.paper.clear();
        report.page.size = QSizeF(241, 140);
        report.page.orientation = QPageLayout::Landscape;
        report.page.margins = QMarginsF(5, 6.5, 7, 8);
        report.defaults.font = QStringLiteral("Noto Serif CJK SC");
        report.columns = {20, 30.5};
        // Style and data set names contain a space, which the writer must quote for the reader to
        // split them correctly.
        report.styles.append({QStringLiteral("总 计"), {}, {}});
        report.styles.first().spec.bold = true;
        Band band;
        band.kind = BandKind::Detail;
        band.dataSet = QStringLiteral("明 细");
        band.groupField = QStringLiteral("clmc");
        TemplateRow row;
        row.height = 5.5;
        row.style.styleName = QStringLiteral("总 计");
        TemplateCell cell;
        // Column 0 in the template is what the file writes as col=1.
        cell.column = 0;
        cell.colSpan = 2;
        // A quote, a backslash and a newline must all be escaped inside the quoted text. The
        // formatted field must stay parseable.
        cell.text = QStringLiteral("引号\"与\\反斜杠\n第二行 [x|0.00]");
        cell.style.size = 9;
        cell.style.italic = true;
        // underline=false is set explicitly, not left unset.
        cell.style.underline = false;
        cell.style.wrap = true;
        cell.style.align = Qt::AlignRight;
        cell.style.valign = Qt::AlignBottom;
        cell.style.borders = BorderLeft | BorderBottom;
        cell.style.borderWidth = 0.5;
        cell.style.color = QColor(0x123456);
        // An invalid QColor as the fill must also round-trip.
        cell.style.fill = QColor();
        cell.style.format = QStringLiteral("#,##0.00");
        row.cells.append(cell);
        band.rows.append(row);
        report.bands.append(band);

        TemplateError error;
        const auto read = templatereader::read(templatewriter::write(report), &error);
        QVERIFY2(read, qPrintable(error.describe()));
        QVERIFY(*read == report);
    }

    void malformed_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        // Builds a data row of input bytes, the expected error line and a message fragment given
        // as a UTF-16 literal.
        auto row = [](const char *name, const QByteArray &text, int line, const char16_t *m) {
            QTest::newRow(name) << text << line << QString::fromUtf16(m);
        };
        const QByteArray head(Head);
        row("empty", "", 0, u"文件是空的");
        row("not a template", "hello world\n", 1, u"不是报表模板文件");
        row("version", "qintra-report 3\n", 1, u"不支持的模板版本");
        row("marked version without its mark", "qintra-report 2\ncolumns 20\n", 0, u"文件不完整");
        row("content after the mark", "qintra-report 1\ncolumns 20\nend\nband title\n", 4,
            u"结束标记");
        row("bad width", "qintra-report 1\ncolumns 20 abc\n", 2, u"列宽“abc”");
        row("band kind", head + "band nonsense\n", 3, u"未知的栏目类型“nonsense”");
        row("unclosed field", head + "band title\nrow\ncell text=\"[abc\"\n", 5, u"缺少“]”");
        // With two columns, col=3 is out of range, and the message gives the allowed range 1 to 2.
        row("column out", head + "band title\nrow\ncell col=3\n", 5, u"1 到 2");
        row("overlap", head + "band title\nrow\ncell col=1 rowspan=2\nrow\ncell col=1\n", 7,
            u"重叠");
        // A row span of 2 in the band's last row runs past the band. It is reported at the cell's
        // own line, 5.
        row("row span out", head + "band title\nrow\ncell col=1 rowspan=2\n", 5, u"超出");
        row("full row", head + "band title\nrow\ncell\ncell\ncell\n", 7, u"超过 2 列");
        // A group footer directly after a title is refused at its own line, 5.
        row("footer alone", head + "band title\nrow\nband groupfooter\nrow\n", 5,
            u"分组尾栏目必须紧跟在明细栏目后面");
        // A group header followed by a summary is reported at the header's line, 3.
        row("header alone", head + "band groupheader\nrow\nband summary\n", 3,
            u"分组头栏目后面必须紧跟明细栏目");
        row("detail without data", head + "band detail\n", 3, u"必须指定数据集");
        row("unknown attribute", head + "band title\nrow colour=red\n", 4, u"未知的属性“colour”");
        row("bad format", head + "band title\nrow\ncell text=\"[x|0.0.0]\"\n", 5, u"小数部分");
        row("open quote", head + "band title\nrow\ncell text=\"abc\n", 5, u"引号没有结束");
        row("row before band", head + "row\n", 3, u"行必须属于一个栏目");
        row("undefined style", head + "band title\nrow style=粗\n", 4, u"样式“粗”没有定义");
        row("two titles", head + "band title\nband title\n", 4, u"只能有一个");
        row("unknown function", head + "band title\nrow\ncell text=\"[total(a.b)]\"\n", 5,
            u"未知的函数“total”");
        row("bad colour", head + "band title\nrow fill=blau\n", 4, u"不是颜色");
        row("not utf8", QByteArray("qintra-report 1\n\xb7\xa2\xc1\xcf\n"), 0, u"UTF-8");
    }
    // Past the reader's limits a file is refused at the line that goes too far, without
    // reading on: a file of spans over spans cost seconds and hundreds of megabytes.
    void beyondLimits_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");
        const QByteArray head(Head);
        QByteArray spans = "qintra-report 1\ncolumns" + QByteArray(" 1").repeated(100) + "\n";
        spans += "band title\n";
        for (int i = 0; i < 1000; ++i)
            spans += "row\ncell col=1 rowspan=400 colspan=100 text=\"x\"\n";
        QTest::newRow("spans over spans") << spans << 7 << QStringLiteral("重叠");
        QTest::newRow("columns") << "qintra-report 1\ncolumns" + QByteArray(" 1").repeated(101) << 2
                                 << QStringLiteral("列数不能超过 100");
        QTest::newRow("rows") << head + "band title\n" + QByteArray("row\n").repeated(501) << 504
                              << QStringLiteral("不能超过 500 行");
        QTest::newRow("row span") << head + "band title\nrow\ncell rowspan=501\n"
                                  << 5 << QStringLiteral("1 到 500");
        QTest::newRow("bands") << head + QByteArray("band detail data=x\n").repeated(101) << 103
                               << QStringLiteral("栏目不能超过 100 个");
        QTest::newRow("long line")
            << head + "band title\nrow\ncell text=\"" + QByteArray(20001, 'a') + "\"\n"
            << 5 << QStringLiteral("太长");
        QTest::newRow("file size")
            << head + QByteArray("# ").append(QByteArray(998, 'x')).append('\n').repeated(2200) << 0
            << QStringLiteral("文件太大");
    }
    void beyondLimits()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        TemplateError error;
        // First, read from bytes.
        QVERIFY(!templatereader::read(text, &error));
        QVERIFY2(error.message.contains(message), qPrintable(error.describe()));
        QCOMPARE(error.line, line);
        // The same from a file, with its name told as the report service tells it.
        QTemporaryDir dir;
        // The name given to the file is the one readFile() reports alongside the error.
        QFile file(dir.filePath(QStringLiteral("1003.apt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        // The error object is reused, and the file read must report the same line as the byte
        // read.
        QVERIFY(!templatereader::readFile(file.fileName(), &error));
        QCOMPARE(error.line, line);
    }

    // Saving writes widths, heights and sizes as typed and keeps every comment in place.
    void savingKeepsPrecisionAndComments()
    {
        const QByteArray source = "# 材料发料单\n"
                                  "qintra-report 1\n"
                                  "# 纸张按连续打印纸量过\n"
                                  "page size=241.3x139.7 margins=12.125,10,12.7,8.05\n"
                                  "columns 12.345 40.125 30\n"
                                  "# 合计行用的样式\n"
                                  "style name=heavy bold=yes size=10.25\n"
                                  "# 标题\n"
                                  "band title\n"
                                  "# 公司名一行\n"
                                  "row height=7.125\n"
                                  "  # 公司名称由程序设定\n"
                                  "  cell col=1 colspan=3 text=\"[公司名称]\" borderwidth=0.35\n"
                                  "# 文件结束\n"
                                  "end\n";
        TemplateError error;
        const auto read = templatereader::read(source, &error);
        QVERIFY2(read, qPrintable(error.describe()));
        const QString written = QString::fromUtf8(templatewriter::write(*read));
        // Each comment line is compared untrimmed, so an indented comment must also keep its
        // indentation in the output.
        for (const QString &kept : QString::fromUtf8(source).split(u'\n', Qt::SkipEmptyParts)) {
            if (kept.trimmed().startsWith(u'#'))
                QVERIFY2(written.contains(kept), qPrintable(written));
        }
        // Every number must reappear exactly as typed, not rounded or reformatted.
        for (const char *number : {"241.3x139.7", "12.125,10,12.7,8.05", "12.345 40.125 30",
                                   "size=10.25", "height=7.125", "borderwidth=0.35"})
            QVERIFY2(written.contains(QLatin1String(number)), number);
        // Each comment stays above the line it was written over.
        QVERIFY(written.indexOf(QStringLiteral("# 公司名一行")) <
                written.indexOf(QStringLiteral("row height")));
        QVERIFY(written.indexOf(QStringLiteral("# 公司名称由程序设定")) <
                written.indexOf(QStringLiteral("cell col=1")));
        // The trailing comment must stay just before the end mark.
        QVERIFY(written.trimmed().endsWith(QStringLiteral("# 文件结束\nend")));
        // The rewritten text must read back into the same template.
        const auto again = templatereader::read(written.toUtf8(), &error);
        QVERIFY(again && *again == *read);
    }

    void malformed()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, line);
        QFETCH(QString, message);
        TemplateError error;
        QVERIFY(!templatereader::read(text, &error));
        QVERIFY2(error.message.contains(message), qPrintable(error.message));
        QCOMPARE(error.line, line);
    }

    // A damaged file is refused with a line inside it, or read into a template that lays
    // out; never anything worse.
    void damagedSamplesAreReadOrRefused()
    {
        QFile file(reportfixture::sampleTemplate());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray sample = file.readAll();
        const QList<QByteArray> lines = sample.split('\n');
        // One damaged variant per line of the sample, each missing just that line.
        QList<QByteArray> damaged;
        for (int i = 0; i < lines.size(); ++i) {
            QList<QByteArray> without = lines;
            without.removeAt(i);
            damaged.append(without.join('\n'));
        }
        // Truncations every 41 bytes, starting with empty text at offset 0.
        for (int at = 0; at < sample.size(); at += 41)
            damaged.append(sample.left(at));
        int refused = 0;
        for (const QByteArray &text : damaged) {
            TemplateError error;
            const auto read = templatereader::read(text, &error);
            if (!read) {
                ++refused;
                // A refusal must point inside the file, or at 0 for a whole-file fault, and must
                // carry a message.
                QVERIFY(error.line >= 0 && error.line <= lines.size());
                QVERIFY(!error.message.isEmpty());
                continue;
            }
            // Text that is accepted must lay out with empty data into at least one page.
            QVERIFY(ReportBuilder(*read, ReportData()).build().pageCount() >= 1);
        }
        // Both outcomes must occur across the variants.
        QVERIFY(refused > 0 && refused < damaged.size());
    }

    // Every layout the program ships, in the form a design saved before the end mark has
    // (first line "qintra-report 1", no "end"), and as the intervening version wrote it (with
    // "end"), reads as the layout itself.
    void olderFormsOfShippedLayouts()
    {
        // Layouts come from the Qt resource path :/report. More than 50 must be found.
        const QStringList files = QDir(QStringLiteral(":/report")).entryList({"*.apt"});
        QVERIFY(files.size() > 50);
        for (const QString &file : files) {
            const QByteArray whole = reportfixture::contents(QStringLiteral(":/report/") + file);
            const auto shipped = templatereader::read(whole, nullptr);
            QVERIFY2(shipped, qPrintable(file));
            QList<QByteArray> lines = whole.split('\n');
            // Every shipped layout must carry a version 2 line and an end mark somewhere after it.
            const qsizetype version = lines.indexOf("qintra-report 2");
            const qsizetype end = lines.lastIndexOf("end");
            QVERIFY2(version >= 0 && end > version, qPrintable(file));
            // Relabelling the version line to 1 gives the form with the end mark. Replacing in
            // place shifts no lines, so the end index remains valid for the removal below.
            lines[version] = "qintra-report 1";
            const QByteArray withMark = lines.join('\n');
            lines.removeAt(end);
            // The two older forms: without the end mark, and with it.
            for (const QByteArray &older : {lines.join('\n'), withMark}) {
                TemplateError error;
                const auto read = templatereader::read(older, &error);
                QVERIFY2(read, qPrintable(file + u' ' + error.describe()));
                QVERIFY2(*read == *shipped, qPrintable(file));
                // The designer's next save writes the marked form, read back the same.
                const QByteArray saved = templatewriter::write(*read);
                // The version line may follow leading comment lines, so it is matched either after
                // a newline or at the very start.
                QVERIFY(saved.contains("\nqintra-report 2\n") ||
                        saved.startsWith("qintra-report 2\n"));
                // The two read results are compared as wrappers, so both must hold a template and
                // the templates must be equal.
                QVERIFY(templatereader::read(saved, nullptr) == shipped);
            }
        }
    }

    // Every shipped layout cut at each of its line ends is refused, or (cut only after its
    // last statement) read as the whole layout.
    void shippedLayoutsCutAtEveryLineEnd()
    {
        const QStringList files = QDir(QStringLiteral(":/report")).entryList({"*.apt"});
        int refused = 0;
        for (const QString &file : files) {
            const QByteArray whole = reportfixture::contents(QStringLiteral(":/report/") + file);
            const auto shipped = templatereader::read(whole, nullptr);
            QVERIFY2(shipped, qPrintable(file));
            // Each cut keeps the text up to and including one newline.
            for (qsizetype at = whole.indexOf('\n'); at >= 0; at = whole.indexOf('\n', at + 1)) {
                const QByteArray cut = whole.left(at + 1);
                TemplateError error;
                const auto read = templatereader::read(cut, &error);
                if (!read) {
                    ++refused;
                    QVERIFY(!error.message.isEmpty());
                    continue;
                }
                // A cut may be accepted only when it ends at the end mark and reads as the whole
                // layout.
                QVERIFY2(*read == *shipped && cut.trimmed().endsWith("end"),
                         qPrintable(QStringLiteral("%1 cut after byte %2").arg(file).arg(at)));
            }
        }
        // Counted across all shipped files together.
        QVERIFY(refused > 1000);
    }

    void cellText_data()
    {
        QTest::addColumn<QString>("text");
        // Part kinds are stored as ints so the column uses an already registered list type.
        QTest::addColumn<QList<int>>("kinds");
        using K = TextPart::Kind;
        auto kinds = [](std::initializer_list<K> list) {
            QList<int> out;
            for (K k : list)
                out.append(int(k));
            return out;
        };
        QTest::newRow("literal") << "单位名称" << kinds({K::Literal});
        // A doubled opening bracket escapes one literal bracket, so no field starts here.
        QTest::newRow("escaped") << "[[x]" << kinds({K::Literal});
        QTest::newRow("mixed") << "第[#page]页 共[#pages]页"
                               << kinds({K::Literal, K::PageNumber, K::Literal, K::PageCount,
                                         K::Literal});
        QTest::newRow("field") << "[明细.sl|0.00]元" << kinds({K::Field, K::Literal});
        QTest::newRow("name") << "[公司名称]" << kinds({K::Name});
        // Spaces around the expression and an upper-case function name still parse as one
        // aggregate, with the format capital.
        QTest::newRow("summary") << "[ SUM(明细.je) |capital]" << kinds({K::Aggregate});
        QTest::newRow("count") << "[count(明细)][#row]" << kinds({K::Aggregate, K::RowNumber});
    }
    void cellText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, kinds);
        // parse() returns an empty result on failure, checked before the parts are read.
        const auto parts = celltext::parse(text);
        QVERIFY(parts);
        QList<int> got;
        for (const TextPart &part : *parts)
            got.append(int(part.kind));
        QCOMPARE(got, kinds);
    }

    void savingKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("7.apt"));
        ReportTemplate first;
        first.columns = {10};
        // The first save of a new path leaves no .bak file.
        QVERIFY(templatewriter::writeFile(first, path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
        ReportTemplate second = first;
        second.columns = {20};
        // The second save moves the first content to path.bak and writes the new content to path.
        QVERIFY(templatewriter::writeFile(second, path));
        QCOMPARE(templatereader::readFile(path, nullptr)->columns, QList<double>{20});
        QCOMPARE(templatereader::readFile(path + QStringLiteral(".bak"), nullptr)->columns,
                 QList<double>{10});
    }
};

QINTRA_TEST(TestTemplateFormat)
#include "tst_templateformat.moc"
