/*
 * Two report windows on salespersons' fees, both built on the report window's hooks: `statement`
 * supplies the query, `worked` reshapes the rows it returns into the grid's columns, and
 * `handResult` hands the data to a printout. The clearing list (TFormYwfjsqd) needs a salesperson
 * name, which `ownCondition` checks. Its query fetches that person's contracts, and
 * `businessfees::statementRows` turns them into ten figures per contract. `worked` also keeps the
 * raw contracts in a member, so the printout can later receive them as its master data set beside
 * the grid's listing. The year summary (TFormYwfzjsb) lists every salesperson and runs
 * `businessfees::yearSummary` under a progress popup that can cancel, giving one row per person.
 */
#include "businessfeewindows.h"

#include "businessfees.h"
#include "datasetsource.h"
#include "messages.h"
#include "popups.h"
#include "remoteconnection.h"
#include "report.h"
#include "reportrows.h"
#include "tdata.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace
{

// Every numeric column in both result sets is declared alike, so the column lists only need field
// names.
ColumnInfo decimalColumn(const char *name)
{
    return {QLatin1String(name), ColumnType::Decimal, 4, 0};
}

using reportrows::cell;

// The rows a report hands over as they were when the list was shown.
std::shared_ptr<MemoryDataSource> sourceOf(const ResultSet &rows)
{
    QStringList fields;
    for (const ColumnInfo &c : rows.columns)
        fields << c.name;
    // The field names are fixed before any row is appended, so each copied row lines up with the
    // columns by position.
    auto source = std::make_shared<MemoryDataSource>(fields);
    for (const QVariantList &row : rows.rows)
        source->appendRow(row);
    return source;
}

// The year summary's progress on the popup: its label as the summary words it.
class PopupProgress : public businessfees::SummaryProgress
{
public:
    explicit PopupProgress(ProgressRun &run) : m_run(run) {}

    bool nextContract(int contract, int contracts, int person, const QString &name,
                      int persons) override
    {
        // A refused step ends the call with false and leaves the label unchanged; only a step the
        // run accepts rewrites the label with the contract and person counters.
        if (!m_run.next(contract, contracts))
            return false;
        m_run.popup()->Label1->setText(
            businessfees::summaryContractText(contract, contracts, person, name, persons));
        return true;
    }
    bool cancelled() const override { return m_run.cancelled(); }

private:
    ProgressRun &m_run;
};

} // namespace

TFormYwfjsqd::TFormYwfjsqd(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"业务费结算清单", "统计", "关闭"},
                   {{"htbh", "合同编号"},
                    {"khmc", "客户名称", Footer::Count},
                    GridColumn{"clzf", "租费", Footer::Sum}.holding(Figure::Money),
                    GridColumn{"zf", "杂费"}.holding(Figure::Money),
                    GridColumn{"fyhj", "小计"}.holding(Figure::Money),
                    GridColumn{"ywfjsbl", "计算比例"}.holding(Figure::Price),
                    GridColumn{"szf", "收费"}.holding(Figure::Money),
                    GridColumn{"zjdwjh", "租金到位金额"}.holding(Figure::Money),
                    GridColumn{"ywfjsbz", "业务费标准"}.holding(Figure::Price),
                    GridColumn{"yjywf", "应得业务费", Footer::Sum}.holding(Figure::Money)},
                   5010, {.period = Period::WholeMonth, .dateCaption = "结算日期"}, nullptr, parent)
{
    // The salesperson box is the window's own condition and is placed in front of the base filter
    // bar's controls.
    auto *form = new QFormLayout;
    cxLookupComboBox1 = new QComboBox;
    cxLookupComboBox1->setEditable(true);
    cxLookupComboBox1->setMinimumWidth(160);
    // The names come from the same `businessfees::salespersons` query that the year summary lists
    // its rows from, each trimmed before it is added.
    const ResultSet names = data.RADO().query(businessfees::salespersons().sql);
    for (const QVariantList &row : names.rows)
        cxLookupComboBox1->addItem(row.value(0).toString().trimmed());
    // Index -1 leaves the box blank, so a run is refused until a name is picked or typed.
    cxLookupComboBox1->setCurrentIndex(-1);
    form->addRow(QStringLiteral("业务员"), cxLookupComboBox1);
    filterBar()->insertLayout(0, form);
    RunButton->setDefault(true);
    resize(1000, 520);
}

std::optional<QString> TFormYwfjsqd::ownCondition()
{
    // A blank or whitespace-only entry shows the error and yields no condition. Otherwise the
    // trimmed name becomes `conditions.own`, which `statement` passes to the contracts query and
    // `handResult` prints.
    const QString name = cxLookupComboBox1->currentText().trimmed();
    if (name.isEmpty()) {
        Messages::error(this, businessfees::noSalesperson());
        return std::nullopt;
    }
    return name;
}

BoundStatement TFormYwfjsqd::statement(const Conditions &conditions) const
{
    return businessfees::contractsOf(conditions.own);
}

