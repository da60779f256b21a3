/*
 * Holds one fixed table of bill kinds and looks up a kind's entry by its id. Each entry ties a
 * kind to its window class name, its captions and messages, its table and column names and its
 * report texts. The bill frame and windows read these instead of carrying kind-specific code. The
 * list is built once and handed out by reference, so every caller shares the same entries.
 */
#include "billkind.h"

namespace billkinds
{

// A function-local static is built on the first call, and every later call returns that same list,
// so references into it stay valid for the rest of the run. The purchase, sale, transfer and
// stock-count entries leave several of their texts empty, as the comment below says.
const QList<BillKind> &all()
{
    // Header columns and printout names of the kinds whose windows are still to come stay empty
    // until their windows fill them.
    // clang-format off
    static const QList<BillKind> kinds{
        {BillKind::Issue, "TFormFld", "材料发料单", "N16", "fldzz", "fldmxz", nullptr, "fldzbh",
         "FL", "fhr", "请选择发料员！",
         "对不起，你没有选择合同，发料单必须选择合同!\n请选择正确的合同后再保存!", 1003, "发料单",
         true, true, "fldzbh,rq,kpr,fhr,jsr,bz,yf,scf,xcf,cld,ck_bh,cph,clrq,ht_bh,zxd,dj_lx",
         "发料单主表", "发料单明细表", 1, false},
        {BillKind::Return, "TFormSld", "材料收料单", "N17", "sldzz", "sldmxz", "sldxlclmx", "sldbh",
         "SL", "slr", "请选择收料员！",
         "对不起，你没有选择合同，收料单必须选择合同！\n请选择正确的合同后再保存!", 1004, "收料单",
         true, true, "sldbh,rq,kpr,slr,hljsr,yf,xcf,scf,cld,zxd,ck_bh,ht_bh,Cph,bz", "收料单主表",
         "收料单明细表"},
        {BillKind::Storage, "TFormZcd", "材料暂存单", "N19", "zcdzz", "zcdmxz", "zcdxlclmx",
         "zcdbh", "ZC", "slr", "请选择收料员！",
         "对不起，你没有选择合同，暂存单必须选择合同！\n请选择正确的合同后再保存!", 1005,
         "暂存材料单", true, false, "zcdbh,rq,kpr,slr,hljsr,yf,xcf,scf,cld,ck_bh,zxd,ht_bh,Cph,bz",
         "暂存材料单主表", "暂存材料单明细表"},
        {BillKind::StorageReturn, "TFormZcthd", "暂存退回单", "N20", "zcthdzz", "zcthdmxz", nullptr,
         "zcthdbh", "TH", "fly", "请选择发料员！",
         "对不起，你没有选择合同，暂存还回单必须选择合同！\n请选择正确的合同后再保存!", 1006,
         "暂存退回单", true, false, "zcthdbh,rq,fly,kpr,jsr,bz,yf,xcf,scf,cld,cph,ck_bh,ht_bh,zxd",
         "暂存退回单主表", "暂存退回单明细表"},
        {BillKind::SubleaseIn, "TFormZrd", "转租业务-材料入库单", "N22", "zrdzz", "zrdmxz",
         "zrdxlclmx", "zrdbh", "ZR", "slr", "请选择收料员！",
         "对不起，你没有选择合同，租入单必须选择合同！\n请选择正确的合同后再保存!", 1007, "租入单",
         true, true, "zrdbh,rq,ywy,kpr,slr,yf,xcf,scf,cld,ck_bh,zxd,ht_bh,Cph,bz,dj_lx",
         "租入单主表", "租入单明细表", 0},
        {BillKind::SubleaseReturn, "TFormZrghd", "转租业务-材料出库单", "N23", "zrghdzz",
         "zrghdmxz", "zrghdxlclmx", "zrghdbh", "GH", "fly", "请选择发料员！",
         "对不起，你没有选择合同，租入归还单必须选择合同！\n请选择正确的合同后再保存!", 1008,
         "租入归还单", true, true,
         "zrghdbh,rq,jsr,kpr,fly,yf,xcf,scf,cld,ck_bh,zxd,ht_bh,Cph,bz,dj_lx", "租入归还单主表",
         "租入归还单明细表", 0},
        {BillKind::Purchase, "TFormClGmrkd", "材料购买单", "N28", "gmrkd", "gmrkdmxz", nullptr,
         "rkdbh", "GM", "sly", "", "", 1001, "材料购买入库单", true, false, "", "", ""},
        {BillKind::Sale, "TFormClcsd", "材料出售单", "N29", "csdzz", "csdmxz", nullptr, "csdbh",
         "CS", "fly", "", "", 1002, "材料出售单", true, false, "", "", ""},
        {BillKind::Transfer, "TFormDpd", "材料调拨单", "N26", "dbdzz", "dbdmxz", nullptr, "dbdbh",
         "TB", "fhr", "", "", 2401, "材料调拨单", false, false, "", "", ""},
        {BillKind::StockCount, "TFormPcd", "材料盘盈盘亏单", "N25", "pcdzz", "pcdmxz", nullptr,
         "pcdbh", "PD", "pcr", "", "", 2402, "材料盘盈盘亏单", false, false, "", "", ""},
    };
    // clang-format on
    return kinds;
}

const BillKind &of(BillKind::Id id)
{
    // This indexes by the enum's numeric value, so the list has to keep its entries in the order
    // of BillKind::Id's values. An entry that is moved or left out makes of() hand back another
    // kind's entry, and an id past the last entry is out of range.
    return all()[int(id)];
}

} // namespace billkinds
