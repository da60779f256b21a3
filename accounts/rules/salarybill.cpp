/*
 * Describes the salary bill to AccountFrame as one document: its table `jfk`, numbering, saved
 * columns with their parameter types, the person named from `rsda`, the default kind and the
 * report it prints. The frame drives loading and saving from that description. This class keeps
 * only the staff list: it opens the list before the first load, reopens it when picks are re-read,
 * and looks up the person's name and the kind's text for the name box and the report variables.
 */
#include "salarybill.h"

#include "datamodule.h"
#include "findermembers.h"
#include "internalaccounts.h"
#include "report.h"

namespace
{

// The `lx` code a new bill gets; kindText reads it as the second entry of salaryKinds().
constexpr int Loan = 2;

} // namespace

// The person is bound as a number, or null for none: a text fails on PostgreSQL.
const AccountDocument &SalaryBill::document()
{
    // Built once on first call and shared by every SalaryBill, so the frame can hold a reference
    // to it.
    static const AccountDocument bills{
        .windowClass = "TFormNbjfkgl",
        .caption = "内部借、发款管理",
        .table = "jfk",
        .key = "dj_bh",
        .keyParam = "_dj_bh",
        .numberColumn = "djbh",
        .numberType = "JF",
        .dateColumn = "rq",
        .makerColumn = "kpr",
        .saved = {{"rs_bh", ParamType::Integer},
                  {"rq", ParamType::Date},
                  {"djbh", ParamType::Text},
                  {"pzh", ParamType::Text},
                  {"jsr", ParamType::Text},
                  {"jh", ParamType::Money},
                  {"lx", ParamType::Integer},
                  {"bz", ParamType::Text},
                  {"kpr", ParamType::Text}},
        .namedRows = {{"rs_bh", "rsda", "rs_bh", "xm", "职员"}},
        .defaults = {{"lx", Loan}},
        .editRight = editright::Flag::Bill,
        .asksBeforeRemove = true,
        .reportTemplate = 99941,
        .reportDataSet = "内部借发款管理",
        .finder = &findermembers::salaryBills(),
        .checksFigures = true,
        .newCaption = "新建",
    };
    return bills;
}

// The staff list is opened before Load(0), so the name looked up for the row shown (pickedName)
// already finds its person.
SalaryBill::SalaryBill(DataModule &data) : AccountFrame(data, document()), m_staff(&data.RADO())
{
    m_staff.setSql(QStringLiteral("select * from rsda order by rs_bh"));
    m_staff.open();
    Load(0);
}

QString SalaryBill::personName() const
{
    // A null person gives an empty name without touching the staff list.
    const QVariant person = value("rs_bh");
    return person.isNull()
               ? QString()
               : m_staff.lookup(QStringLiteral("rs_bh"), {person}, QStringLiteral("xm")).toString();
}

QString SalaryBill::kindText() const
{
    // `lx` counts from 1: a kind of 2 reads entry 1. A null or 0 kind reads index -1, for which
    // value() gives an empty string.
    return internalaccounts::salaryKinds().value(value("lx").toInt() - 1);
}

void SalaryBill::readPicks()
{
    // Closing and reopening reruns the select, so persons added since the last open appear in the
    // list.
    m_staff.close();
    m_staff.open();
}

void SalaryBill::documentVariables(bool)
{
    m_data.ACReport().setVariable(QStringLiteral("姓名"), personName());
    m_data.ACReport().setVariable(QStringLiteral("类型"), kindText());
}
