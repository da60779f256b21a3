/*
 * Builds the receipts-and-payments detail report. kindNames and paymentMethods supply the choices
 * for the window's three filter boxes. statement turns a Filter into one bound query over receipts
 * joined to their contract, customer and payment method. The window fills the boxes when it is
 * built and maps their indexes to codes in statement. Once a result shows, it formats the
 * signed-amount field and keeps the box texts, then hands those texts and the rows to the printed
 * report. A box index of 0, "全部", becomes a filter value of 0, which adds no condition.
 */
#include "receiptsdetail.h"

#include "datasetsource.h"
#include "field.h"
#include "grid.h"
#include "remoteconnection.h"
#include "report.h"
#include "tdata.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

namespace receiptsdetail
{

const QStringList &kindNames()
{
    // Position i holds the name of code i+1, so a kind box index equals its fy_lx code: index 3
    // selects code 3, "退押金".
    static const QStringList names = {QStringLiteral("租费"),     QStringLiteral("押金"),
                                      QStringLiteral("退押金"),   QStringLiteral("退折算款"),
                                      QStringLiteral("其它"),     QStringLiteral("让利租费"),
                                      QStringLiteral("让利杂费"), QStringLiteral("让利违约金"),
                                      QStringLiteral("人工费"),   QStringLiteral("进出场费")};
    return names;
}

PaymentMethods paymentMethods(RemoteConnection &connection)
{
    // keys[i] and names[i] come from one row, in bh order, so the method box's entry i+1 maps back
    // through keys[i].
    PaymentMethods methods;
    for (const QVariantList &row :
         connection.query(QStringLiteral("select bh,sffs_mc from sffs order by bh")).rows) {
        methods.keys << row.value(0).toInt();
        methods.names << row.value(1).toString();
    }
    return methods;
}

BoundStatement statement(const Filter &filter)
{
    // The kind names come from the list above, never from input. A direction other than 1
    // or 2, or a kind outside the list, gives no signed amount and no purpose text: the
    // joined text of a null part is null on both backends.
    QString kinds;
    // Each kind adds one branch: code 2 gives " when jf.fy_lx=2 then '押金'". With direction 1 and a
    // method named M, the purpose reads "收入押金(M)".
    for (int i = 0; i < kindNames().size(); ++i)
        kinds += QStringLiteral(" when jf.fy_lx=%1 then '%2'").arg(i + 1).arg(kindNames()[i]);
    // jsfy signs the amount by direction, so 100 paid out (szfs 2) gives -100. fy itself stays as
    // stored.
    QString sql =
        QStringLiteral("select htkzb.htbh,khda.khqc,jf.jfrq,jf.fy,"
                       "(case when jf.szfs=1 then jf.fy when jf.szfs=2 then 0-jf.fy end) as jsfy,"
                       "jf.kpr,jf.bz,((case when jf.szfs=1 then '收入' when jf.szfs=2 then '支出' "
                       "end)||(case%1 end)||'('||sffs.sffs_mc||')') as yt "
                       "from khda,htkzb,jf,sffs where htkzb.khdabh=khda.kh_bh "
                       "and jf.ht_bh=htkzb.ht_bh and sffs.bh=jf.sffs "
                       "and jf.jfrq>=:kssj and jf.jfrq<:jssj_next")
            .arg(kinds);
    // The end day counts whole, whatever time of day a receipt holds.
    SqlParams params{{QStringLiteral("kssj"), filter.start},
                     {QStringLiteral("jssj_next"), filter.end.addDays(1)}};
    // A filter left at 0 adds neither its condition nor its parameter, so the statement binds only
    // the names it uses.
    const struct {
        const char *condition;
        const char *name;
        int value;
    } optional[] = {{" and jf.fy_lx=:fy_lx", "fy_lx", filter.kind},
                    {" and jf.sffs=:sffs", "sffs", filter.method},
                    {" and jf.szfs=:szfs", "szfs", filter.direction}};
    for (const auto &o : optional)
        if (o.value != 0) {
            sql += QLatin1String(o.condition);
            params.insert(QLatin1String(o.name), o.value);
        }
    // The receipt number after the date breaks ties between receipts of one day.
    sql += QStringLiteral(" order by jf.jfrq,jf.jf_bh");
    return {sql, params};
}

} // namespace receiptsdetail