ResultSet TFormYwfjsqd::worked(ResultSet contracts, const Conditions &conditions) const
{
    // The figures depend on the company's RaiseStartRule and on the run's end date, the settlement
    // day.
    const QList<businessfees::StatementRow> rows = businessfees::statementRows(
        m_data.RADO(), m_data.companySettings().RaiseStartRule, contracts, conditions.end);
    ResultSet out;
    // The column order here must match the value order of each row below, since rows are read by
    // position.
    out.columns = {{QStringLiteral("htbh"), ColumnType::Text, 0, 20},
                   {QStringLiteral("khmc"), ColumnType::Text, 0, 180}};
    for (const char *name : {"clzf", "zf", "fyhj", "ywfjsbl", "szf", "zjdwjh", "ywfjsbz", "yjywf"})
        out.columns << decimalColumn(name);
    for (const businessfees::StatementRow &r : rows)
        out.rows << QVariantList{r.htbh,          r.khmc,          cell(r.clzf), cell(r.zf),
                                 cell(r.fyhj),    cell(r.ywfjsbl), cell(r.szf),  cell(r.zjdwjh),
                                 cell(r.ywfjsbz), cell(r.yjywf)};
    // Text cells are cut to the same sizes the two text columns declare: 20 for htbh and 180 for
    // khmc.
    reportrows::cutTexts(out, {{"htbh", 20}, {"khmc", 180}});
    // The contracts are moved in only after `statementRows` has read them. The member is mutable
    // because `worked` is const.
    m_contracts = std::move(contracts);
    return out;
}

void TFormYwfjsqd::handResult(Report &report)
{
    // With no run shown yet, the printout gets an empty salesperson name.
    report.setVariable(QStringLiteral("业务员"), shown() ? shown()->own : QString());
    // The master set is the contracts kept by the last `worked`; the detail set is the grid's own
    // listing.
    report.addDataSet(QStringLiteral("业务结算清单主表"), sourceOf(m_contracts));
    report.addDataSet(QStringLiteral("业务结算清单从表"), reportSourceOf(ListQuery()));
}

// `worked` also emits `_zjdwlx`, which has no grid column in this list. The window itself is kept
// as the owner the progress popup disables.
TFormYwfzjsb::TFormYwfzjsb(Tdata &data, QWidget *parent)
    : ReportWindow(
          data, {"业务费总结算表", "统计", "关闭"},
          {GridColumn{"_ywy", "业务员姓名", Footer::Count}.labelled("个数："),
           GridColumn{"_snjzywf", "上年结转业务费", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_bnjk", "本年借款", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_xj", "小计", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_afszfjsywf", "按发生租费计算业务费", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_zczf", "暂存租费", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_azjdwjsywf", "按资金到位计算业务费", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_afszfydywf", "按发生租费应得业务费", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_azjdwydywf", "按资金到位应得业务费", Footer::Sum}.holding(Figure::Money),
           GridColumn{"_byywf", "本月发生业务费", Footer::Sum}.holding(Figure::Money)},
          59011, {.period = Period::WholeMonth, .dateCaption = "结算日期"}, nullptr, parent),
      m_progressOwner(this)
{
    RunButton->setDefault(true);
    resize(1100, 520);
}

BoundStatement TFormYwfzjsb::statement(const Conditions &) const
{
    return businessfees::salespersons();
}

ResultSet TFormYwfzjsb::worked(ResultSet salespersons, const Conditions &conditions) const
{
    // Names are taken untrimmed from the first column, because `yearSummary` receives them as
    // stored.
    QStringList names;
    for (const QVariantList &row : salespersons.rows)
        names << row.value(0).toString();
    QList<businessfees::SummaryRow> rows;
    // With no salesperson there is no popup and no summary, and the result holds only its columns.
    if (!names.isEmpty()) {
        // The start text names the first person, trimmed, and the total. For example, three
        // salespersons give a text with the first name and 3. The run lives only for the summary
        // inside this block.
        ProgressRun run(m_progressOwner,
                        businessfees::summaryStartText(names.first().trimmed(), names.size()));
        PopupProgress progress(run);
        rows = businessfees::yearSummary(m_data.RADO(), m_data.companySettings().RaiseStartRule,
                                         names, conditions.end, progress);
    }
    ResultSet out;
    out.columns = {{QStringLiteral("_ywy"), ColumnType::Text, 0, 20}};
    for (const char *name : {"_snjzywf", "_bnjk", "_xj", "_afszfjsywf", "_zczf", "_azjdwjsywf",
                             "_afszfydywf", "_azjdwydywf", "_zjdwlx", "_byywf"})
        out.columns << decimalColumn(name);
    for (const businessfees::SummaryRow &r : rows)
        out.rows << QVariantList{r.ywy,
                                 cell(r.snjzywf),
                                 cell(r.bnjk),
                                 cell(r.xj),
                                 cell(r.afszfjsywf),
                                 cell(r.zczf),
                                 cell(r.azjdwjsywf),
                                 cell(r.afszfydywf),
                                 cell(r.azjdwydywf),
                                 cell(r.zjdwlx),
                                 cell(r.byywf)};
    // Only the name column is text; it is cut to 20 to match its declared size.
    reportrows::cutTexts(out, {{"_ywy", 20}});
    return out;
}

void TFormYwfzjsb::handResult(Report &report)
{
    // Only the grid's listing goes to the printout; this window keeps no second data set.
    report.addDataSet(QStringLiteral("业务费总结算表"), reportSourceOf(ListQuery()));
}
