#include "tst_pricerows.h"

#include "contractregister.h"
#include "customerpicker.h"
#include "everywindow.h"
#include "fieldlinks.h"
#include "grid.h"
#include "lookupcombo.h"
#include "popuplist.h"
#include "popups.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "tmain.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

// Long enough for a loaded machine to answer, short enough that nothing waits for ever.
constexpr int kPatience = 30000;

// What the operator does in the rent grid.
enum class Act {
    NewRow,          // the grid's last row, and Down to a new one after it
    Pick,            // types the material's initials and clicks it in the drop-down
    Type,            // types initials only: the drop-down opens with its match highlighted
    Key,             // a key where the keyboard's focus is
    ClickPrice,      // a click in the current row's price cell: its editor has the keyboard
    Price,           // that click, and the price typed
    ClickBelowRows,  // a click in the grid below its rows: the grid has the keyboard
    NavigatorDelete, // the rent navigator's "−"
};

struct Step {
    Act act;
    QString text = {}; // Pick: initials and entry as "gg=钢管" or "gg=钢管 丢失"; Type: initials
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool lossGrid = false; // done in the loss grid rather than the rent grid
};

Step newRow()
{
    return {Act::NewRow};
}
Step pick(const char *initialsAndName)
{
    return {Act::Pick, QString::fromUtf8(initialsAndName)};
}
Step type(const char *initials)
{
    return {Act::Type, QString::fromLatin1(initials)};
}
Step key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {Act::Key, {}, key, modifiers};
}
Step clickPrice()
{
    return {Act::ClickPrice};
}
Step price(const char *digits)
{
    return {Act::Price, QString::fromLatin1(digits)};
}
Step clickBelowRows()
{
    return {Act::ClickBelowRows};
}
Step navigatorDelete()
{
    return {Act::NavigatorDelete};
}
Step inLossGrid(Step step)
{
    step.lossGrid = true;
    return step;
}

// One way of dropping a row: what the operator does, the price rows it leaves and the loss
// rows (catalogue charges) they bring, and the questions asked on the way.
struct Drop {
    const char *name;
    QList<Step> steps;
    QStringList rentsLeft;
    QList<int> chargesLeft;
    QStringList questions;
    QList<int> byHand = {}; // charges the operator priced in the loss grid himself
    // What he does after picking 钢模板, just before "保存", and the refusal it brings (none:
    // the contract is saved).
    QList<Step> beforeSave = {};
    QString refusal = {};
};

// What the operator types as the price of a charge he prices by hand.
const char *const kHandPrice = "20";

const QString removeQuestion = QStringLiteral("你真的要删除当前这种约租材料吗？");
const QString gridDeleteQuestion = QStringLiteral("删除记录吗？");

