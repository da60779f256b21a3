#include "batchprintwindow.h"
#include "declaredfigure.h"
#include "documentopener.h"
#include "drawnreport.h"
#include "everywindow.h"
#include "field.h"
#include "fieldlinks.h"
#include "grid.h"
#include "menuwindows.h"
#include "repeatedcolumns.h"
#include "report.h"
#include "reportbatch.h"
#include "reportoutput.h"
#include "reportscreen.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "tabledefs.h"
#include "tdata.h"
#include "testregistry.h"
#include "tmain.h"
#include "windowsubject.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTemporaryDir>
#include <memory>

namespace
{

// The demonstration company made into older data with every figure at its hardest: amounts
// with parts of a fen, prices of seven places, conversion factors of five places (so settled
// quantities carry five places and more), and a contract whose payments bring its totals into
// the negative millions.
struct FiguresCompany {
    explicit FiguresCompany(TestServer::Backend backend) : db(backend)
    {
        db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
        db.data->loginState().setAdministrator();
        main = std::make_unique<Tmain>(*db.data, folder.path());
        for (const TableDef &t : schema::companyTables())
            for (const ColumnDef &c : t.columns) {
                const QString part = c.figure == Figure::Money && c.scale >= 4 ? "0.0049"
                                     : c.figure == Figure::Price && c.scale >= 7 &&
                                             c.name.compare(u"cs", Qt::CaseInsensitive) != 0
                                         ? "0.0000013"
                                         : QString();
                if (!part.isEmpty())
                    db.rado().exec(QStringLiteral("update %1 set %2=%2+%3 where %2<>0")
                                       .arg(t.name, c.name, part));
            }
        db.rado().exec(QStringLiteral("update clbz set cs=cs+0.00001 where cs<>0"));
        const QVariant contract = db.scalar(QStringLiteral("select min(ht_bh) from htkzb"));
        const QVariant method = db.scalar(QStringLiteral("select min(bh) from sffs"));
        const struct {
            int direction, kind;
            const char *amount;
        } payments[] = {{1, 1, "1.0049"},
                        {2, 1, "3050000.0049"},
                        {2, 3, "1500520.0000"},
                        {2, 5, "3000000.0049"}};
        for (const QDate day : {QDate(2024, 6, 28), QDate::currentDate()})
            for (const auto &p : payments)
                db.rado().exec(QStringLiteral("insert into jf(ht_bh,jfrq,szfs,fy_lx,sffs,fy,kpr) "
                                              "values(:ht,:rq,:szfs,:lx,:sffs,:fy,'测试')"),
                               {{QStringLiteral("ht"), contract},
                                {QStringLiteral("rq"), day},
                                {QStringLiteral("szfs"), p.direction},
                                {QStringLiteral("lx"), p.kind},
                                {QStringLiteral("sffs"), method},
                                {QStringLiteral("fy"), QVariant::fromValue(*Decimal::parse(
                                                           QString::fromLatin1(p.amount)))}});
        for (const QVariantList &row :
             db.rado().query(QStringLiteral("select htbh from htkzb order by htbh")).rows)
            everyContract << row.at(0).toString();
    }

