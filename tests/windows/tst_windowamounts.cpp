#include "contractchoice.h"
#include "documentopener.h"
#include "everywindow.h"
#include "field.h"
#include "fieldlinks.h"
#include "grid.h"
#include "menuregistry.h"
#include "menutable.h"
#include "menuwindows.h"
#include "popups.h"
#include "remoteerror.h"
#include "screenshotfolder.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "tabledefs.h"
#include "testregistry.h"
#include "tmain.h"
#include "windowsubject.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

namespace
{

// The figure a text shows: its label and separators taken away.
std::optional<Decimal> figureOf(QString text)
{
    static const QRegularExpression label(QStringLiteral("^[^\\d-]*[：:]"));
    text.remove(label).remove(u',');
    return Decimal::parse(text.trimmed());
}

// The places a figure's text shows after its point.
int placesOf(const QString &text)
{
    const qsizetype point = text.lastIndexOf(u'.');
    return point < 0 ? 0 : int(text.size() - point - 1);
}

bool keepsMoney(const ColumnDef &c)
{
    return c.figure == Figure::Money;
}

// A field that shows a figure other than a whole number: it must say what the figure is.
bool showsFraction(const Field &field)
{
    return field.type() == FieldType::Decimal || field.type() == FieldType::Money ||
           field.type() == FieldType::Float;
}

// What is wrong with the text a cell of a column of `kind` shows for `stored`; empty when
// nothing is. Money shows its fen; every other figure every place it holds, up to eight; both
// grouped.
QString misread(Figure kind, const Decimal &stored, const QString &text)
{
    const std::optional<Decimal> shown = figureOf(text);
    if (!shown)
        return QStringLiteral("no figure");
    if (kind == Figure::None || kind == Figure::Date)
        return {};
    if ((stored >= Decimal(1000) || stored <= Decimal(-1000)) && !text.contains(u','))
        return QStringLiteral("not grouped");
    if (kind == Figure::Money)
        return placesOf(text) == 2 && *shown == stored.rounded(2)
                   ? QString()
                   : QStringLiteral("not to the fen");
    return *shown == stored.rounded(8) ? QString() : QStringLiteral("places cut");
}

// An amount of older data: parts of a fen, below zero, in the millions.
const Decimal Amount = Decimal::fromUnits(-12345678049, 4); // -1,234,567.8049
const QString AmountShown = QStringLiteral("-1,234,567.80");

// The demonstration company with receipts of this month that show the fen rule: 1.004, 1.004,
// 1.004 and 1.0149 (shown 1.00, 1.00, 1.00 and 1.01, together 4.01 where the exact sum shows
// 4.03) and payments in the millions that bring the contract's total below zero.
struct AmountsCompany {
    ConnectedData db;
    QTemporaryDir folder;
    std::unique_ptr<Tmain> main;
    PickedContract contract;

    explicit AmountsCompany(TestServer::Backend backend) : db(backend)
    {
        db.data->loginState().setAdministrator();
        main = std::make_unique<Tmain>(*db.data, folder.path());
        const ResultSet c = db.rado().query(
            QStringLiteral("select htkzb.ht_bh,htkzb.htbh,khda.khqc,htkzb.gcmc from htkzb,khda "
                           "where htkzb.khdabh=khda.kh_bh order by htkzb.ht_bh limit 1"));
        contract = {int(c.rows.at(0).at(0).toLongLong()), c.rows.at(0).at(1).toString(),
                    c.rows.at(0).at(2).toString(), c.rows.at(0).at(3).toString(),
                    QStringLiteral("租出")};
        // Older data: amounts with parts of a fen in every table, and a specification whose
        // quantities carry five places.
        for (const TableDef &t : schema::companyTables())
            for (const ColumnDef &column : t.columns)
                if (column.figure == Figure::Money)
                    db.rado().exec(QStringLiteral("update %1 set %2=%2+0.0049 where %2<>0")
                                       .arg(t.name, column.name));
        db.rado().exec(QStringLiteral("update clbz set cs=6.66667 where clgg_bh=1"));
        const QVariant method = db.scalar(QStringLiteral("select min(bh) from sffs"));
        const struct {
            int direction, kind;
            qint64 units; // of the amount, four places
        } receipts[] = {
            {1, 1, 10040},       {1, 1, 10040},       {1, 3, 10040},       {1, 5, 10149},
            {2, 1, 30500000049}, {2, 3, 15005200000}, {2, 5, 30000000000}, {1, 1, 1}};
        for (const auto &r : receipts)
            db.rado().exec(
                QStringLiteral("insert into jf(ht_bh,jfrq,szfs,fy_lx,sffs,fy,kpr) "
                               "values(:ht,:rq,:szfs,:lx,:sffs,:fy,'测试')"),
                {{QStringLiteral("ht"), contract.id},
                 {QStringLiteral("rq"), QDate::currentDate()},
                 {QStringLiteral("szfs"), r.direction},
                 {QStringLiteral("lx"), r.kind},
                 {QStringLiteral("sffs"), method},
                 {QStringLiteral("fy"), QVariant::fromValue(Decimal::fromUnits(r.units, 4))}});
    }

