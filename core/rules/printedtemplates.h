#pragma once

#include <array>

// The numbered templates ("<number>.apt" in the report folder) that the built windows print.
// The windows take their numbers from here, and the program ships a template for each: a
// template removed at a site is told when printed, never passed over in silence.
namespace printedtemplates
{

struct Printed {
    int number;
    const char16_t *document;
};

// Bills (their windows take the number from the bill kind).
inline constexpr int PurchaseBill = 1001;
inline constexpr int SaleBill = 1002;
inline constexpr int IssueBill = 1003;
inline constexpr int ReturnBill = 1004;
inline constexpr int StorageBill = 1005;
inline constexpr int StorageReturnBill = 1006;
inline constexpr int SubleaseInBill = 1007;
inline constexpr int SubleaseReturnBill = 1008;
inline constexpr int TransferBill = 2401;
inline constexpr int StockCountBill = 2402;
// Stock and bill lists.
inline constexpr int StockSummary = 2001;
inline constexpr int StockDetail = 2002;
inline constexpr int BillSearch = 25123221;
// Master data, contracts and the settlement centre.
inline constexpr int Contract = 99981;
inline constexpr int CustomerList = 123456;
inline constexpr int StaffCard = 100081;
inline constexpr int FreightRegions = 99902;
inline constexpr int Vehicles = 99938;
inline constexpr int ExpiringContracts = 8001;
inline constexpr int DepositsDue = 8002;
inline constexpr int FreightStatement = 88841;
inline constexpr int Penalty = 8004;
inline constexpr int LossBill = 8801;
inline constexpr int Suspension = 88801;
inline constexpr int ArrearsA3 = 8888801;
inline constexpr int ArrearsA4 = 88819201;
inline constexpr int LeaseCost = 888880101;
// Internal accounts: labour contracts, rewards and penalties, salary and loans.
inline constexpr int LabourContract = 99901;
inline constexpr int RewardBill = 99942;
inline constexpr int RewardList = 99933;
inline constexpr int RewardSummary = 99934;
inline constexpr int SalaryBill = 99941;
inline constexpr int SalaryList = 99931;
inline constexpr int SalarySummary = 2012312122;
// Large equipment.
inline constexpr int EquipmentContract = 199981;
inline constexpr int MachineryContract = 299981;
inline constexpr int DeviceExpense = 112903;

inline constexpr std::array all{
    Printed{PurchaseBill, u"材料购买入库单"},
    Printed{SaleBill, u"材料出售单"},
    Printed{IssueBill, u"发料单"},
    Printed{ReturnBill, u"收料单"},
    Printed{StorageBill, u"暂存单"},
    Printed{StorageReturnBill, u"暂存还回单"},
    Printed{SubleaseInBill, u"租入单"},
    Printed{SubleaseReturnBill, u"租入归还单"},
    Printed{TransferBill, u"材料调拨单"},
    Printed{StockCountBill, u"材料盘盈盘亏单"},
    Printed{StockSummary, u"材料当前库存汇总表"},
    Printed{StockDetail, u"材料当前库存明细表"},
    Printed{BillSearch, u"材料单据高级查找"},
    Printed{Contract, u"材料租赁合同"},
    Printed{CustomerList, u"客户资料表"},
    Printed{StaffCard, u"员工档案卡"},
    Printed{FreightRegions, u"内部运输标准"},
    Printed{Vehicles, u"车辆管理"},
    Printed{ExpiringContracts, u"到期合同清单"},
    Printed{DepositsDue, u"押金未交齐合同清单"},
    Printed{FreightStatement, u"客户车费对帐单"},
    Printed{Penalty, u"违约金明细"},
    Printed{LossBill, u"丢赔单"},
    Printed{Suspension, u"合同报停管理"},
    Printed{ArrearsA3, u"欠款汇总表（A3）"},
    Printed{ArrearsA4, u"欠款汇总表（A4）"},
    Printed{LeaseCost, u"租赁费用统计表"},
    Printed{LabourContract, u"内部劳务合同"},
    Printed{RewardBill, u"内部奖罚管理"},
    Printed{RewardList, u"内部奖罚清单"},
    Printed{RewardSummary, u"内部奖罚汇总表"},
    Printed{SalaryBill, u"内部借发款管理"},
    Printed{SalaryList, u"内部借发费用清单"},
    Printed{SalarySummary, u"内部借、发款汇总表"},
    Printed{EquipmentContract, u"设备租赁合同"},
    Printed{MachineryContract, u"机具租赁合同"},
    Printed{DeviceExpense, u"大型设备内部杂费管理"},
};

} // namespace printedtemplates
