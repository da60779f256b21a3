#include "rewardbill.h"

#include "clock.h"
#include "datamodule.h"
#include "field.h"
#include "findermembers.h"
#include "internalaccounts.h"
#include "report.h"

namespace
{

// The role object a reward names, by its role: the person, the vehicle or the work team's
// labour contract, each taken as its row of the role table.
QList<NamedRow> roleObjects()
{
    static QList<QByteArray> texts;
    QList<NamedRow> rows;
    for (const internalaccounts::RoleKind &k : internalaccounts::roleKinds()) {
        texts << k.text.toUtf8();
        rows << NamedRow{.column = "fk_id",
                         .table = k.table,
                         .key = k.key,
                         .takenColumn = k.takenColumn,
                         .named = texts.last().constData(),
                         .kindColumn = "fklx",
                         .kind = k.code};
    }
    return rows;
}

} // namespace

const AccountDocument &RewardBill::document()
{
    static const AccountDocument rewards{
        .windowClass = "TFormNbygjfgl",
        .caption = "内部奖罚管理",
        .table = "fkd",
        .key = "dj_bh",
        .keyParam = "_dj_bh",
        .numberColumn = "fkdbh",
        .numberType = "FK",
        .dateColumn = "rq",
        .makerColumn = "kpr",
        .saved = {{"fkdbh", ParamType::Text},
                  {"rq", ParamType::Date},
                  {"fsrq", ParamType::Date},
                  {"fkyy", ParamType::Text},
                  {"pzh", ParamType::Text},
                  {"jsr", ParamType::Text},
                  {"kpr", ParamType::Text},
                  {"fkje", ParamType::Money},
                  {"bz", ParamType::Text},
                  {"rs_bh", ParamType::Integer},
                  {"fklx", ParamType::Integer},
                  {"fk_id", ParamType::Integer},
                  {"Fk_mc", ParamType::Text}},
        .namedRows = roleObjects(),
        .editRight = editright::Flag::Bill,
        .reportTemplate = 99942,
        .reportDataSet = "内部奖罚管理",
        .finder = &findermembers::rewards(),
        .checksFigures = true,
        .newCaption = "新建",
    };
    return rewards;
}

RewardBill::RewardBill(DataModule &data) : AccountFrame(data, document()), m_objects(&data.RADO())
{
    // The operator's change of role: the object list follows and the object is cleared.
    m_header.events().fieldChanged.add([this](DataSet &h, Field &f) {
        if (f.name().compare(QLatin1String("fklx"), Qt::CaseInsensitive) != 0)
            return;
        const int code = role();
        if (!internalaccounts::roleKind(code))
            return;
        showRole(code);
        h.fieldByName(QStringLiteral("fk_id"))->setInteger(0);
    });
    Load(0);
}

void RewardBill::started(DataSet &row)
{
    row.fieldByName(QStringLiteral("fsrq"))->setDate(Clock::today());
}

// A new bill keeps the list of the last role chosen; a load never changes the object.
void RewardBill::loaded()
{
    if (internalaccounts::roleKind(role()))
        showRole(role());
}

QString RewardBill::pickedName(const NamedRow &)
{
    return objectName();
}

void RewardBill::readPicks()
{
    if (internalaccounts::roleKind(role()))
        showRole(role());
}

void RewardBill::showRole(int code)
{
    m_objects.close();
    m_objects.setSql(internalaccounts::roleKind(code)->objectSql);
    m_objects.open();
    m_objectsRole = code;
    if (roleShown)
        roleShown();
}

int RewardBill::role() const
{
    return value("fklx").toInt();
}

QString RewardBill::roleText() const
{
    const internalaccounts::RoleKind *kind = internalaccounts::roleKind(role());
    return kind ? kind->text : QString();
}

QString RewardBill::objectName() const
{
    if (!hasHeaderRow() || !m_objects.active() || m_objectsRole != role())
        return QString();
    const QVariant name =
        m_objects.lookup(QStringLiteral("bh"), {value("fk_id").toInt()}, QStringLiteral("mc"));
    return name.isNull() ? QString() : name.toString();
}

// The name is the one the object box shows; a bill without person, role or object is saved
// all the same, with 0 for them.
QVariant RewardBill::parameter(const SavedColumn &column) const
{
    const QString name = QLatin1String(column.name);
    if (name == u"Fk_mc")
        return objectName();
    if (column.type == ParamType::Integer)
        return value(column.name).toInt();
    return AccountFrame::parameter(column);
}

void RewardBill::documentVariables(bool)
{
    m_data.ACReport().setVariable(QStringLiteral("角色"), roleText());
    m_data.ACReport().setVariable(QStringLiteral("角色对象"), objectName());
}
