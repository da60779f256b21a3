#include "a5pagesetup.h"
#include "celltextfit.h"
#include "columnmeasure.h"
#include "drawnreport.h"
#include "everywindow.h"
#include "grid.h"
#include "memtable.h"
#include "menutable.h"
#include "menuwindows.h"
#include "report.h"
#include "reportoutput.h"
#include "reportpageview.h"
#include "reportpreviewdialog.h"
#include "reportscreen.h"
#include "reportvalue.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "tdata.h"
#include "testregistry.h"
#include "tmain.h"
#include "windowsubject.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

namespace
{

// A day written with a two-digit year ("24/03/05"), which no text of the program writes.
bool holdsShortDate(const QString &text)
{
    static const QRegularExpression shortDate(
        QStringLiteral("(?<![\\d/])\\d{2}/\\d{2}/\\d{2}(?![\\d/])"));
    return shortDate.match(text).hasMatch();
}

// The amounts of money a text writes: each figure before "元" ("租费合计：3,731.29(元)",
// "(1,200.00元)") and the figure after a money total's label at its end ("费用合计：18,201.48").
QStringList moneyIn(const QString &text)
{
    static const QRegularExpression beforeYuan(QStringLiteral("(-?[\\d,.]*\\d)\\(?元"));
    static const QRegularExpression afterTotal(
        QStringLiteral("(?:费用|金额|租费|应收|应付|欠款)合计[：:]\\s*(-?[\\d,.]*\\d)\\s*$"));
    QStringList out;
    for (const QRegularExpression *pattern : {&beforeYuan, &afterTotal})
        for (const QRegularExpressionMatch &m : pattern->globalMatch(text))
            out << m.captured(1);
    return out;
}

// Money as its kind reads: grouped, to the fen.
bool readsAsMoney(const QString &figure)
{
    static const QRegularExpression money(QStringLiteral("^-?\\d{1,3}(,\\d{3})*\\.\\d{2}$"));
    return money.match(figure).hasMatch();
}

// What is wrong with a text the program wrote for the operator or the customer.
QStringList misreadText(const QString &where, const QString &text)
{
    QStringList wrong;
    if (holdsShortDate(text))
        wrong << QStringLiteral("%1: a short date in “%2”").arg(where, text);
    for (const QString &money : moneyIn(text))
        if (!readsAsMoney(money))
            wrong << QStringLiteral("%1: money %2 in “%3”").arg(where, money, text);
    return wrong;
}

// The width of column `i` of `grid` where `text` in `font` does not fit it between the margins
// a cell keeps; -1 where it fits.
int cutAt(const TQLCustomDBGrid &grid, int i, const QString &text, const QFont &font)
{
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int width = grid.columnWidth(i);
    return QFontMetrics(font).horizontalAdvance(text) + 2 * margin > width ? width : -1;
}

// Every figure, day and code of `grid` (all its rows, its footers) shown whole, and no short
// date among its cells.
QStringList misreadGrid(const QString &name, TQLCustomDBGrid &grid)
{
    QStringList wrong;
    const QAbstractItemModel *model = grid.model();
    for (int c = 0; c < grid.Columns().Count() && c < model->columnCount(); ++c) {
        TQLColumn *column = grid.Columns().GetColumn(c);
        if (grid.isColumnHidden(c) || !column->Showing())
            continue;
        const QString where = QStringLiteral("%1 %2").arg(name, column->TitleCaption());
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex cell = model->index(r, c);
            const QString text = cell.data().toString().trimmed();
            if (holdsShortDate(text))
                wrong
                    << QStringLiteral("%1 row %2: a short date %3").arg(where).arg(r + 1).arg(text);
            if (!ColumnMeasure::isUnbroken(text))
                continue;
            const QVariant font = cell.data(Qt::FontRole);
            if (const int room =
                    cutAt(grid, c, text, font.isValid() ? font.value<QFont>() : column->Font());
                room >= 0)
                wrong << QStringLiteral("%1 row %2: %3 is cut, its column %4 px wide")
                             .arg(where)
                             .arg(r + 1)
                             .arg(text)
                             .arg(room);
        }
        for (int f = 0; f < grid.FooterRowCount(); ++f) {
            const QString text = grid.GetFooterText(f, column).trimmed();
            static const QRegularExpression digit(QStringLiteral("\\d"));
            if (text.contains(digit) && cutAt(grid, c, text, column->Footer()->Font()) >= 0)
                wrong << QStringLiteral("%1 footer: %2 is cut").arg(where, text);
        }
    }
    return wrong;
}

