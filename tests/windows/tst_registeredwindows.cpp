#include "displayformat.h"
#include "everywindow.h"
#include "field.h"
#include "grid.h"
#include "menuregistry.h"
#include "menutable.h"
#include "menuwindows.h"
#include "popups.h"
#include "serverfixture.h"
#include "shownmessages.h"
#include "testregistry.h"
#include "tmain.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

namespace
{

// Amounts as a window shows them: two decimals, the thousands grouped or not, after a
// caption such as "合计：" where the footer has one.
bool moneyText(const QString &text)
{
    static const QRegularExpression money(
        QStringLiteral("^([^\\d-]*[：:])?-?(\\d+|\\d{1,3}(,\\d{3})+)\\.\\d\\d$"));
    return money.match(text).hasMatch();
}

// A column of money: a money field, or a caption that names an amount. A price or a rate is no
// amount (it may hold more places), nor is a date, a kind or a choice about one.
bool moneyColumn(const TQLCustomDBGrid &grid, int column)
{
    static const QRegularExpression amount(
        QStringLiteral("金额|租费|费用|运费|杂费|押金|违约金|收款|付款|欠款|合计$|小计$"));
    static const QRegularExpression price(
        QStringLiteral("标准|价|率|天违约金|日期$|类别$|类型$|^是否"));
    const QString caption = grid.Columns().GetColumn(column)->TitleCaption();
    return grid.IsMoneyColumn(column) ||
           (amount.match(caption).hasMatch() && !price.match(caption).hasMatch());
}

// The widest grid of a window: its main one.
TQLCustomDBGrid *mainGrid(QWidget &form)
{
    TQLCustomDBGrid *widest = nullptr;
    int widestColumns = 0;
    for (TQLCustomDBGrid *grid : form.findChildren<TQLCustomDBGrid *>()) {
        int columns = 0;
        for (int c = 0; c < grid->Columns().Count(); ++c)
            if (grid->Columns().GetColumn(c)->Showing())
                columns += grid->Columns().GetColumn(c)->Width();
        if (grid->isVisibleTo(&form) && columns > widestColumns) {
            widest = grid;
            widestColumns = columns;
        }
    }
    return widest;
}

} // namespace