    ConnectedData db;
    QTemporaryDir folder; // the main window's own
    std::unique_ptr<Tmain> main;
    QStringList everyContract;
    // The earliest day of the company's documents: every period starts there.
    const QDate from{2024, 1, 1};
};

// What a field's figures are, as its column declares them.
struct Declared {
    Figure kind = Figure::None;
    FieldType type = FieldType::Text;
    int scale = 0;
};

// A field holds figures of its own where it holds a fraction or declares a kind of figure
// (a text of a kind holds a figure's text).
bool holdsFigures(const Declared &d)
{
    return d.type == FieldType::Decimal || d.type == FieldType::Money ||
           d.type == FieldType::Float || (d.kind != Figure::None && d.kind != Figure::Date);
}

// Whether a text reads as a figure: a number with a point or a sign, or a whole number that
// no code looks like (a code keeps its leading zeros, a document number runs longer).
bool readsAsFigure(const QString &text)
{
    if (!Decimal::parse(text))
        return false;
    if (text.contains(u'.') || text.startsWith(u'-'))
        return true;
    return text.size() <= 6 && !(text.size() > 1 && text.startsWith(u'0'));
}

// The top menu each window class of the menu is first found under.
QHash<QString, QString> topMenuOfWindows()
{
    QHash<QString, QString> top;
    const MenuTable &menu = MenuTable::instance();
    for (int i : menu.commands()) {
        int at = i;
        while (menu.entry(at).parent >= 0)
            at = menu.entry(at).parent;
        if (!top.contains(menu.entry(i).windowClass))
            top.insert(menu.entry(i).windowClass, menu.entry(at).caption);
    }
    return top;
}

// The families the figure table is run in, one test class each (with its backend), so that
// each ends in a few minutes on a loaded machine: the windows under these top menus, and the
// windows under every other menu.
const QStringList statementMenus = {QStringLiteral("结算中心")};
const QStringList billMenus = {QStringLiteral("单据管理")};
const QStringList otherFamilies = statementMenus + billMenus;

Declared declaredOf(const Field &field)
{
    return {field.figure(), field.type(), field.scale()};
}

// The places a figure of the field holds: its column's scale; a field of binary figures or
// of a computed decimal without places keeps those its value holds.
int scaleOf(const Declared &d, const Decimal &stored)
{
    switch (d.type) {
    case FieldType::Money:
        return 4;
    case FieldType::Integer:
        return 0;
    case FieldType::Decimal:
        if (d.scale > 0)
            return d.scale;
        break;
    default:
        break;
    }
    return std::min(9, std::max(0, stored.normalized().scale()));
}

// Whether `shown` reads `figure` whole after a label of its own ("合计：1,234.50" reads
// 1,234.50, not 34.50).
bool readsAfterLabel(const QString &shown, const QString &figure)
{
    if (!shown.endsWith(figure))
        return false;
    const qsizetype before = shown.size() - figure.size() - 1;
    return before < 0 || !(shown.at(before).isDigit() || shown.at(before) == u',' ||
                           shown.at(before) == u'.' || shown.at(before) == u'-');
}

} // namespace

// Every window of the menu over a real appserver of each backend and a company of older
// figures, given its subject (contract, period, team, person, plate, warehouse) and run with its
// command, then printed with every print button it has (the batch printing window once per
// format, each statement of the batch a printout of its own): each figure reads as its column
// declares it, worked out from the stored value alone, in three places. In the window's grid
// (and each sum under it, adding the figures as shown); on the printed page, read back from the
// PDF as drawn, whole and inside its own cell's box; and in the Excel file of the same
// printout, its value the figure as shown and its number format showing it so. A printed
// figure of a field the window shows is one of the figures the window shows under it. Text
// columns of a kind read as their figures, date columns as days; a column of figures that
// declares no kind fails, a text column holding figures too. The table runs in families of
// the menu, one test class each, so that each part ends in a few minutes on a loaded machine.
class WindowFigureTable : public QObject
{
    Q_OBJECT

public:
    // The windows under `menus` (else under every menu but `notUnder`) over `backend`.
    WindowFigureTable(TestServer::Backend backend, const QStringList &menus,
                      const QStringList &notUnder = {})
        : m_backend(backend), m_menus(menus), m_notUnder(notUnder)
    {
    }

private slots:
    void initTestCase()
    {
        if (!TestServer::backends().contains(m_backend))
            QSKIP("this backend is not configured");
        registerEveryWindow(*m_companies.of(m_backend).db.data);
        reportscreen::setOutputInterceptor([this](const Report &report) { readPrintout(report); });
    }
    void cleanupTestCase()
    {
        reportscreen::setOutputInterceptor({});
        ModalRun::setRunner({});
        m_companies = {};
    }

