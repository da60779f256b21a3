/*
 * Describes the customer receipt voucher to the shared account frame through one static document,
 * and keeps the contract texts that the window and printout show. On load the contract is read
 * back from `htkzb` and `khda`; a pick or a finder choice sets it directly instead. The printout
 * variables are filled from that kept contract and the voucher's fee type.
 */
#include "receiptvoucher.h"

#include "datamodule.h"
#include "findermembers.h"
#include "receiptkinds.h"
#include "receiptsdetail.h"
#include "report.h"

const AccountDocument &ReceiptVoucher::document()
{
    // Built once and shared by every voucher window, each of which passes it to AccountFrame; a
    // new voucher defaults to money in of fee type 1.
    static const AccountDocument receipts{
        .windowClass = "TFormKhsfkgl",
        .caption = "客户收、付款管理",
        .table = "jf",
        // Its contract is taken before the voucher is written: a delete of the contract either
        // waits for the voucher and takes it along, or comes first and the voucher is refused,
        // never left naming no contract.
        .contract = "ht_bh",
        .key = "jf_bh",
        .keyParam = "dj_bh",
        // The printout shows the payment method's name and the direction's text beside the
        // voucher's columns.
        .selectSql =
            "select jf.*,sffs.sffs_mc,(case when jf.szfs=1 then '收入' when jf.szfs=2 then '支出' "
            "end) as szlx from jf left join sffs on sffs.bh=jf.sffs where jf.jf_bh=:dj_bh",
        .numberColumn = "bzh",
        .numberType = "JF",
        .dateColumn = "jfrq",
        .makerColumn = "kpr",
        .saved = {{"jfrq", ParamType::Date},
                  {"fy", ParamType::Money},
                  {"qr", ParamType::Flag},
                  {"bzh", ParamType::Text},
                  {"kpr", ParamType::Text},
                  {"ht_bh", ParamType::Integer},
                  {"bz", ParamType::Text},
                  {"fy_lx", ParamType::Integer},
                  {"sffs", ParamType::Integer},
                  {"szfs", ParamType::Integer}},
        .required = {{"ht_bh", "合同编号", true},
                     {"jfrq", "缴费日期"},
                     {"szfs", "收支类别"},
                     {"fy_lx", "费用类别"},
                     {"sffs", "收费方式"},
                     {"fy", "金额"}},
        // A payment method deleted since it was picked stops the save by name.
        .namedRows = {{"sffs", "sffs", "bh", "sffs_mc", "收费方式",
                       &receiptsdetail::paymentMethods}},
        .defaults = {{"fy_lx", 1}, {"szfs", 1}, {"qr", 0}},
        .hasModify = true,
        .editRight = editright::Flag::Bill,
        .asksBeforeRemove = true,
        .removed = "删除表单成功！",
        .removedAfterClearing = true,
        .reportTemplate = 99903,
        .reportDataSet = "客户收付款管理",
        .finder = &findermembers::receipts(),
        .checksFigures = true,
    };
    return receipts;
}

ReceiptVoucher::ReceiptVoucher(DataModule &data) : AccountFrame(data, document()) {}

QString ReceiptVoucher::feeTypeText(int type)
{
    // Type 1 maps to index 0; QList::value returns an empty string for 0 or any type past the
    // list's end.
    return receiptkinds::names().value(type - 1);
}

void ReceiptVoucher::loaded()
{
    // Cleared first, so that a voucher without a contract, or whose contract row is gone, shows
    // empty texts rather than the previous voucher's.
    m_contract = {};
    const int htBh = value("ht_bh").toInt();
    if (htBh == 0)
        return;
    const ResultSet found = m_data.RADO().query(
        QStringLiteral("select htkzb.gcmc,htkzb.gcdz,htkzb.htbh,khda.khqc,htkzb.htlx "
                       "from htkzb,khda where khda.kh_bh=htkzb.khdabh and htkzb.ht_bh=:_htbh"),
        {{QStringLiteral("_htbh"), htBh}});
    if (found.rows.isEmpty())
        return;
    const QVariantList &row = found.rows.first();
    // The columns are taken by their position in the select: htbh, khqc, gcmc; `htlx` 0 reads as
    // 转租 and any other value as 租出.
    m_contract = {htBh, row.value(2).toString(), row.value(3).toString(), row.value(0).toString(),
                  row.value(4).toInt() == 0 ? QStringLiteral("转租") : QStringLiteral("租出")};
}

void ReceiptVoucher::setContract(const Contract &contract)
{
    // An id of 0 or below clears every text, and the voucher's `ht_bh` is then set to 0.
    m_contract = contract.id > 0 ? contract : Contract{};
    setValue("ht_bh", m_contract.id);
}

void ReceiptVoucher::showContractTexts(const QString &htbh, const QString &khqc,
                                       const QString &gcmc)
{
    // Only the texts change; the id stays as the pick set it.
    m_contract.htbh = htbh;
    m_contract.khqc = khqc;
    m_contract.gcmc = gcmc;
}

void ReceiptVoucher::documentVariables(bool designing)
{
    // The report variables are the same whether designing or printing.
    static_cast<void>(designing);
    Report &report = m_data.ACReport();
    report.setVariable(QStringLiteral("单位名称"), m_contract.khqc);
    report.setVariable(QStringLiteral("工程名称"), m_contract.gcmc);
    report.setVariable(QStringLiteral("合同编号"), m_contract.htbh);
    report.setVariable(QStringLiteral("合同类型"), m_contract.kind);
    report.setVariable(QStringLiteral("费用类别"), feeTypeText(value("fy_lx").toInt()));
}
