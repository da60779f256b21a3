/*
 * Builds the fixed table of statement windows. Each spec joins a window class and its commands
 * with an engine factory, the grid's bands and footers, and the table fields that the engine's
 * rows fill. The helpers give the shared layout of a family of windows, and makeTable adds each
 * window's own changes. Every factory wraps its engine with partsOf, which sets a hook only when
 * the engine's class has the matching method, so StatementRun can drive any engine without knowing
 * its class. The table is built on the first call to statementWindows and kept until the program
 * ends.
 */
#include "statementwindows.h"

#include "bynamestatement.h"
#include "companysettings.h"
#include "feeledgerarrears.h"
#include "htzfjs_zfqda.h"
#include "htzfjs_zfqdaa.h"
#include "htzfjs_zfqdb.h"
#include "htzfjs_zfqdc.h"
#include "htzfjs_zfqde.h"
#include "htzfjs_zfqdf.h"
#include "htzfjs_zfqdg.h"
#include "htzfjs_zfqdh.h"
#include "htzfjs_zfqdj.h"
#include "htzfjs_zfqdjj.h"
#include "htzfjs_zfqdk.h"
#include "htzfjs_zfqdl.h"
#include "storagestatement.h"

namespace
{

// The parts of an engine that has them, found from its class.
template <class Engine> StatementEngineParts partsOf(std::unique_ptr<Engine> engine)
{
    StatementEngineParts parts;
    // The raw pointer stays valid after the move below, because moving the unique_ptr leaves the
    // object where it is. The hooks are therefore usable only while parts.engine lives.
    Engine *e = engine.get();
    // A compile-time check: for an engine without the method, the std::function stays empty, and
    // hasSummary() and run() test for that.
    if constexpr (requires { e->GetSummaryText(); })
        parts.summary = [e] { return e->GetSummaryText(); };
    if constexpr (requires { e->setDeductRentOnExcessReturn(1); })
        parts.deductExcessReturns = [e](int option) { e->setDeductRentOnExcessReturn(option); };
    if constexpr (requires { e->SetMinLeaseDays(1); })
        parts.minLeaseDays = [e](int days) { e->SetMinLeaseDays(days); };
    parts.engine = std::move(engine);
    return parts;
}

template <class Engine> StatementEngineParts plain(RemoteConnection &c, const CompanySettings &)
{
    // These engines take only the connection; the settings are ignored.
    return partsOf(std::make_unique<Engine>(c));
}

// The monthly netting engines read the contract's fee ledger for their arrears summary.
template <class Engine>
StatementEngineParts withLedger(RemoteConnection &c, const CompanySettings &settings)
{
    // The settings' raise start rule is read once, when the engine is made.
    return partsOf(std::make_unique<Engine>(c, feeLedgerArrears(settings.RaiseStartRule)));
}

// The statement by material name adds a column per loss and repair charge type; the
// date-tiered windows run it with their tier pass.
template <byname::TierPass Pass>
StatementEngineParts byName(RemoteConnection &c, const CompanySettings &settings)
{
    auto engine = std::make_unique<ByNameStatement>(c, settings.RaiseStartRule, Pass);
    // Copied before the engine is moved into the parts. The lambda captures this copy by value, so
    // the window's added columns are fixed at creation and do not depend on the engine.
    const QList<ByNameStatement::ChargeColumn> columns = engine->chargeColumns();
    StatementEngineParts parts = partsOf(std::move(engine));
    parts.addedColumns = [columns] {
        QList<std::pair<TableField, QString>> added;
        for (const ByNameStatement::ChargeColumn &column : columns)
            added.append(
                {{ByNameStatement::chargeField(column.bh), FieldType::Decimal, 8, Figure::Money},
                 column.caption});
        return added;
    };
    return parts;
}

TableField text(const char *name, int size = 20)
{
    // The size is in GBK bytes; a longer text is cut.
    return {QString::fromLatin1(name), FieldType::Text, size};
}
TableField integer(const char *name, Figure figure = Figure::None)
{
    return {QString::fromLatin1(name), FieldType::Integer, 0, figure};
}
TableField days(const char *name)
{
    return integer(name, Figure::Days);
}
// "Floating point" in the window tables; held exact, so that a footer's sum is exact too.
TableField number(const char *name, Figure figure)
{
    // Scale 8; only the figure kind sets the display format.
    return {QString::fromLatin1(name), FieldType::Decimal, 8, figure};
}
TableField quantity(const char *name)
{
    return number(name, Figure::Quantity);
}
TableField price(const char *name)
{
    return number(name, Figure::Price);
}
// The amounts of the engines' rows, shown to the fen and grouped as their footers are.
TableField amount(const char *name)
{
    return number(name, Figure::Money);
}
// The text the engine fills with a figure's text, rounded as the engine rounds that figure:
// it shows as the figure, by its kind.
TableField asText(TableField figure)
{
    // Keeps the name and the figure, so the text still shows as that kind of figure. Only the type
    // and size change, to Text of 18 bytes.
    figure.type = FieldType::Text;
    figure.size = 18;
    return figure;
}
TableField money(const char *name)
{
    // A Money field of size 0, unlike amount(), which is a Decimal of scale 8.
    return {QString::fromLatin1(name), FieldType::Money, 0, Figure::Money};
}
TableField date(const char *name)
{
    return {QString::fromLatin1(name), FieldType::Date, 0, Figure::Date};
}

StatementCommand command(const char *id, const QString &windowCaption, bool minDays = false)
{
    return {QString::fromLatin1(id), windowCaption, minDays};
}

// A window opened by the one command named after its class.
StatementWindowSpec window(const char *windowClass, const QString &caption, EngineFactory engine)
{
    StatementWindowSpec w;
    w.windowClass = QString::fromLatin1(windowClass);
    // One command, whose id is the class name itself.
    w.commands = {command(windowClass, caption)};
    w.engine = std::move(engine);
    return w;
}

// The ordinary statements (A, AA).
StatementWindowSpec ordinary(const char *windowClass, const QString &caption, EngineFactory engine)
{
    StatementWindowSpec w = window(windowClass, caption, std::move(engine));
    // A single band without a caption gives a plain grid.
    w.bands = {{{},
                {{"flrq", "发料日期"},
                 {"slrq", "收料日期"},
                 {"clmc", "材料名称"},
                 {"ssl", "数量"},
                 {"zjjg", "租费标准"},
                 {"ts", "天数"},
                 {"fy", "租费"}}}};
    // The footer under "fy" sums "js_fy", a field no column shows.
    w.footers = {{"fy", "js_fy"}};
    // The table also holds fields that no band shows (slsl, flsl, ljsl, js_fy); the engine's
    // values for them are kept.
    w.fields = {text("clmc", 40),
                text("flrq", 30),
                text("slrq", 30),
                days("ts"),
                asText(quantity("slsl")),
                asText(quantity("flsl")),
                quantity("ssl"),
                asText(quantity("ljsl")),
                amount("fy"),
                asText(price("zjjg")),
                amount("js_fy")};
    return w;
}

// The settlements by specification (h, l).
StatementWindowSpec settlement(const char *windowClass, const QString &caption,
                               EngineFactory engine)
{
    StatementWindowSpec w = window(windowClass, caption, std::move(engine));
    // The band captions are shown over their runs of columns.
    w.banded = true;
    w.bands = {{"材  料", {{"clmc", "名称"}, {"clgg", "规格"}}},
               {"发料", {{"flrq", "日期"}, {"flsl", "数量"}, {"fl_fl", "件数"}}},
               {"收料", {{"slrq", "日期"}, {"slsl", "数量"}, {"sl_sl", "件数"}}},
               {"租金", {{"zjjg", "日租金"}, {"ts", "天数"}, {"fy", "金额"}}},
               {"累计", {{"ljsl", "在租数量"}}}};
    w.fields = {text("clmc", 40),
                text("clgg"),
                text("flrq", 30),
                text("slrq", 30),
                days("ts"),
                asText(quantity("flsl")),
                asText(quantity("slsl")),
                asText(quantity("ljsl")),
                amount("fy"),
                asText(price("zjjg")),
                text("jsdw"),
                quantity("sjms"),
                quantity("sl_sl"),
                asText(quantity("fl_fl"))};
    w.gridNote = QStringLiteral("本租费单中租费含递增租费");
    return w;
}

// The monthly netting statements (J, K, JJ).
StatementWindowSpec netting(const char *windowClass, const QString &caption, EngineFactory engine)
{
    StatementWindowSpec w = window(windowClass, caption, std::move(engine));
    w.bands = {{{},
                {{"xm", "项目"},
                 {"frq", "日期"},
                 {"sl", "数量"},
                 {"jsdw", "单位"},
                 {"clmc", "名称"},
                 {"zjjg", "日租金"},
                 {"ts", "天数"},
                 {"fy", "金额"}}}};
    // The footer under "fy" sums "ljfy", which no column shows.
    w.footers = {{"fy", "ljfy"}};
    w.fields = {text("clmc", 40),       text("frq", 30), days("ts"),
                asText(quantity("sl")), text("jsdw"),    amount("fy"),
                asText(price("zjjg")),  text("xm"),      amount("ljfy")};
    w.print = PrintVariant::DisabledMeanwhile;
    return w;
}

// The batch statements by specification (B, G); B also shows the quantities.
StatementWindowSpec specBatches(const char *windowClass, const QString &caption,
                                EngineFactory engine, bool quantities)
{
    StatementWindowSpec w = window(windowClass, caption, std::move(engine));
    w.banded = true;
    GridBand out{"出库", {{"flrq", "日期"}, {"flsl", "件数"}}};
    GridBand in{"入库", {{"slrq", "日期"}, {"slsl", "件数"}}};
    // With quantities, each of the out and in bands gets a "数量" column after its count. The
    // matching fields are appended at the end.
    if (quantities) {
        out.columns.append(GridColumn{"flslms", "数量"});
        in.columns.append(GridColumn{"slslms", "数量"});
    }
    w.bands = {{"材料", {{"clmc", "材料名称"}, {"clgg", "材料规格"}}},
               out,
               in,
               {"在租", {{"jsrq", "日期"}, {"fssl", "件数"}}},
               {"租费", {{"hj", "数量"}, {"ts", "天数"}, {"zjjg", "单价"}, {"fy", "金额"}}}};
    // These windows keep typed dates, integers and money, where most other windows keep figures as
    // text.
    w.fields = {text("clmc", 32), text("clgg", 40), date("flrq"), integer("flsl"),
                date("slrq"),     integer("slsl"),  date("jsrq"), integer("fssl"),
                price("zjjg"),    quantity("hj"),   days("ts"),   money("fy")};
    if (quantities)
        w.fields << quantity("flslms") << quantity("slslms");
    w.print = PrintVariant::ErrorInBox;
    return w;
}

// The storage rent statement: computes by itself over the storage bills of the month.
StatementWindowSpec storageStatement()
{
    // A different engine class with the same plain factory. The captions below replace the
    // defaults, and the period starts as the current month.
    StatementWindowSpec w = window("TFromZczfQD", QStringLiteral("暂存租费结算单"), plain<TZczfQD>);
    w.bands = {{{},
                {{"ksrq", "开始时间"},
                 {"jsrq", "结束时间"},
                 {"clmc", "材料名称"},
                 {"sl", "数量"},
                 {"zjjg", "租费标准"},
                 {"ts", "天数"},
                 {"fy", "租费"}}}};
    w.footers = {{"fy", "js_fy"}};
    w.fields = {text("clmc", 32), date("ksrq"),
                price("zjjg"),    days("ts"),
                money("fy"),      quantity("sl"),
                date("jsrq"),     {QStringLiteral("js_fy"), FieldType::Money, 0, Figure::Money}};
    w.runCaption = QStringLiteral("统计");
    w.startCaption = QStringLiteral("开始日期");
    w.endCaption = QStringLiteral("结束日期");
    w.wholeMonth = true;
    return w;
}

// Declared here because makeTable uses it before its definition further down.
StatementWindowSpec byNameWindow(const char *windowClass, const QString &caption,
                                 EngineFactory engine);

QList<StatementWindowSpec> makeTable()
{
    QList<StatementWindowSpec> table;
    // The order added here is the order statementWindows() returns.
    table << ordinary("TFormzfqdA", QStringLiteral("普通租费结算单"), plain<THtzfjs_zfqdA>);

    StatementWindowSpec aa = ordinary("TFormzfqdAA", QStringLiteral("普通租费结算单（按日累计法）"),
                                      plain<THtzfjs_zfqdAA>);
    aa.remark = QStringLiteral("备注：多还材料不算租费");
    table << aa;

    table << settlement("TFormzfqdh", QStringLiteral("租费结算单（按规格结算）"),
                        plain<THtzfjs_zfqdh>);

    StatementWindowSpec e =
        window("TFormZfqdE", QStringLiteral("租费对帐单（按日累计法A)"), plain<THtzfjs_zfqdE>);
    e.banded = true;
    e.bands = {{"租用", {{"clmc", "材料名称"}, {"sflx", "类型"}, {"sfrq", "收发日期"}}},
               {"数量", {{"flsl", "发料"}, {"slsl", "收料"}, {"zzsl", "在租"}}},
               {"租费", {{"ts", "天数"}, {"zjjg", "日租金"}, {"fy", "金额"}}}};
    e.fields = {text("clmc", 40),         text("sflx", 30),
                text("sfrq", 30),         days("ts"),
                asText(quantity("flsl")), asText(quantity("slsl")),
                asText(price("zjjg")),    amount("fy"),
                quantity("zzsl"),         text("jsdw")};
    table << e;

    StatementWindowSpec f =
        window("TFormzfqdF", QStringLiteral("租费对帐单（按日累计法B)"), plain<THtzfjs_zfqdF>);
    f.banded = true;
    f.bands = {{"租用", {{"clmc", "材料名称"}, {"sfrq", "收发日期"}}},
               {"数量", {{"flsl", "发料"}, {"slsl", "收料"}, {"zzsl", "在租"}}},
               {"租赁天数", {{"q", "起"}, {"z", "止"}, {"ts", "天数"}}},
               {"租金", {{"zjjg", "日租金"}, {"fy", "金额"}}}};
    f.fields = {text("clmc", 40),
                text("sfrq", 30),
                days("ts"),
                text("q", 30),
                text("z", 30),
                asText(quantity("flsl")),
                asText(quantity("slsl")),
                asText(price("zjjg")),
                asText(quantity("zzsl")),
                amount("fy"),
                text("jsdw")};
    table << f;

    StatementWindowSpec j =
        netting("TFormzfqdJ", QStringLiteral("租费结算单（按月统算法）推荐使用"),
                withLedger<THtzfjs_zfqdJ>);
    // Only J sorts its rows, by "xm"; K and JJ keep the engine's order.
    j.sortField = QStringLiteral("xm");
    table << j;
    table << netting("TFormzfqdK", QStringLiteral("租费结算单（按月统算法 支持最小租赁天数）"),
                     withLedger<THtzfjs_zfqdK>);
    table << netting("TFormzfqdJJ", QStringLiteral("租费结算单（按月统算法 分段计费）推荐使用"),
                     withLedger<THtzfjs_zfqdJJ>);

    table << specBatches("TFormzfqdB", QStringLiteral("租费对帐单（按规格结算A）"),
                         plain<THtzfjs_zfqdB>, true);

    // G has no caption of its own. Each of its two commands gives one, and only "zfqdGC" shows the
    // minimum lease days box.
    StatementWindowSpec g = specBatches("TFormzfqdG", {}, plain<THtzfjs_zfqdG>, false);
    g.commands = {command("zfqdGForward", QStringLiteral("租费对帐单（按规格结算 正算法）")),
                  command("zfqdGC", QStringLiteral("租费对帐单（按规格结算C）"), true)};
    g.minLeaseDays = true;
    table << g;

    table << settlement("TFormzfqdl", QStringLiteral("租费结算单（按规格结算 + 最小租赁天数）"),
                        plain<THtzfjs_zfqdl>);

    StatementWindowSpec c =
        window("TFormZfqdC", QStringLiteral("租费对帐单（按名称结算A）"), plain<THtzfjs_zfqdC>);
    c.banded = true;
    // Columns show the "s_" text dates. The typed "_flrq", "_slrq" and "_zcrq" fields are held but
    // not shown.
    c.bands = {{"材料", {{"_clmc", "名称"}}},
               {"发料", {{"s_flrq", "日期"}, {"_flsl", "数量"}}},
               {"收料", {{"s_slrq", "日期"}, {"_slsl", "数量"}}},
               {"在租", {{"s_zcrq", "日期"}, {"_zcsl", "数量"}}},
               {"租费", {{"_ts", "天数"}, {"_zjjg", "日租金"}, {"_fy", "金额"}}}};
    c.fields = {text("_clmc", 30), quantity("_flsl"), quantity("_slsl"), days("_ts"),
                price("_zjjg"),    money("_fy"),      quantity("_zcsl"), date("_slrq"),
                date("_flrq"),     date("_zcrq"),     text("s_flrq"),    text("s_zcrq"),
                text("s_slrq")};
    // Only this window has the check box "多还材料倒扣租费".
    c.deductExcessBox = true;
    table << c;

    // Three windows share one layout and differ only in the tier pass their engine runs: None,
    // Split or Sum.
    table << byNameWindow("TFormZfqdCb", QStringLiteral("租费对帐单（按名称结算）"),
                          byName<byname::TierPass::None>);
    table << byNameWindow("TFormZfqdCC", QStringLiteral("租费结算单（按名称结算 分段计费）"),
                          byName<byname::TierPass::Split>);
    table << byNameWindow("TFormZfqdCD", QStringLiteral("租费结算单（按名称汇总结算 分段计费）"),
                          byName<byname::TierPass::Sum>);

    // The storage statement is added last.
    table << storageStatement();
    return table;
}

// The statements by material name: the plain one and the two with date-tiered prices, whose
// rows carry the stretch they were cut from without showing it.
StatementWindowSpec byNameWindow(const char *windowClass, const QString &caption,
                                 EngineFactory engine)
{
    // Any class other than "TFormZfqdCb" counts as tiered; "TFormZfqdCC" and "TFormZfqdCD" get the
    // two extra date fields below.
    const bool tiered = QLatin1String(windowClass) != QLatin1String("TFormZfqdCb");
    StatementWindowSpec cb = window(windowClass, caption, std::move(engine));
    cb.bands = {{{},
                 {{"_rq", "日期"},
                  {"_clmc", "材料名称"},
                  {"_cjs", "出借数"},
                  {"_ghs", "归还数"},
                  {"_ljs", "累计出借"},
                  {"_qzrq", "起止日期"},
                  {"_ts", "天数"},
                  {"_zjjg", "单价"},
                  {"_fy", "租费"},
                  {"_yf", "运费"},
                  {"_zxf", "装卸费"},
                  {"_df", "袋费"}}}};
    // Each footer sums the field of its own column.
    cb.footers = {{"_fy", "_fy"}, {"_yf", "_yf"}, {"_zxf", "_zxf"}, {"_df", "_df"}};
    cb.fields = {date("_rq"),      text("_clmc"),     quantity("_cjs"), quantity("_ghs"),
                 quantity("_ljs"), text("_qzrq", 40), days("_ts"),      price("_zjjg"),
                 amount("_fy"),    amount("_yf"),     amount("_zxf"),   amount("_df")};
    if (tiered)
        cb.fields << date("_ksrq") << date("_jsrq");
    // Printed by the grid printer when the engine's template is missing.
    cb.gridPrintName = QStringLiteral("zfqdcb_rept");
    return cb;
}

} // namespace

const QList<StatementWindowSpec> &statementWindows()
{
    // A function-local static is built once, in a thread-safe way, so the references and pointers
    // handed out stay valid for the program's life.
    static const QList<StatementWindowSpec> table = makeTable();
    return table;
}

const StatementWindowSpec *statementWindow(const QString &windowClass)
{
    // A linear search that compares class names case-sensitively. A class that appears twice
    // yields its first row.
    for (const StatementWindowSpec &w : statementWindows())
        if (w.windowClass == windowClass)
            return &w;
    return nullptr;
}
