#include "settingsdialog.h"

#include "appconfig.h"
#include "decimal.h"
#include "fieldvalue.h"
#include "inifile.h"
#include "messages.h"
#include "savetypes.h"
#include "tdata.h"
#include "tmain.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

using Kind = CompanySettingField::Kind;

// What the one save told of a settings save that did not go through, kept for the dialog,
// which says it with its own words around it.
class KeptAnswer : public OperatorVoice
{
public:
    QString text;

protected:
    void say(const QString &told, Tone) override { text = told; }
    bool pose(const QString &, Tone) override { return false; }
};

QStringList returnRules()
{
    return {QStringLiteral("所收材料必须规格相同，并且数量不可以多收！"),
            QStringLiteral("所收材料必须规格相同，但是数量可以多收！"),
            QStringLiteral("所收材料必须名称相同，并且数量不可以多收！"),
            QStringLiteral("所收材料必须名称相同，但是数量可以多收！"),
            QStringLiteral("针对租入合同（转租业务），材料收发无限制")};
}

QString configPath(const QString &folder)
{
    return QDir(folder).filePath(AppConfig::fileName());
}

} // namespace

const QList<CompanySettingField> &CompanySettingsEditor::fields()
{
    static const QList<CompanySettingField> list{
        {"gsmc", 0, QStringLiteral("公司名称")},
        {"gsdz", 0, QStringLiteral("公司地址")},
        {"gsdh", 0, QStringLiteral("联系电话")},
        {"gscz", 0, QStringLiteral("传真")},
        {"gsfrdb", 0, QStringLiteral("法人代表")},
        {"jsfs",
         1,
         QStringLiteral("租费结算方式"),
         Kind::Choice,
         {QStringLiteral("算头不算尾"), QStringLiteral("算尾不算头"), QStringLiteral("算头又算尾"),
          QStringLiteral("头尾都不算")}},
        {"tzzf",
         1,
         QStringLiteral("递增租费"),
         Kind::Number,
         {},
         QStringLiteral("按租费的百分比算")},
        {"yjbfb",
         1,
         QStringLiteral("材料押金"),
         Kind::Number,
         {},
         QStringLiteral("按材料价值百分比算")},
        {"znj", 1, QStringLiteral("滞纳金"), Kind::Number},
        {"znjkssj",
         1,
         QStringLiteral("滞纳金从次月第"),
         Kind::Integer,
         {},
         QStringLiteral("日算起")},
        {"zdtzfs",
         1,
         QStringLiteral("帐单投递方式"),
         Kind::Choice,
         {QStringLiteral("普通邮件"), QStringLiteral("传真"), QStringLiteral("短信"),
          QStringLiteral("电子邮件"), QStringLiteral("不投递")}},
        {"ywtcfbfb", 1, QStringLiteral("业务提成百分比"), Kind::Number},
        {"scf", 2, QStringLiteral("上车费"), Kind::Number, {}, QStringLiteral("元/吨")},
        {"xcf", 2, QStringLiteral("卸车费"), Kind::Number, {}, QStringLiteral("元/吨")},
        {"clyf", 2, QStringLiteral("运费"), Kind::Number, {}, QStringLiteral("元/吨")},
        {"df", 2, QStringLiteral("袋费"), Kind::Number, {}, QStringLiteral("元/只")},
        {"yszddw",
         2,
         QStringLiteral("最低运输"),
         Kind::Number,
         {},
         QStringLiteral("吨（如果不足最低运输吨数，按最低运输吨数算）")},
        {"kscl", 3, QStringLiteral("可收材料"), Kind::Choice, returnRules()},
    };
    return list;
}

QStringList CompanySettingsEditor::tabCaptions()
{
    return {QStringLiteral("公司资料"), QStringLiteral("收费设置"), QStringLiteral("杂费标准"),
            QStringLiteral("其它收费标准")};
}

QString CompanySettingsEditor::notANumberMessage(const QString &caption)
{
    return QStringLiteral("“%1”应填写数字。").arg(caption);
}

QString CompanySettingsEditor::notAWholeNumberMessage(const QString &caption)
{
    return QStringLiteral("“%1”应填写整数。").arg(caption);
}

CompanySettingsEditor::CompanySettingsEditor(Tdata &data, const QString &programFolder)
    : m_data(data), m_folder(programFolder), m_save(data)
{
}

CompanySettingValues CompanySettingsEditor::load()
{
    CompanySettingValues values;
    const ResultSet r = m_data.RADO().query(QStringLiteral("select * from gs_tz limit 1"));
    m_companyId = r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.value(0, "gsbh")));
    for (const CompanySettingField &f : fields()) {
        const QVariant v = r.rows.isEmpty() ? QVariant() : r.value(0, f.column);
        if (f.kind == Kind::Choice) {
            const int index = int(fieldvalue::toInteger(v));
            values.choices.insert(f.column, index >= 0 && index < f.choices.size() ? index : 0);
        } else {
            values.texts.insert(f.column, fieldvalue::toText(v).trimmed());
        }
    }
    const int rule = r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.value(0, "tzqsrq")));
    values.raiseStartRule = rule == 1 ? 1 : 0;

    // Reading Config.dat creates it, with dqzf 0, when it is missing.
    QString ignored;
    const AppConfig config = AppConfig::ReadConfig(
        m_folder, CredentialCipher(ProgramSettings(m_folder).cipherKey()), &ignored);
    values.deductRentOnExcessReturn = config.DeductRentOnExcessReturn != 0 ? 1 : 0;
    m_data.companySettings().DeductRentOnExcessReturn = values.deductRentOnExcessReturn;
    return values;
}