TFormKHSfkmxz::TFormKHSfkmxz(Tdata &data, QWidget *parent)
    : ReportWindow(data, {"收、付款明细", "统计", "关闭"},
                   {{"htbh", "合同编号", Footer::Text, "合计："},
                    {"khqc", "客户名称", Footer::Count},
                    {"jfrq", "缴费日期", Footer::None, nullptr, "yyyy-MM-dd"},
                    {"fy", "缴费金额", Footer::Sum, nullptr, "#,##0.00"},
                    {"yt", "用途"},
                    {"kpr", "经手人"},
                    {"bz", "备注"}},
                   7001, {Period::MonthToDate, Contracts::NoContract}, nullptr, parent)
{
    // Each box starts with "全部" at index 0. Kind and direction indexes are passed as codes, while
    // method indexes go through m_methodKeys, which must stay in step with the method box.
    const QString all = QStringLiteral("全部");
    ComboBox1 = new QComboBox;
    ComboBox1->addItems(QStringList{all} + receiptsdetail::kindNames());
    ComboBox2 = new QComboBox;
    const receiptsdetail::PaymentMethods methods = receiptsdetail::paymentMethods(data.RADO());
    ComboBox2->addItems(QStringList{all} + methods.names);
    m_methodKeys = methods.keys;
    cbb1 = new QComboBox;
    cbb1->addItems({all, QStringLiteral("收入"), QStringLiteral("支出")});
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("缴费类型"), ComboBox1);
    form->addRow(QStringLiteral("缴费方式"), ComboBox2);
    form->addRow(QStringLiteral("收支类型"), cbb1);
    // The form goes into the filter bar at index 1, after its first item.
    filterBar()->insertLayout(1, form);
    // The amounts show as stored; their footer is the net of money in less money out.
    QLDBGrid1->Columns()[3]->Footer()->SetFieldName(QStringLiteral("jsfy"));
    RunButton->setDefault(true);
    resize(1000, 520);
}

QStringList TFormKHSfkmxz::FooterTexts() const
{
    QStringList texts;
    // Columns 0, 1 and 3 carry the text, count and sum footers; the date column has none.
    for (int i : {0, 1, 3})
        texts << QLDBGrid1->GetFooterText(0, QLDBGrid1->Columns()[i]);
    return texts;
}

BoundStatement TFormKHSfkmxz::statement(const Conditions &conditions) const
{
    // An index of -1 (no current item) or 0 gives 0. A method index n gives m_methodKeys[n-1], and
    // QList::value yields 0 when n-1 is out of range.
    const int method = ComboBox2->currentIndex();
    return receiptsdetail::statement(
        {conditions.start, conditions.end, std::max(0, ComboBox1->currentIndex()),
         method > 0 ? m_methodKeys.value(method - 1) : 0, std::max(0, cbb1->currentIndex())});
}

void TFormKHSfkmxz::resultShown()
{
    // The footer under the amounts sums the signed amounts, shown as the amounts are.
    if (Field *net = ListQuery().findField(QStringLiteral("jsfy")))
        net->setDisplayFormat(QStringLiteral("#,##0.00"));
    // The texts are kept as the result shows, so changing the boxes later does not relabel that
    // result in handResult.
    m_shownKind = ComboBox1->currentText();
    m_shownMethod = ComboBox2->currentText();
}

void TFormKHSfkmxz::handResult(Report &report)
{
    // The kept texts are used only while a shown result's query is still active; otherwise the
    // boxes' current texts label the report.
    const bool run = shown().has_value() && ListQuery().active();
    report.setVariable(QStringLiteral("缴费类型"), run ? m_shownKind : ComboBox1->currentText());
    report.setVariable(QStringLiteral("缴费方式"), run ? m_shownMethod : ComboBox2->currentText());
    report.addDataSet(QStringLiteral("收、付款明细"), reportSourceOf(ListQuery()));
}
