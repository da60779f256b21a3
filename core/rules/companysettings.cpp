/*
 * Fills CompanySettings from the first row gs_tz returns, converting each column by its type:
 * integers through fieldvalue::toInteger cut to int, rates and weights kept as Decimal, the
 * per-tonne charges as Money, names as text.
 */
#include "companysettings.h"

#include "fieldvalue.h"
#include "remoteconnection.h"

bool CompanySettings::load(RemoteConnection &connection)
{
    CompanyId = 0;
    ContractDefaults.kscl = 0;
    // The table holds one row; without an order the first one the server returns.
    const ResultSet r = connection.query(QStringLiteral("select * from gs_tz limit 1"));
    if (r.rows.isEmpty())
        return false;
    auto value = [&](const char *column) { return r.value(0, QLatin1String(column)); };
    auto integer = [&](const char *column) { return int(fieldvalue::toInteger(value(column))); };
    auto number = [&](const char *column) { return fieldvalue::toDecimal(value(column)); };
    auto money = [&](const char *column) { return Money::fromDecimal(number(column)); };
    auto text = [&](const char *column) { return fieldvalue::toText(value(column)); };

    CompanyId = integer("gsbh");
    CompanyName = text("gsmc");
    CompanyAddress = text("gsdz");
    CompanyPhone = text("gsdh");
    // d is a reference, so the defaults are written in place in ContractDefaults.
    CompanyContractDefaults &d = ContractDefaults;
    d.jsfs = integer("jsfs");
    d.tzzf = number("tzzf");
    d.yjbfb = number("yjbfb");
    d.znj = number("znj");
    d.znjkssj = integer("znjkssj");
    d.zdtzfs = integer("zdtzfs");
    d.ywtcfbfb = number("ywtcfbfb");
    d.ywtcfjsfs = integer("ywtcfjsfs");
    d.jszq = integer("jszq");
    d.clyf = money("clyf");
    d.scf = money("scf");
    d.xcf = money("xcf");
    d.df = number("df");
    d.yszddw = number("yszddw");
    d.kscl = integer("kscl");
    InitialisedFlag = integer("is_csh");
    RaiseStartRule = integer("tzqsrq");
    BillEditRight = integer("djgx");
    ContractEditRight = integer("htgx");
    // DeductRentOnExcessReturn is left as it was, since it is not a column of the row.
    return true;
}