// 钢管 brings its charges 1 (丢失) and 2 (弯曲校直), 扣件 its 3, 钢模板 its 4 (丢失).
const QList<Drop> &drops()
{
    static const QList<Drop> list{
        {"Esc on a new row before picking", {newRow(), key(Qt::Key_Escape)}, {}, {}, {}},
        {"Esc on a new row after picking",
         {newRow(), pick("gg=钢管"), key(Qt::Key_Escape)},
         {},
         {},
         {}},
        {"Esc in the drop-down, then on the row",
         {newRow(), type("gg"), key(Qt::Key_Escape), key(Qt::Key_Escape)},
         {},
         {},
         {}},
        {"Esc in the drop-down after picking, then on the row",
         {newRow(), pick("gg=钢管"), key(Qt::Key_Down, Qt::AltModifier), key(Qt::Key_Escape),
          key(Qt::Key_Escape)},
         {},
         {},
         {}},
        {"Esc on a second row of a material kept",
         {newRow(), pick("gg=钢管"), newRow(), pick("gg=钢管"), key(Qt::Key_Escape)},
         {QStringLiteral("钢管")},
         {1, 2},
         {}},
        {"Esc after picking beside a kept row of another material",
         {newRow(), pick("kj=扣件"), newRow(), pick("gg=钢管"), key(Qt::Key_Escape)},
         {QStringLiteral("扣件")},
         {3},
         {}},
        {"Ctrl+D on a new row after picking",
         {newRow(), pick("gg=钢管"), clickBelowRows(), key(Qt::Key_D, Qt::ControlModifier)},
         {},
         {},
         {removeQuestion}},
        {"the material of a posted row changed",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up), key(Qt::Key_Home), pick("kj=扣件"),
          key(Qt::Key_Down), key(Qt::Key_Up)},
         {QStringLiteral("扣件")},
         {3},
         {}},
        {"Ctrl+D on a posted row whose material is being changed",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up), key(Qt::Key_Home), pick("kj=扣件"),
          clickBelowRows(), key(Qt::Key_D, Qt::ControlModifier)},
         {},
         {},
         {removeQuestion}},
        {"Ctrl+D on a posted row",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up), clickBelowRows(),
          key(Qt::Key_D, Qt::ControlModifier)},
         {},
         {},
         {removeQuestion}},
        {"Ctrl+Delete on a posted row",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up), clickBelowRows(),
          key(Qt::Key_Delete, Qt::ControlModifier)},
         {},
         {},
         {gridDeleteQuestion}},
        {"Ctrl+Delete in the price's editor on a new row after picking beside a kept row",
         {newRow(), pick("kj=扣件"), newRow(), pick("gg=钢管"), clickPrice(),
          key(Qt::Key_Delete, Qt::ControlModifier)},
         {QStringLiteral("扣件")},
         {3},
         {gridDeleteQuestion}},
        {"Esc after picking a material whose charge was priced by hand",
         {inLossGrid(newRow()), inLossGrid(pick("gg=钢管 丢失")), inLossGrid(price(kHandPrice)),
          newRow(), pick("gg=钢管"), key(Qt::Key_Escape)},
         {},
         {1},
         {},
         {1}},
        {"navigator delete of a new row after picking",
         {newRow(), pick("gg=钢管"), navigatorDelete()},
         {},
         {},
         {removeQuestion}},
        {"navigator delete of a posted row",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up), navigatorDelete()},
         {},
         {},
         {removeQuestion}},
        // Down on the last row leaves a new row the operator may never touch: it is no row.
        {"Down in the loss grid, the new row left untouched",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up)},
         {QStringLiteral("钢管")},
         {1, 2},
         {},
         {},
         {key(Qt::Key_Up), inLossGrid(newRow())}},
        {"Down in the rent grid, the new row left untouched",
         {newRow(), pick("kj=扣件"), newRow(), key(Qt::Key_Up)},
         {QStringLiteral("扣件")},
         {3},
         {},
         {},
         {newRow()}},
        {"Down in the loss grid, the drop-down opened and closed on the new row",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up)},
         {QStringLiteral("钢管")},
         {1, 2},
         {},
         {},
         {key(Qt::Key_Up), inLossGrid(newRow()), inLossGrid(type("gg")), key(Qt::Key_Escape)}},
        {"a loss row priced without its charge",
         {newRow(), pick("gg=钢管"), newRow(), key(Qt::Key_Up)},
         {QStringLiteral("钢管")},
         {1, 2},
         {},
         {},
         {key(Qt::Key_Up), inLossGrid(newRow()), inLossGrid(clickPrice()), key(Qt::Key_2),
          key(Qt::Key_0), key(Qt::Key_Return)},
         QStringLiteral("对不起，修理费及材料费标准第4行没有选择材料名称和收费类型，请正确填写后再"
                        "保存！")},
    };
    return list;
}

