/*
 * Keeps a salary bill (`jfk`) on a DocumentFrame. A header query reads the one row of the key
 * shown. A new record gets a number drawn for "JF", today's date, the user's name and the loan
 * kind. LoadBill reruns the query for a key, writeDocument binds the typed column values and
 * writes the row, deleteDocument removes it by key, and documentVariables passes the person's name
 * and the kind's text to the report.
 */
#include "salarybill.h"

#include "accountfields.h"
#include "clock.h"
#include "field.h"
#include "internalaccounts.h"
#include "report.h"
#include "tdata.h"

using namespace accountfields;

namespace
{

constexpr int Loan = 2;

// The header table, report data set name and operator messages that the frame uses for this kind.
DocumentKind salaryKind()
{
    DocumentKind k;
    k.header = QStringLiteral("jfk");
    k.reportHeader = QStringLiteral("内部借发款管理");
    k.saved = QStringLiteral("保存成功！");
    k.removeQuestion = QStringLiteral("你真的要做删除操作吗？");
    k.removeTone = OperatorVoice::Tone::Warning;
    return k;
}

} // namespace

SalaryBill::SalaryBill(Tdata &data) : DocumentFrame(data, salaryKind()), m_staff(&data.RADO())
{
    m_header.setSql(QStringLiteral("select * from jfk where dj_bh=:_dj_bh"));
    // Runs on each new header row, so every new bill starts with a fresh number, today's date, the
    // user as maker and the loan kind.
    m_header.events().newRecord.add([this](DataSet &h) {
        h.fieldByName(QStringLiteral("djbh"))->setString(drawNumber(QStringLiteral("JF")));
        h.fieldByName(QStringLiteral("rq"))->setDate(Clock::today());
        h.fieldByName(QStringLiteral("kpr"))->setString(m_data.loginState().CurUserName);
        h.fieldByName(QStringLiteral("lx"))->setInteger(Loan);
    });
    // The staff list is opened once here. personName looks names up in it.
    m_staff.setSql(QStringLiteral("select * from rsda"));
    m_staff.open();
    LoadBill(0);
}

void SalaryBill::LoadBill(int key)
{
    setDocumentId(key);
    // Closing before setting the parameter makes open() rerun the select for the new key.
    m_header.close();
    m_header.setParam(QStringLiteral("_dj_bh"), key);
    m_header.open();
    shown();
}

QString SalaryBill::personName() const
{
    // Without a header row, neither the person nor the kind is read.
    if (!hasHeaderRow())
        return QString();
    const QVariant person = integerOrNull(m_header, "rs_bh");
    return person.isNull()
               ? QString()
               : m_staff.lookup(QStringLiteral("rs_bh"), {person}, QStringLiteral("xm")).toString();
}

QString SalaryBill::kindText() const
{
    const int kind = hasHeaderRow() ? int(integerOf(m_header, "lx")) : 0;
    const QStringList &kinds = internalaccounts::salaryKinds();
    // Kinds count from 1. A kind of 0, below 1 or past the list gives an empty text; for example,
    // 2 reads kinds[1].
    return kind >= 1 && kind <= kinds.size() ? kinds[kind - 1] : QString();
}

void SalaryBill::writeDocument(int &id)
{
    // The person is bound as a number, or null for none: a text fails on PostgreSQL.
    QVariantMap row{{QStringLiteral("rs_bh"), integerOrNull(m_header, "rs_bh")},
                    {QStringLiteral("rq"), dateOrNull(m_header, "rq")},
                    {QStringLiteral("jh"), decimalOrNull(m_header, "jh")},
                    {QStringLiteral("lx"), integerOrNull(m_header, "lx")},
                    {QStringLiteral("bz"), m_header.fieldByName(QStringLiteral("bz"))->value()}};
    // The text columns are bound as text, the others above by their own types.
    for (const char *c : {"djbh", "pzh", "jsr", "kpr"})
        row.insert(QLatin1String(c), textOf(m_header, c));
    // `id` goes in as the bill's current key and comes back as the key writeRow returns.
    id = writeRow(m_data.RADO(), QStringLiteral("jfk"), QStringLiteral("dj_bh"), id, row);
}

void SalaryBill::deleteDocument(int id)
{
    // The key is bound as a parameter rather than put into the SQL text.
    m_data.RADO().exec(QStringLiteral("delete from jfk where dj_bh=:_dj_bh"),
                       {{QStringLiteral("_dj_bh"), id}});
}

void SalaryBill::documentVariables(bool)
{
    m_data.ACReport().setVariable(QStringLiteral("姓名"), personName());
    m_data.ACReport().setVariable(QStringLiteral("类型"), kindText());
}