    // A row of `table` written as older data may hold it: every money column `Amount`, the
    // contract where the row names one, the other columns that must not be empty a value of
    // their kind. Its key.
    int writeRow(const QString &table)
    {
        const TableDef *t = schema::findTable(table);
        QStringList columns, values;
        SqlParams params;
        for (const ColumnDef &c : t->columns) {
            QVariant value;
            if (c.identity)
                continue;
            if (keepsMoney(c))
                value = QVariant::fromValue(Amount);
            else if (c.name.compare(u"ht_bh", Qt::CaseInsensitive) == 0)
                value = contract.id;
            else if (c.notNull && c.defaultSql.isEmpty())
                value = c.kind == ColumnKind::Text       ? QVariant(QStringLiteral("1"))
                        : c.kind == ColumnKind::Date     ? QVariant(QDate::currentDate())
                        : c.kind == ColumnKind::DateTime ? QVariant(QDateTime::currentDateTime())
                        : c.kind == ColumnKind::Decimal  ? QVariant::fromValue(Decimal())
                                                         : QVariant(1);
            if (!value.isValid())
                continue;
            columns << c.name;
            values << u':' + c.name;
            params.insert(c.name, value);
        }
        const ExecResult written =
            db.rado().exec(QStringLiteral("insert into %1(%2) values(%3)")
                               .arg(table, columns.join(u','), values.join(u',')),
                           params);
        return int(written.newId.toLongLong());
    }
};

} // namespace