// Every dialog the test's window opens is answered here, never by a person: the customer
// picker is shown and its customer clicked and picked as an operator would; any other dialog,
// through the modal runner or shown past it (found by a look at every turn of the event loop),
// is declined and named in `unexpected`.
class AnsweredDialogs
{
public:
    explicit AnsweredDialogs(int customer)
    {
        ModalRun::setRunner([this, customer](QDialog &dialog) {
            if (auto *picker = qobject_cast<TFormKhDialog *>(&dialog))
                return pickCustomer(*picker, customer);
            unexpected << QString::fromLatin1(dialog.metaObject()->className());
            return int(QDialog::Rejected);
        });
        QObject::connect(&m_look, &QTimer::timeout, [this] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                unexpected << QString::fromLatin1(dialog->metaObject()->className());
                dialog->reject();
            }
        });
        m_look.start(20);
    }
    ~AnsweredDialogs() { ModalRun::setRunner({}); }
    AnsweredDialogs(const AnsweredDialogs &) = delete;
    AnsweredDialogs &operator=(const AnsweredDialogs &) = delete;

    QStringList unexpected;

private:
    static int pickCustomer(TFormKhDialog &picker, int customer)
    {
        picker.show();
        if (!QTest::qWaitForWindowExposed(&picker) ||
            !picker.ADO_kh().locate(QStringLiteral("kh_bh"), {customer})) {
            picker.reject();
            return picker.result();
        }
        TQLDBGrid *grid = picker.grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->CellRect(0, grid->CurrentRecord()).center());
        QTest::mouseClick(picker.okButton(), Qt::LeftButton);
        picker.hide();
        return picker.result();
    }

    QTimer m_look;
};

// What a grid shows in `column`, row by row.
QStringList shownColumn(TQLDBGrid &grid, int column)
{
    QStringList shown;
    const QAbstractItemModel *model = grid.model();
    for (int row = 0; row < model->rowCount(); ++row)
        shown << model->index(row, column).data().toString();
    return shown;
}

// The operator at the register: keys go where the keyboard's focus is, clicks to a place of a
// widget shown on the display.
class Operator
{
public:
    explicit Operator(TFormhtList &w) : m_w(w) {}

    void openPage(int page)
    {
        QTabBar *tabs = m_w.pages->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        QTRY_COMPARE_WITH_TIMEOUT(m_w.pages->currentIndex(), page, kPatience);
    }

    void typeInto(const QString &field, const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(m_w.links().editOf(field));
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), kPatience);
        // Chinese comes from the input method, whole words at a time.
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &typed);
        QCOMPARE(edit->text(), text);
    }

    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, "nothing has the keyboard's focus");
        QTest::keyClick(focus, Qt::Key(key), modifiers);
    }

    void run(const Step &step)
    {
        m_grid = step.lossGrid ? m_w.QLDBGrid2 : m_w.QLDBGrid1;
        switch (step.act) {
        case Act::NewRow:
            return newRow();
        case Act::Pick:
            return pick(step.text.section(u'=', 0, 0), step.text.section(u'=', 1));
        case Act::Type:
            return typeInitials(step.text);
        case Act::Key:
            return press(step.key, step.modifiers);
        case Act::ClickPrice:
            return clickPrice();
        case Act::Price:
            return typePrice(step.text);
        case Act::ClickBelowRows:
            return clickBelowRows();
        case Act::NavigatorDelete:
            return navigatorDelete();
        }
    }