    void figuresAsDeclared_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("windowClass");
        const QHash<QString, QString> top = topMenuOfWindows();
        for (const QString &w : menuWindowClasses(true)) {
            const QString menu = top.value(w);
            if (m_menus.isEmpty() ? !m_notUnder.contains(menu) : m_menus.contains(menu))
                QTest::addRow("%s %s", qPrintable(TestServer::backendName(m_backend)),
                              qPrintable(w))
                    << m_backend << w;
        }
    }
    void figuresAsDeclared()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, windowClass);
        FiguresCompany &c = m_companies.of(backend);
        windowsubject::answerPickers(c.main->SelectedContracts, c.everyContract, m_pickRow);
        const std::unique_ptr<QWidget> form = openWindow(windowClass, *c.db.data, c.main.get());
        QVERIFY(form);
        form->show();
        m_boxes.texts.clear();
        // An operator picks another contract or customer where the first has none of the
        // business the window shows.
        QStringList pressed;
        for (m_pickRow = 0; m_pickRow < 6; ++m_pickRow) {
            windowsubject::give(*form, c.from, m_pickRow);
            pressed = windowsubject::press(*form);
            if (showsFigures(*form) || !chooses(*form))
                break;
        }
        if (pressed.isEmpty())
            showLatestDocument(*form, c);
        const QStringList told = m_boxes.texts;

        m_wrong.clear();
        m_declared.clear();
        m_shownFigures.clear();
        int shown = 0;
        for (TQLCustomDBGrid *grid : form->findChildren<TQLCustomDBGrid *>())
            shown += readGrid(*grid);

        m_printed = 0;
        m_printouts = 0;
        if (auto *batch = qobject_cast<TFormPldy *>(form.get()))
            printEachFormat(*batch);
        else
            printAll(*form);

        qInfo("%s: %d figures in the window, %d in %d printouts%s", qPrintable(windowClass), shown,
              m_printed, m_printouts, m_printouts == 0 ? " (it prints nothing)" : "");
        m_wrong.removeDuplicates();
        if (shown + m_printed == 0 && m_wrong.isEmpty())
            QSKIP(qPrintable(
                pressed.isEmpty() && told.isEmpty()
                    ? QStringLiteral("shows no figure: no command fills it on opening")
                    : QStringLiteral("shows no figure after %1%2")
                          .arg(pressed.isEmpty() ? QStringLiteral("opening") : pressed.join(u'/'),
                               told.isEmpty() ? QString()
                                              : QStringLiteral(", told: ") + told.join(u' '))));
        QVERIFY2(m_wrong.isEmpty(), qPrintable(m_wrong.join(u'\n')));
    }