QString CompanySettingsEditor::save(const CompanySettingValues &values,
                                    const std::function<void()> &reload)
{
    SqlParams params{{QStringLiteral("gsbh"), m_companyId},
                     {QStringLiteral("tzqsrq"), values.raiseStartRule}};
    QStringList assignments{QStringLiteral("tzqsrq=:tzqsrq")};
    for (const CompanySettingField &f : fields()) {
        QVariant value;
        if (f.kind == Kind::Choice) {
            value = values.choices.value(f.column);
        } else if (f.kind == Kind::Number) {
            const QString text = values.texts.value(f.column).trimmed();
            const std::optional<Decimal> number =
                text.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(text);
            if (!number)
                return notANumberMessage(f.caption);
            value = QVariant::fromValue(*number);
        } else if (f.kind == Kind::Integer) {
            const QString text = values.texts.value(f.column).trimmed();
            bool ok = true;
            const int number = text.isEmpty() ? 0 : text.toInt(&ok);
            if (!ok)
                return notAWholeNumberMessage(f.caption);
            value = number;
        } else {
            value = values.texts.value(f.column);
        }
        params.insert(f.column, value);
        assignments << f.column + QStringLiteral("=:") + f.column;
    }
    const QString sql = QStringLiteral("update gs_tz set ") + assignments.join(u',') +
                        QStringLiteral(" where gsbh=:gsbh");

    const QString path = configPath(m_folder);
    const bool hadConfig = QFileInfo::exists(path);
    const int oldDqzf = IniFile(path).readInteger(u"DataBase", u"dqzf", 0);
    bool configWritten = false;
    KeptAnswer answer;
    const bool saved =
        m_save.run({.statements =
                        [&] {
                            m_data.RADO().exec(sql, params);
                            QString error;
                            if (!AppConfig::writeDeductRentOnExcessReturn(
                                    m_folder, values.deductRentOnExcessReturn, &error))
                                throw SaveRefused(error.isEmpty() ? path : error);
                            configWritten = true;
                        },
                    .failed = [&answer](const QString &error) { answer.text = error; }},
                   answer);
    if (!saved) {
        if (configWritten) {
            if (hadConfig)
                AppConfig::writeDeductRentOnExcessReturn(m_folder, oldDqzf);
            else
                QFile::remove(path);
        }
        return answer.text;
    }
    m_data.companySettings().DeductRentOnExcessReturn = values.deductRentOnExcessReturn;
    if (reload)
        reload();
    m_data.companySettings().DeductRentOnExcessReturn = values.deductRentOnExcessReturn;
    return QString();
}

// --- The dialog ---------------------------------------------------------------------------

TFormXtsz::TFormXtsz(Tdata &data, const QString &programFolder,
                     std::function<void()> reloadSettings, QWidget *parent)
    : QDialog(parent), m_reloadSettings(std::move(reloadSettings)), m_editor(data, programFolder)
{
    if (!m_reloadSettings)
        m_reloadSettings = [&data] { data.companySettings().load(data.RADO()); };
    setWindowTitle(QStringLiteral("套帐资料设置"));
    auto *outer = new QVBoxLayout(this);
    PageControl1 = new QTabWidget;
    outer->addWidget(PageControl1);
    QList<QFormLayout *> forms;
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
        editor->setObjectName(f.column);
        m_editors.insert(f.column, editor);
        if (f.note.isEmpty()) {
            forms.at(f.tab)->addRow(f.caption, editor);
        } else {
            auto *row = new QHBoxLayout;
            row->addWidget(editor);
            row->addWidget(new QLabel(f.note));
            forms.at(f.tab)->addRow(f.caption, row);
        }
    }
    QFormLayout *other = forms.at(3);
    auto *box = new QWidget;
    auto *boxLayout = new QVBoxLayout(box);
    RadioGroup1 = new QButtonGroup(this);
    const QStringList rules{QStringLiteral("合同到期的第二天起算"),
                            QStringLiteral("合同到期的第二个月的第一天起算")};
    for (int i = 0; i < rules.size(); ++i) {
        auto *radio = new QRadioButton(rules.at(i));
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
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(7); });

    CompanySettingValues values;
    try {
        m_reloadSettings();
        values = m_editor.load();
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromStdString(e.what()));
    }
    for (auto it = values.texts.cbegin(); it != values.texts.cend(); ++it)
        lineEdit(it.key())->setText(it.value());
    for (auto it = values.choices.cbegin(); it != values.choices.cend(); ++it)
        comboBox(it.key())->setCurrentIndex(it.value());
    RadioGroup1->button(values.raiseStartRule)->setChecked(true);
    CheckBox1->setChecked(values.deductRentOnExcessReturn != 0);
}

QString TFormXtsz::saveFailedMessage(const QString &reason)
{
    return QStringLiteral("保存失败，所有修改都没有保存。\n") + reason;
}

QLineEdit *TFormXtsz::lineEdit(const QString &column) const
{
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
    v.raiseStartRule = RadioGroup1->checkedId() == 1 ? 1 : 0;
    v.deductRentOnExcessReturn = CheckBox1->isChecked() ? 1 : 0;
    return v;
}

bool TFormXtsz::Save()
{
    const QString error = m_editor.save(values(), m_reloadSettings);
    if (!error.isEmpty()) {
        // Where the server cannot say whether the save went through, that is all it says.
        Messages::error(this, error == RemoteConnection::mayNotBeDoneMessage()
                                  ? error
                                  : saveFailedMessage(error));
        return false;
    }
    Messages::warning(this, savedText());
    done(6);
    return true;
}
