#include "celltext.h"
#include "contractpickers.h"
#include "everywindow.h"
#include "field.h"
#include "grid.h"
#include "menuregistry.h"
#include "menutable.h"
#include "menuwindows.h"
#include "popups.h"
#include "repeatedcolumns.h"
#include "report.h"
#include "reportscreen.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "tdata.h"
#include "testregistry.h"
#include "tmain.h"

#include <QDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace
{

// The demonstration company with its receipts and payments written again today, so that the
// month's receipt reports list amounts in the thousands beside the arrears and cost reports'
// totals to date.
struct TodaysCompany {
    explicit TodaysCompany(TestServer::Backend backend) : db(backend)
    {
        db.data->setReportDir(QStringLiteral(QINTRA_REPORT_DIR "/"));
        main = std::make_unique<Tmain>(*db.data, folder.path());
        db.rado().exec(
            QStringLiteral("insert into jf(bzh,ht_bh,jfrq,szfs,fy_lx,sffs,fy,qr,kpr,bz) "
                           "select bzh,ht_bh,:today,szfs,fy_lx,sffs,fy,qr,kpr,bz from jf"),
            {{QStringLiteral("today"), QDate::currentDate()}});
        for (const QVariantList &row :
             db.rado().query(QStringLiteral("select htbh from htkzb order by htbh")).rows)
            everyContract << row.at(0).toString();
    }

    QStringList everyContract;
    ConnectedData db;
    std::unique_ptr<Tmain> main;
    QTemporaryDir folder; // the main window's own
};

// The fields a printout shows alone in a cell ("[fy]", "[收、付款汇总表.fy|0.00]"), and the
// fields it sums.
struct PrintedFields {
    QSet<QString> cells;
    QSet<QString> sums;
};

PrintedFields printedFields(const Report &report)
{
    PrintedFields out;
    const ReportTemplate shown = repeatedcolumns::expanded(report.reportTemplate(), report.data());
    for (const Band &band : shown.bands)
        for (const TemplateRow &row : band.rows)
            for (const TemplateCell &cell : row.cells) {
                const QList<TextPart> parts =
                    celltext::parse(cell.text).value_or(QList<TextPart>());
                for (const TextPart &p : parts) {
                    if (p.kind == TextPart::Kind::Aggregate &&
                        p.function == TextPart::Function::Sum)
                        out.sums << p.field.toLower();
                    else if (parts.size() == 1 && p.kind == TextPart::Kind::Name)
                        out.cells << p.text.toLower();
                    else if (parts.size() == 1 && p.kind == TextPart::Kind::Field)
                        out.cells << p.field.toLower();
                }
            }
    return out;
}

// A figure as text: digits with separators and places, maybe below zero.
bool isFigure(const QString &text)
{
    static const QRegularExpression figure(QStringLiteral("^-?[\\d,]*\\d(\\.\\d+)?$"));
    return figure.match(text).hasMatch();
}

// The figure a footer shows, its label taken away.
QString footerFigure(const QString &footer)
{
    static const QRegularExpression label(QStringLiteral("^[^\\d-]*"));
    return QString(footer).remove(label);
}

// Whether a printed text shows `figure` whole ("合计：1,234.50" shows 1,234.50, not 34.50).
bool showsFigure(const QString &printed, const QString &figure)
{
    if (!printed.endsWith(figure))
        return false;
    const qsizetype before = printed.size() - figure.size() - 1;
    return before < 0 || !(printed.at(before).isDigit() || printed.at(before) == u',' ||
                           printed.at(before) == u'.' || printed.at(before) == u'-');
}

} // namespace