// Every child window of the menu over a real appserver of each backend, and every finder,
// picker and list it opens, with figures of older data (amounts with parts of a fen, totals below
// zero in the millions, quantities of five places): money reads as money in its form fields, is
// stored as it shows once typed, and every figure of a grid shows as its column declares it,
// every summed footer adding the figures as they are shown, on the first run of a new window.
class TestWindowAmounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Every dialog a window opens is read as the operator would see it, then left.
        ModalRun::setRunner([this](QDialog &dialog) {
            readDialog(dialog);
            return int(QDialog::Rejected);
        });
        qApp->installEventFilter(this);
        registerEveryWindow(*company(TestServer::backends().first()).db.data);
    }
    void cleanupTestCase()
    {
        qApp->removeEventFilter(this);
        ModalRun::setRunner({});
        m_companies = {};
    }

    // A document window shows a row of older data with its amounts as money, the plain number
    // while the operator is in the edit, money again once the edit is left.
    void amountFieldsReadAsMoney_data() { addRows(); }
    void amountFieldsReadAsMoney()
    {
        QFETCH(TestServer::Backend, backend);
        AmountsCompany &c = company(backend);
        const std::unique_ptr<QWidget> form = open(c);
        auto *shower = dynamic_cast<DocumentShower *>(form.get());
        const QList<FieldLinks *> links = form->findChildren<FieldLinks *>();
        if (!shower || links.isEmpty() || links.first()->tables().isEmpty())
            QSKIP("no document of its own table");
        FieldLinks &fields = *links.first();
        const QString table = fields.tables().first();
        const QList<ColumnDef> &columns = schema::findTable(table)->columns;
        if (std::none_of(columns.cbegin(), columns.cend(), keepsMoney))
            QSKIP("no amount in its table");
        form->show();
        int key = 0;
        try {
            key = c.writeRow(table);
        } catch (const RemoteError &e) {
            QFAIL(qPrintable(QStringLiteral("%1: %2 %3").arg(table, e.message(), e.detail())));
        }
        shower->showDocument(key);
        QCoreApplication::processEvents();
        QStringList wrong;
        for (const ColumnDef &column : columns) {
            auto *edit = qobject_cast<QLineEdit *>(fields.editOf(column.name));
            if (!edit || !keepsMoney(column))
                continue;
            if (edit->text() != AmountShown)
                wrong << QStringLiteral("%1 shows %2").arg(column.name, edit->text());
            if (edit->isReadOnly() || !edit->isEnabled())
                continue;
            edit->setFocus();
            QCoreApplication::processEvents();
            if (figureOf(edit->text()) != Amount || edit->text().contains(u','))
                wrong << QStringLiteral("%1 typed as %2").arg(column.name, edit->text());
            form->setFocus();
            edit->clearFocus();
            QCoreApplication::processEvents();
            if (edit->text() != AmountShown)
                wrong << QStringLiteral("%1 left as %2").arg(column.name, edit->text());
            // Typed with a part of a fen, it is stored as it is shown once left.
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("1234567.891"));
            form->setFocus();
            edit->clearFocus();
            QCoreApplication::processEvents();
            const Field *stored = fields.dataSet().findField(column.name);
            if (edit->text() != QStringLiteral("1,234,567.89") || !stored ||
                stored->asDecimal() != Decimal::fromUnits(123456789, 2))
                wrong << QStringLiteral("%1 typed 1234567.891 shows %2, holds %3")
                             .arg(column.name, edit->text(),
                                  stored ? stored->asDecimal().toString() : QString());
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // On the first run of a new window, and in every finder, picker and list it opens, each
    // figure a grid shows says what it is and shows as that kind shows, and each sum under a
    // grid is the sum of the figures its column shows (ruling of the fen).
    void figuresShowAsDeclared_data() { addRows(); }
    void figuresShowAsDeclared()
    {
        QFETCH(TestServer::Backend, backend);
        AmountsCompany &c = company(backend);
        const std::unique_ptr<QWidget> form = open(c);
        for (ContractChoice *choice : form->findChildren<ContractChoice *>())
            choice->take(c.contract);
        form->show();
        // The period reaches back to the older data; the team, person, plate or warehouse a
        // window asks for is chosen before its command.
        windowsubject::widenPeriod(*form, QDate(2024, 1, 1));
        windowsubject::chooseLists(*form, 0);
        m_wrong.clear();
        windowsubject::press(*form);
        checkGrids(*form, {});
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
            if (m_openers.contains(button->text()) && button->isVisible() && button->isEnabled())
                button->click();
        QCoreApplication::processEvents();
        checkGrids(*form, {});
        m_wrong.removeDuplicates();
        QFETCH(QString, windowClass);
        if (m_shots.contains(windowClass))
            QVERIFY(form->grab().save(
                QStringLiteral("%1/%2-%3.png")
                    .arg(m_folder.path(), windowClass, TestServer::backendName(backend))));
        QVERIFY2(m_wrong.isEmpty(), qPrintable(m_wrong.join(QStringLiteral("; "))));
    }

private:
    void addRows() { addBackendWindowRows(); }
    AmountsCompany &company(TestServer::Backend backend) { return m_companies.of(backend); }
    std::unique_ptr<QWidget> open(AmountsCompany &c)
    {
        QFETCH(QString, windowClass);
        WindowRequest request;
        request.data = c.db.data.get();
        request.main = c.main.get();
        request.entry = MenuTable::instance().find(windowClass);
        std::unique_ptr<QWidget> form(WindowRegistry::create(windowClass, request));
        if (!form)
            QTest::qFail("the window was not made", __FILE__, __LINE__);
        return form;
    }

    // A dialog a window runs by itself is read once it shows, then left.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *dialog = qobject_cast<QDialog *>(watched);
            dialog && event->type() == QEvent::Show && !dialog->inherits("QMessageBox"))
            QTimer::singleShot(0, dialog, [this, dialog] {
                readDialog(*dialog);
                dialog->reject();
            });
        return QObject::eventFilter(watched, event);
    }

    // A finder's or picker's grids as it opens, and after each of its searches.
    void readDialog(QDialog &dialog)
    {
        checkGrids(dialog, dialog.windowTitle());
        for (QPushButton *find : dialog.findChildren<QPushButton *>())
            if (find->text() == QStringLiteral("查找") && find->isEnabled()) {
                find->click();
                QCoreApplication::processEvents();
                checkGrids(dialog, dialog.windowTitle());
            }
    }

    // Every grid of `root` with rows: each figure's column says what it is, and its cells and
    // sum read as that kind reads.
    void checkGrids(QWidget &root, const QString &where)
    {
        for (TQLCustomDBGrid *grid : root.findChildren<TQLCustomDBGrid *>()) {
            DataSet *rows = grid->GetDataSet();
            if (!rows || !rows->active())
                continue;
            for (int i = 0; i < grid->Columns().Count(); ++i)
                checkColumn(*grid, *rows, *grid->Columns().GetColumn(i), where);
        }
    }
    void checkColumn(TQLCustomDBGrid &grid, DataSet &rows, TQLColumn &column, const QString &where)
    {
        const QString name =
            where.isEmpty() ? column.TitleCaption() : where + u'/' + column.TitleCaption();
        const Field *cells = rows.findField(column.FieldName());
        if (cells && showsFraction(*cells) && cells->figure() == Figure::None && !rows.isEmpty())
            m_wrong << QStringLiteral("%1 declares no kind").arg(name);
        for (int r = 0; cells && r < rows.viewRowCount(); ++r) {
            DataSet::RecordScope reading(rows, r);
            if (cells->isNull() || !showsFraction(*cells))
                continue;
            const QString text = cells->displayText();
            if (const QString fault = misread(cells->figure(), cells->asDecimal(), text);
                !fault.isEmpty())
                m_wrong << QStringLiteral("%1 cell %2 of %3: %4")
                               .arg(name, text, cells->asDecimal().toString(), fault);
        }
        if (column.Footer()->ValueType() != fvtSum)
            return;
        const QString footer = grid.GetFooterText(0, &column);
        const Field *summed =
            rows.findField(column.Footer()->FieldName().isEmpty() ? column.FieldName()
                                                                  : column.Footer()->FieldName());
        if (!summed)
            return;
        Decimal byHand;
        for (int r = 0; r < rows.viewRowCount(); ++r) {
            DataSet::RecordScope reading(rows, r);
            byHand = byHand + figureOf(summed->displayText()).value_or(Decimal());
        }
        if (figureOf(footer) != byHand)
            m_wrong << QStringLiteral("%1 footer %2, its figures %3")
                           .arg(name, footer, byHand.toString());
        if (summed->figure() == Figure::Money && !rows.isEmpty() &&
            !misread(Figure::Money, byHand, footer).isEmpty())
            m_wrong << QStringLiteral("%1 footer %2 not money").arg(name, footer);
    }

    ServersByBackend<AmountsCompany> m_companies;
    QStringList m_wrong;
    // The buttons that open a window's finders, pickers and lists, or run a search.
    const QStringList m_openers = {QStringLiteral("查询"), QStringLiteral("查找"),
                                   QStringLiteral("选择设备"), QStringLiteral("…")};
    ShownMessages m_boxes;
    ScreenshotFolder m_folder;
    // The windows whose first run is kept as a picture.
    const QStringList m_shots = {QStringLiteral("TFormKHSfkmxz"), QStringLiteral("TFormKhsfkqd"),
                                 QStringLiteral("TFormKHsfkhzb")};
};

QINTRA_TEST(TestWindowAmounts)
#include "tst_windowamounts.moc"