// The texts of a printout, its numbers in its Excel file: no short date, money inside a text
// grouped to the fen, and every number the sheet holds the decimal of its cell itself.
QStringList misreadPrintout(const QString &name, const PreparedReport &prepared)
{
    QStringList wrong;
    QSet<QString> numbers;
    for (const PreparedPage &page : prepared.pages)
        for (const PreparedRow &row : page.rows)
            for (const PreparedCell &cell : row.cells) {
                if (cell.number.isValid())
                    numbers << reportvalue::toDecimal(cell.number)->normalized().toString();
                else
                    wrong << misreadText(name, cell.text);
            }
    QTemporaryDir dir;
    const QString xlsx = dir.filePath(QStringLiteral("printed.xlsx"));
    QString error;
    if (!reportoutput::writeXlsx(prepared, xlsx, &error))
        return wrong << QStringLiteral("%1: %2").arg(name, error);
    // A day is a number of its own in the sheet, in a format of days.
    static const QRegularExpression days(QStringLiteral("[yd]"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto sheet = drawnreport::sheetCells(xlsx);
    for (auto it = sheet.cbegin(); it != sheet.cend(); ++it)
        if (!it->text && !it->value.isEmpty() && !it->format.contains(days) &&
            !numbers.contains(it->value))
            wrong << QStringLiteral("%1: Excel holds %2, no figure of the printout")
                         .arg(name, it->value);
    return wrong;
}

// The demonstration company as the windows show it.
struct DemoCompany {
    explicit DemoCompany(TestServer::Backend backend) : db(backend)
    {
        db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
        db.data->loginState().setAdministrator();
        main = std::make_unique<Tmain>(*db.data, folder.path());
        for (const QVariantList &row :
             db.rado().query(QStringLiteral("select htbh from htkzb order by htbh")).rows)
            everyContract << row.at(0).toString();
    }

    ConnectedData db;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;
    QStringList everyContract;
};

// The demonstration company, its first contract's issue list made long: a bill of many lines
// dated after its first bill, whose line of a quantity in the hundred millions and whose long
// number then come after the first rows the grid would read.
struct LongListCompany : DemoCompany {
    explicit LongListCompany(TestServer::Backend backend) : DemoCompany(backend)
    {
        const ResultSet first = db.rado().query(
            QStringLiteral("select z.ht_bh,h.htbh from fldzz z join htkzb h on h.ht_bh=z.ht_bh "
                           "where z.dj_bh=1"));
        contract = first.rows.first().at(1).toString();
        db.rado().exec(QStringLiteral("update fldzz set fldzbh=:bh where dj_bh=1"),
                       {{QStringLiteral("bh"), LongBill}});
        db.rado().exec(
            QStringLiteral("update fldmxz set sl=:sl where dj_bh=1 and bh=1"),
            {{QStringLiteral("sl"), QVariant::fromValue(*Decimal::parse(WideQuantity))}});
        db.rado().exec(
            QStringLiteral("insert into fldzz(dj_bh,fldzbh,rq,clrq,kpr,fhr,ck_bh,ht_bh,bz,dj_lx) "
                           "select 100,'FL240601001',:rq,:rq,kpr,fhr,ck_bh,ht_bh,'',0 "
                           "from fldzz where dj_bh=1"),
            {{QStringLiteral("rq"), QDate(2024, 6, 1)}});
        db.rado().begin();
        for (int i = 0; i < LongLines; ++i)
            db.rado().exec(
                QStringLiteral("insert into fldmxz(bh,dj_bh,clgg_bh,sl) values(:bh,100,1,:sl)"),
                {{QStringLiteral("bh"), 1000 + i}, {QStringLiteral("sl"), 1 + i % 7}});
        db.rado().commit();
    }

    static constexpr int LongLines = 600;
    static inline const QString LongBill = QStringLiteral("FL2403050012345");
    static inline const QString WideQuantity = QStringLiteral("123456789.1234");

    QString contract;
};

const QDate From{2024, 1, 1};

} // namespace

// Texts outside the figure columns and widths: every window of the menu over a real appserver
// of each backend, run with its subject and printed. Money the program writes inside a text
// (a statement's summary line, a printout's head) reads "#,##0.00"; no day, no span of days
// reads with a two-digit year; every figure, day and code of a grid shows whole over all its
// rows and footers; an Excel cell holds the decimal itself. A list longer than the rows a grid
// used to read shows its widest entries whole, and on A5 paper chosen in "页面设置" a code
// never breaks and what does not fit is told.
class TestTextsOutsideGrids : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerEveryWindow(*m_demo.of(TestServer::backends().first()).db.data); }
    void cleanupTestCase()
    {
        reportscreen::setOutputInterceptor({});
        ModalRun::setRunner({});
        m_demo = {};
        m_long = {};
    }
    void cleanup()
    {
        reportscreen::setOutputInterceptor({});
        ModalRun::setRunner({});
    }

    void everyWindowReadsWhole_data() { addBackendWindowRows(); }
    void everyWindowReadsWhole()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, windowClass);
        DemoCompany &c = m_demo.of(backend);
        int pickRow = 0;
        windowsubject::answerPickers(c.main->SelectedContracts, c.everyContract, pickRow);
        QStringList wrong;
        int printouts = 0;
        reportscreen::setOutputInterceptor([&](const Report &report) {
            ++printouts;
            wrong << misreadPrintout(QStringLiteral("printout %1").arg(printouts),
                                     report.prepare());
        });
        ShownMessages told;
        const std::unique_ptr<QWidget> form = openWindow(windowClass, *c.db.data, c.main.get());
        QVERIFY(form);
        form->resize(640, 480); // a window narrowed by its operator
        form->show();
        windowsubject::give(*form, From);
        windowsubject::press(*form);
        for (QLabel *label : form->findChildren<QLabel *>())
            if (label->isVisible())
                wrong << misreadText(QStringLiteral("label"), label->text());
        for (QLineEdit *field : form->findChildren<QLineEdit *>())
            if (field->isVisible())
                wrong << misreadText(QStringLiteral("field"), field->text());
        int grids = 0;
        for (TQLCustomDBGrid *grid : form->findChildren<TQLCustomDBGrid *>())
            if (grid->isVisible()) {
                wrong << misreadGrid(QStringLiteral("grid %1").arg(++grids), *grid);
            }
        for (QPushButton *print : form->findChildren<QPushButton *>())
            if (print->text().startsWith(QStringLiteral("打印")) &&
                !print->text().contains(QStringLiteral("设计")) && print->isVisible() &&
                print->isEnabled())
                print->click();
        QCoreApplication::processEvents();
        for (const QString &text : told.texts)
            wrong << misreadText(QStringLiteral("message"), text);
        qInfo("%s: %d grids, %d printouts", qPrintable(windowClass), grids, printouts);
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u'\n')));
    }

    // The issue list of a contract with more lines than the grid used to read: its widest
    // quantity and its long bill number come after them, and show whole.
    void longListShowsItsWidest_data() { addBackendRows(); }
    void longListShowsItsWidest()
    {
        QFETCH(TestServer::Backend, backend);
        LongListCompany &c = m_long.of(backend);
        const std::unique_ptr<QWidget> form = listWindow(c);
        TQLCustomDBGrid *grid = form->findChild<TQLCustomDBGrid *>();
        QVERIFY(grid);
        QVERIFY2(grid->model()->rowCount() > LongListCompany::LongLines,
                 qPrintable(QString::number(grid->model()->rowCount())));
        QStringList shown;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            for (int r = ColumnMeasure::RowsMeasured; r < grid->model()->rowCount(); ++r)
                shown << grid->model()->index(r, c).data().toString().trimmed();
        QVERIFY(shown.contains(LongListCompany::LongBill));
        QVERIFY(shown.contains(QStringLiteral("123,456,789.1234")));
        const QStringList wrong = misreadGrid(QStringLiteral("发料清单"), *grid);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u'\n')));
    }

    // Widening a grid to its widest entry over every row stays quick on a long list: the time
    // a grid of a few thousand rows takes to take them in is shown, not judged.
    void longListWidensQuickly()
    {
        MemTable rows;
        rows.addDataField(QStringLiteral("htbh"), FieldType::Text, 30);
        rows.addDataField(QStringLiteral("rq"), FieldType::Date);
        rows.addDataField(QStringLiteral("sl"), FieldType::Decimal, 4)->setFigure(Figure::Quantity);
        rows.addDataField(QStringLiteral("je"), FieldType::Money)->setFigure(Figure::Money);
        rows.open();
        TQLDBGrid grid;
        grid.resize(400, 300);
        grid.show();
        constexpr int Rows = 5000;
        QElapsedTimer timer;
        rows.disableControls();
        for (int i = 0; i < Rows; ++i)
            rows.appendRecord({QStringLiteral("HT%1").arg(240301000 + i),
                               QDate(2024, 3, 1).addDays(i % 300),
                               QVariant::fromValue(Decimal(i % 10)),
                               QVariant::fromValue(Decimal::fromUnits(i % 1000, 2))});
        rows.appendRecord({QStringLiteral("HT2403010000001234"), QDate(2026, 12, 31),
                           QVariant::fromValue(*Decimal::parse(QStringLiteral("123456789.1234"))),
                           QVariant::fromValue(*Decimal::parse(QStringLiteral("-3733333.24")))});
        timer.start();
        grid.SetDataSet(&rows);
        rows.enableControls();
        QCoreApplication::processEvents();
        qInfo("a grid of %d rows took them in and widened in %lld ms", Rows + 1, timer.elapsed());
        const QStringList wrong = misreadGrid(QStringLiteral("grid"), grid);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u'\n')));
    }

    // Figures no binary number holds exactly go into the Excel file as their decimals: the
    // sheet holds -79.68 and 0.07, where sixteen binary digits would read -79.68000000000001.
    void excelHoldsTheDecimal()
    {
        PreparedReport report;
        report.styles << CellStyle();
        report.columns = {30};
        const QStringList figures{QStringLiteral("-79.68"), QStringLiteral("0.07"),
                                  QStringLiteral("18201.48"), QStringLiteral("123456789.1234")};
        PreparedPage page;
        for (const QString &figure : figures) {
            PreparedRow row;
            row.height = 6;
            PreparedCell cell;
            cell.rect = QRectF(0, 0, 30, 6);
            cell.text = figure;
            cell.number = QVariant::fromValue(*Decimal::parse(figure));
            cell.numberFormat = QStringLiteral("#,##0.########");
            row.cells << cell;
            page.rows << row;
        }
        report.pages << page;
        QCOMPARE(misreadPrintout(QStringLiteral("figures"), report), QStringList());
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(QStringLiteral("figures.xlsx"));
        QVERIFY(reportoutput::writeXlsx(report, xlsx));
        QStringList held;
        const auto sheet = drawnreport::sheetCells(xlsx);
        for (int r = 0; r < figures.size(); ++r)
            held << sheet.value({r, 0}).value;
        QCOMPARE(held, figures);
    }

    // "页面设置" to A5 portrait on the issue list's preview: a code never breaks (it prints whole,
    // or as marks and is told), a figure broken into lines is told, and the PDF of what the
    // preview shows draws each as the layout decided.
    void a5PaperTellsWhatItCannotHold_data() { addBackendRows(); }
    void a5PaperTellsWhatItCannotHold()
    {
        QFETCH(TestServer::Backend, backend);
        LongListCompany &c = m_long.of(backend);
        std::optional<PreparedReport> shown;
        ShownMessages told;
        reportscreen::setOutputInterceptor([&](const Report &report) {
            // The preview an operator sees, as the program opens it.
            ReportPreviewDialog dialog(report.prepare(), report.previewButtons());
            dialog.setRelayout([&report](const PageSetup &page) { return report.prepare(page); });
            dialog.show();
            answerPageSetupWithA5Portrait();
            told.texts.clear();
            dialog.action(PreviewButton::PageSetup)->trigger();
            shown = dialog.pageView()->report();
        });
        const std::unique_ptr<QWidget> form = listWindow(c);
        for (QPushButton *print : form->findChildren<QPushButton *>())
            if (print->text() == QStringLiteral("打印") && print->isEnabled())
                print->click();
        QVERIFY(shown);
        QVERIFY(!shown->page.size.isEmpty());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("a5.pdf"));
        QVERIFY(reportoutput::writePdf(*shown, pdf));
        const QList<drawnreport::Word> words = drawnreport::pdfWords(pdf);
        const QString notice = told.texts.join(u'\n');
        QStringList wrong;
        int codes = 0;
        for (int p = 0; p < shown->pageCount(); ++p)
            for (const PreparedRow &row : shown->pages.at(p).rows)
                for (const PreparedCell &cell : row.cells) {
                    const QString text = cell.text.trimmed();
                    if (!celltextfit::keptWhole(text))
                        continue;
                    const bool code = !celltextfit::isFigure(text);
                    codes += code;
                    const QString drawn =
                        drawnreport::drawnIn(words, p, cell.rect).text.remove(u' ');
                    const bool marks = !drawn.isEmpty() && drawn.count(u'#') == drawn.size();
                    if (code && cell.whole == PreparedCell::Whole::Lines)
                        wrong << QStringLiteral("the code %1 is broken into lines").arg(text);
                    if (cell.whole != PreparedCell::Whole::OneLine && !notice.contains(text))
                        wrong << QStringLiteral("%1 is not told: %2").arg(text, notice);
                    if (drawn != text && !(marks && cell.whole == PreparedCell::Whole::Marks))
                        wrong << QStringLiteral("%1 is drawn %2").arg(text, drawn);
                }
        QVERIFY(codes > 0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.mid(0, 20).join(u'\n')));
    }

private:
    // The issue list ("发料清单") of the company's first contract from its first day, as the
    // menu opens it and an operator runs it.
    static std::unique_ptr<QWidget> listWindow(LongListCompany &c)
    {
        QString windowClass;
        for (const auto &[name, caption] : menuWindows(true))
            if (caption == QStringLiteral("发料清单"))
                windowClass = name;
        int pickRow = 0;
        windowsubject::answerPickers(c.main->SelectedContracts, {c.contract}, pickRow);
        std::unique_ptr<QWidget> form = openWindow(windowClass, *c.db.data, c.main.get());
        form->resize(640, 480);
        form->show();
        windowsubject::give(*form, From);
        windowsubject::press(*form);
        return form;
    }

    ServersByBackend<DemoCompany> m_demo;
    ServersByBackend<LongListCompany> m_long;
};

QINTRA_TEST(TestTextsOutsideGrids)
#include "tst_textsoutsidegrids.moc"