// Every child window of the menu, made on the demonstration company as the main window makes
// it, before the operator has run anything.
class TestRegisteredWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<ConnectedData>(TestServer::Backend::Sqlite);
        m_db->data->loginState().setAdministrator();
        registerEveryWindow(*m_db->data);
        ModalRun::setRunner([](QDialog &) { return int(QDialog::Rejected); });
        // The windows over the contracts picked in the main window need one.
        m_main = std::make_unique<Tmain>(*m_db->data, m_folder.path());
    }
    void cleanupTestCase()
    {
        ModalRun::setRunner({});
        m_main.reset();
        m_db.reset();
    }

    // Every money cell and footer shows two decimals: the sums' footers as they stand, the
    // cells in the format their field shows in, its kind's.
    void moneyShowsTwoDecimals_data() { addWindowRows(); }
    void moneyShowsTwoDecimals()
    {
        const std::unique_ptr<QWidget> form = open();
        QVERIFY(form);
        QStringList wrong;
        for (TQLCustomDBGrid *grid : form->findChildren<TQLCustomDBGrid *>()) {
            for (int c = 0; c < grid->Columns().Count(); ++c) {
                if (!moneyColumn(*grid, c))
                    continue;
                TQLColumn *column = grid->Columns().GetColumn(c);
                if (column->Footer()->ValueType() == fvtSum) {
                    const QString footer = grid->GetFooterText(0, column);
                    if (!moneyText(footer))
                        wrong << QStringLiteral("%1 footer %2").arg(column->TitleCaption(), footer);
                }
                const Field *field = column->GetField();
                if (field && field->type() == FieldType::Text)
                    wrong << QStringLiteral("%1 held as text").arg(column->TitleCaption());
                if (!field || field->type() == FieldType::Text || field->currency())
                    continue;
                const Decimal sample = Decimal::fromUnits(12345000, 4);
                const QString format = field->shownFormat();
                const QString cell = format.isEmpty() ? sample.toGeneralString()
                                                      : displayformat::formatNumber(sample, format);
                if (!moneyText(cell))
                    wrong << QStringLiteral("%1 cell %2").arg(column->TitleCaption(), cell);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // Every window opens wide enough to show its main grid's columns, or as wide as the screen.
    void opensWideEnough_data() { addWindowRows(); }
    void opensWideEnough()
    {
        const std::unique_ptr<QWidget> form = open();
        QVERIFY(form);
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        form->resize(Tmain::openingSize(*form).boundedTo(screen));
        form->show();
        QCoreApplication::processEvents();
        TQLCustomDBGrid *grid = mainGrid(*form);
        if (!grid)
            return;
        int columns = 0;
        for (int c = 0; c < grid->Columns().Count(); ++c)
            if (!grid->isColumnHidden(c))
                columns += grid->columnWidth(c);
        QVERIFY2(columns <= grid->viewport()->width() || form->width() >= screen.width(),
                 qPrintable(QStringLiteral("%1 px of columns in %2 px of grid, the window %3 x %4")
                                .arg(columns)
                                .arg(grid->viewport()->width())
                                .arg(form->width())
                                .arg(form->height())));
        // A total in the millions, above or below zero, shows whole under every formatted sum
        // of every grid.
        QStringList cut;
        for (TQLCustomDBGrid *g : form->findChildren<TQLCustomDBGrid *>()) {
            const QFontMetrics footerFont(g->FooterFont());
            for (int c = 0; c < g->Columns().Count(); ++c) {
                const TQLColumnFooter *footer = g->Columns().GetColumn(c)->Footer();
                if (g->isColumnHidden(c) || footer->ValueType() != fvtSum ||
                    footer->DisplayFormat().isEmpty())
                    continue;
                for (qint64 units : {76505200000, -76505200000}) {
                    const QString total = displayformat::formatNumber(Decimal::fromUnits(units, 4),
                                                                      footer->DisplayFormat());
                    if (footerFont.horizontalAdvance(total) > g->columnWidth(c))
                        cut << QStringLiteral("%1 (%2 px) cuts %3")
                                   .arg(g->Columns().GetColumn(c)->TitleCaption())
                                   .arg(g->columnWidth(c))
                                   .arg(total);
                }
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    // A design command kept to the administrator is not there for another operator: where it
    // is hidden it cannot be pressed either.
    void hiddenDesignIsDisabled_data() { addWindowRows(); }
    void hiddenDesignIsDisabled()
    {
        m_db->data->loginState().setOperator(2, QStringLiteral("张伟"), -1, {}, {}, {});
        const std::unique_ptr<QWidget> form = open();
        m_db->data->loginState().setAdministrator();
        QVERIFY(form);
        form->show();
        QCoreApplication::processEvents();
        QStringList pressable;
        for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
            if (button->text().contains(QStringLiteral("设计")) && button->isHidden() &&
                button->isEnabled())
                pressable << button->text();
        QVERIFY2(pressable.isEmpty(), qPrintable(pressable.join(QStringLiteral(", "))));
    }

private:
    void addWindowRows()
    {
        QTest::addColumn<QString>("windowClass");
        for (const auto &[windowClass, caption] : menuWindows(true))
            QTest::addRow("%s %s", qPrintable(windowClass), qPrintable(caption)) << windowClass;
    }
    std::unique_ptr<QWidget> open()
    {
        QFETCH(QString, windowClass);
        WindowRequest request;
        request.data = m_db->data.get();
        request.main = m_main.get();
        request.entry = MenuTable::instance().find(windowClass);
        return std::unique_ptr<QWidget>(WindowRegistry::create(windowClass, request));
    }

    std::unique_ptr<ConnectedData> m_db;
    QTemporaryDir m_folder;
    std::unique_ptr<Tmain> m_main;
    ShownMessages m_boxes;
};

QINTRA_TEST(TestRegisteredWindows)
#include "tst_registeredwindows.moc"
