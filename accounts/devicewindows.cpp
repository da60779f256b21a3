/*
 * Holds two windows over equipment models and their devices. TFormSBgl shows the models above and
 * the current model's devices below, through a DeviceRegister. To add or change a model it opens
 * TFORMdevice, a modal editor of one model backed by a DeviceModelEditor. The editor's save
 * decides whether that dialog closes. After the editor is accepted, the register is reloaded at
 * the saved model's key. List actions run inside guarded, which tells server and dataset errors
 * through the window's voice, and the device buttons follow the register's devicesUsable.
 */
#include "devicewindows.h"

#include "dataseterror.h"
#include "documentwindow.h"
#include "fieldlinks.h"
#include "grid.h"
#include "gridcolumnsetup.h"
#include "messages.h"
#include "popups.h"
#include "requiredcaption.h"
#include "tdata.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// Makes a grid bound to rows with the given columns. Every grid sizes its columns automatically,
// and a read-only grid also loses insert and delete.
TQLDBGrid *listGrid(DataSet &rows, const QList<GridColumn> &columns, bool readOnly)
{
    auto *grid = new TQLDBGrid;
    grid->SetDataSet(&rows);
    addGridColumns(*grid, columns);
    grid->SetReadOnly(readOnly);
    TQLDBGridOptionsEx options = grid->OptionsEx() | dgAutoWidth;
    if (readOnly)
        options &= ~(dgAllowDelete | dgAllowInsert);
    grid->SetOptionsEx(options);
    return grid;
}

// A column of command buttons, each running its slot of `window`; answers the buttons.
template <class Window>
QList<QPushButton *>
commandColumn(Window *window, QVBoxLayout *column,
              const QList<std::pair<const char *, void (Window::*)()>> &commands)
{
    QList<QPushButton *> buttons;
    for (const auto &[title, slot] : commands) {
        auto *b = new QPushButton(QString::fromUtf8(title));
        // The connection uses window as its receiver, so Qt drops it once the window is destroyed.
        QObject::connect(b, &QPushButton::clicked, window, slot);
        column->addWidget(b);
        buttons << b;
    }
    return buttons;
}

} // namespace