private:
    TQLDBGrid &grid() { return *m_grid; }
    TQLDBLookupComboBox *materialBox()
    {
        return qobject_cast<TQLDBLookupComboBox *>(grid().Columns()[0]->CustomControl());
    }

    void clickBelowRows()
    {
        QWidget *viewport = grid().viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 5));
        QTRY_VERIFY_WITH_TIMEOUT(grid().hasFocus(), kPatience);
    }

    // Into the grid, to the last row and Down: a new row after it, or the untouched new row
    // that is there already; Home to its material.
    void newRow()
    {
        clickBelowRows();
        press(Qt::Key_End, Qt::ControlModifier);
        press(Qt::Key_Down);
        press(Qt::Key_Home);
        QCOMPARE(grid().GetDataSet()->state(), DataSetState::Insert);
        QCOMPARE(grid().SelectedIndex(), 0);
    }

    // Initials typed where the focus is: the first opens the material's box over the cell, the
    // rest go to its edit; the drop-down opens with the first match highlighted.
    void typeInitials(const QString &initials)
    {
        QCOMPARE(grid().SelectedIndex(), 0);
        TQLDBLookupComboBox *box = materialBox();
        QVERIFY(box);
        for (int i = 0; i < initials.size(); ++i) {
            press(Qt::Key_A + (initials.at(i).toLower().unicode() - u'a'));
            if (QTest::currentTestFailed())
                return;
            // After a pick the box holds the material's name, and the initials follow it.
            QTRY_VERIFY_WITH_TIMEOUT(box->EditPart()->text().endsWith(initials.left(i + 1)),
                                     kPatience);
        }
        QTRY_VERIFY_WITH_TIMEOUT(box->ListVisible() && box->PopupList()->isVisible(), kPatience);
    }

    // The entry clicked in the open drop-down: a material, or a material's charge.
    void pick(const QString &initials, const QString &name)
    {
        typeInitials(initials);
        if (QTest::currentTestFailed())
            return;
        TQLDBLookupComboBox *box = materialBox();
        TQLDBLookupListBox *list = box->PopupList();
        DataSet &entries = *box->ListSource();
        const QStringList parts = name.split(u' ');
        const QStringList fields{QStringLiteral("clmc"), QStringLiteral("xlxm")};
        int record = -1;
        for (int i = 0; i < entries.recordCount() && record < 0; ++i) {
            DataSet::RecordScope scope(entries, i);
            QStringList shown;
            for (int f = 0; f < parts.size(); ++f)
                shown << entries.fieldByName(fields.at(f))->asString();
            if (shown == parts)
                record = i;
        }
        const int row = record - list->TopRecord();
        QVERIFY2(row >= 0 && row < list->RowCount(), qPrintable(name + " is not in the list"));
        QTest::mouseClick(list, Qt::LeftButton, {}, list->RowRect(row).center());
        QTRY_VERIFY_WITH_TIMEOUT(!box->ListVisible(), kPatience);
        QStringList shown;
        for (int column = 0; column < parts.size(); ++column)
            shown << shownColumn(grid(), column).value(grid().CurrentRecord());
        QCOMPARE(shown, parts);
    }

    // 日租金 in the rent grid, 单价 in the loss grid.
    int priceColumn()
    {
        for (int c = 0; c < grid().Columns().Count(); ++c)
            if (grid().Columns()[c]->FieldName() == QLatin1String("zjjg") ||
                grid().Columns()[c]->FieldName() == QLatin1String("xljg"))
                return c;
        return -1;
    }

    void clickPrice()
    {
        const int column = priceColumn();
        const QRect cell = grid().CellRect(column, grid().CurrentRecord());
        QVERIFY(!cell.isEmpty());
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, cell.center());
        QTRY_COMPARE_WITH_TIMEOUT(grid().SelectedIndex(), column, kPatience);
    }

    void typePrice(const QString &digits)
    {
        clickPrice();
        QTRY_VERIFY_WITH_TIMEOUT(
            QApplication::focusWidget() && QApplication::focusWidget() != &grid(), kPatience);
        QWidget *editor = QApplication::focusWidget();
        QTest::keyClicks(editor, digits);
        QCOMPARE(editor->property("text").toString(), digits);
    }

    void navigatorDelete()
    {
        for (QToolButton *button : m_w.navigators.first()->findChildren<QToolButton *>())
            if (button->toolTip() == QStringLiteral("删除"))
                return QTest::mouseClick(button, Qt::LeftButton);
        QFAIL("the rent navigator has no delete button");
    }

    TFormhtList &m_w;
    TQLDBGrid *m_grid = nullptr;
};

