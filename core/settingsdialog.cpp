/*
 * Builds the company settings dialog from CompanySettingsEditor's field list, with one form per
 * tab caption, plus a fixed radio group and checkbox on the fourth tab. Each field's editor is
 * kept in a hash under its column name, so values() can walk the same field list and read the
 * texts or combo indexes back. The constructor reloads the settings and fills the editors from the
 * editor's load(). Save hands values() to the editor and closes with 6 only when no error comes
 * back. reject restores the stored settings and closes with 7.
 */
#include "settingsdialog.h"

#include "messageboxvoice.h"
#include "messages.h"
#include "savetypes.h"
#include "tdata.h"
#include "tmain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

TFormXtsz::TFormXtsz(Tdata &data, const QString &programFolder,
                     std::function<void()> reloadSettings, QWidget *parent)
    : QDialog(parent), m_reloadSettings(std::move(reloadSettings)), m_editor(data, programFolder)
{
    // Without a reload from the caller, the data module's own settings are reread from its
    // connection; the lambda holds `data` by reference, so the Tdata must outlive the dialog.
    if (!m_reloadSettings)
        m_reloadSettings = [&data] { data.companySettings().load(data.RADO()); };
    setWindowTitle(QStringLiteral("套帐资料设置"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    outer->addWidget(PageControl1);
    QList<QFormLayout *> forms;
    // Fields pick their form by tab index, so each field's tab must be a valid index into these
    // captions.
    for (const QString &caption : CompanySettingsEditor::tabCaptions()) {
        auto *page = new QWidget;
        forms.append(new QFormLayout(page));
        PageControl1->addTab(page, caption);
    }
    for (const CompanySettingField &f : CompanySettingsEditor::fields()) {
        QWidget *editor;
        if (f.kind == CompanySettingField::Kind::Choice) {
            auto *combo = new QComboBox;
            combo->addItems(f.choices);
            editor = combo;
        } else {
            editor = new QLineEdit;
        }
        // The column doubles as the object name, so an editor can be found by name as well as
        // through m_editors.
        editor->setObjectName(f.column);
        m_editors.insert(f.column, editor);
        // A note sits to the right of its editor on the same form row.
        if (f.note.isEmpty()) {
            forms.at(f.tab)->addRow(f.caption, editor);
        } else {
            auto *row = new QHBoxLayout;
            row->addWidget(editor);
            row->addWidget(new QLabel(f.note));
            forms.at(f.tab)->addRow(f.caption, row);
        }
    }
    // The fourth tab is addressed directly, so tabCaptions() must give at least four pages.
    QFormLayout *other = forms.at(3);
    auto *box = new QWidget;
    auto *boxLayout = new QVBoxLayout(box);
    RadioGroup1 = new QButtonGroup(this);
    const QStringList rules{QStringLiteral("合同到期的第二天起算"),
                            QStringLiteral("合同到期的第二个月的第一天起算")};
    for (int i = 0; i < rules.size(); ++i) {
        auto *radio = new QRadioButton(rules.at(i));
        // The button ids 0 and 1 are the stored rule values, read back through checkedId() in
        // values(), so the order of `rules` fixes what each value means.
        RadioGroup1->addButton(radio, i);
        boxLayout->addWidget(radio);
    }
    other->addRow(QStringLiteral("递增租费起算日期 "), box);
    CheckBox1 = new QCheckBox(QStringLiteral("在转租业务时，如果出库数大于入库数，需要倒扣租费。"));
    other->addRow(CheckBox1);

    outer->addWidget(new QLabel(QStringLiteral("初始化系统的初始数据，有利于减少数据录入")));
    auto *buttons = new QHBoxLayout;
    btnSave = new QPushButton(QStringLiteral("保存"));
    btnCancel = new QPushButton(QStringLiteral("取消"));
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    // Enter moves on to the next field; only a click (or Space) on "保存" saves.
    for (QPushButton *button : {btnSave, btnCancel})
        button->setAutoDefault(false);
    InstallEnterAsTab(this);
    connect(btnSave, &QPushButton::clicked, this, &TFormXtsz::Save);
    connect(btnCancel, &QPushButton::clicked, this, &TFormXtsz::reject);

    // Any std::exception from reloading or loading is shown, and the dialog still opens with a
    // default-constructed CompanySettingValues.
    CompanySettingValues values;
    try {
        m_reloadSettings();
        values = m_editor.load();
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromStdString(e.what()));
    }
    // Keys are column names, matched to the editors built above.
    for (auto it = values.texts.cbegin(); it != values.texts.cend(); ++it)
        lineEdit(it.key())->setText(it.value());
    for (auto it = values.choices.cbegin(); it != values.choices.cend(); ++it)
        comboBox(it.key())->setCurrentIndex(it.value());
    // The stored rule selects its radio button by id.
    RadioGroup1->button(values.raiseStartRule)->setChecked(true);
    CheckBox1->setChecked(values.deductRentOnExcessReturn != 0);
}

QString TFormXtsz::saveFailedMessage(const QString &reason)
{
    return QStringLiteral("保存失败，所有修改都没有保存。\n") + reason;
}

QLineEdit *TFormXtsz::lineEdit(const QString &column) const
{
    // qobject_cast yields null both for an unknown column and for a column whose editor is a combo
    // box; comboBox() behaves the same the other way round.
    return qobject_cast<QLineEdit *>(m_editors.value(column));
}

QComboBox *TFormXtsz::comboBox(const QString &column) const
{
    return qobject_cast<QComboBox *>(m_editors.value(column));
}

CompanySettingValues TFormXtsz::values() const
{
    CompanySettingValues v;
    for (const CompanySettingField &f : CompanySettingsEditor::fields()) {
        if (f.kind == CompanySettingField::Kind::Choice)
            v.choices.insert(f.column, comboBox(f.column)->currentIndex());
        else
            v.texts.insert(f.column, lineEdit(f.column)->text());
    }
    // Any checked id other than 1, including -1 when no button is checked, is stored as 0.
    v.raiseStartRule = RadioGroup1->checkedId() == 1 ? 1 : 0;
    v.deductRentOnExcessReturn = CheckBox1->isChecked() ? 1 : 0;
    return v;
}

void TFormXtsz::reject()
{
    // A save whose answer was lost may be stored: the program shows what the company holds.
    try {
        // The editor rereads what the company holds through the reload; a RemoteError is shown,
        // and the dialog closes all the same.
        m_editor.restoreStored(m_reloadSettings);
    } catch (const RemoteError &e) {
        Messages::error(this, e.message());
    }
    done(7);
}

bool TFormXtsz::Save()
{
    // An empty string means the save was committed.
    const QString error = m_editor.save(values(), m_reloadSettings);
    if (!error.isEmpty()) {
        // Where the server cannot say whether the save went through, that is all it says.
        Messages::error(
            this, RemoteConnection::tellsMayNotBeDone(error) ? error : saveFailedMessage(error));
        return false;
    }
    // The operator hears the done text before the dialog closes with 6.
    MessageBoxVoice(this).tellDone(savedText());
    done(6);
    return true;
}