TFORMdevice::TFORMdevice(Tdata &data, QWidget *parent) : QDialog(parent), m_editor(data)
{
    setWindowTitle(QStringLiteral("设备信息(正在测试)"));
    m_editor.setVoice(m_voice);
    // Typing in any linked editor first puts the model row into edit.
    m_links = new FieldLinks(
        m_editor.model(), {QStringLiteral("cl_sb"), QStringLiteral("clbz"), QStringLiteral("clmc")},
        [this] { m_editor.edit(); }, this);

    auto *page = new QWidget;
    auto *form = new QGridLayout(page);
    ComboUnit = new QComboBox;
    fillUnits();
    // The unit combo is not a linked field. Picking a unit starts an edit and writes the text into
    // jsdw by hand.
    connect(ComboUnit, &QComboBox::textActivated, this, [this](const QString &unit) {
        m_editor.edit();
        m_editor.model().fieldByName(QStringLiteral("jsdw"))->setString(unit);
    });
    // After each open the combo shows the row's jsdw. A unit that is not in the list gives index
    // -1, which blanks the combo.
    m_editor.model().events().afterOpen.add([this](DataSet &d) {
        ComboUnit->setCurrentIndex(ComboUnit->findText(
            d.isEmpty() ? QString() : d.fieldByName(QStringLiteral("jsdw"))->asString()));
    });
    const struct {
        const char *caption;
        const char *field;
        bool required;
        const char *after;
    } lines[] = {
        {"设备名称", "clmc", true, ""}, {"设备型号", "clgg", true, ""},
        {"单位", "jsdw", true, ""},     {"设备价值", "cljz", false, "元"},
        {"日租金", "rzj", true, "元"},  {"结算单位", "js_dw", true, ""},
        {"进场费", "jcf", false, "元"}, {"快捷键", "rj", true, "(相当于热键)"},
        {"原始凭证", "pzh", false, ""},
    };
    int row = 0;
    for (const auto &l : lines) {
        const QString field = QString::fromLatin1(l.field);
        QWidget *edit = nullptr;
        // jsdw and js_dw get their own editors. Otherwise a line whose after text is 元 gets a
        // money editor, and every other line gets plain text.
        if (field == QLatin1String("jsdw"))
            edit = ComboUnit;
        else if (field == QLatin1String("js_dw"))
            edit = m_links->choice(
                field,
                {QStringLiteral("按日算"), QStringLiteral("按月算"), QStringLiteral("按年算")},
                {1, 2, 3});
        else if (qstrcmp(l.after, "元") == 0) // an amount of money
            edit = m_links->money(field);
        else
            edit = m_links->text(field);
        form->addWidget(fieldCaption(QString::fromUtf8(l.caption), l.required), row, 0);
        form->addWidget(edit, row, 1);
        form->addWidget(new QLabel(QString::fromUtf8(l.after)), row, 2);
        ++row;
    }
    // The legend sits in the middle column, one row below the last field. The row after it takes
    // the spare height.
    form->addWidget(fieldCaption(QStringLiteral("(红色为必填项)")), row, 1);
    form->setRowStretch(row + 1, 1);
    auto *tabs = new QTabWidget;
    tabs->addTab(page, QStringLiteral("基础数据"));

    btnSave = new QPushButton(QStringLiteral("保存"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    // Neither button is an auto-default, so Enter in a field does not press either of them.
    btnSave->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    connect(btnSave, &QPushButton::clicked, this, &TFORMdevice::SaveClick);
    // Close goes through reject, and therefore through the overridden done, which may ask before
    // leaving.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(460, 380);
}

void TFORMdevice::fillUnits()
{
    ComboUnit->clear();
    try {
        // If the unit names cannot be read, the error is told and the combo stays empty.
        ComboUnit->addItems(m_editor.unitNames());
    } catch (const RemoteError &e) {
        m_voice.tell(e.message(), OperatorVoice::Tone::Error);
    }
    // Nothing is selected until a model's row sets the combo after opening.
    ComboUnit->setCurrentIndex(-1);
}

void TFORMdevice::LoadModel(int clBh)
{
    // The links are refreshed after loading, so the editors show the loaded row.
    m_editor.LoadModel(clBh);
    m_links->refresh();
}

void TFORMdevice::SaveClick()
{
    // A committed save calls QDialog::done directly, which skips the close question in the
    // override.
    if (m_editor.save()) {
        QDialog::done(QDialog::Accepted);
        return;
    }
    // A refused save keeps the dialog open and moves the focus to the field the editor refused.
    focusRefused();
}

void TFORMdevice::focusRefused()
{
    // Maps each refused field to the name of its linked editor. Unit is handled apart because its
    // combo is not a link. A field missing from the map leaves the focus where it is.
    static const std::map<DeviceModelEditor::Field, const char *> fields{
        {DeviceModelEditor::Field::Name, "clmc"},   {DeviceModelEditor::Field::Designation, "clgg"},
        {DeviceModelEditor::Field::Rent, "rzj"},    {DeviceModelEditor::Field::PeriodUnit, "js_dw"},
        {DeviceModelEditor::Field::QuickKey, "rj"},
    };
    if (m_editor.refusedAt() == DeviceModelEditor::Field::Unit) {
        ComboUnit->setFocus();
        return;
    }
    const auto it = fields.find(m_editor.refusedAt());
    if (it == fields.end())
        return;
    // editOf may find no editor, and then the focus does not move.
    if (QWidget *edit = m_links->editOf(QLatin1String(it->second)))
        edit->setFocus();
}

// "关闭", Esc and the close box all end here: each asks as every document window does.
void TFORMdevice::done(int result)
{
    // Accepted always closes. Any other result closes only when mayClose agrees; it is told
    // whether the editor asks before leaving.
    if (result != QDialog::Accepted &&
        !DocumentWindow::mayClose(this, DocumentWindow::CloseQuestion::ButtonOnly, true,
                                  m_editor.asksBeforeLeaving()))
        return;
    QDialog::done(result);
}

TFormSBgl::TFormSBgl(Tdata &data, QWidget *parent) : QWidget(parent), m_data(data), m_register(data)
{
    setWindowTitle(QStringLiteral("设备管理"));
    m_register.setVoice(m_voice);
    showEditor = [](TFORMdevice &editor) { return ModalRun::exec(editor); };

    QLDBGrid3 = listGrid(m_register.models(),
                         {{"clmc", "设备名称"},
                          {"clgg", "设备型号"},
                          {"jsdw", "单位"},
                          GridColumn{"cljz", "价值"}.holding(Figure::Money),
                          GridColumn{"rzj", "日租金"}.holding(Figure::Money),
                          {"js_dw", "结算单位"},
                          GridColumn{"jcf", "进场费"}.holding(Figure::Money),
                          {"rj", "快捷键"}},
                         true);
    // Unlike the models grid, the devices grid can be edited in place. Its 状态 column has no field.
    QLDBGrid1 = listGrid(m_register.devices(),
                         {{"device_no", "设备管理号"},
                          {"deice_glr", "设备管理人"},
                          {"rq", "采购日期"},
                          {"cjmc", "厂家名称"},
                          {"lxdh", "联系电话"},
                          {"", "状态"}},
                         false);

    auto *modelButtons = new QVBoxLayout;
    // The model buttons are not kept. Only the device buttons are stored, so they can be enabled
    // and disabled.
    commandColumn<TFormSBgl>(this, modelButtons,
                             {{"增加设备型号", &TFormSBgl::AddModelClick},
                              {"删除设备型号", &TFormSBgl::RemoveModelClick},
                              {"修改设备型号", &TFormSBgl::ChangeModelClick}});
    auto *close = new QPushButton(QStringLiteral("关闭"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    modelButtons->addWidget(close);
    modelButtons->addStretch();

    auto *deviceRow = new QVBoxLayout;
    deviceButtons = commandColumn<TFormSBgl>(this, deviceRow,
                                             {{"增加设备管理号", &TFormSBgl::AddDeviceClick},
                                              {"删除设备管理号", &TFormSBgl::RemoveDeviceClick},
                                              {"修改设备管理号", &TFormSBgl::ChangeDeviceClick},
                                              {"保存", &TFormSBgl::SaveDeviceClick}});
    deviceRow->addStretch();
    auto *hint = new QLabel(QStringLiteral(
        "提示：先增加设备类型，后增加设备号，设备号主要是为了管理设备及结算每台设备产生的费用之用。"
        "设备号相当于资产编号，可以用设备号来区分二台同型号的设备。"));
    hint->setWordWrap(true);

    auto *top = new QHBoxLayout;
    top->addWidget(QLDBGrid3, 1);
    top->addLayout(modelButtons);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(QLDBGrid1, 1);
    bottom->addLayout(deviceRow);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom, 1);
    layout->addWidget(hint);
    resize(820, 560);

    // A model deleted meanwhile leaves the list once the refused post is over.
    m_register.modelGone = [this] {
        QTimer::singleShot(0, this, [this] {
            guarded([this] { m_register.forgetGoneModel(); });
            setDeviceButtons();
        });
    };
    // guarded tells any failure of the open, and the buttons still follow the register's state
    // afterwards.
    guarded([this] { m_register.open(); });
    setDeviceButtons();
}

// Returns true when action finishes. It returns false when action throws a DataSetError or a
// RemoteError. A DataSetError with an empty message is not told, and a RemoteError is told as an
// error. Other exceptions pass through to the caller.
bool TFormSBgl::guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const DataSetError &e) {
        if (!e.message().isEmpty())
            m_voice.tell(e.message());
    } catch (const RemoteError &e) {
        m_voice.tell(e.message(), OperatorVoice::Tone::Error);
    }
    return false;
}

void TFormSBgl::setDeviceButtons()
{
    for (QPushButton *b : deviceButtons)
        b->setEnabled(m_register.devicesUsable());
}

void TFormSBgl::openEditor(int clBh)
{
    // The editor lives only for this call. If loading fails, it is never shown.
    TFORMdevice editor(m_data, this);
    if (!guarded([&] { editor.LoadModel(clBh); }))
        return;
    if (showEditor(editor) != QDialog::Accepted)
        return;
    // The lists are reloaded at the key the editor saved, whether the model was added or changed.
    guarded([&] { m_register.reload(editor.editor().modelKey()); });
    // The buttons are reset only after an add (clBh 0).
    if (clBh == 0)
        setDeviceButtons();
}

void TFormSBgl::AddModelClick()
{
    openEditor(0);
}

void TFormSBgl::ChangeModelClick()
{
    // Zero means there is no current model, and nothing opens.
    const int model = m_register.currentModel();
    if (model != 0)
        openEditor(model);
}

void TFormSBgl::RemoveModelClick()
{
    bool removed = false;
    // removeModel reports whether a model was removed, and only then are the device buttons reset.
    guarded([this, &removed] { removed = m_register.removeModel(); });
    if (removed)
        setDeviceButtons();
}

void TFormSBgl::AddDeviceClick()
{
    // Any refusal of the append is told through guarded.
    guarded([this] { m_register.devices().append(); });
}

void TFormSBgl::RemoveDeviceClick()
{
    guarded([this] { m_register.removeDevice(); });
}

void TFormSBgl::ChangeDeviceClick()
{
    guarded([this] {
        // An empty list is never put into edit.
        if (!m_register.devices().isEmpty())
            m_register.devices().edit();
    });
}

void TFormSBgl::SaveDeviceClick()
{
    guarded([this] {
        DataSet &rows = m_register.devices();
        // Posts only a row in edit; with nothing being edited, the click does nothing.
        if (rows.editing())
            rows.post();
    });
}