private:
    // Presses every print button of `form`.
    static void printAll(QWidget &form)
    {
        for (QPushButton *print : form.findChildren<QPushButton *>())
            if (print->text().startsWith(QStringLiteral("打印")) &&
                !print->text().contains(QStringLiteral("设计")) && print->isVisible() &&
                print->isEnabled())
                print->click();
        QCoreApplication::processEvents();
    }

    // The batch window prints the statements of the contracts chosen in each format it offers,
    // to the preview (which the test stands in for), each run waited for to its end; a
    // contract whose statement did not print is wrong.
    void printEachFormat(TFormPldy &batch)
    {
        ModalRun::setRunner([](QDialog &dialog) {
            auto *destination = qobject_cast<ReportBatchDialog *>(&dialog);
            if (!destination)
                return int(QDialog::Rejected);
            destination->previewChoice->setChecked(true);
            destination->accept();
            return destination->result();
        });
        for (int i = 0; i < batch.cxImageComboBox1->count(); ++i) {
            batch.cxImageComboBox1->setCurrentIndex(i);
            const qsizetype told = m_boxes.texts.size();
            batch.cxButton1->click();
            while (batch.isRunning())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            for (const QString &text : m_boxes.texts.mid(told))
                if (text.contains(QStringLiteral("以下合同未能打印")))
                    m_wrong << QStringLiteral("batch %1: %2")
                                   .arg(batch.cxImageComboBox1->currentText(), text);
        }
    }

    // Whether `form` has a picker or a list an operator chooses the subject in.
    static bool chooses(QWidget &form)
    {
        const QList<QAbstractButton *> buttons = form.findChildren<QAbstractButton *>();
        const QList<QWidget *> lists = form.findChildren<QWidget *>();
        return std::any_of(buttons.cbegin(), buttons.cend(),
                           [](const QAbstractButton *b) {
                               return b->text() == QStringLiteral("...") && b->isVisible();
                           }) ||
               std::any_of(lists.cbegin(), lists.cend(),
                           [](const QWidget *w) { return w->property("subjectChosen").toBool(); });
    }

    // Whether a grid of `form` shows rows with a figure.
    static bool showsFigures(QWidget &form)
    {
        for (const ReadColumn &read : readColumns(form))
            if (const Field *f = read.rows->findField(read.column->FieldName());
                f && !read.rows->isEmpty() && holdsFigures(declaredOf(*f)))
                return true;
        return false;
    }

    // A document window, which no command fills, shows the company's latest document of its
    // table, as its finder would open it.
    static void showLatestDocument(QWidget &form, FiguresCompany &c)
    {
        auto *shower = dynamic_cast<DocumentShower *>(&form);
        const QList<FieldLinks *> links = form.findChildren<FieldLinks *>();
        if (!shower || links.isEmpty() || links.first()->tables().isEmpty())
            return;
        const QString table = links.first()->tables().first();
        const QString key = schema::identityColumn(table);
        if (key.isEmpty())
            return;
        const QVariant latest =
            c.db.scalar(QStringLiteral("select max(%1) from %2").arg(key, table));
        if (latest.isValid() && !latest.isNull())
            shower->showDocument(latest.toInt());
        QCoreApplication::processEvents();
    }

    // The width of column `i` of `grid` where `text` does not fit it between the margins a
    // cell keeps; -1 where it fits.
    static int roomFor(TQLCustomDBGrid &grid, int i, const QString &text)
    {
        if (grid.isColumnHidden(i))
            return -1;
        const int margin =
            grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
        const QVariant font = grid.model()->index(0, i).data(Qt::FontRole);
        const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : grid.font());
        const int width = grid.columnWidth(i);
        return metrics.horizontalAdvance(text) + 2 * margin > width ? width : -1;
    }

    // Each figure of `grid` and each sum under it against its stored value and declared kind;
    // the fields of its rows are kept for the printouts. The number of figures read.
    int readGrid(TQLCustomDBGrid &grid)
    {
        DataSet *rows = grid.GetDataSet();
        if (!rows || !rows->active())
            return 0;
        for (int f = 0; f < rows->fieldCount(); ++f)
            m_declared.insert(rows->field(f)->name().toLower(), declaredOf(*rows->field(f)));
        int read = 0;
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            TQLColumn &column = *grid.Columns().GetColumn(i);
            const Field *cells = rows->findField(column.FieldName());
            if (!cells || rows->isEmpty())
                continue;
            const Declared declared = declaredOf(*cells);
            const QString name =
                QStringLiteral("window %1 (%2)").arg(column.TitleCaption(), cells->name());
            if (declared.kind == Figure::Date) {
                read += readDates(grid, i, *cells, name);
                continue;
            }
            if (declared.type == FieldType::Text && declared.kind == Figure::None) {
                if (const QString figure = figureIn(*rows, *cells); !figure.isEmpty())
                    m_wrong << QStringLiteral("%1: holds the figure %2, its column declares "
                                              "no kind")
                                   .arg(name, figure);
                continue;
            }
            if (!holdsFigures(declared))
                continue;
            if (declared.kind == Figure::None) {
                m_wrong << name + QStringLiteral(": its column declares no kind");
                continue;
            }
            Decimal byHand;
            for (int r = 0; r < rows->viewRowCount(); ++r) {
                DataSet::RecordScope reading(*rows, r);
                if (cells->isNull() ||
                    (declared.type == FieldType::Text && cells->asString().trimmed().isEmpty()))
                    continue;
                const std::optional<Decimal> held =
                    declared.type == FieldType::Text ? Decimal::parse(cells->asString().trimmed())
                                                     : std::optional(cells->asDecimal());
                // A column of quantities or dates shows its dates as days.
                if (!held &&
                    QDate::fromString(cells->asString().trimmed(), QStringLiteral("yyyy-MM-dd"))
                        .isValid())
                    continue;
                if (!held) {
                    m_wrong << QStringLiteral("%1 row %2: holds %3, not a figure of its kind")
                                   .arg(name)
                                   .arg(r + 1)
                                   .arg(cells->asString());
                    continue;
                }
                const Decimal stored = *held;
                const int scale = scaleOf(declared, stored);
                const Decimal shownValue = declaredfigure::shownValue(declared.kind, stored, scale);
                byHand += shownValue;
                m_shownFigures[cells->name().toLower()].insert(shownValue.normalized().toString());
                const QString text = grid.model()->index(r, i).data().toString().trimmed();
                const QString expected = declaredfigure::text(declared.kind, stored, scale);
                ++read;
                if (const int room = roomFor(grid, i, text); room >= 0)
                    m_wrong << QStringLiteral("%1 row %2: %3 is cut, its column %4 px wide")
                                   .arg(name)
                                   .arg(r + 1)
                                   .arg(text)
                                   .arg(room);
                if (!declaredfigure::reads(declared.kind, text, expected))
                    m_wrong << QStringLiteral("%1 row %2: shows %3, stored %4 reads %5 as %6")
                                   .arg(name)
                                   .arg(r + 1)
                                   .arg(text, stored.toString(), expected,
                                        declaredfigure::kindName(declared.kind));
            }
            if (column.Footer()->ValueType() != fvtSum)
                continue;
            const Field *summed = rows->findField(column.Footer()->FieldName().isEmpty()
                                                      ? column.FieldName()
                                                      : column.Footer()->FieldName());
            if (summed != cells)
                continue;
            const QString footer = grid.GetFooterText(0, &column).trimmed();
            const QString expected =
                declaredfigure::text(declared.kind, byHand, scaleOf(declared, byHand));
            ++read;
            if (!readsAfterLabel(footer, expected))
                m_wrong << QStringLiteral("%1 sum: shows %2, its figures as shown add to %3")
                               .arg(name, footer, expected);
        }
        return read;
    }

    // The first text of `cells` that reads as a figure; empty where none does.
    static QString figureIn(DataSet &rows, const Field &cells)
    {
        for (int r = 0; r < rows.viewRowCount(); ++r) {
            DataSet::RecordScope reading(rows, r);
            if (const QString text = cells.asString().trimmed(); readsAsFigure(text))
                return text;
        }
        return {};
    }

    // Each day of a date column of `grid` as "yyyy-MM-dd"; a moment keeps its time. The
    // number of days read.
    int readDates(TQLCustomDBGrid &grid, int i, const Field &cells, const QString &name)
    {
        if (cells.type() != FieldType::Date)
            return 0;
        DataSet &rows = *grid.GetDataSet();
        int read = 0;
        for (int r = 0; r < rows.viewRowCount(); ++r) {
            DataSet::RecordScope reading(rows, r);
            if (cells.isNull())
                continue;
            const QString text = grid.model()->index(r, i).data().toString().trimmed();
            const QString expected = cells.asDate().toString(QStringLiteral("yyyy-MM-dd"));
            ++read;
            if (text != expected)
                m_wrong << QStringLiteral("%1 row %2: shows %3, the day %4")
                               .arg(name)
                               .arg(r + 1)
                               .arg(text, expected);
        }
        return read;
    }

    // Each figure of a printout as drawn in its PDF and as its Excel file holds it.
    void readPrintout(const Report &report)
    {
        ++m_printouts;
        const QString number = QFileInfo(report.fileName()).baseName();
        const PreparedReport prepared = report.prepare();
        const ReportTemplate shown =
            repeatedcolumns::expanded(report.reportTemplate(), report.data());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
        const QString xlsx = dir.filePath(QStringLiteral("printed.xlsx"));
        QString error;
        if (!reportoutput::writePdf(prepared, pdf, &error) ||
            !reportoutput::writeXlsx(prepared, xlsx, &error)) {
            m_wrong << QStringLiteral("printout %1: %2").arg(number, error);
            return;
        }
        const QList<drawnreport::Word> words = drawnreport::pdfWords(pdf);
        const auto sheet = drawnreport::sheetCells(xlsx);
        for (const drawnreport::PrintedFigure &f :
             drawnreport::figures(shown, report.data(), prepared)) {
            const QString name = QStringLiteral("printout %1 %2").arg(number, f.field);
            // A sum stands for the figures it adds as they are shown.
            std::optional<Decimal> stored = f.sum ? Decimal() : declaredfigure::decimalOf(f.stored);
            const std::optional<Declared> known = declaredIn(f);
            if (!stored) {
                // A text column of a kind prints its figures as figures.
                if (known && known->kind != Figure::None && known->kind != Figure::Date &&
                    Decimal::parse(f.stored.toString().trimmed()))
                    m_wrong << QStringLiteral("%1 row %2: prints the figure %3 as text")
                                   .arg(name)
                                   .arg(f.row + 1)
                                   .arg(f.stored.toString());
                continue;
            }
            if (!known) {
                if (f.stored.typeId() != QMetaType::LongLong)
                    m_wrong << name + QStringLiteral(": prints a figure no column declares");
                continue;
            }
            const Declared &declared = *known;
            if (!holdsFigures(declared) || declared.kind == Figure::Date)
                continue;
            if (declared.kind == Figure::None) {
                m_wrong << name + QStringLiteral(": its column declares no kind");
                continue;
            }
            for (const QVariant &added : f.summed)
                if (const std::optional<Decimal> one = declaredfigure::decimalOf(added))
                    *stored +=
                        declaredfigure::shownValue(declared.kind, *one, scaleOf(declared, *one));
            ++m_printed;
            if (!f.sum)
                checkAsInWindow(f, declared, *stored, name);
            checkPrinted(f, declared, *stored, words, sheet,
                         f.sum ? name + QStringLiteral(" sum") : name);
        }
    }

    // A printed figure of a field the window shows is one of the figures the window shows
    // under it: one figure for each value, wherever it is rounded.
    void checkAsInWindow(const drawnreport::PrintedFigure &f, const Declared &declared,
                         const Decimal &stored, const QString &name)
    {
        const auto shown = m_shownFigures.constFind(f.field.toLower());
        const Decimal printed =
            declaredfigure::shownValue(declared.kind, stored, scaleOf(declared, stored));
        if (shown != m_shownFigures.cend() && !shown->contains(printed.normalized().toString()))
            m_wrong << QStringLiteral("%1 row %2: prints %3, a figure the window does not show")
                           .arg(name)
                           .arg(f.row + 1)
                           .arg(printed.toString());
    }

    // What a printed figure is, as the window's field of its name declares it, else as the
    // printout's own field does (rows the window hands to the printout alone); nothing where
    // neither declares it.
    std::optional<Declared> declaredIn(const drawnreport::PrintedFigure &f) const
    {
        if (const auto shown = m_declared.constFind(f.field.toLower()); shown != m_declared.cend())
            return *shown;
        const Figure kind = f.source->fieldFigure(f.source->fieldIndex(f.field));
        if (kind == Figure::None)
            return std::nullopt;
        // The places of its figures are those its values hold.
        return Declared{kind, FieldType::Float, 0};
    }

    // A figure of a printout drawn and in Excel as its stored value and kind read.
    void checkPrinted(const drawnreport::PrintedFigure &f, const Declared &declared,
                      const Decimal &stored, const QList<drawnreport::Word> &words,
                      const QHash<std::pair<int, int>, drawnreport::SheetCell> &sheet,
                      const QString &name)
    {
        const int scale = scaleOf(declared, stored);
        const QString expected = declaredfigure::text(declared.kind, stored, scale);
        const QString where =
            QStringLiteral("%1 row %2 (stored %3 reads %4 as %5)")
                .arg(name)
                .arg(f.row + 1)
                .arg(stored.toString(), expected, declaredfigure::kindName(declared.kind));
        // A label a sum's cell puts before its figure stays the template's; a template may
        // leave a zero blank (a zero section of its own).
        auto reads = [&](const QString &shown) {
            return declaredfigure::reads(declared.kind, shown, expected) ||
                   (f.sum && readsAfterLabel(shown, expected)) ||
                   (stored.isZero() && shown.isEmpty());
        };
        const drawnreport::Drawn drawn = drawnreport::drawnIn(words, f.page, f.box);
        if (!reads(drawn.text))
            m_wrong << QStringLiteral("%1: drawn %2 in its cell").arg(where, drawn.text);
        else if (drawn.spills)
            m_wrong << QStringLiteral("%1: drawn past its cell's box").arg(where);
        const drawnreport::SheetCell cell = sheet.value({f.sheetRow, f.sheetColumn});
        const std::optional<Decimal> value = Decimal::parse(cell.value);
        const Decimal asShown = declaredfigure::shownValue(declared.kind, stored, scale);
        if (f.sum && cell.text) {
            if (!reads(cell.value))
                m_wrong << QStringLiteral("%1: Excel holds the text %2").arg(where, cell.value);
        } else if (cell.text || !value) {
            m_wrong << QStringLiteral("%1: Excel holds the text %2").arg(where, cell.value);
        } else if (value->rounded(9) != asShown) {
            m_wrong << QStringLiteral("%1: Excel holds %2").arg(where, cell.value);
        } else if (const QString inExcel = declaredfigure::spreadsheetText(cell.format, *value);
                   !reads(inExcel)) {
            m_wrong << QStringLiteral("%1: Excel shows %2 (format %3)")
                           .arg(where, inExcel, cell.format);
        }
    }

    const TestServer::Backend m_backend;
    const QStringList m_menus;
    const QStringList m_notUnder;
    ServersByBackend<FiguresCompany> m_companies;
    ShownMessages m_boxes;
    QStringList m_wrong;
    // The fields of the window's grids by name in lower case: what a printout's field is.
    QHash<QString, Declared> m_declared;
    // The figures the window's grids show, as shown, by field name in lower case.
    QHash<QString, QSet<QString>> m_shownFigures;
    int m_pickRow = 0; // the row each picker takes
    int m_printed = 0;
    int m_printouts = 0;
};