// Every report window of the menu over a real appserver of each backend, its contracts picked,
// run and printed with every print button it has: each figure its grid shows in a column the
// printout prints reads the same on paper (its places, its separators), and each sum the printout
// makes of a column reads as the window's footer of that column.
class TestPrintedFigures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerEveryWindow(*m_companies.of(TestServer::backends().first()).db.data);
        reportscreen::setOutputInterceptor([this](const Report &report) {
            m_printed.append({printedFields(report), {}});
            for (const PreparedPage &page : report.prepare().pages)
                for (const PreparedRow &row : page.rows)
                    for (const PreparedCell &cell : row.cells)
                        m_printed.last().texts << cell.text;
        });
    }
    void cleanupTestCase()
    {
        reportscreen::setOutputInterceptor({});
        ModalRun::setRunner({});
        m_companies = {};
    }

    void figuresPrintAsShown_data() { addBackendWindowRows(); }
    void figuresPrintAsShown()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, windowClass);
        TodaysCompany &c = m_companies.of(backend);
        // The contract picker takes the contract it offers first, the multi-contract picker
        // every contract; every other dialog is closed.
        ModalRun::setRunner([&c](QDialog &dialog) {
            if (auto *picker = qobject_cast<TFormHtDialog *>(&dialog)) {
                picker->Pick();
                return picker->result();
            }
            if (!qobject_cast<TFormMultiHtzl *>(&dialog))
                return int(QDialog::Rejected);
            c.main->SelectedContracts = c.everyContract;
            return 6;
        });
        const std::unique_ptr<QWidget> form = openWindow(windowClass, *c.db.data, c.main.get());
        QVERIFY(form);
        form->show();
        for (QToolButton *pick : form->findChildren<QToolButton *>())
            if (pick->text() == QStringLiteral("..."))
                pick->click();
        const QList<QPushButton *> buttons = form->findChildren<QPushButton *>();
        for (QPushButton *run : buttons)
            if ((run->text() == QStringLiteral("统计") || run->text() == QStringLiteral("汇总")) &&
                run->isEnabled())
                run->click();
        QCoreApplication::processEvents();
        m_printed.clear();
        for (QPushButton *print : buttons)
            if (print->text().startsWith(QStringLiteral("打印")) &&
                !print->text().contains(QStringLiteral("设计")) && print->isEnabled())
                print->click();
        if (m_printed.isEmpty())
            QSKIP("nothing printed");

        QStringList wrong;
        int compared = 0;
        for (const Printout &printout : std::as_const(m_printed)) {
            const QSet<QString> texts(printout.texts.cbegin(), printout.texts.cend());
            for (const ReadColumn &read : readColumns(*form)) {
                TQLCustomDBGrid *grid = read.grid;
                DataSet *rows = read.rows;
                TQLColumn *column = read.column;
                const int i = read.index;
                const QString field = column->FieldName().toLower();
                // A figure whose column declares no format shows as the template has it.
                const Field *shown = rows->findField(field);
                if (printout.fields.cells.contains(field) && shown &&
                    !shown->shownFormat().isEmpty())
                    for (int r = 0; r < grid->model()->rowCount(); ++r) {
                        const QString shown = grid->model()->index(r, i).data().toString();
                        if (!isFigure(shown))
                            continue;
                        ++compared;
                        if (!texts.contains(shown))
                            wrong << QStringLiteral("%1 %2 not printed")
                                         .arg(column->TitleCaption(), shown);
                    }
                const QString summed = column->Footer()->FieldName().isEmpty()
                                           ? field
                                           : column->Footer()->FieldName().toLower();
                const QString footer = footerFigure(grid->GetFooterText(0, column));
                // A sum of figures the window shows in their general text takes its
                // digits from its footer, whose format no data set carries: only a sum of
                // a declared format is the column's to compare.
                const Field *cells = rows->findField(summed);
                if (column->Footer()->ValueType() != fvtSum ||
                    !printout.fields.sums.contains(summed) || !isFigure(footer) || !cells ||
                    cells->shownFormat().isEmpty())
                    continue;
                ++compared;
                if (std::none_of(printout.texts.cbegin(), printout.texts.cend(),
                                 [&footer](const QString &t) { return showsFigure(t, footer); }))
                    wrong << QStringLiteral("%1 footer %2 not printed")
                                 .arg(column->TitleCaption(), footer);
            }
        }
        if (compared == 0)
            QSKIP("no figure of the window printed");
        wrong.removeDuplicates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

private:
    struct Printout {
        PrintedFields fields;
        QStringList texts;
    };

    ServersByBackend<TodaysCompany> m_companies;
    ShownMessages m_boxes;
    QList<Printout> m_printed;
};

QINTRA_TEST(TestPrintedFigures)
#include "tst_printedfigures.moc"
