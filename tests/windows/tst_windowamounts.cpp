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

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace
{

// An amount as money reads: two decimals (a column's own format may show up to two more), the
// thousands grouped where the column has no format of its own, after a label such as "合计："
// where a footer has one.
bool readsAsMoney(const QString &text)
{
    static const QRegularExpression money(
        QStringLiteral("^([^\\d-]*[：:])?-?(\\d+|\\d{1,3}(,\\d{3})+)\\.\\d\\d(\\d{1,2})?$"));
    return money.match(text).hasMatch();
}

// The figure a text shows: its label and separators taken away.
std::optional<Decimal> figureOf(QString text)
{
    static const QRegularExpression label(QStringLiteral("^[^\\d-]*[：:]"));
    text.remove(label).remove(u',');
    return Decimal::parse(text.trimmed());
}

bool keepsMoney(const ColumnDef &c)
{
    return c.kind == ColumnKind::Decimal && c.precision == 19 && c.scale == 4;
}

// A column the schema keeps money in, in every table that has it.
bool moneyInSchema(const QString &column)
{
    bool found = false;
    for (const TableDef &t : schema::companyTables())
        for (const ColumnDef &c : t.columns)
            if (column.compare(c.name, Qt::CaseInsensitive) == 0) {
                if (!keepsMoney(c))
                    return false;
                found = true;
            }
    return found;
}

bool moneyField(const Field &field)
{
    return field.type() == FieldType::Money ||
           (field.type() == FieldType::Decimal && moneyInSchema(field.name()));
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

// Every child window of the menu over a real appserver of each backend, with amounts of older
// data (parts of a fen, totals below zero in the millions): money reads as money in its form
// fields and grid cells, and every footer of money sums the figures as they are shown, on the
// first run of a new window.
class TestWindowAmounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ModalRun::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        registerEveryWindow(*company(TestServer::backends().first()).db.data);
    }
    void cleanupTestCase()
    {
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
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // On the first run of a new window every money cell reads as money, and each sum of money
    // under a grid is the sum of the figures its column shows (ruling of the fen).
    void footersSumShownFigures_data() { addRows(); }
    void footersSumShownFigures()
    {
        QFETCH(TestServer::Backend, backend);
        AmountsCompany &c = company(backend);
        const std::unique_ptr<QWidget> form = open(c);
        for (ContractChoice *choice : form->findChildren<ContractChoice *>())
            choice->take(c.contract);
        form->show();
        for (QPushButton *run : form->findChildren<QPushButton *>())
            if (run->text() == QStringLiteral("统计") && run->isEnabled())
                run->click();
        QCoreApplication::processEvents();
        QStringList wrong;
        for (TQLCustomDBGrid *grid : form->findChildren<TQLCustomDBGrid *>()) {
            DataSet *rows = grid->GetDataSet();
            if (!rows || !rows->active())
                continue;
            for (int i = 0; i < grid->Columns().Count(); ++i) {
                TQLColumn *column = grid->Columns().GetColumn(i);
                const Field *cells = rows->findField(column->FieldName());
                const QString footer = grid->GetFooterText(0, column);
                const bool money = cells && moneyField(*cells);
                for (int r = 0; money && r < rows->viewRowCount(); ++r) {
                    DataSet::RecordScope reading(*rows, r);
                    const QString text = cells->displayText();
                    if (!text.isEmpty() && !readsAsMoney(text))
                        wrong << QStringLiteral("%1 cell %2").arg(column->TitleCaption(), text);
                }
                if (column->Footer()->ValueType() != fvtSum || !readsAsMoney(footer))
                    continue;
                if (money && !readsAsMoney(footer))
                    wrong << QStringLiteral("%1 footer %2").arg(column->TitleCaption(), footer);
                const QString name = column->Footer()->FieldName().isEmpty()
                                         ? column->FieldName()
                                         : column->Footer()->FieldName();
                const Field *summed = rows->findField(name);
                if (!summed)
                    continue;
                Decimal byHand;
                for (int r = 0; r < rows->viewRowCount(); ++r) {
                    DataSet::RecordScope reading(*rows, r);
                    byHand = byHand + figureOf(summed->displayText()).value_or(Decimal());
                }
                if (figureOf(footer) != byHand)
                    wrong << QStringLiteral("%1 footer %2, its figures %3")
                                 .arg(column->TitleCaption(), footer, byHand.toString());
            }
        }
        QFETCH(QString, windowClass);
        if (m_shots.contains(windowClass))
            QVERIFY(form->grab().save(
                QStringLiteral("%1/%2-%3.png")
                    .arg(m_folder.path(), windowClass, TestServer::backendName(backend))));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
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

    ServersByBackend<AmountsCompany> m_companies;
    ShownMessages m_boxes;
    ScreenshotFolder m_folder;
    // The windows whose first run is kept as a picture.
    const QStringList m_shots = {QStringLiteral("TFormKHSfkmxz"), QStringLiteral("TFormKhsfkqd"),
                                 QStringLiteral("TFormKHsfkhzb")};
};

QINTRA_TEST(TestWindowAmounts)
#include "tst_windowamounts.moc"
