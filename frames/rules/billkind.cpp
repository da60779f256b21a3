/*
 * Holds the fixed table of bill kinds and looks an entry up by its Id. Each BillKind carries its
 * window class, captions, names, prompts, print template and flags. The table is a function-local
 * static, built once on first use and shared by every caller. of() indexes it by the Id's integer
 * value, so the table's order and the enum must agree.
 */
#include "billkind.h"
#include "printedtemplates.h"

namespace billkinds
{

// of() needs each entry's position to equal its Id's integer value. Inserting or moving an entry
// without the same change to the enum makes of() return another kind's entry. Entries that stop
// short leave their later fields at the struct's defaults. Some entries give nullptr for the
// seventh field, and the last two give empty strings for both prompts.
const QList<BillKind> &all()
{
    // One entry a paragraph, its fields in the struct's order.
    // clang-format off
    static const QList<BillKind> kinds{
        {BillKind::Issue, "TFormFld", "材料发料单", "N16", "fldzz", "fldmxz", nullptr, "fldzbh",
         "FL", "fhr", "请选择发料员！",
         "对不起，你没有选择合同，发料单必须选择合同!\n请选择正确的合同后再保存!", printedtemplates::IssueBill, "发料单",
         true, true, "fldzbh,rq,kpr,fhr,jsr,bz,yf,scf,xcf,cld,ck_bh,cph,clrq,ht_bh,zxd,dj_lx",
         "发料单主表", "发料单明细表", "sl,clgg_bh,dj_bh", 1, false},
        {BillKind::Return, "TFormSld", "材料收料单", "N17", "sldzz", "sldmxz", "sldxlclmx", "sldbh",
         "SL", "slr", "请选择收料员！",
         "对不起，你没有选择合同，收料单必须选择合同！\n请选择正确的合同后再保存!", printedtemplates::ReturnBill, "收料单",
         true, true, "sldbh,rq,kpr,slr,hljsr,yf,xcf,scf,cld,zxd,ck_bh,ht_bh,Cph,bz", "收料单主表",
         "收料单明细表", "sl,clgg_bh,dj_bh"},
        {BillKind::Storage, "TFormZcd", "材料暂存单", "N19", "zcdzz", "zcdmxz", "zcdxlclmx",
         "zcdbh", "ZC", "slr", "请选择收料员！",
         "对不起，你没有选择合同，暂存单必须选择合同！\n请选择正确的合同后再保存!", printedtemplates::StorageBill,
         "暂存材料单", true, false, "zcdbh,rq,kpr,slr,hljsr,yf,xcf,scf,cld,ck_bh,zxd,ht_bh,Cph,bz",
         "暂存材料单主表", "暂存材料单明细表", "sl,clgg_bh,dj_bh"},
        {BillKind::StorageReturn, "TFormZcthd", "暂存退回单", "N20", "zcthdzz", "zcthdmxz", nullptr,
         "zcthdbh", "TH", "fly", "请选择发料员！",
         "对不起，你没有选择合同，暂存还回单必须选择合同！\n请选择正确的合同后再保存!", printedtemplates::StorageReturnBill,
         "暂存退回单", true, false, "zcthdbh,rq,fly,kpr,jsr,bz,yf,xcf,scf,cld,cph,ck_bh,ht_bh,zxd",
         "暂存退回单主表", "暂存退回单明细表", "sl,clgg_bh,dj_bh"},
        {BillKind::SubleaseIn, "TFormZrd", "转租业务-材料入库单", "N22", "zrdzz", "zrdmxz",
         "zrdxlclmx", "zrdbh", "ZR", "slr", "请选择收料员！",
         "对不起，你没有选择合同，租入单必须选择合同！\n请选择正确的合同后再保存!", printedtemplates::SubleaseInBill, "租入单",
         true, true, "zrdbh,rq,ywy,kpr,slr,yf,xcf,scf,cld,ck_bh,zxd,ht_bh,Cph,bz,dj_lx",
         "租入单主表", "租入单明细表", "sl,clgg_bh,dj_bh", 0},
        {BillKind::SubleaseReturn, "TFormZrghd", "转租业务-材料出库单", "N23", "zrghdzz",
         "zrghdmxz", "zrghdxlclmx", "zrghdbh", "GH", "fly", "请选择发料员！",
         "对不起，你没有选择合同，租入归还单必须选择合同！\n请选择正确的合同后再保存!", printedtemplates::SubleaseReturnBill,
         "租入归还单", true, true,
         "zrghdbh,rq,jsr,kpr,fly,yf,xcf,scf,cld,ck_bh,zxd,ht_bh,Cph,bz,dj_lx", "租入归还单主表",
         "租入归还单明细表", "sl,clgg_bh,dj_bh", 0},
        {BillKind::Purchase, "TFormClGmrkd", "材料购买单", "N28", "gmrkd", "gmrkdmxz", nullptr,
         "rkdbh", "GM", "sly", "请选择收料员！", "", printedtemplates::PurchaseBill, "材料购买入库单", true, false,
         "rkdbh,rq,ywy,sly,kpr,pzh,is_jsdyzf,bz,yf,scf,xcf,dq_bh,ht_bh,cph,kh_bh,ck_bh,cld,zxd",
         "材料购买入库主表", "材料购买入库明细表", "sl,dj,clgg_bh,dj_bh", -1},
        {BillKind::Sale, "TFormClcsd", "材料出售单", "N29", "csdzz", "csdmxz", nullptr, "csdbh",
         "CS", "fly", "请选择发料员！", "", printedtemplates::SaleBill, "材料出售单", true, false,
         "csdbh,rq,ywy,fly,kpr,pzh,ht_bh,is_jsdyzf,bz,yf,scf,xcf,cld,dq_bh,ck_bh,cph,zxd,kh_bh",
         "材料出售主表", "材料出售明细表", "sl,dj,clgg_bh,dj_bh", -1},
        {BillKind::Transfer, "TFormDpd", "材料调拨单", "N26", "dbdzz", "dbdmxz", nullptr, "dbdbh",
         "TB", "fhr", "", "", printedtemplates::TransferBill, "材料调拨单", false, false,
         "dbdbh,rq,kpr,fhr,ck_bh,dq_bh,cph,zxd,bz,db_lx", "材料调拨单主表", "材料调拨单明细表",
         "sl,dj_bh,clgg_bh"},
        {BillKind::StockCount, "TFormPcd", "材料盘盈盘亏单", "N25", "pcdzz", "pcdmxz", nullptr,
         "pcdbh", "PD", "pcr", "", "", printedtemplates::StockCountBill, "材料盘盈盘亏单", false, false,
         "pcdbh,rq,pcr,pzh,kpr,ck_bh,bz,pc_fs", "材料盘盈盘亏单总表", "材料盘盈盘亏单明细表",
         "dj_bh,clgg_bh,zm_sl,kc_sl,sy_sl"},
    };
    // clang-format on
    return kinds;
}

// Returns a reference into the static table, valid for the rest of the program.
const BillKind &of(BillKind::Id id)
{
    return all()[int(id)];
}

} // namespace billkinds