// The statements and the other windows of the settlement centre.
class TestWindowFiguresStatements : public WindowFigureTable
{
    Q_OBJECT

public:
    TestWindowFiguresStatements() : WindowFigureTable(TestServer::Backend::Sqlite, statementMenus)
    {
    }
};

class TestWindowFiguresStatementsPostgres : public WindowFigureTable
{
    Q_OBJECT

public:
    TestWindowFiguresStatementsPostgres()
        : WindowFigureTable(TestServer::Backend::Postgres, statementMenus)
    {
    }
};

// The bill and document windows.
class TestWindowFiguresBills : public WindowFigureTable
{
    Q_OBJECT

public:
    TestWindowFiguresBills() : WindowFigureTable(TestServer::Backend::Sqlite, billMenus) {}
};

class TestWindowFiguresBillsPostgres : public WindowFigureTable
{
    Q_OBJECT

public:
    TestWindowFiguresBillsPostgres() : WindowFigureTable(TestServer::Backend::Postgres, billMenus)
    {
    }
};

// Every window of every other menu, a menu added later with them.
class TestWindowFigures : public WindowFigureTable
{
    Q_OBJECT

public:
    TestWindowFigures() : WindowFigureTable(TestServer::Backend::Sqlite, {}, otherFamilies) {}
};

class TestWindowFiguresPostgres : public WindowFigureTable
{
    Q_OBJECT

public:
    TestWindowFiguresPostgres()
        : WindowFigureTable(TestServer::Backend::Postgres, {}, otherFamilies)
    {
    }
};

QINTRA_TEST(TestWindowFiguresStatements)
QINTRA_TEST(TestWindowFiguresStatementsPostgres)
QINTRA_TEST(TestWindowFiguresBills)
QINTRA_TEST(TestWindowFiguresBillsPostgres)
QINTRA_TEST(TestWindowFigures)
QINTRA_TEST(TestWindowFiguresPostgres)
#include "tst_windowfigures.moc"
