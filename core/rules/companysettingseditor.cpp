/*
 * Edits gs_tz's one row and Config.dat's dqzf as a pair. stored() reads the row into the dialog's
 * values and keeps the row's gsbh, which save() uses to address its update, so load() runs before
 * any save. save() checks each number and builds one update of every field. It writes Config.dat
 * inside the same StatementSave run and puts the file back when the run fails. Saves whose outcome
 * is unknown are kept in m_mayBeStored. restoreStored() compares them with the row as now stored
 * to find the one that reached it.
 */
#include "companysettingseditor.h"

#include "appconfig.h"
#include "datamodule.h"
#include "decimal.h"
#include "fieldvalue.h"
#include "inifile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    // Keeps only the last text said to it; any question posed is answered false.
    void say(const QString &told, Tone) override { text = told; }
    bool pose(const QString &, Tone) override { return false; }
};

QStringList returnRules()
{
    // Listed in the order of their stored index: kscl 0 is the first text, 4 the last.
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
    // Built once on the first call; each entry's tab indexes tabCaptions, and save assigns the
    // columns in this order.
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

CompanySettingsEditor::CompanySettingsEditor(DataModule &data, const QString &programFolder)
    : m_data(data), m_folder(programFolder), m_save(data)
{
}

CompanySettingValues CompanySettingsEditor::stored()
{
    CompanySettingValues values;
    const ResultSet r = m_data.RADO().query(QStringLiteral("select * from gs_tz limit 1"));
    // gsbh is kept for the where clause of save; with no row it is 0.
    m_companyId = r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.value(0, "gsbh")));
    for (const CompanySettingField &f : fields()) {
        const QVariant v = r.rows.isEmpty() ? QVariant() : r.value(0, f.column);
        if (f.kind == Kind::Choice) {
            const int index = int(fieldvalue::toInteger(v));
            // An index outside the item list, such as -1 or 9 for kscl's five items, reads as the
            // first item.
            values.choices.insert(f.column, index >= 0 && index < f.choices.size() ? index : 0);
        } else {
            values.texts.insert(f.column, fieldvalue::toText(v).trimmed());
        }
    }
    const int rule = r.rows.isEmpty() ? 0 : int(fieldvalue::toInteger(r.value(0, "tzqsrq")));
    values.raiseStartRule = rule == 1 ? 1 : 0;
    return values;
}

