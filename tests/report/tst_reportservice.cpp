#include "pdftext.h"
#include "reportdesigner.h"
#include "reportfixture.h"
#include "reportpageview.h"
#include "reportpreviewdialog.h"
#include "reportscreen.h"
#include "reportservice.h"
#include "reporttemplates.h"
#include "shownreports.h"
#include "templatereader.h"
#include "templatewriter.h"
#include "testregistry.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPrinterInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace
{

const int Bill = 1003;

// Runs `inspect` on the modal dialog of type T that the next call opens.
template <typename T> void whenShown(std::function<void(T *)> inspect)
{
    QTimer::singleShot(0, [inspect] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        inspect(dialog);
    });
}

// Notes the texts of the first page the next preview shows, and closes it.
void whenPreviewed(QStringList *shown)
{
    whenShown<ReportPreviewDialog>([shown](ReportPreviewDialog *preview) {
        for (const PreparedRow &row : preview->pageView()->report().pages.first().rows)
            for (const PreparedCell &cell : row.cells)
                *shown << cell.text;
        preview->reject();
    });
}

} // namespace

class TestReportService : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_service = std::make_unique<ReportService>(m_dir->path());
        QVERIFY(QFile::copy(reportfixture::sampleTemplate(), m_service->templatePath(Bill)));
        QFile::setPermissions(m_service->templatePath(Bill), QFile::ReadOwner | QFile::WriteOwner);
        m_service->setCompanyVariables(QStringLiteral("宏达建筑租赁公司"),
                                       QStringLiteral("杭州市滨江区"),
                                       QStringLiteral("0571-06318888"), QStringLiteral("张三"));
    }

    void templatePath()
    {
        QCOMPARE(m_service->templatePath(808802), m_dir->filePath(QStringLiteral("808802.apt")));
    }

    // A template removed at a site is told with its number; an operator who may not design
    // is offered nothing more.
    void missingTemplateIsTold()
    {
        reportfixture::MessageRecorder recorder;
        const QString missing = QStringLiteral("报表文件不存在，请与管理员联系！\n报表编号：99989");
        QVERIFY(!reportscreen::previewReport(*m_service, 99989));
        m_service->setMayDesign([] { return false; });
        QVERIFY(!reportscreen::printReport(*m_service, 99989));
        QCOMPARE(recorder.messages, (QStringList{missing, missing}));
        QCOMPARE(recorder.captions.first(), Messages::programTitle());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Whoever may design is asked: no leaves everything as it was, yes opens the designer on
    // a new template under that number, with the data the window handed over.
    void missingTemplateOffersTheDesigner_data()
    {
        QTest::addColumn<bool>("design");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void missingTemplateOffersTheDesigner()
    {
        QFETCH(bool, design);
        m_service->setMayDesign([] { return true; });
        reportfixture::fillBill(m_service->report());
        reportfixture::MessageRecorder recorder(
            {design ? Messages::Answer::Yes : Messages::Answer::No});
        bool designed = false;
        if (design) {
            whenShown<ReportDesigner>([&designed](ReportDesigner *designer) {
                designed = true;
                QVERIFY(designer->save());
                designer->reject();
            });
        }
        ShownReports previews;
        // What the designer saved is shown then; without a design nothing is, as the number
        // ships no layout.
        QCOMPARE(reportscreen::previewReport(*m_service, 99989), design);
        QCOMPARE(previews.numbers, design ? QList<int>{99989} : QList<int>{});
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.first().startsWith(
            QStringLiteral("报表文件不存在，请与管理员联系！\n报表编号：99989\n\n")));
        QVERIFY(recorder.messages.first().contains(QStringLiteral("“报表设计”")));
        QCOMPARE(designed, design);
        QCOMPARE(QFile::exists(m_service->templatePath(99989)), design);
        if (design) // the new layout starts from the lines the window handed over
            QVERIFY(reportfixture::contents(m_service->templatePath(99989))
                        .contains("data=发料单明细表"));
    }

    void malformedTemplateIsTold_data()
    {
        QTest::addColumn<bool>("print");
        QTest::newRow("preview") << false;
        QTest::newRow("print") << true;
    }
    void malformedTemplateIsTold()
    {
        QFETCH(bool, print);
        QFile file(m_service->templatePath(4));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("qintra-report 1\ncolumns 20\nband title\nrow\ncell text=\"[公司名称\"\n");
        file.close();
        reportfixture::MessageRecorder recorder;
        QVERIFY(!(print ? reportscreen::printReport(*m_service, 4)
                        : reportscreen::previewReport(*m_service, 4)));
        QCOMPARE(recorder.captions, QStringList{Messages::programTitle()});
        QVERIFY(recorder.messages.first().contains(QStringLiteral("4.apt")));
        QVERIFY(recorder.messages.first().contains(QStringLiteral("第 5 行")));
    }

    // A statement's template cut short (at a line's end, to its first line, inside a line,
    // or only its end mark lost) is refused like any damage, told, and the statement laid out
    // with the shipped layout, every band of it.
    void cutTemplateFallsBackToShipped_data()
    {
        QTest::addColumn<int>("keep"); // bytes kept; negative: lines kept
        QTest::newRow("after the title band") << -13;
        QTest::newRow("first line") << -2;
        QTest::newRow("inside a line") << 700;
        QTest::newRow("end mark lost") << -1000;
    }
    void cutTemplateFallsBackToShipped()
    {
        QFETCH(int, keep);
        const int statement = 808802;
        const QByteArray whole = reportfixture::contents(reporttemplates::shippedPath(statement));
        QVERIFY(whole.endsWith("end\n"));
        QList<QByteArray> lines = whole.split('\n');
        const QByteArray cut =
            keep >= 0
                ? whole.left(keep)
                : lines.mid(0, std::min<qsizetype>(-keep, lines.size() - 2)).join('\n') + '\n';
        QFile file(m_service->templatePath(statement));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cut);
        file.close();
        TemplateError error;
        QVERIFY(!templatereader::read(cut, &error));

        const ReportService::Loaded loaded = m_service->loadTemplate(statement);
        QVERIFY(loaded.ready);
        QVERIFY(!loaded.missing);
        QVERIFY2(loaded.told().contains(QStringLiteral("808802.apt")) &&
                     loaded.told().contains(error.describe()) &&
                     loaded.told().endsWith(QStringLiteral("这次按程序自带的格式打印。")),
                 qPrintable(loaded.told()));
        QVERIFY(m_service->report().reportTemplate() == *templatereader::read(whole, nullptr));
        // The designer still saves over the site's file.
        QCOMPARE(m_service->report().fileName(), m_service->templatePath(statement));

        // On screen: told first, then the whole statement in the preview.
        reportfixture::MessageRecorder recorder;
        QStringList shown;
        whenPreviewed(&shown);
        QVERIFY(reportscreen::previewReport(*m_service, statement));
        QCOMPARE(recorder.messages, QStringList{loaded.told()});
        QVERIFY2(shown.join(u'|').contains(QStringLiteral("本期应付合计")),
                 qPrintable(shown.join(u'|')));
    }

    // A site's template naming what the bill's data does not provide (a field in a cell, in
    // a sum, the data set or the group field of a band, a variable) is told with the file,
    // the line and the name, and the bill prints with the shipped layout; names the shipped
    // layout uses itself are not held against the site's file.
    void unknownFieldFallsBackToShipped_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("told");
        QTest::newRow("field in a cell")
            << QByteArray("[je|") << QByteArray("[jex|") << 39 << QStringLiteral("字段“jex”");
        QTest::newRow("field in a sum") << QByteArray("[sum(发料单明细表.je)|capital]")
                                        << QByteArray("[sum(发料单明细表.jje)|capital]") << 49
                                        << QStringLiteral("汇总“sum(发料单明细表.jje)”");
        QTest::newRow("group field of a band")
            << QByteArray("group=F_clmc") << QByteArray("group=F_clmx") << 32
            << QStringLiteral("分组字段“F_clmx”");
        QTest::newRow("data set of a band")
            << QByteArray("data=发料单明细表") << QByteArray("data=发料明细表") << 32
            << QStringLiteral("数据集“发料明细表”");
        QTest::newRow("variable") << QByteArray("[重量]") << QByteArray("[总重量]") << 52
                                  << QStringLiteral("字段“总重量”");
        // Only a repeated column's own names stand for what it fills in.
        QTest::newRow("name with @")
            << QByteArray("[je|") << QByteArray("[@feild|") << 39 << QStringLiteral("字段“@feild”");
        QTest::newRow("name holding @caption") << QByteArray("[je|") << QByteArray("[@caption2|")
                                               << 39 << QStringLiteral("字段“@caption2”");
        QTest::newRow("name holding @field") << QByteArray("[je|") << QByteArray("[x@field|") << 39
                                             << QStringLiteral("字段“x@field”");
    }
    void unknownFieldFallsBackToShipped()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(int, line);
        QFETCH(QString, told);
        const QByteArray sample = reportfixture::contents(reportfixture::sampleTemplate());
        QVERIFY(sample.contains(from));
        QByteArray changed = sample;
        changed.replace(changed.indexOf(from), from.size(), to);
        QFile file(m_service->templatePath(Bill));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(changed);
        file.close();
        reportfixture::fillBill(m_service->report());

        const ReportService::Loaded loaded = m_service->loadTemplate(Bill);
        QVERIFY(loaded.ready);
        QVERIFY(loaded.shipped);
        verifyContains(loaded.told(),
                       {QStringLiteral("1003.apt"), QStringLiteral("第 %1 行：").arg(line) + told,
                        QStringLiteral("这次按程序自带的格式打印。")});
        QVERIFY(m_service->report().reportTemplate() ==
                *templatereader::readFile(reporttemplates::shippedPath(Bill), nullptr));

        // The sample as it was is the site's own design, and prints without a word.
        QFile whole(m_service->templatePath(Bill));
        QVERIFY(whole.open(QIODevice::WriteOnly));
        whole.write(sample);
        whole.close();
        const ReportService::Loaded own = m_service->loadTemplate(Bill);
        QVERIFY(own.ready);
        QVERIFY2(own.problem.isEmpty(), qPrintable(own.problem));
    }

    // The shipped layout copied into the site's folder names only what it names anyway: no
    // word, also where a window leaves a variable of it out.
    void shippedLayoutAtTheSiteIsNotTold()
    {
        QVERIFY(QFile::remove(m_service->templatePath(Bill)));
        QVERIFY(QFile::copy(reporttemplates::shippedPath(Bill), m_service->templatePath(Bill)));
        reportfixture::fillBill(m_service->report());
        const ReportService::Loaded loaded = m_service->loadTemplate(Bill);
        QVERIFY(loaded.ready);
        QVERIFY2(loaded.problem.isEmpty(), qPrintable(loaded.problem));
    }

    // A template removed at a site of a number the program ships: the shipped layout is
    // loaded in its place (a batch prints it), and the file is told by its number.
    void missingTemplateLoadsShipped()
    {
        QVERIFY(QFile::remove(m_service->templatePath(Bill)));
        reportfixture::fillBill(m_service->report());
        const ReportService::Loaded loaded = m_service->loadTemplate(Bill);
        QVERIFY(loaded.ready && loaded.missing && loaded.shipped);
        QCOMPARE(loaded.told(), QStringLiteral("报表文件不存在，请与管理员联系！\n报表编号：1003"
                                               "\n\n这次按程序自带的格式打印。"));
        QVERIFY(m_service->report().reportTemplate() ==
                *templatereader::readFile(reporttemplates::shippedPath(Bill), nullptr));
        QVERIFY(!QFile::exists(m_service->templatePath(Bill)));
    }

    // The designer lists where the template names what the data does not provide, before
    // it is saved, and asks; no leaves the file as it was.
    void designerMarksUnknownFields_data()
    {
        QTest::addColumn<bool>("saveAnyway");
        QTest::newRow("not saved") << false;
        QTest::newRow("saved") << true;
    }
    void designerMarksUnknownFields()
    {
        QFETCH(bool, saveAnyway);
        reportfixture::fillBill(m_service->report());
        QVERIFY(m_service->loadTemplate(Bill).ready);
        const QByteArray before = reportfixture::contents(m_service->templatePath(Bill));
        ReportDesigner designer(m_service->templatePath(Bill), m_service->report().reportTemplate(),
                                m_service->report().data());
        QVERIFY(designer.unknownFields().isEmpty());
        int gridRow = -1;
        for (int r = 0; r < designer.editor().rowCount() && gridRow < 0; ++r) {
            if (designer.editor().cellText(r, 5) == QStringLiteral("[je|#,##0.00]"))
                gridRow = r;
        }
        QVERIFY(gridRow >= 0);
        designer.editor().setCellText(gridRow, 5, QStringLiteral("[jex|#,##0.00]"));
        designer.refresh();
        QCOMPARE(designer.unknownFields(),
                 QStringList{QStringLiteral("第 %1 行第 6 列字段“jex”").arg(gridRow + 1)});
        reportfixture::MessageRecorder recorder(
            {saveAnyway ? Messages::Answer::Yes : Messages::Answer::No});
        QCOMPARE(designer.save(), saveAnyway);
        QCOMPARE(recorder.messages.size(), 1);
        QVERIFY(recorder.messages.first().contains(QStringLiteral("字段“jex”")));
        QCOMPARE(reportfixture::contents(m_service->templatePath(Bill)) == before, !saveAnyway);
    }

    // A cell that shows a figure of a kind alone shows the kind's format in the designer,
    // whatever digits its text gives, and takes no other; text and undeclared figures keep
    // the cell's own.
    void designerShowsTheKind()
    {
        reportfixture::fillBill(m_service->report());
        auto lines = reportfixture::lines();
        lines->setFieldFigure(lines->fieldIndex(QStringLiteral("sl")), Figure::Quantity);
        lines->setFieldFigure(lines->fieldIndex(QStringLiteral("je")), Figure::Money);
        m_service->report().addDataSet(QStringLiteral("发料单明细表"), lines);
        QVERIFY(m_service->loadTemplate(Bill).ready);
        ReportDesigner designer(m_service->templatePath(Bill), m_service->report().reportTemplate(),
                                m_service->report().data());
        const struct {
            const char *text;
            Figure kind;
            QString shown;
        } cells[] = {{"[sl|", Figure::Quantity, QStringLiteral("#,##0.########")},
                     {"[je|", Figure::Money, QStringLiteral("#,##0.00")},
                     {"[F_clmc]", Figure::None, QString()}};
        for (const auto &cell : cells) {
            int row = -1;
            int column = -1;
            for (int r = 0; r < designer.editor().rowCount() && row < 0; ++r)
                for (int c = 0; c < designer.editor().columnCount() && row < 0; ++c)
                    if (designer.editor().cellText(r, c).startsWith(QLatin1String(cell.text))) {
                        row = r;
                        column = c;
                    }
            QVERIFY2(row >= 0, cell.text);
            QCOMPARE(designer.kindOf(row, column), cell.kind);
            designer.grid()->setCurrentIndex(designer.grid()->model()->index(row, column));
            if (cell.kind != Figure::None)
                QCOMPARE(designer.shownFormat(), cell.shown);
            else
                QCOMPARE(designer.shownFormat(),
                         designer.editor().resolvedStyle(row, column).format);
        }
    }

    // The designer returns to the shipped layout, which its save writes over the site's.
    void designerReturnsToShipped()
    {
        const int statement = 808802;
        const auto shipped =
            templatereader::readFile(reporttemplates::shippedPath(statement), nullptr);
        QVERIFY(shipped);
        ReportTemplate changed = *shipped;
        changed.columns.first() += 5;
        QVERIFY(templatewriter::writeFile(changed, m_service->templatePath(statement)));
        reportfixture::MessageRecorder recorder({Messages::Answer::Yes});
        whenShown<ReportDesigner>([](ReportDesigner *designer) {
            QVERIFY(designer->restoreShipped());
            QVERIFY(designer->save());
            designer->reject();
        });
        QVERIFY(reportscreen::designReport(*m_service, statement));
        QVERIFY(*templatereader::readFile(m_service->templatePath(statement), nullptr) == *shipped);
        // A number the program does not ship offers nothing to return to.
        QVERIFY(!QFile::exists(reporttemplates::shippedPath(Bill + 6)));
    }

    void printingWithoutPrinterIsTold()
    {
        if (!QPrinterInfo::defaultPrinter().isNull())
            QSKIP("this computer has a printer; printing would use it");
        reportfixture::fillBill(m_service->report());
        reportfixture::MessageRecorder recorder;
        QVERIFY(!reportscreen::printReport(*m_service, Bill));
        QCOMPARE(recorder.messages, QStringList{QStringLiteral("没有安装打印机，无法打印！")});
    }

    void clearingKeepsGlobals()
    {
        Report &report = m_service->report();
        reportfixture::fillBill(report);
        report.setFileName(m_service->templatePath(Bill));
        m_service->clearReport();
        QVERIFY(report.fileName().isEmpty());
        QVERIFY(report.data().dataSetNames().isEmpty());
        QVERIFY(!report.data().variables().contains(QStringLiteral("重量")));
        QCOMPARE(report.data().variable(QStringLiteral("公司名称")).toString(),
                 QStringLiteral("宏达建筑租赁公司"));
        QCOMPARE(report.data().variableNames(),
                 (QStringList{"公司名称", "公司地址", "联系电话", "开票人"}));
    }

    // The bill windows preview without "print"; printing the current page stays.
    void previewButtonSets_data()
    {
        QTest::addColumn<bool>("noPrint");
        QTest::newRow("usual") << false;
        QTest::newRow("bill window") << true;
    }
    void previewButtonSets()
    {
        QFETCH(bool, noPrint);
        m_service->clearReport();
        reportfixture::fillBill(m_service->report());
        m_service->report().setPreviewButtons(noPrint ? ReportService::noPrintButtons()
                                                      : ReportService::initButtons());
        int pages = 0;
        bool hasPrint = false;
        bool hasPrintPage = false;
        whenShown<ReportPreviewDialog>([&](ReportPreviewDialog *dialog) {
            pages = dialog->pageView()->report().pageCount();
            hasPrint = dialog->action(PreviewButton::Print);
            hasPrintPage = dialog->action(PreviewButton::PrintCurrentPage);
            dialog->action(PreviewButton::Next)->trigger();
            QCOMPARE(dialog->pageView()->page(), 1);
            QVERIFY(!dialog->action(PreviewButton::Next)->isEnabled());
            dialog->action(PreviewButton::Cancel)->trigger();
        });
        QVERIFY(reportscreen::previewReport(*m_service, Bill));
        QCOMPARE(pages, 2);
        QCOMPARE(hasPrint, !noPrint);
        QVERIFY(hasPrintPage);
        m_service->report().setPreviewButtons(ReportService::initButtons());
    }

    void designCreatesMissingTemplate()
    {
        m_service->clearReport();
        reportfixture::fillBill(m_service->report());
        // A number the program does not ship starts from the data handed over.
        const int number = 2409;
        QVERIFY(!QFile::exists(reporttemplates::shippedPath(number)));
        const QString path = m_service->templatePath(number);
        whenShown<ReportDesigner>([](ReportDesigner *designer) {
            designer->editor().setCellText(0, 0, QStringLiteral("[公司名称]材料调拨单"));
            designer->refresh();
            QVERIFY(designer->save());
            designer->reject();
        });
        QVERIFY(reportscreen::designReport(*m_service, number));
        TemplateError error;
        const auto saved = templatereader::readFile(path, &error);
        QVERIFY2(saved, qPrintable(error.describe()));
        // A new template lists the bill's lines, with the header's fields once above them.
        const Band &title = saved->bands.first();
        QCOMPARE(title.rows.first().cells.first().text, QStringLiteral("[公司名称]材料调拨单"));
        QCOMPARE(title.rows.at(1).cells.first().text,
                 QStringLiteral("fldzbh：[发料单主表.fldzbh]"));
        QCOMPARE(saved->columns.size(), reportfixture::lines()->fieldNames().size());
        const auto detail = std::find_if(saved->bands.begin(), saved->bands.end(),
                                         [](const Band &b) { return b.kind == BandKind::Detail; });
        QVERIFY(detail != saved->bands.end());
        QCOMPARE(detail->dataSet, QStringLiteral("发料单明细表"));
    }

    // A shipped number removed at a site is designed anew from the layout the program ships.
    void designOfMissingShippedStartsFromIt()
    {
        const int number = 2401;
        whenShown<ReportDesigner>([](ReportDesigner *designer) {
            QVERIFY(designer->save());
            designer->reject();
        });
        QVERIFY(reportscreen::designReport(*m_service, number));
        QVERIFY(*templatereader::readFile(m_service->templatePath(number), nullptr) ==
                *templatereader::readFile(reporttemplates::shippedPath(number), nullptr));
    }

    // The designer warns while the columns are wider than the paper can print.
    void designerWarnsOfWideColumns_data()
    {
        QTest::addColumn<QByteArray>("columns");
        QTest::addColumn<bool>("warned");
        QTest::newRow("fits") << QByteArray("100 70") << false;
        QTest::newRow("exactly") << QByteArray("100 80") << false;
        QTest::newRow("too wide") << QByteArray("100 90") << true;
    }
    void designerWarnsOfWideColumns()
    {
        QFETCH(QByteArray, columns);
        QFETCH(bool, warned);
        const auto wide =
            templatereader::read("qintra-report 1\npage size=A4 margins=15,10,15,10\ncolumns " +
                                     columns + "\nband title\nrow\nend\n",
                                 nullptr);
        QVERIFY(wide);
        const ReportData noData;
        ReportDesigner designer(QString(), *wide, noData);
        QCOMPARE(designer.widthWarning().contains(QStringLiteral("超出纸张可打印宽度")), warned);
        // A table that wide prints shrunk to the paper's width, and the warning says how much.
        QCOMPARE(designer.widthWarning().contains(QStringLiteral("按比例缩小到 94%")), warned);
        // Narrowing the page's margins brings the columns back inside it.
        PageSetup page = wide->page;
        page.margins = QMarginsF(5, 10, 5, 10);
        designer.editor().setPage(page);
        designer.refresh();
        QVERIFY(designer.widthWarning().isEmpty());
    }

    void cancelledDesignKeepsTemplate_data()
    {
        QTest::addColumn<QList<Messages::Answer>>("answers");
        QTest::newRow("do not save") << QList<Messages::Answer>{Messages::Answer::No};
        QTest::newRow("cancel, then do not save")
            << QList<Messages::Answer>{Messages::Answer::Cancel, Messages::Answer::No};
    }
    void cancelledDesignKeepsTemplate()
    {
        QFETCH(QList<Messages::Answer>, answers);
        const QString path = m_service->templatePath(Bill);
        const QByteArray before = reportfixture::contents(path);
        reportfixture::MessageRecorder recorder(answers);
        whenShown<ReportDesigner>([&answers](ReportDesigner *designer) {
            designer->editor().removeColumn(0);
            designer->editor().setCellText(0, 0, QStringLiteral("改过"));
            designer->refresh();
            for (int i = 0; i < answers.size(); ++i) {
                designer->reject();
                QCOMPARE(designer->isVisible(), i + 1 < answers.size());
            }
        });
        QVERIFY(!reportscreen::designReport(*m_service, Bill));
        QCOMPARE(recorder.messages.size(), answers.size());
        QCOMPARE(reportfixture::contents(path), before);
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
    }

    void malformedDesignStartsOverOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("startOver");
        QTest::newRow("keep") << false;
        QTest::newRow("start over") << true;
    }
    void malformedDesignStartsOverOnlyWhenAsked()
    {
        QFETCH(bool, startOver);
        const QString path = m_service->templatePath(5);
        const QByteArray broken = "qintra-report 1\ncolumns\n";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(broken);
        file.close();
        reportfixture::MessageRecorder recorder(
            {startOver ? Messages::Answer::Yes : Messages::Answer::No});
        if (startOver) {
            whenShown<ReportDesigner>([](ReportDesigner *designer) {
                QVERIFY(designer->save());
                designer->reject();
            });
        }
        QCOMPARE(reportscreen::designReport(*m_service, 5), startOver);
        QVERIFY(recorder.messages.first().contains(QStringLiteral("第 2 行")));
        QCOMPARE(templatereader::readFile(path, nullptr).has_value(), startOver);
        QCOMPARE(reportfixture::contents(startOver ? path + QStringLiteral(".bak") : path), broken);
    }

    void designerPreviewFollowsEdits()
    {
        Report &report = m_service->report();
        m_service->clearReport();
        reportfixture::fillBill(report);
        report.setFileName(m_service->templatePath(Bill));
        QVERIFY(report.load());
        ReportDesigner designer(report.fileName(), report.reportTemplate(), report.data());
        QCOMPARE(designer.preview()->report().pageCount(), 2);
        designer.editor().setCellText(0, 0, QStringLiteral("[公司名称]发料单（样张）"));
        designer.refresh();
        const PreparedCell &title =
            designer.preview()->report().pages.first().rows.first().cells.first();
        QCOMPARE(title.text, QStringLiteral("宏达建筑租赁公司发料单（样张）"));
        QCOMPARE(designer.grid()->model()->data(designer.grid()->model()->index(0, 0)).toString(),
                 QStringLiteral("[公司名称]发料单（样张）"));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ReportService> m_service;
};

QINTRA_TEST(TestReportService)
#include "tst_reportservice.moc"