// The catalogue's `charges` by their names, as "material charge" the loss grid shows them, read
// by the test's own connection.
QStringList chargeNames(ContractServer &db, const QList<int> &charges)
{
    QStringList names;
    for (int charge : charges) {
        const ResultSet r = db.rado().query(
            QStringLiteral(
                "select clmc.clmc, zflx.zflx from xlbz join clmc on "
                "clmc.cl_bh=xlbz.cl_bh join zflx on zflx.bh=xlbz.lx_bh where xlbz.bh=:bh"),
            {{QStringLiteral("bh"), charge}});
        if (!r.rows.isEmpty())
            names << r.rows.first().value(0).toString() + u' ' + r.rows.first().value(1).toString();
    }
    names.sort();
    return names;
}

// What the loss grid shows, as "material charge" per row, sorted.
QStringList shownCharges(TFormhtList &w)
{
    const QStringList materials = shownColumn(*w.QLDBGrid2, 0);
    const QStringList types = shownColumn(*w.QLDBGrid2, 1);
    QStringList shown;
    for (int i = 0; i < materials.size(); ++i)
        shown << materials.at(i) + u' ' + types.at(i);
    shown.sort();
    return shown;
}

QList<int> integers(const ResultSet &r)
{
    QList<int> values;
    for (const QVariantList &row : r.rows)
        values << row.value(0).toInt();
    return values;
}

} // namespace

void TestPriceRows::lossRowsFollowTheDrop_data()
{
    QTest::addColumn<TestServer::Backend>("backend");
    QTest::addColumn<int>("drop");
    for (TestServer::Backend b : TestServer::backends())
        for (int i = 0; i < drops().size(); ++i)
            QTest::newRow(qPrintable(TestServer::backendName(b) + QStringLiteral(": ") +
                                     QString::fromUtf8(drops()[i].name)))
                << b << i;
}