CompanySettingValues CompanySettingsEditor::load()
{
    CompanySettingValues values = stored();
    // Reading Config.dat creates it, with dqzf 0, when it is missing.
    QString ignored;
    // The cipher key comes from ProgramSettings; ReadConfig's error text is discarded.
    const AppConfig config = AppConfig::ReadConfig(
        m_folder, CredentialCipher(ProgramSettings(m_folder).cipherKey()), &ignored);
    values.deductRentOnExcessReturn = config.DeductRentOnExcessReturn != 0 ? 1 : 0;
    // The program's copy takes the file's dqzf, made 0 or 1, at each load.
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
            // An empty number saves as a default Decimal; text Decimal::parse rejects returns the
            // field's message before anything is written.
            const std::optional<Decimal> number =
                text.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(text);
            if (!number)
                return notANumberMessage(f.caption);
            value = QVariant::fromValue(*number);
        } else if (f.kind == Kind::Integer) {
            const QString text = values.texts.value(f.column).trimmed();
            bool ok = true;
            // toInt rejects text such as 3.5 or 1,000, which returns the whole-number message.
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
    // For example: update gs_tz set tzqsrq=:tzqsrq,gsmc=:gsmc,…,kscl=:kscl where gsbh=:gsbh.
    const QString sql = QStringLiteral("update gs_tz set ") + assignments.join(u',') +
                        QStringLiteral(" where gsbh=:gsbh");

    const QString path = configPath(m_folder);
    // The file's existence and its old dqzf are read before the transaction, so a failed run can
    // put Config.dat back as it was.
    const bool hadConfig = QFileInfo::exists(path);
    const int oldDqzf = IniFile(path).readInteger(u"DataBase", u"dqzf", 0);
    bool configWritten = false;
    KeptAnswer answer;
    const bool saved =
        m_save.run({.statements =
                        [&] {
                            m_data.RADO().exec(sql, params);
                            QString error;
                            // Written after the update inside the same run, so a write failure
                            // throws SaveRefused and rolls the update back; an empty error text is
                            // replaced by the file's path.
                            if (!AppConfig::writeDeductRentOnExcessReturn(
                                    m_folder, values.deductRentOnExcessReturn, &error))
                                throw SaveRefused(error.isEmpty() ? path : error);
                            configWritten = true;
                        },
                    .failed = [&answer](const QString &error) { answer.text = error; }},
                   answer);
    if (!saved) {
        // configWritten is set only once the file was written, so an earlier failure leaves the
        // file untouched; after it, the old dqzf is written back, or a file this save created is
        // removed.
        if (configWritten) {
            if (hadConfig)
                AppConfig::writeDeductRentOnExcessReturn(m_folder, oldDqzf);
            else
                QFile::remove(path);
        }
        // An answer whose outcome is unknown keeps these values, so restoreStored can later find
        // whether they reached the row.
        if (RemoteConnection::tellsMayNotBeDone(answer.text))
            m_mayBeStored << values;
        return answer.text;
    }
    m_mayBeStored.clear();
    // dqzf is set both before and after reload, so it holds during the reload and whatever reload
    // leaves in the copy is replaced.
    m_data.companySettings().DeductRentOnExcessReturn = values.deductRentOnExcessReturn;
    if (reload)
        reload();
    m_data.companySettings().DeductRentOnExcessReturn = values.deductRentOnExcessReturn;
    return QString();
}

void CompanySettingsEditor::restoreStored(const std::function<void()> &reload)
{
    if (m_mayBeStored.isEmpty())
        return;
    const CompanySettingValues now = stored();
    // The last of the lost saves the row still shows is the one whose dqzf goes with it.
    for (auto lost = m_mayBeStored.crbegin(); lost != m_mayBeStored.crend(); ++lost)
        if (storedAs(*lost, now)) {
            // Walking newest first: with lost saves A then B and a row matching B, B's dqzf is
            // written; if the row matches only A, A's is written; if it matches neither,
            // Config.dat and the copy keep their dqzf.
            AppConfig::writeDeductRentOnExcessReturn(m_folder, lost->deductRentOnExcessReturn);
            m_data.companySettings().DeductRentOnExcessReturn = lost->deductRentOnExcessReturn;
            break;
        }
    m_mayBeStored.clear();
    // The dqzf settled above is held across reload and written back after it.
    const int deduct = m_data.companySettings().DeductRentOnExcessReturn;
    if (reload)
        reload();
    m_data.companySettings().DeductRentOnExcessReturn = deduct;
}

bool CompanySettingsEditor::storedAs(const CompanySettingValues &values,
                                     const CompanySettingValues &stored)
{
    // dqzf is not compared, as it is not part of the row.
    if (values.raiseStartRule != stored.raiseStartRule)
        return false;
    const auto number = [](const QString &text) {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(trimmed);
    };
    for (const CompanySettingField &f : fields()) {
        const QString held = values.texts.value(f.column).trimmed();
        const QString kept = stored.texts.value(f.column);
        // Integer fields take the numeric branch too: number texts compare as parsed Decimals, so
        // differing spacing still matches, and a text that does not parse matches only another
        // that does not.
        const bool same = f.kind == Kind::Choice
                              ? values.choices.value(f.column) == stored.choices.value(f.column)
                          : f.kind == Kind::Text ? held == kept
                                                 : number(held) == number(kept);
        if (!same)
            return false;
    }
    return true;
}
