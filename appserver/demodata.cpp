#include "demodata.h"

#include <QDate>
#include <QStringList>

// Decimal values are given as text so that no binary fraction reaches a
// numeric column.
//
// Telephone numbers are made so that no subscriber can hold them: a local number never
// starts with 0 (it is the trunk prefix), and no mobile range starts with 10.

namespace
{

// Rows of one table: the columns once, then one value list per row.
struct TableRows {
    const char *table;
    QStringList columns;
    QList<QVariantList> rows;
};

QList<SeedStatement> inserts(const QList<TableRows> &tables)
{
    QList<SeedStatement> out;
    for (const TableRows &t : tables) {
        const QString sql = QStringLiteral("insert into %1 (%2) values (:%3)")
                                .arg(QLatin1String(t.table), t.columns.join(QStringLiteral(", ")),
                                     t.columns.join(QStringLiteral(", :")));
        for (const QVariantList &row : t.rows) {
            QVariantMap params;
            for (qsizetype i = 0; i < t.columns.size(); ++i)
                params.insert(t.columns.at(i), row.at(i));
            out << SeedStatement{sql, params};
        }
    }
    return out;
}

const QList<TableRows> &requiredTables()
{
    static const QList<TableRows> tables{
        // The one settings row; the administrator's password is set at the first login.
        {"gs_tz",
         {"gsbh",   "gsmc",     "jsfs",      "tzzf",   "yjbfb",  "znj",  "znjkssj",
          "zdtzfs", "ywtcfbfb", "ywtcfjsfs", "jszq",   "clyf",   "scf",  "xcf",
          "df",     "yszddw",   "kscl",      "tzqsrq", "is_csh", "djgx", "htgx"},
         {{1, "", 0, "0", "0", "0", 1, 0, "0", 0, 1, "0", "0", "0", "0", "0", 0, 0, 1, 0, 0}}},
        // Payment method 1 is the one the final settlement books; it may not be deleted.
        {"sffs", {"bh", "sffs_mc", "is_delete"}, {{1, "现金", 0}}},
        {"dw",
         {"bh", "dwmc"},
         {{1, "米"},
          {2, "根"},
          {3, "个"},
          {4, "块"},
          {5, "平方米"},
          {6, "吨"},
          {7, "套"},
          {8, "台"}}},
    };
    return tables;
}

SeedStatement demoCompany()
{
    return {QStringLiteral("update gs_tz set gsmc = :gsmc, gsdz = :gsdz, gsdh = :gsdh, "
                           "gscz = :gscz, gsfrdb = :gsfrdb, tzzf = :tzzf, yjbfb = :yjbfb, "
                           "znj = :znj, znjkssj = :znjkssj, ywtcfbfb = :ywtcfbfb, clyf = :clyf, "
                           "scf = :scf, xcf = :xcf, yszddw = :yszddw where gsbh = :gsbh"),
            {{"gsbh", 1},
             {"gsmc", "南京瑞丰建筑设备租赁有限公司"},
             {"gsdz", "南京市江宁区秣陵街道瑞丰路18号"},
             {"gsdh", "025-06100888"},
             {"gscz", "025-06100889"},
             {"gsfrdb", "邵启明"},
             {"tzzf", "0.2"},
             {"yjbfb", "0.3"},
             {"znj", "0.0005"},
             {"znjkssj", 10},
             {"ywtcfbfb", "0.05"},
             {"clyf", "30"},
             {"scf", "10"},
             {"xcf", "10"},
             {"yszddw", "5"}}};
}

const QString jiangbeiSite = QStringLiteral("南京市江北新区锦程大道266号");
const QString pukouDepot = QStringLiteral("南京市浦口区江浦街道禾润路9号");
const QString truck = QStringLiteral("苏A3D286");

QList<TableRows> catalogueTables()
{
    return {
        {"ck",
         {"ck_bh", "ckbh", "ckmc", "cgy", "ckdh", "ckdz"},
         {{1, "CK45352604167", "江宁总仓", "刘芳", "025-06100890",
           "南京市江宁区秣陵街道瑞丰路18号"},
          {2, "CK45352604823", "浦口分仓", "王磊", "025-06200266", pukouDepot}}},
        // Material 4 is an equipment model: its rent is per day (530 a day, about 16000 a
        // month), entered with the month as its period unit (cl_sb.js_dw 2).
        {"clmc",
         {"cl_bh", "clmc", "fldw", "jsdw", "cljz", "rzj", "sbht"},
         {{1, "钢管", "根", "米", "18", "0.012", 1},
          {2, "扣件", "个", "个", "6", "0.006", 1},
          {3, "钢模板", "块", "平方米", "120", "0.08", 1},
          {4, "塔式起重机", "台", "台", "380000", "530", 2},
          {5, "可调顶托", "根", "根", "35", "0.02", 1},
          {6, "钢跳板", "块", "块", "80", "0.05", 1}}},
        {"clbz",
         {"clgg_bh", "cl_bh", "clgg", "cs", "zl", "rj"},
         {{1, 1, "Φ48×3.0×6m", "6", "3.33", "GG6"},
          {2, 1, "Φ48×3.0×4m", "4", "3.33", "GG4"},
          {3, 1, "Φ48×3.0×3m", "3", "3.33", "GG3"},
          {4, 2, "直角扣件", "1", "1.25", "KJZ"},
          {5, 2, "旋转扣件", "1", "1.46", "KJX"},
          {6, 2, "对接扣件", "1", "1.6", "KJD"},
          {7, 3, "P3015", "0.45", "39", "P3015"},
          {8, 3, "P2015", "0.3", "39", "P2015"},
          {9, 3, "P1015", "0.15", "39", "P1015"},
          {10, 4, "QTZ63", "1", "1", "QTZ63"},
          {11, 1, "Φ48×3.0×1.5m", "1.5", "3.33", "GG15"},
          {12, 3, "P3012", "0.36", "39", "P3012"},
          {13, 5, "T38×600", "1", "5.2", "DT6"},
          {14, 6, "3000×250×50", "1", "18.5", "TB3"}}},
        {"cl_sb", {"bh", "cl_bh", "js_dw", "jcf", "pzh"}, {{1, 4, 2, "12000", "SB2023-017"}}},
        {"device_hao",
         {"device_bh", "device_no", "deice_glr", "rq", "cjmc", "lxdh", "cl_bh"},
         {{1, "HT-QTZ63-01", "王磊", QDate(2023, 5, 18), "长沙华岳起重机械有限公司",
           "0731-06300000", 4}}},
        {"nbyfbz",
         {"dq_bh", "qymc", "yf"},
         {{1, "江宁区", "25"}, {2, "浦口区", "35"}, {3, "鼓楼区", "30"}}},
        {"yscl",
         {"cl_bh", "cz", "cph", "cdw", "ylf", "tcf", "fwfxj"},
         {{1, "赵春林", truck, "10", "800", "200", "0.05"},
          {2, "孙海波", "苏A8K517", "15", "1200", "300", "0.05"}}},
        {"sffs", {"bh", "sffs_mc", "is_delete"}, {{2, "银行转账", 1}, {3, "支票", 1}}},
        {"zflb", {"zflb_bh", "zflb"}, {{1, "丢失赔偿"}, {2, "维修费"}, {3, "清理费"}}},
        // Positions 1-4 order the fee columns of the return bills.
        {"zflx",
         {"bh", "zflx", "zflb_bh", "sfzdjs", "wz"},
         {{1, "丢失", 1, "否", 1},
          {2, "弯曲校直", 2, "件数（同收料件数）", 2},
          {3, "除锈刷漆", 2, "件数乘每件单位数量", 3},
          {4, "清灰", 3, "件数（同收料件数）", 4}}},
        {"xlbz",
         {"bh", "cl_bh", "lx_bh", "xljg", "dw_bh"},
         {{1, 1, 1, "18", 2},
          {2, 1, 2, "2.5", 2},
          {3, 2, 1, "6", 3},
          {4, 3, 1, "120", 4},
          {5, 5, 1, "35", 2},
          {6, 5, 3, "1.5", 2},
          {7, 6, 1, "80", 4},
          {8, 6, 4, "2", 4}}},
    };
}

QList<TableRows> partyTables()
{
    return {
        {"khda",
         {"kh_bh", "khdm", "khqc", "khjc", "khlx", "dwxz", "xydj", "frdb", "dwdh1", "dwdz", "lxr",
          "lxrsj"},
         {{1, "KH45352610375", "南京宁泰建工集团有限公司", "宁泰建工", 0, "国有企业", 1, "邵振邦",
           "025-06310101", "南京市鼓楼区汇成路168号", "陈立群", "10000101001"},
          {2, "KH45352610911", "江苏禾信建筑劳务有限公司", "禾信劳务", 0, "私人企业", 2, "钱立平",
           "025-06310202", "南京市雨花台区云锦路101号", "钱立平", "10000101002"},
          {3, "KH45352611468", "上海申泽钢管租赁有限公司", "申泽租赁", 5, "私人企业", 1, "周启华",
           "021-06310303", "上海市宝山区沪丰北路1288号", "周启华", "10000101003"},
          {4, "KH45352612148", "南京宁川市政工程有限公司", "宁川市政", 0, "国有企业", 1, "吴文斌",
           "025-06310404", "南京市秦淮区秦川路218号", "黄晓峰", "10000101004"},
          {5, "KH45352612185", "江苏华屹建设工程有限公司", "华屹建设", 0, "私人企业", 2, "徐明远",
           "025-06310505", "南京市江宁区汇景路66号", "徐明远", "10000101005"},
          {6, "KH45352612222", "扬州鸿源钢模租赁站", "鸿源钢模", 5, "私人企业", 3, "朱长顺",
           "0514-06310606", "扬州市邗江区汇邦路88号", "朱长顺", "10000101006"},
          {7, "KH45352612259", "苏州金澜装饰工程有限公司", "金澜装饰", 7, "集体企业", 1, "倪东升",
           "0512-06310707", "苏州市工业园区澜湾路99号", "马秀云", "10000101007"},
          {8, "KH45352612296", "南通启程建工集团有限公司", "启程建工", 0, "集体企业", 1, "耿立成",
           "0513-06310808", "南通市通州区启程路34号", "李卫民", "10000101008"},
          {9, "KH45352612333", "镇江润江路桥工程有限公司", "润江路桥", 0, "国有企业", 2, "蒋宏亮",
           "0511-06310909", "镇江市润州区润江路9号", "丁立勇", "10000101009"},
          {10, "KH45352612370", "安徽皖衡建设集团有限公司", "皖衡建设", 0, "国有企业", 1, "王厚德",
           "0551-06311010", "合肥市蜀山区皖衡路459号", "汪明洋", "10000101010"},
          {11, "KH45352612407", "常州天和建筑劳务有限公司", "天和劳务", 0, "私人企业", 4, "沈晓明",
           "0519-06311111", "常州市天宁区天和路1号", "沈晓明", "10000101011"},
          {12, "KH45352612444", "无锡恒信建材贸易有限公司", "恒信建材", 6, "私人企业", 3, "陆建中",
           "0510-06311212", "无锡市梁溪区恒信路1号", "陆建中", "10000101012"},
          {13, "KH45352612481", "南京东衡工程监理有限公司", "东衡监理", 2, "其它", 2, "郑秋实",
           "025-06311313", "南京市玄武区东衡路280号", "郑秋实", "10000101013"},
          {14, "KH45352612518", "江苏中衡造价咨询事务所", "中衡造价", 1, "私人企业", 3, "孔令文",
           "025-06311414", "南京市建邺区中衡路311号", "孔令文", "10000101014"},
          {15, "KH45352612555", "浙江杭越钢构有限公司", "杭越钢构", 6, "私人企业", 2, "单文杰",
           "0571-06311515", "杭州市上城区越秀路80号", "高云峰", "10000101015"},
          {16, "KH45352612592", "淮安淮润城建开发有限公司", "淮润城建", 0, "国有企业", 2, "韩宗林",
           "0517-06311616", "淮安市清江浦区淮润路22号", "韩宗林", "10000101016"},
          {17, "KH45352612629", "盐城恒盛脚手架租赁部", "恒盛租赁", 5, "私人企业", 5, "曹德胜",
           "0515-06311717", "盐城市亭湖区恒盛路48号", "曹德胜", "10000101017"},
          {18, "KH45352612666", "徐州鼎立建设工程有限公司", "鼎立建设", 0, "私人企业", 3, "魏东来",
           "0516-06311818", "徐州市云龙区鼎立路77号", "魏东来", "10000101018"},
          {19, "KH45352612703", "南京宁岳勘察设计院", "宁岳设计", 3, "国有企业", 1, "柏青松",
           "025-06311919", "南京市鼓楼区宁岳路12号", "任晓静", "10000101019"},
          {20, "KH45352612740", "连云港海城建筑安装有限公司", "海城建安", 0, "外商合资", 4,
           "牛振宇", "0518-06312020", "连云港市海州区海城路36号", "牛振宇", "10000101020"}}},
        {"rsda",
         {"rs_bh", "rydm", "xm", "xb", "csrq", "jg", "bm", "zw", "yddh"},
         {{1, "RS04535261201", "张伟", 1, QDate(1985, 6, 12), "江苏南京", "业务部", "业务经理",
           "10000102001"},
          {2, "RS04535261388", "刘芳", 2, QDate(1990, 9, 23), "江苏扬州", "仓储部", "仓库管理员",
           "10000102002"},
          {3, "RS04535261522", "王磊", 1, QDate(1982, 3, 8), "江苏南京", "设备部", "设备主管",
           "10000102003"},
          {4, "RS04535261647", "李娜", 2, QDate(1993, 11, 2), "安徽合肥", "财务部", "会计",
           "10000102004"},
          {5, "RS04535261790", "陈刚", 1, QDate(1979, 1, 17), "江苏盐城", "运输部", "驾驶员",
           "10000102005"},
          {6, "RS04535261835", "杨静", 2, QDate(1995, 7, 30), "江苏镇江", "业务部", "业务员",
           "10000102006"}}},
    };
}

// Contract 1 leases out to a building site; contract 2 rents material in
// from another leasing company (转租), which allows any return (sl_clxt 4).
QList<TableRows> contractTables()
{
    return {
        {"htkzb",
         {"ht_bh",  "htbh",  "khdabh", "db_bh",   "gcmc", "gcdz",  "lxr",    "lxdh",
          "lxsj",   "gczj",  "htlx",   "sbht",    "jsfs", "jszq",  "tzzf",   "znjqsrq",
          "zdtdfs", "ywfzr", "ywtcf",  "tcfjsfs", "df",   "dq_bh", "sl_clxt"},
         {{1,
           "HT240301001",
           1,
           2,
           "南京江北新区人才公寓二期工程",
           jiangbeiSite,
           "陈立群",
           "025-06320001",
           "10000101001",
           "86000000",
           1,
           1,
           0,
           1,
           "0.2",
           10,
           0,
           "张伟",
           "0.05",
           0,
           "0",
           2,
           0},
          {2,
           "HT240302001",
           3,
           0,
           "申泽租赁钢管扣件租入",
           pukouDepot,
           "周启华",
           "021-06310303",
           "10000101003",
           "0",
           0,
           1,
           0,
           1,
           "0",
           10,
           4,
           "张伟",
           "0",
           0,
           "0",
           0,
           4}}},
        {"htzl",
         {"ht_bh", "qdsj", "czsj", "jssj", "qddd", "scf", "xcf", "clyf", "yszddw", "yjbfb",
          "znjbfb", "czfhts", "chuzfhts", "dbfhts", "bz"},
         {{1, QDate(2024, 3, 1), QDate(2024, 3, 5), QDate(2024, 9, 4), "南京", "10", "10", "30",
           "5", "0.3", "0.0005", 1, 1, 1, 0},
          {2, QDate(2024, 3, 2), QDate(2024, 3, 2), QDate(2024, 12, 31), "上海", "0", "0", "0", "0",
           "0.2", "0", 1, 1, 1, 0}}},
        {"zfbz",
         {"bh", "ht_bh", "cl_bh", "zjjg", "yzlsl", "jz", "mdsl", "js_dw"},
         {{1, 1, 1, "0.012", "10000000", "18", "0", 1},
          {2, 1, 2, "0.006", "10000000", "6", "0", 1},
          {3, 1, 3, "0.08", "10000000", "120", "0", 1},
          {4, 2, 1, "0.009", "10000000", "18", "0", 1},
          {5, 2, 2, "0.004", "10000000", "6", "0", 1}}},
        // Contract 3 prices steel formwork by period, contract 4 holds its own loss and
        // repair prices, contract 5 charges at least 7 days of rent for every issue.
        // One contract per row.
        // clang-format off
        {"htkzb",
         {"ht_bh", "htbh", "khdabh", "db_bh", "gcmc", "gcdz", "lxr", "lxsj", "htlx", "sbht",
          "jsfs", "jszq", "tzzf", "znjqsrq", "zdtdfs", "ywfzr", "ywtcf", "tcfjsfs", "df",
          "dq_bh", "sl_clxt", "zlztts"},
         {{3, "HT240405001", 2, 0, "雨花软件园三号楼钢模工程", "南京市雨花台区云锦路119号",
           "钱立平", "10000101002", 1, 1, 0, 1, "0.2", 10, 0, "张伟", "0.05", 0, "0", 1, 2, 0},
          {4, "HT240510001", 1, 0, "河西金融城二期", "南京市建邺区中衡路388号", "陈立群",
           "10000101001", 1, 1, 2, 2, "0.2", 10, 3, "张伟", "0.05", 0, "0.5", 1, 0, 0},
          {5, "HT240601001", 2, 1, "仙林大学城体育馆", "南京市栖霞区学海路1号", "钱立平",
           "10000101002", 1, 1, 0, 1, "0.2", 10, 0, "张伟", "0.05", 0, "0", 3, 1, 7}}},
        // clang-format on
        {"htzl",
         {"ht_bh", "qdsj", "czsj", "jssj", "qddd", "scf", "xcf", "clyf", "yszddw", "yjbfb",
          "znjbfb", "czfhts", "chuzfhts", "dbfhts", "bz"},
         {{3, QDate(2024, 4, 5), QDate(2024, 4, 8), QDate(2024, 10, 7), "南京", "10", "10", "30",
           "5", "0.3", "0.0005", 1, 1, 1, 0},
          {4, QDate(2024, 5, 10), QDate(2024, 5, 12), QDate(2024, 11, 11), "南京", "10", "10", "30",
           "5", "0.3", "0.0005", 1, 1, 1, 0},
          {5, QDate(2024, 6, 1), QDate(2024, 6, 3), QDate(2024, 9, 2), "南京", "10", "10", "30",
           "5", "0.3", "0.0005", 1, 1, 1, 0}}},
        {"zfbz",
         {"bh", "ht_bh", "cl_bh", "zjjg", "yzlsl", "jz", "mdsl", "js_dw"},
         {{6, 3, 3, "0.08", "10000000", "120", "0", 1},
          {7, 3, 1, "0.012", "10000000", "18", "0", 1},
          {8, 4, 1, "0.011", "10000000", "18", "0", 1},
          {9, 4, 2, "0.0055", "10000000", "6", "0", 1},
          {10, 5, 1, "0.012", "10000000", "18", "0", 1},
          {11, 5, 2, "0.006", "10000000", "6", "0", 1}}},
        {"fdzfbz",
         {"bh", "ht_bh", "cl_bh", "zjjg", "yzlsl", "jz", "mdsl", "js_dw", "ksrq", "jsrq"},
         {{1, 3, 3, "0.08", "10000000", "120", "0", 1, QDate(2024, 4, 8), QDate(2024, 6, 30)},
          {2, 3, 3, "0.07", "10000000", "120", "0", 1, QDate(2024, 7, 1), QDate(2024, 12, 31)}}},
        {"zxpcbz",
         {"bh", "ht_bh", "xl_bh", "xljg"},
         {{1, 4, 1, "16"}, {2, 4, 2, "2"}, {3, 4, 3, "5.5"}}},
        {"fdzxpcbz", {"bh", "ht_bh", "xl_bh", "xljg"}, {{1, 3, 4, "110"}}},
        // Contract 6 was signed but never used, and closed by its final settlement on its
        // lease end: the statement of its one price row, the receipt "支付所有费用" of 0.
        // clang-format off
        {"htkzb",
         {"ht_bh", "htbh", "khdabh", "gcmc", "gcdz", "lxr", "htlx", "sbht", "jsfs", "jszq",
          "tzzf", "znjqsrq", "dq_bh", "sl_clxt", "zjs", "js_rq", "jsr", "jsfy", "yjfy",
          "js_zccljz", "js_zljz", "js_zczf", "js_cyj"},
         {{6, "HT240701001", 2, "仙林大学城体育馆看台", "南京市栖霞区学海路1号", "钱立平", 1, 1,
           0, 1, "0.2", 10, 3, 1, 1, QDate(2024, 8, 31), "张伟", "0", "0", 1, 1, 0, 0}}},
        // clang-format on
        {"htzl",
         {"ht_bh", "qdsj", "czsj", "jssj", "qddd", "scf", "xcf", "clyf", "yjbfb", "znjbfb"},
         {{6, QDate(2024, 7, 1), QDate(2024, 7, 1), QDate(2024, 8, 31), "南京", "10", "10", "30",
           "0.3", "0.0005"}}},
        {"zfbz",
         {"bh", "ht_bh", "cl_bh", "zjjg", "yzlsl", "jz", "mdsl", "js_dw"},
         {{12, 6, 1, "0.012", "10000000", "18", "0", 1}}},
        {"zjzqd",
         {"ht_bh", "sn_no", "sz", "lb", "clmc", "strsl", "dj", "jh", "hj"},
         {{6, 0, "应收", "租费", "钢管租费", "", "0.012", "0", "0"}}},
    };
}

// The first issue bill weighs 20.726 t; the return bill 4.996 t, charged at the
// contract's minimum of 5 t. Internal freight at 35 元/t, the rate of region 2. The second and
// third issue bills start contracts 3 and 4 (8.1045 t and 6.578 t, 25 元/t of region 1).
QList<TableRows> billTables()
{
    return {
        {"fldzz",
         {"dj_bh", "fldzbh", "rq", "clrq", "kpr", "fhr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf",
          "cld", "zxd", "Cph", "dj_lx"},
         {{1, "FL240305001", QDate(2024, 3, 5), QDate(2024, 3, 5), "张伟", "刘芳", 1, 1, "首批发料",
           "621.78", "207.26", "207.26", 0, 0, truck, 0},
          {2, "FL240408001", QDate(2024, 4, 8), QDate(2024, 4, 8), "张伟", "刘芳", 1, 3,
           "钢模板首批", "243.14", "81.04", "0", 0, 0, truck, 0},
          {3, "FL240512001", QDate(2024, 5, 12), QDate(2024, 5, 12), "张伟", "王磊", 2, 4,
           "首批发料", "197.34", "65.78", "0", 0, 0, truck, 0}}},
        {"fldmxz",
         {"bh", "dj_bh", "clgg_bh", "sl"},
         {{1, 1, 1, 500},
          {2, 1, 2, 300},
          {3, 1, 4, 2000},
          {4, 1, 5, 500},
          {5, 1, 7, 200},
          {6, 2, 7, 300},
          {7, 2, 8, 200},
          {8, 2, 11, 100},
          {9, 3, 2, 400},
          {10, 3, 4, 1000}}},
        {"sldzz",
         {"dj_bh", "sldbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph"},
         {{1, "SL240410001", QDate(2024, 4, 10), "张伟", "刘芳", 1, 1, "部分退还", "150", "50",
           "50", 0, 0, truck}}},
        {"sldmxz", {"dj_bh", "bh", "clgg_bh", "sl", "xld"}, {{1, 0, 1, 200, 0}, {1, 1, 4, 800, 0}}},
        // Five 6 m tubes lost on site, paid at the contract's unit value; the receipt of kind 1
        // under the loss bill's number takes them off the contract. Thirty couplers of contract
        // 4 never came back and were written off for a fee: the receipt of kind 2 under the
        // write-off's number.
        {"sldzz",
         {"dj_bh", "sldbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "dj_lx"},
         {{2, "TP240420001", QDate(2024, 4, 20), "张伟", "刘芳", 1, 1, "工地丢失", 1},
          {3, "zs240920001", QDate(2024, 9, 20), "张伟", QVariant(), 2, 4, "折算收料", 2}}},
        {"sldmxz", {"dj_bh", "bh", "clgg_bh", "sl", "xld"}, {{2, 0, 1, 5, 0}, {3, 0, 4, 30, 0}}},
        {"tpdzz",
         {"dj_bh", "tpbh", "ht_bh", "rq", "kpr", "jsr", "ck_bh", "bz", "sld_dj_bh"},
         {{1, "TP240420001", 1, QDate(2024, 4, 20), "张伟", "刘芳", 1, "工地丢失", 2}}},
        {"tpdmxz", {"dj_bh", "clgg_bh", "js", "tpjg"}, {{1, 1, 5, "18"}}},
        {"nbys",
         {"bh", "rq", "djbh", "zl", "yf", "ysmdd", "cph", "dj_bh", "djlx"},
         {{1, QDate(2024, 3, 5), "FL240305001", "20.726", "725.41", jiangbeiSite, truck, 1, "FL"},
          {2, QDate(2024, 4, 10), "SL240410001", "4.996", "174.86", jiangbeiSite, truck, 1, "SL"},
          {3, QDate(2024, 4, 8), "FL240408001", "8.1045", "202.61", "南京市雨花台区云锦路119号",
           truck, 2, "FL"},
          {4, QDate(2024, 5, 12), "FL240512001", "6.578", "164.45", "南京市建邺区中衡路388号",
           truck, 3, "FL"}}},
        // Tubes and couplers bought from 申泽 and couplers sold to 华屹, neither under a contract;
        // a transfer of 6 m tubes from 江宁总仓 to 浦口分仓 with the in bill its save wrote; a
        // count of 浦口分仓 that found 2 of its 6 m tubes missing.
        {"gmrkd",
         {"dj_bh", "rkdbh", "rq", "kh_bh", "ht_bh", "is_jsdyzf", "sly", "ck_bh", "kpr", "bz", "yf",
          "scf", "xcf", "dq_bh"},
         {{1, "GM240301001", QDate(2024, 3, 1), 3, 0, 0, "刘芳", 1, "张伟", "新购钢管扣件", "0",
           "0", "0", 0}}},
        {"gmrkdmxz", {"dj_bh", "clgg_bh", "sl", "dj"}, {{1, 1, 1000, "19.5"}, {1, 4, 3000, "5.8"}}},
        {"csdzz",
         {"dj_bh", "csdbh", "rq", "kh_bh", "ht_bh", "is_jsdyzf", "fly", "ck_bh", "kpr", "bz", "yf",
          "scf", "xcf", "dq_bh"},
         {{1, "CS240615001", QDate(2024, 6, 15), 5, 0, 0, "刘芳", 1, "张伟", "旧扣件出售", "0", "0",
           "0", 0}}},
        {"csdmxz", {"dj_bh", "clgg_bh", "sl", "dj"}, {{1, 5, 200, "4.25"}}},
        {"dbdzz",
         {"dj_bh", "dbdbh", "rq", "db_lx", "ck_bh", "ckck_bh", "fhr", "dq_bh", "bz", "kpr",
          "dcd_dj_bh"},
         {{1, "TB240501001", QDate(2024, 5, 1), 1, 1, -1, "刘芳", 0,
           "调往浦口【直接出库到】浦口分仓", "张伟", 0},
          {2, "TB240501002", QDate(2024, 5, 1), 2, 2, -1, "刘芳", 0,
           "由调拨单【TB240501001】直接出库自动生成单据", "张伟", 1}}},
        {"dbdmxz", {"dj_bh", "clgg_bh", "sl"}, {{1, 1, 100}, {2, 1, 100}}},
        {"pcdzz",
         {"dj_bh", "pcdbh", "rq", "pzh", "ck_bh", "pcr", "pc_fs", "bz", "kpr"},
         {{1, "PD240630001", QDate(2024, 6, 30), "", 2, "王磊", 0, "半年盘点", "张伟"}}},
        {"pcdmxz", {"dj_bh", "clgg_bh", "zm_sl", "kc_sl", "sy_sl"}, {{1, 1, 100, 98, -2}}},
        {"jf",
         {"jf_bh", "bzh", "ht_bh", "jfrq", "szfs", "fy_lx", "sffs", "fy", "qr", "kpr", "bz"},
         {{1, "JF240410001", 1, QDate(2024, 4, 10), 1, 1, 1, "5000", 0, "张伟", "三月份租费"},
          {9, "7777777", 6, QDate(2024, 8, 31), 1, 1, 1, "0", 0, "张伟", "支付所有费用"}}},
        {"clzsgl",
         {"dj_bh", "zsdbh", "rq", "kpr", "ck_bh", "ht_bh", "sld_dj_bh", "zcthd_dj_bh"},
         {{1, "zs240920001", QDate(2024, 9, 20), "张伟", 2, 4, 3, 0}}},
        {"clzsglmxz",
         {"bh", "Fdj_bh", "dj_bh", "sl", "dj", "lx", "clgg_bh"},
         {{1, 1, 1, "30", "6", 2, 4}}},
        {"clzsglFlb",
         {"f_dj_bh", "dj_bh", "fymc", "sl", "dj", "fy"},
         {{1, 1, "扣件", "30", "6", "180"}}},
        // Contract 4 takes back 100 tubes and 200 couplers with their loss and repair fees
        // (1.582 t, freight at the 5 t minimum), and leaves 50 tubes in storage; 江宁装卸队
        // unloads both, 宁安维修队 repairs the tubes.
        {"nblwhtzl",
         {"nbht_bh", "nblwhtbh", "fbf", "cbf", "kssj", "jssj", "ht_lx"},
         {{1, "NB240101001", "江宁物资租赁站", "宁安维修队", QDate(2024, 1, 1), QDate(2024, 12, 31),
           1}}},
        {"sldzz",
         {"dj_bh", "sldbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph"},
         {{4, "SL240801001", QDate(2024, 8, 1), "张伟", "王磊", 2, 4, "工地退料", "150", "0",
           "15.82", 0, 2, truck}}},
        {"sldmxz", {"dj_bh", "bh", "clgg_bh", "sl", "xld"}, {{4, 0, 2, 100, 1}, {4, 1, 4, 200, 0}}},
        // Cleaning couplers has no price standard: the loss lists show it without price or unit.
        {"sldxlclmx",
         {"dj_bh", "mx_bh", "clgg_bh", "xlbz_bh", "sl", "xld"},
         {{4, 0, 2, 1, "2", 1},
          {4, 0, 2, 2, "100", 1},
          {4, 1, 4, 1, "5", 0},
          {4, 1, 4, 4, "200", 0}}},
        {"nbys",
         {"bh", "rq", "djbh", "zl", "yf", "ysmdd", "cph", "dj_bh", "djlx"},
         {{5, QDate(2024, 8, 1), "SL240801001", "1.582", "39.55", "南京市建邺区中衡路388号", truck,
           4, "SL"}}},
        {"zcdzz",
         {"dj_bh", "zcdbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph"},
         {{1, "ZC240815001", QDate(2024, 8, 15), "张伟", "王磊", 2, 4, "工地暂存", "0", "0", "0", 0,
           2, truck}}},
        {"zcdmxz", {"dj_bh", "bh", "clgg_bh", "sl", "xld"}, {{1, 0, 2, 50, 1}}},
        {"zcdxlclmx",
         {"dj_bh", "mx_bh", "clgg_bh", "xlbz_bh", "sl", "xld"},
         {{1, 0, 2, 2, "20", 1}}},
        // Tube and couplers rented in from 申泽 under the sublease contract 2, part of them sent
        // back with ten tubes to straighten; the contract's rates are 0, so are the fees.
        {"zrdzz",
         {"dj_bh", "zrdbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph", "dj_lx"},
         {{1, "ZR240302001", QDate(2024, 3, 2), "张伟", "王磊", 2, 2, "租入钢管扣件", "0", "0", "0",
           0, 0, truck, 0}}},
        {"zrdmxz",
         {"dj_bh", "bh", "clgg_bh", "sl", "xld"},
         {{1, 0, 1, 1000, 0}, {1, 1, 4, 2000, 0}}},
        {"zrghdzz",
         {"dj_bh", "zrghdbh", "rq", "kpr", "fly", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph", "dj_lx"},
         {{1, "GH240620001", QDate(2024, 6, 20), "张伟", "王磊", 2, 2, "归还部分钢管扣件", "0", "0",
           "0", 0, 0, truck, 0}}},
        {"zrghdmxz",
         {"dj_bh", "bh", "clgg_bh", "sl", "xld"},
         {{1, 0, 1, 400, 0}, {1, 1, 4, 800, 0}}},
        {"zrghdxlclmx",
         {"dj_bh", "mx_bh", "xlbz_bh", "clgg_bh", "sl", "xld"},
         {{1, 0, 2, 1, "10", 0}}},
    };
}

// The opening stock of 江宁总仓, bought before the first issue, so that the current stock of
// every material issued from it is what is left of a purchase, not a debt.
QList<TableRows> openingStockTables()
{
    return {
        {"gmrkd",
         {"dj_bh", "rkdbh", "rq", "kh_bh", "ht_bh", "is_jsdyzf", "sly", "ck_bh", "kpr", "bz", "yf",
          "scf", "xcf", "dq_bh"},
         {{2, "GM240220001", QDate(2024, 2, 20), 3, 0, 0, "刘芳", 1, "张伟", "开业备货", "0", "0",
           "0", 0}}},
        {"gmrkdmxz",
         {"dj_bh", "clgg_bh", "sl", "dj"},
         {{2, 2, 1000, "13"},
          {2, 5, 1000, "6.2"},
          {2, 7, 800, "85"},
          {2, 8, 500, "60"},
          {2, 11, 300, "5"}}},
    };
}

// Contract 1 through the summer: an issue and a return or two a month, so that every rent
// statement of its months has rows to show. What goes out of the 6 m tubes comes back.
QList<TableRows> statementMonthsTables()
{
    return {
        {"fldzz",
         {"dj_bh", "fldzbh", "rq", "clrq", "kpr", "fhr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf",
          "cld", "zxd", "Cph", "dj_lx"},
         {{101, "FL240508001", QDate(2024, 5, 8), QDate(2024, 5, 8), "张伟", "刘芳", 1, 1,
           "主体加层", "277.47", "92.49", "92.49", 0, 0, truck, 0},
          {102, "FL240612001", QDate(2024, 6, 12), QDate(2024, 6, 12), "张伟", "刘芳", 1, 1,
           "模板补料", "150.09", "50.03", "50.03", 0, 0, truck, 0},
          {103, "FL240715001", QDate(2024, 7, 15), QDate(2024, 7, 15), "张伟", "刘芳", 1, 1,
           "外架补料", "150", "37.47", "37.47", 0, 2, truck, 0}}},
        {"fldmxz",
         {"bh", "dj_bh", "clgg_bh", "sl"},
         {{101, 101, 1, 300},
          {102, 101, 4, 1200},
          {103, 101, 8, 150},
          {104, 102, 2, 200},
          {105, 102, 5, 400},
          {106, 102, 7, 100},
          {107, 103, 1, 150},
          {108, 103, 4, 600}}},
        {"sldzz",
         {"dj_bh", "sldbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph"},
         {{101, "SL240525001", QDate(2024, 5, 25), "张伟", "刘芳", 1, 1, "退还", "150", "50", "50",
           0, 0, truck},
          {102, "SL240628001", QDate(2024, 6, 28), "张伟", "刘芳", 1, 1, "退还", "150", "50", "50",
           0, 0, truck},
          {103, "SL240730001", QDate(2024, 7, 30), "张伟", "刘芳", 1, 1, "退还", "222.93", "74.31",
           "74.31", 0, 0, truck},
          {104, "SL240820001", QDate(2024, 8, 20), "张伟", "刘芳", 1, 1, "退还", "150", "50", "50",
           0, 0, truck}}},
        {"sldmxz",
         {"dj_bh", "bh", "clgg_bh", "sl", "xld"},
         {{101, 0, 1, 100, 0},
          {101, 1, 4, 500, 0},
          {102, 0, 2, 150, 0},
          {102, 1, 7, 80, 0},
          {102, 2, 8, 50, 0},
          {103, 0, 1, 350, 0},
          {103, 1, 5, 300, 0},
          {104, 0, 4, 900, 0},
          {104, 1, 2, 100, 0},
          {104, 2, 7, 100, 0}}},
        // Their internal freight at 35 元/t, the rate of region 2, on the weight carried.
        {"nbys",
         {"bh", "rq", "djbh", "zl", "yf", "ysmdd", "cph", "dj_bh", "djlx"},
         {{101, QDate(2024, 5, 8), "FL240508001", "9.249", "323.72", jiangbeiSite, truck, 101,
           "FL"},
          {102, QDate(2024, 6, 12), "FL240612001", "5.003", "175.1", jiangbeiSite, truck, 102,
           "FL"},
          {103, QDate(2024, 7, 15), "FL240715001", "3.747", "131.14", jiangbeiSite, truck, 103,
           "FL"},
          {104, QDate(2024, 5, 25), "SL240525001", "2.623", "91.8", jiangbeiSite, truck, 101, "SL"},
          {105, QDate(2024, 6, 28), "SL240628001", "3.987", "139.54", jiangbeiSite, truck, 102,
           "SL"},
          {106, QDate(2024, 7, 30), "SL240730001", "7.431", "260.08", jiangbeiSite, truck, 103,
           "SL"},
          {107, QDate(2024, 8, 20), "SL240820001", "4.212", "147.42", jiangbeiSite, truck, 104,
           "SL"}}},
    };
}

// The salespersons' business fees: 杨静 brings in contracts 4 and 5 at 3 %; the customer of
// contract 1 pays rent month by month, is refunded once and granted a discount; 杨静's
// contract pays once; 张伟 draws a salary, a loan and repays part of it.
QList<SeedStatement> businessFeeRows()
{
    QList<SeedStatement> out;
    for (int ht : {4, 5})
        out << SeedStatement{QStringLiteral("update htkzb set ywfzr=:p,ywtcf=:r where ht_bh=:h"),
                             {{QStringLiteral("p"), QStringLiteral("杨静")},
                              {QStringLiteral("r"), QStringLiteral("0.03")},
                              {QStringLiteral("h"), ht}}};
    // clang-format off
    return out + inserts({
        {"jf",
         {"jf_bh", "bzh", "ht_bh", "jfrq", "szfs", "fy_lx", "sffs", "fy", "qr", "kpr", "bz"},
         {{5701, "JF240510001", 1, QDate(2024, 5, 10), 1, 1, 1, "8000", 0, "张伟", "四月份租费"},
          {5702, "JF240610001", 1, QDate(2024, 6, 10), 1, 1, 1, "6000", 0, "张伟", "五月份租费"},
          {5703, "JF240615001", 1, QDate(2024, 6, 15), 2, 1, 1, "500", 0, "张伟", "多收租费退还"},
          {5704, "JF240710001", 1, QDate(2024, 7, 10), 1, 1, 1, "7000", 0, "张伟", "六月份租费"},
          {5705, "JF240710002", 1, QDate(2024, 7, 10), 1, 6, 1, "300", 0, "张伟", "六月份让利"},
          {5706, "JF240812001", 4, QDate(2024, 8, 12), 1, 1, 1, "4000", 0, "杨静", "首期租费"}}},
        {"jfk",
         {"dj_bh", "djbh", "rs_bh", "rq", "lx", "jh", "jsr", "bz", "kpr"},
         {{5701, "JK240630001", 1, QDate(2024, 6, 30), 1, "3000", "张伟", "六月工资", "刘芳"},
          {5702, "JK240705001", 1, QDate(2024, 7, 5), 2, "2000", "张伟", "借款", "刘芳"},
          {5703, "JK240805001", 1, QDate(2024, 8, 5), 3, "1000", "张伟", "还款", "刘芳"}}},
    });
    // clang-format on
}

// The autumn count of 浦口分仓 found one tube more than the books: a gain beside the summer's
// loss, for the stock-count reports.
QList<TableRows> stockCountGainTables()
{
    return {
        {"pcdzz",
         {"dj_bh", "pcdbh", "rq", "pzh", "ck_bh", "pcr", "pc_fs", "bz", "kpr"},
         {{2, "PD240930001", QDate(2024, 9, 30), "", 2, "王磊", 0, "季度盘点", "张伟"}}},
        {"pcdmxz", {"dj_bh", "clgg_bh", "zm_sl", "kc_sl", "sy_sl"}, {{2, 1, 98, 99, 1}}},
    };
}

// Contract 4's first issue came in bags at its bag price of 0.5, so its statement by material
// name shows a bag fee beside the loading, freight and loss charges of its bills.
QList<SeedStatement> byNameStatementRows()
{
    return {{QStringLiteral("update fldzz set cld = :cld where dj_bh = :dj_bh"),
             {{"cld", 40}, {"dj_bh", 3}}}};
}

// Contract 4's storage over the autumn: couplers and tubes kept in 江宁总仓 for the customer
// and fetched back in parts, so that the storage rent statement of each month has slices
// to the returns and material still in store.
QList<TableRows> storageMonthsTables()
{
    return {
        {"zcdzz",
         {"dj_bh", "zcdbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph"},
         {{101, "ZC240903001", QDate(2024, 9, 3), "张伟", "王磊", 1, 4, "停工暂存", "0", "0", "0",
           0, 0, truck},
          {102, "ZC241025001", QDate(2024, 10, 25), "张伟", "王磊", 1, 4, "工地暂存", "0", "0", "0",
           0, 0, truck}}},
        {"zcdmxz",
         {"dj_bh", "bh", "clgg_bh", "sl", "xld"},
         {{101, 0, 4, 100, 0}, {101, 1, 1, 40, 0}, {102, 0, 2, 20, 0}}},
        {"zcthdzz",
         {"dj_bh", "zcthdbh", "rq", "ht_bh", "fly", "ck_bh", "bz", "kpr", "jsr", "dj_lx"},
         {{101, "ZT240920001", QDate(2024, 9, 20), 4, "王磊", 2, "复工取回", "张伟", "陈立群", 0},
          {102, "ZT241012001", QDate(2024, 10, 12), 4, "王磊", 1, "复工取回", "张伟", "陈立群",
           0}}},
        {"zcthdmxz",
         {"bh", "dj_bh", "clgg_bh", "sl"},
         {{101, 101, 2, 30}, {102, 102, 4, 60}, {103, 102, 1, 20}}},
    };
}

// Contract 58 bills every three months: 4 m tubes and swivel couplers out in July (0.9452 t),
// part of the tubes back in October (0.2664 t, charged at the 5 t minimum), a September suspension
// credited on the tubes, and rent paid in August, October and December with a rent discount, so
// that the lease cost statistics show a cycle's late fee beside receipts of several months.
QList<TableRows> threeMonthCycleTables()
{
    return {
        // clang-format off
        {"htkzb",
         {"ht_bh", "htbh", "khdabh", "gcmc", "gcdz", "lxr", "lxdh", "htlx", "sbht", "jsfs",
          "jszq", "tzzf", "znjqsrq", "zdtdfs", "ywfzr", "ywtcf", "tcfjsfs", "df", "dq_bh",
          "sl_clxt"},
         {{58, "HT240702001", 2, "江宁瑞景广场商业街", "南京市江宁区瑞景路68号", "钱立平",
           "025-06320058", 1, 1, 0, 3, "0.2", 10, 0, "", "0", 0, "0", 1, 0}}},
        // clang-format on
        {"htzl",
         {"ht_bh", "qdsj", "czsj", "jssj", "qddd", "scf", "xcf", "clyf", "yszddw", "yjbfb",
          "znjbfb", "czfhts", "chuzfhts", "dbfhts", "bz"},
         {{58, QDate(2024, 7, 1), QDate(2024, 7, 2), QDate(2025, 1, 1), "南京", "10", "10", "30",
           "5", "0.3", "0.0005", 1, 1, 1, 0}}},
        {"zfbz",
         {"bh", "ht_bh", "cl_bh", "zjjg", "yzlsl", "jz", "mdsl", "js_dw"},
         {{58, 58, 1, "0.012", "10000000", "18", "0", 1},
          {59, 58, 2, "0.006", "10000000", "6", "0", 1}}},
        {"fldzz",
         {"dj_bh", "fldzbh", "rq", "clrq", "kpr", "fhr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf",
          "cld", "zxd", "Cph", "dj_lx"},
         {{58, "FL240702001", QDate(2024, 7, 2), QDate(2024, 7, 2), "张伟", "刘芳", 1, 58,
           "首批发料", "150", "9.45", "9.45", 0, 0, truck, 0}}},
        {"fldmxz", {"bh", "dj_bh", "clgg_bh", "sl"}, {{58, 58, 2, 60}, {59, 58, 5, 100}}},
        {"sldzz",
         {"dj_bh", "sldbh", "rq", "kpr", "slr", "ck_bh", "ht_bh", "bz", "yf", "scf", "xcf", "cld",
          "zxd", "Cph"},
         {{58, "SL241010001", QDate(2024, 10, 10), "张伟", "刘芳", 1, 58, "部分退还", "150", "50",
           "50", 0, 0, truck}}},
        {"sldmxz", {"dj_bh", "bh", "clgg_bh", "sl", "xld"}, {{58, 0, 2, 20, 0}}},
        {"nbys",
         {"bh", "rq", "djbh", "zl", "yf", "ysmdd", "cph", "dj_bh", "djlx"},
         {{58, QDate(2024, 7, 2), "FL240702001", "0.9452", "23.63", "南京市江宁区瑞景路68号", truck,
           58, "FL"},
          {59, QDate(2024, 10, 10), "SL241010001", "0.2664", "6.66", "南京市江宁区瑞景路68号",
           truck, 58, "SL"}}},
        {"ptdzz",
         {"dj_bh", "ht_bh", "rq", "kpr", "kssj", "jssj", "ptsfbl"},
         {{58, 58, QDate(2024, 9, 30), "张伟", QDate(2024, 9, 1), QDate(2024, 9, 30), "1"}}},
        {"ptdmxz", {"dj_bh", "cl_bh", "ptfy"}, {{58, 1, "-36"}}},
        {"jf",
         {"jf_bh", "bzh", "ht_bh", "jfrq", "szfs", "fy_lx", "sffs", "fy", "qr", "kpr", "bz"},
         {{5801, "JF240805001", 58, QDate(2024, 8, 5), 1, 1, 1, "600", 0, "张伟", "七月份租费"},
          {5802, "JF241012001", 58, QDate(2024, 10, 12), 1, 1, 1, "900", 0, "张伟", "三季度租费"},
          {5803, "JF241220001", 58, QDate(2024, 12, 20), 1, 1, 1, "800", 0, "张伟", "四季度租费"},
          {5804, "JF241220002", 58, QDate(2024, 12, 20), 1, 6, 1, "50", 0, "张伟", "租费让利"}}},
    };
}

// The large equipment: a second model (a construction hoist rented by the day) with two
// devices, beside the crane's; the crane let to a fellow leasing company for the science-park
// site under an equipment contract; the expense types and a season of expenses.
QList<TableRows> equipmentTables()
{
    return {
        {"clmc",
         {"cl_bh", "clmc", "fldw", "jsdw", "cljz", "rzj", "sbht", "is_delete"},
         {{62, "施工升降机", "台", "台", "260000", "420", 2, 0}}},
        {"clbz",
         {"clgg_bh", "cl_bh", "clgg", "cs", "zl", "rj", "is_delete"},
         {{62, 62, "SC200/200", "1", "1", "SJJ", 0}}},
        {"cl_sb", {"bh", "cl_bh", "js_dw", "jcf", "pzh"}, {{62, 62, 1, "6000", "SB2024-003"}}},
        {"device_hao",
         {"device_bh", "device_no", "deice_glr", "rq", "cjmc", "lxdh", "cl_bh"},
         {{62, "SJJ-SC200-01", "刘芳", QDate(2024, 2, 20), "江苏华建升降机制造有限公司",
           "0512-06400000", 62},
          {63, "SJJ-SC200-02", "刘芳", QDate(2024, 2, 20), "江苏华建升降机制造有限公司",
           "0512-06400000", 62}}},
        {"htkzb",
         {"ht_bh",   "htbh", "khdabh", "db_bh",   "gcmc",   "gcdz",    "lxr",    "lxdh",  "lxsj",
          "htlx",    "sbht", "jsfs",   "jszq",    "tzzf",   "znjqsrq", "zdtdfs", "ywfzr", "ywtcf",
          "tcfjsfs", "df",   "dq_bh",  "sl_clxt", "zlztts", "gczj",    "zt"},
         {{62,
           "HT260062",
           3,
           0,
           "申泽租赁塔吊转租（江宁瑞景研发楼）",
           "南京市江宁区瑞景路9号",
           "吴振宇",
           "021-06310388",
           "10000101088",
           0,
           2,
           0,
           1,
           "0.2",
           10,
           0,
           "",
           "0.05",
           0,
           "0",
           0,
           0,
           0,
           "0",
           0}}},
        {"htzl",
         {"ht_bh", "qdsj", "czsj", "jssj", "qddd", "scf", "xcf", "clyf", "yszddw", "yjbfb",
          "znjbfb", "czfhts", "chuzfhts", "dbfhts", "bz"},
         {{62, QDate(2024, 6, 1), QDate(2024, 6, 3), QDate(2024, 9, 3), "南京", "0", "0", "0", "0",
           "0.3", "0.0005", 1, 1, 1, 0}}},
        {"zfbz",
         {"bh", "ht_bh", "cl_bh", "zjjg", "yzlsl", "jz", "js_dw"},
         {{62, 62, 4, "530", "1", "380000", 2}}},
        {"dev_ice",
         {"id", "ht_bh", "device_bh", "device_clgg_bh", "device_tech", "tczf", "yj", "fkfs", "gz",
          "rs", "ghdz", "hhdz", "ysfs", "yt"},
         {{62, 62, 1, 4, "完好", "12000", "50000", 2, "350", 2, "江宁总仓", "江宁总仓", "汽车运输",
           "研发楼主体施工"}}},
        {"device_cflx", {"bh", "zflx"}, {{62, "折旧费"}, {63, "维修费"}, {64, "操作工工资"}}},
        {"device_cf",
         {"bh", "pzh", "rq", "cflx", "fy", "bz", "device_bh"},
         {{62, "JF240630062", QDate(2024, 6, 30), 62, "3200", "六月折旧", 1},
          {63, "JF240630063", QDate(2024, 6, 30), 64, "10500", "六月操作工工资", 1},
          {64, "JF240715064", QDate(2024, 7, 15), 63, "1860.5", "更换钢丝绳", 1},
          {65, "JF240731065", QDate(2024, 7, 31), 62, "3200", "七月折旧", 1},
          {66, "JF240731066", QDate(2024, 7, 31), 62, "1800", "七月折旧", 62},
          {67, "JF240812067", QDate(2024, 8, 12), 63, "640", "限位器检修", 63}}},
    };
}

// Customer receipts and payments beside the rent receipts: a deposit taken, the same
// deposit paid back, and a discount on the sundry fees, all on contract 1.
QList<TableRows> receiptVoucherTables()
{
    return {
        {"jf",
         {"jf_bh", "bzh", "ht_bh", "jfrq", "szfs", "fy_lx", "sffs", "fy", "qr", "kpr", "bz"},
         {{5901, "JF240305001", 1, QDate(2024, 3, 5), 1, 2, 2, "1000", 0, "张伟", "材料押金"},
          {5902, "JF240920001", 1, QDate(2024, 9, 20), 2, 3, 2, "1000", 0, "张伟", "退还押金"},
          {5903, "JF240920002", 1, QDate(2024, 9, 20), 1, 7, 1, "120", 0, "张伟", "杂费让利"}}},
    };
}

// Contract 3 prices its scaffolding by two dated periods: a rent receipt in the summer, so
// that its date-tiered statements by name stand beside what was paid.
QList<TableRows> tieredStatementTables()
{
    return {
        {"jf",
         {"jf_bh", "bzh", "ht_bh", "jfrq", "szfs", "fy_lx", "sffs", "fy", "qr", "kpr", "bz"},
         {{5122, "JF240720001", 3, QDate(2024, 7, 20), 1, 1, 1, "3000", 0, "张伟", "上半年租费"}}},
    };
}

// The internal accounts: the repair team's fee standards, a loading team under contract with
// its prices per piece and per unit, a reward or penalty of each role kind, and 刘芳's
// salary, loan and repayment.
QList<TableRows> internalAccountsTables()
{
    return {
        {"nblwhtzl",
         {"nbht_bh", "nblwhtbh", "fbf", "cbf", "qdsj", "kssj", "jssj", "fbfhts", "cbfhts", "ht_lx",
          "bz"},
         {{2, "NB04529200000", "江宁物资租赁站", "江宁装卸队", QDate(2024, 1, 1), QDate(2024, 1, 1),
           QDate(2024, 12, 31), 1, 1, 2, "总仓装卸"}}},
        {"nblwfybz",
         {"bh", "nbht_bh", "cl_bh", "clgg_bh", "fy_lb", "fybz", "js_fybz", "dw_bh"},
         {{1, 1, 1, 0, 2, "0", "0.15", 1},
          {2, 1, 5, 0, 3, "0", "0.8", 2},
          {3, 2, 1, 0, 2, "0.1", "0.02", 1},
          {4, 2, 1, 0, 3, "0.08", "0.015", 1},
          {5, 2, 2, 0, 2, "0.05", "0", 3}}},
        {"fkd",
         {"dj_bh", "fkdbh", "rq", "fsrq", "fkyy", "jsr", "kpr", "fkje", "rs_bh", "fklx", "fk_id",
          "Fk_mc"},
         {{1, "FK240815001", QDate(2024, 8, 15), QDate(2024, 8, 15), "盘点无差错", "王磊", "张伟",
           "50", 0, 1, 2, "刘芳"},
          {2, "FK240820001", QDate(2024, 8, 20), QDate(2024, 8, 20), "超速罚款", "王磊", "张伟",
           "-100", 0, 2, 1, truck},
          {3, "FK240825001", QDate(2024, 8, 25), QDate(2024, 8, 25), "装车及时", "王磊", "张伟",
           "200", 0, 3, 2, "江宁装卸队"},
          {4, "FK240831001", QDate(2024, 8, 31), QDate(2024, 8, 31), "回款奖励", "李娜", "张伟",
           "300", 0, 4, 6, "杨静"}}},
        {"jfk",
         {"dj_bh", "djbh", "rs_bh", "rq", "lx", "jh", "jsr", "pzh", "bz", "kpr"},
         {{5704, "JF240930001", 2, QDate(2024, 9, 30), 1, "3200", "李娜", "", "九月工资", "张伟"},
          {5705, "JF240910001", 2, QDate(2024, 9, 10), 2, "800", "李娜", "", "借款", "张伟"},
          {5706, "JF240930002", 2, QDate(2024, 9, 30), 3, "300", "李娜", "", "还款", "张伟"}}},
        // Trips typed into the freight window, belonging to no bill.
        {"nbys",
         {"bh", "rq", "djbh", "zl", "yf", "ysmdd", "cph"},
         {{201, QDate(2024, 9, 12), "JF240912001", "6.5", "180", "江宁区东山仓库", truck},
          {202, QDate(2024, 9, 26), "JF240926001", "0", "120", "浦口区桥北工地", "苏A8K517"}}},
    };
}

} // namespace

QList<SeedStatement> demodata::requiredRows()
{
    return inserts(requiredTables());
}

QList<SeedStatement> demodata::demoRows()
{
    return QList<SeedStatement>{demoCompany()} + inserts(catalogueTables()) +
           inserts(partyTables()) + inserts(contractTables()) + inserts(billTables()) +
           inserts(openingStockTables()) + inserts(statementMonthsTables()) +
           inserts(stockCountGainTables()) + businessFeeRows() + byNameStatementRows() +
           inserts(storageMonthsTables()) + inserts(receiptVoucherTables()) +
           inserts(tieredStatementTables()) + inserts(internalAccountsTables()) +
           inserts(equipmentTables()) + inserts(threeMonthCycleTables());
}

QList<SeedStatement> demodata::centralRows()
{
    return inserts({{"init", {"variablename", "variablevalue"}, {{"VERSION", "20120009"}}}});
}