void TestPriceRows::lossRowsFollowTheDrop()
{
    QFETCH(TestServer::Backend, backend);
    QFETCH(int, drop);
    const Drop &d = drops()[drop];
    ContractServer &db = m_servers.of(backend);
    db.data->loginState().setAdministrator();
    registerEveryWindow(*db.data);

    // Both outlive the window: whatever it asks on its way out is answered too.
    ShownMessages boxes;
    boxes.answer = Messages::Answer::Yes;
    AnsweredDialogs dialogs(1);
    QTemporaryDir folder;
    Tmain main(*db.data, folder.path());
    main.SetAllMenuRights(true);
    main.setTerminate([] {});
    main.resize(1200, 900);
    main.show();
    main.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&main));

    // 租赁合同 from the menu.
    QAction *command = main.commandAction(u"TFormhtList");
    QVERIFY(command);
    command->trigger();
    QPointer<TFormhtList> w = main.findChild<TFormhtList *>();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w->window()));
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), kPatience);
    Operator person(*w);

    person.openPage(TFormhtList::Project);
    person.typeInto(QStringLiteral("gcmc"), QStringLiteral("仙林湖二期住宅"));
    person.typeInto(QStringLiteral("gcdz"), QStringLiteral("南京市栖霞区仙林大道10号"));
    person.openPage(TFormhtList::Lessee);
    QToolButton *ellipsis = w->pages->widget(TFormhtList::Lessee)->findChild<QToolButton *>();
    QVERIFY(ellipsis);
    QTest::mouseClick(ellipsis, Qt::LeftButton);
    QCOMPARE(w->contract().header().fieldByName(QStringLiteral("khdabh"))->asInteger(), 1);

    person.openPage(TFormhtList::Prices);
    for (const Step &step : d.steps) {
        person.run(step);
        if (QTest::currentTestFailed())
            return;
    }
    // However the row went, the loss grid shows the charges of the rows left.
    QCOMPARE(shownColumn(*w->QLDBGrid1, 0), d.rentsLeft);
    QCOMPARE(shownCharges(*w), chargeNames(db, d.chargesLeft));
    QCOMPARE(boxes.texts, d.questions);

    person.run(newRow());
    person.run(pick("gmb=钢模板"));
    for (const Step &step : d.beforeSave) {
        person.run(step);
        if (QTest::currentTestFailed())
            return;
    }
    if (QTest::currentTestFailed())
        return;
    QTest::mouseClick(w->btnSave, Qt::LeftButton);
    if (!d.refusal.isEmpty()) {
        // Refused by the row's number, and nothing of the contract is written.
        QCOMPARE(boxes.texts, d.questions + QStringList{d.refusal});
        QVERIFY(!w->contract().isSaved());
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from htkzb where htbh=:n"),
                           {{QStringLiteral("n"), w->editHtbh->text()}})
                     .toInt(),
                 0);
        QCOMPARE(dialogs.unexpected, QStringList());
        w->close();
        QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible(), kPatience);
        return;
    }
    QCOMPARE(boxes.texts, d.questions + QStringList{QStringLiteral("保存成功！")});
    QVERIFY(w->contract().isSaved());

    const QStringList rents = d.rentsLeft + QStringList{QStringLiteral("钢模板")};
    QList<int> charges = d.chargesLeft + QList<int>{4};
    std::sort(charges.begin(), charges.end());
    QCOMPARE(shownColumn(*w->QLDBGrid1, 0), rents);
    QCOMPARE(shownCharges(*w), chargeNames(db, charges));

    // What is stored, read by a second connection: the price rows and exactly the charges the
    // catalogue gives their materials, beside those the operator priced by hand.
    const SqlParams contract{{QStringLiteral("id"), w->contract().id()}};
    QCOMPARE(
        db.scalar(QStringLiteral("select htbh from htkzb where ht_bh=:id"), contract).toString(),
        w->editHtbh->text());
    const ResultSet storedRents = db.rado().query(
        QStringLiteral("select clmc.clmc from zfbz join clmc on clmc.cl_bh=zfbz.cl_bh"
                       " where ht_bh=:id order by zfbz.bh"),
        contract);
    QStringList storedNames;
    for (const QVariantList &row : storedRents.rows)
        storedNames << row.value(0).toString();
    QCOMPARE(storedNames, rents);
    const QList<int> stored = integers(db.rado().query(
        QStringLiteral("select xl_bh from zxpcbz where ht_bh=:id order by xl_bh"), contract));
    QCOMPARE(stored, charges);
    QList<int> followed = integers(db.rado().query(
        QStringLiteral("select bh from xlbz where cl_bh in (select cl_bh from zfbz where "
                       "ht_bh=:id) order by bh"),
        contract));
    for (int charge : d.byHand)
        if (!followed.contains(charge))
            followed << charge;
    std::sort(followed.begin(), followed.end());
    QCOMPARE(stored, followed);
    for (int charge : d.byHand)
        QCOMPARE(
            db.scalar(QStringLiteral("select count(*) from zxpcbz where ht_bh=:id and "
                                     "xl_bh=:bh and xljg=%1")
                          .arg(QLatin1String(kHandPrice)),
                      {{QStringLiteral("id"), w->contract().id()}, {QStringLiteral("bh"), charge}})
                .toInt(),
            1);

    // The page as the operator sees it after the save.
    const ScreenshotFolder screenshots;
    QVERIFY(w->grab().save(QDir(screenshots.path())
                               .filePath(QStringLiteral("pricerows-%1-%2.png")
                                             .arg(TestServer::backendName(backend))
                                             .arg(drop))));
    QCOMPARE(dialogs.unexpected, QStringList());
    w->close();
    QTRY_VERIFY_WITH_TIMEOUT(!w || !w->isVisible(), kPatience);
}
