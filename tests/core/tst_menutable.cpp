/*
 * Checks the static menu table that MenuTable::instance() returns: the bar menus, how many
 * children each menu or submenu holds, sample commands with their ids, open patterns and flags,
 * the window class behind each position, and the navigation chart's pop-up lists. Positions are
 * written as dotted strings such as "2.10.0" and turned by parsePosition into the x, y, z triple
 * that indexAt takes. The index it returns is then read through entry, commands, commandsUnder,
 * indexOf and find. QTest runs each _data function before its slot to fill the rows the slot
 * fetches. No slot changes the table, so their order does not matter.
 */
#include "menutable.h"
#include "testregistry.h"

#include <QSet>
#include <QTest>

// Registering OpenPattern as a metatype lets QTest::addColumn<OpenPattern> and QFETCH carry it in
// data rows, as sampleItems_data does.
Q_DECLARE_METATYPE(OpenPattern)

namespace
{

// A menu position: x picks the top menu, y the item under it and z the item of a submenu; a level
// the text leaves out is -1.
struct Position {
    int x;
    int y;
    int z;
};

// Splits on dots and fills missing levels with -1, so "2.10" gives {2, 10, -1} and "5" gives {5,
// -1, -1}; a part that is not a number becomes 0 through toInt.
Position parsePosition(const QString &text)
{
    const QStringList parts = text.split(u'.');
    // QStringList::value returns the given default past the end of the list, which is how shorter
    // positions get their -1 levels.
    return {parts.value(0).toInt(), parts.value(1, QStringLiteral("-1")).toInt(),
            parts.value(2, QStringLiteral("-1")).toInt()};
}

} // namespace

// Each slot reads the shared MenuTable singleton and checks one side of it against fixed
// expectations.
class TestMenuTable : public QObject
{
    Q_OBJECT

private slots:
    void barMenus();
    void itemCounts_data();
    void itemCounts();
    void sampleItems_data();
    void sampleItems();
    void neighbourWindows_data();
    void neighbourWindows();
    void systemCommandsRelyOnTheMenu();
    void broughtToFront();
    void dialogCaptions_data();
    void dialogCaptions();
    void idsAreUnique();
    void grantOfSubmenuCoversItsCommands_data();
    void grantOfSubmenuCoversItsCommands();
    void navigationPopups_data();
    void navigationPopups();
};

// QCOMPARE on the whole list also checks bar order and that there are exactly ten top menus.
void TestMenuTable::barMenus()
{
    const MenuTable &t = MenuTable::instance();
    QStringList captions;
    for (int i : t.topMenus())
        captions << t.entry(i).caption;
    QCOMPARE(captions, QStringList({"文件", "合同管理", "单据管理", "仓库管理", "资产管理",
                                    "结算中心", "客户缴费管理", "内部帐管理", "基础数据", "帮助"}));
}

// Counting hidden items too: a grant's y is the position among all of them.
void TestMenuTable::itemCounts_data()
{
    // One-part rows check top menus, where parsePosition leaves y and z at -1; two-part rows such
    // as "2.10" check submenus, whose children are third-level items.
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("items");
    QTest::newRow("文件") << "0" << 10;
    QTest::newRow("合同管理") << "1" << 9;
    QTest::newRow("单据管理") << "2" << 17;
    QTest::newRow("仓库管理") << "3" << 13;
    QTest::newRow("资产管理") << "4" << 8;
    QTest::newRow("结算中心") << "5" << 14;
    QTest::newRow("客户缴费管理") << "6" << 4;
    QTest::newRow("内部帐管理") << "7" << 15;
    QTest::newRow("基础数据") << "8" << 9;
    QTest::newRow("帮助") << "9" << 3;
    QTest::newRow("对帐单") << "2.10" << 8;
    QTest::newRow("单据明细") << "2.11" << 6;
    QTest::newRow("汇总表") << "2.12" << 5;
    // Twelve of the menu, then five statement commands the menu never shows.
    QTest::newRow("租费结算单") << "5.4" << 17;
}

// A position that indexAt cannot find gives a negative index, which fails the QVERIFY before entry
// is read.
void TestMenuTable::itemCounts()
{
    QFETCH(QString, position);
    QFETCH(int, items);
    const Position p = parsePosition(position);
    const int index = MenuTable::instance().indexAt(p.x, p.y, p.z);
    QVERIFY(index >= 0);
    QCOMPARE(MenuTable::instance().entry(index).children.size(), items);
}

// Each row names a command by position and fixes its caption, id, open pattern and two flags. The
// row lambda defaults checksRight to true and neverShown to false, so only rows that differ pass
// those arguments.
void TestMenuTable::sampleItems_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("id");
    QTest::addColumn<OpenPattern>("pattern");
    QTest::addColumn<bool>("checksRight");
    QTest::addColumn<bool>("neverShown");
    using P = OpenPattern;
    auto row = [](const char *pos, const char *caption, const char *id, P pattern,
                  bool checks = true, bool never = false) {
        // The position string also names the test row, so a failure is reported by position.
        QTest::newRow(pos) << QString(pos) << QString::fromUtf8(caption) << QString(id) << pattern
                           << checks << never;
    };
    // Rows with checksRight false must agree with the set that systemCommandsRelyOnTheMenu
    // expects; changing one side alone fails the other test.
    row("0.0", "备份数据", "backup", P::Modal, false);
    row("0.5", "业务导航图", "TFormDht", P::BringToFront, false);
    row("0.7", "修改密码", "changePassword", P::Modal, false);
    row("0.8", "注销", "logout", P::Logout, false);
    row("0.9", "退出系统", "exit", P::Exit, false);
    row("1.0", "客户资料管理", "TFormkhgl", P::Single);
    row("1.4", "内部劳务合同", "TFormNblwht", P::BringToFront);
    // A never-shown command still holds a menu position, which is why itemCounts counts it among
    // its menu's children.
    row("1.5", "内部运输标准", "TFormNbysbz", P::Single, true, true);
    row("1.6", "到期合同清单", "TFormHtdq", P::Single);
    row("1.8", "合同业务发生情况表", "TFormYwfsqgb", P::Single, true, true);
    row("2.0", "材料购买单", "TFormClGmrkd", P::BringToFront);
    row("2.2", "发料单", "TFormFld", P::BringToFront);
    row("2.9", "大型设备效益核算表", "TFormDxsbxyb", P::Single);
    row("2.10.0", "发料对帐单", "TFormFlddzd", P::Single);
    row("2.10.7", "转租业务-材料出库对帐单", "TFormZrGhddzd", P::Single);
    row("2.11.5", "转租业务出库清单", "TKHzrghmxz", P::Single);
    row("2.12.4", "出售材料汇总表", "TFormcsclhzb", P::Single);
    row("2.14", "业务发生汇总表", "TFormYwfshzb", P::Single, true, true);
    row("2.15", "材料单据高级查找", "TFormcldjgjcao", P::Single);
    row("2.16", "出租材料来源清单", "rentSourceList", P::None, true, true);
    row("3.0", "材料调拨单", "TFormDpd", P::BringToFront);
    row("3.7", "库存盘存损益表", "TFormZcpcsyb", P::Single);
    row("3.12", "材料丢赔汇总表（包括折算）", "TFormCltphzb", P::Single);
    row("4.0", "资产汇总表", "TFormzchzb1", P::Single);
    row("4.7", "暂存资产明细表", "TCKHzbCLZC", P::Single);
    row("5.3", "合同总结帐", "TFormhtzjz", P::Single);
    // Under 5.4, z runs from 0 to 16: items 0 to 11 are shown and 12 to 16 are never shown, as the
    // rows for 5.4.11 and 5.4.12 here show, giving the 17 children itemCounts expects.
    row("5.4.0", "普通租费结算单", "TFormzfqdA", P::Single);
    row("5.4.11", "租费结算单（按月统算法 分段计费） 推荐使用", "TFormzfqdJJ", P::Single);
    row("5.4.12", "租费对帐单（按规格结算A） 试用", "TFormzfqdB", P::Single, true, true);
    row("5.4.14", "租费对账单（按规格结算C）", "zfqdGC", P::Single, true, true);
    row("5.4.16", "租费对帐单（按名称结算A）", "TFormZfqdC", P::EveryTime, true, true);
    row("5.8", "材料丢损汇总表", "TFormCltshzb1", P::Single);
    row("5.13", "租赁费用统计表", "TFormZlfytjb", P::Single);
    row("6.0", "客户收、付款管理", "TFormKhsfkgl", P::BringToFront);
    row("6.3", "收、付款汇总表", "TFormKHsfkhzb", P::Single);
    row("7.4", "内部奖罚清单", "TFormNbygjfQd", P::Single);
    row("7.8", "内部运费管理", "TFormnbyfgl", P::BringToFront);
    row("7.10", "内部运费汇总表", "TFormcph", P::Single, true, true);
    row("7.14", "内部修理费对帐单", "TFormNbxlfdzd", P::Single);
    row("8.0", "人事管理", "TFormRsda", P::Single);
    row("8.8", "大型设备杂费类型管理", "TFormDxsbcflxgl", P::Single);
    row("9.0", "使用帮助", "help", P::Help, false);
    row("9.1", "第一次使用", "Tczxd", P::FirstUse, true);
    row("9.2", "关于", "TFormabout", P::Modal, false);
}

void TestMenuTable::sampleItems()
{
    QFETCH(QString, position);
    QFETCH(QString, caption);
    QFETCH(QString, id);
    QFETCH(OpenPattern, pattern);
    QFETCH(bool, checksRight);
    QFETCH(bool, neverShown);
    const Position p = parsePosition(position);
    const MenuTable &t = MenuTable::instance();
    const int index = t.indexAt(p.x, p.y, p.z);
    QVERIFY2(index >= 0, qPrintable(position));
    const MenuEntry &e = t.entry(index);
    QCOMPARE(e.caption, caption);
    QVERIFY(e.isCommand());
    QCOMPARE(e.id, id);
    QCOMPARE(e.pattern, pattern);
    QCOMPARE(e.checksRight, checksRight);
    QCOMPARE(e.neverShown, neverShown);
    // Looking the id up again must return the same index, so the position lookup and the id lookup
    // agree on one entry.
    QCOMPARE(t.indexOf(id), index);
}

// The windows of the neighbouring subsystems, each at the menu position that opens it.
void TestMenuTable::neighbourWindows_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("position");
    // Each row is {window class, position}.
    const char *rows[][2] = {
        // Rent statements.
        {"TFormzfqdA", "5.4.0"},
        {"TFormzfqdAA", "5.4.1"},
        {"TFromZczfQD", "5.4.2"},
        {"TFormZfqdCb", "5.4.3"},
        {"TFormzfqdh", "5.4.4"},
        {"TFormZfqdE", "5.4.5"},
        {"TFormzfqdF", "5.4.6"},
        {"TFormzfqdJ", "5.4.7"},
        {"TFormzfqdK", "5.4.8"},
        {"TFormZfqdCC", "5.4.9"},
        {"TFormZfqdCD", "5.4.10"},
        {"TFormzfqdJJ", "5.4.11"},
        {"TFormyZfjsmx", "5.5"},
        {"TFormPldy", "5.11"},
        // Statements of account and reports.
        {"TFormYwfsqgb", "1.8"},
        {"TFormFlddzd", "2.10.0"},
        {"TFormSlddzd", "2.10.1"},
        {"TFormZcddzd", "2.10.2"},
        {"TFormZcghddzd", "2.10.3"},
        {"TFormGmrkddzd", "2.10.4"},
        {"TFormCsddzd", "2.10.5"},
        {"TFormZrddzd", "2.10.6"},
        {"TFormZrGhddzd", "2.10.7"},
        {"TKHFlmxz", "2.11.0"},
        {"TKHslmxz", "2.11.1"},
        {"TKHZCmxz", "2.11.2"},
        {"TKHzcthmxz", "2.11.3"},
        {"TKHzrmxz", "2.11.4"},
        {"TKHzrghmxz", "2.11.5"},
        {"TKHCLHzb", "2.12.0"},
        {"TKhHzbzrgh", "2.12.1"},
        {"TKhHzbzcth", "2.12.2"},
        {"TFormGmclhzb", "2.12.3"},
        {"TFormcsclhzb", "2.12.4"},
        {"TFormclggfbhzb", "2.13"},
        {"TFormYwfshzb", "2.14"},
        {"TCljchzb", "3.4"},
        {"TFormCLggjshzb", "3.5"},
        {"TCKcljcmx", "3.6"},
        {"TFormZcpcsyb", "3.7"},
        {"TFormKcpcsyhzb", "3.8"},
        {"TFormCltsqd", "3.9"},
        {"TFormCLtsHzb", "3.10"},
        {"TFormCltpmx", "3.11"},
        {"TFormCltphzb", "3.12"},
        {"TFormzchzb1", "4.0"},
        {"TFormzchzb", "4.1"},
        {"TCKHzbCZMXZ", "4.2"},
        {"TCKHzbCLCZ", "4.3"},
        {"TCKHzbZRMXZ", "4.4"},
        {"TCKHzbCLZR", "4.5"},
        {"TCKHzbZCMXZ", "4.6"},
        {"TCKHzbCLZC", "4.7"},
        {"TFormCltshzb1", "5.8"},
        {"TFormXlclfqd", "5.9"},
        {"TFormCltsdzd", "5.10"},
        {"TFormZlfytjb", "5.13"},
        {"TFormKHSfkmxz", "6.2"},
        {"TFormYwfjsqd", "7.6"},
        {"TFormYwfzjsb", "7.7"},
        // Internal accounts, payments and equipment.
        {"TFormdeviceht", "1.2"},
        {"TFormNblwht", "1.4"},
        {"TFormDevice_cfgl", "2.8"},
        {"TFormDxsbxyb", "2.9"},
        {"TFormKhsfkgl", "6.0"},
        {"TFormKhsfkqd", "6.1"},
        {"TFormKHsfkhzb", "6.3"},
        {"TFormNbjfkgl", "7.0"},
        {"TFormNbjfkQd", "7.1"},
        {"TFormjfkhzb", "7.2"},
        {"TFormNbygjfgl", "7.3"},
        {"TFormNbygjfQd", "7.4"},
        {"TFormNbygjfHzb", "7.5"},
        {"TFormnbyfgl", "7.8"},
        {"TFormNbyfmx", "7.9"},
        {"TFormcph", "7.10"},
        {"TFormNbscfmx", "7.11"},
        {"TFormNbzxfdzd", "7.12"},
        {"TFormNbxlqd", "7.13"},
        {"TFormNbxlfdzd", "7.14"},
        {"TFormSBgl", "8.7"},
        {"TFormDxsbcflxgl", "8.8"},
    };
    // r[0] serves both as the row name and as the windowClass column.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString(r[0]) << QString(r[1]);
}

// The entry at each position must open the listed class and check rights. Only the three classes
// named below open with BringToFront; every other class in the list must open as Single.
void TestMenuTable::neighbourWindows()
{
    QFETCH(QString, windowClass);
    QFETCH(QString, position);
    const Position p = parsePosition(position);
    const MenuTable &t = MenuTable::instance();
    const int index = t.indexAt(p.x, p.y, p.z);
    QVERIFY(index >= 0);
    QCOMPARE(t.entry(index).windowClass, windowClass);
    QVERIFY(t.entry(index).checksRight);
    const bool front = windowClass == "TFormNblwht" || windowClass == "TFormKhsfkgl" ||
                       windowClass == "TFormnbyfgl";
    QCOMPARE(t.entry(index).pattern, front ? OpenPattern::BringToFront : OpenPattern::Single);
}

// Gathers the captions of every command with checksRight false and requires exactly this set, so a
// new command without a right check, or a check added to one of these, fails here. Because QSet
// drops duplicates, two unchecked commands with the same caption would count once.
void TestMenuTable::systemCommandsRelyOnTheMenu()
{
    const MenuTable &t = MenuTable::instance();
    QSet<QString> unchecked;
    for (int i : t.commands()) {
        if (!t.entry(i).checksRight)
            unchecked << t.entry(i).caption;
    }
    const QSet<QString> expected{"退出系统",
                                 "注销",
                                 "修改密码",
                                 "用户权限管理",
                                 "套帐资料设置",
                                 "备份数据",
                                 "恢复数据",
                                 "备份数据(v2010以上版本单机数据格式)",
                                 "恢复数据(v2010以上版本单机数据格式)",
                                 "业务导航图",
                                 "使用帮助",
                                 "关于"};
    QCOMPARE(unchecked, expected);
}

// The same approach by window class for BringToFront: fourteen classes, including the three that
// neighbourWindows singles out and the chart window TFormDht at 0.5.
void TestMenuTable::broughtToFront()
{
    const MenuTable &t = MenuTable::instance();
    QSet<QString> front;
    for (int i : t.commands()) {
        if (t.entry(i).pattern == OpenPattern::BringToFront)
            front << t.entry(i).windowClass;
    }
    const QSet<QString> expected{"TFormClGmrkd", "TFormClcsd", "TFormFld",     "TFormSld",
                                 "TFormZcd",     "TFormZcthd", "TFormZrd",     "TFormZrghd",
                                 "TFormDpd",     "TFormPcd",   "TFormKhsfkgl", "TFormNblwht",
                                 "TFormnbyfgl",  "TFormDht"};
    QCOMPARE(front, expected);
}

// Modal commands found by id: backup and restore share TFormbackup and differ only in their dialog
// and button captions, the single-machine pair likewise share TFormbackupsingle, and
// changePassword expects an empty button caption.
void TestMenuTable::dialogCaptions_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("dialogCaption");
    QTest::addColumn<QString>("buttonCaption");
    QTest::newRow("backup") << "backup"
                            << "TFormbackup"
                            << "备份数据"
                            << "备份";
    QTest::newRow("restore") << "restore"
                             << "TFormbackup"
                             << "恢复数据"
                             << "恢复";
    QTest::newRow("backupSingle") << "backupSingle"
                                  << "TFormbackupsingle"
                                  << "备份数据(v2010版本以上单机版数据)"
                                  << "备份";
    QTest::newRow("restoreSingle") << "restoreSingle"
                                   << "TFormbackupsingle"
                                   << "恢复数据(v2010以上版本的单机版数据)"
                                   << "恢复";
    QTest::newRow("changePassword") << "changePassword"
                                    << "TFormAppend_user"
                                    << "修改密码"
                                    << "";
}

void TestMenuTable::dialogCaptions()
{
    QFETCH(QString, id);
    QFETCH(QString, windowClass);
    QFETCH(QString, dialogCaption);
    QFETCH(QString, buttonCaption);
    // The tests treat find's pointer as null for an unknown id, so QVERIFY(e) must come before any
    // dereference.
    const MenuEntry *e = MenuTable::instance().find(id);
    QVERIFY(e);
    QCOMPARE(e->windowClass, windowClass);
    QCOMPARE(e->pattern, OpenPattern::Modal);
    QCOMPARE(e->dialogCaption, dialogCaption);
    QCOMPARE(e->buttonCaption, buttonCaption);
}

// Every command needs a non-empty id not seen before. The final size check holds only if each
// command added one new id to the set.
void TestMenuTable::idsAreUnique()
{
    const MenuTable &t = MenuTable::instance();
    QSet<QString> ids;
    for (int i : t.commands()) {
        QVERIFY2(!t.entry(i).id.isEmpty(), qPrintable(t.entry(i).caption));
        QVERIFY2(!ids.contains(t.entry(i).id), qPrintable(t.entry(i).id));
        ids << t.entry(i).id;
    }
    QCOMPARE(ids.size(), t.commands().size());
}

// Ids are listed in the order commandsUnder returns them. A single command such as 2.2 yields only
// itself, and a top menu such as "9", which becomes indexAt(9, -1, -1), yields all of its
// commands.
void TestMenuTable::grantOfSubmenuCoversItsCommands_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("commands");
    QTest::newRow("对帐单") << "2.10"
                            << QStringList{"TFormFlddzd",   "TFormSlddzd",   "TFormZcddzd",
                                           "TFormZcghddzd", "TFormGmrkddzd", "TFormCsddzd",
                                           "TFormZrddzd",   "TFormZrGhddzd"};
    QTest::newRow("发料单") << "2.2" << QStringList{"TFormFld"};
    QTest::newRow("帮助") << "9" << QStringList{"help", "Tczxd", "TFormabout"};
}

void TestMenuTable::grantOfSubmenuCoversItsCommands()
{
    QFETCH(QString, position);
    QFETCH(QStringList, commands);
    const Position p = parsePosition(position);
    const MenuTable &t = MenuTable::instance();
    QStringList ids;
    for (int i : t.commandsUnder(t.indexAt(p.x, p.y, p.z)))
        ids << t.entry(i).id;
    QCOMPARE(ids, commands);
}

void TestMenuTable::navigationPopups_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("captions"); // "|" marks a line
    // Pop-up 1 lists 内部运输标准, the never-shown command at 1.5, so a pop-up can reach a command the
    // menu hides.
    QTest::newRow("1") << 1 << QStringList{"内部运输标准", "内部劳务合同"};
    QTest::newRow("4") << 4 << QStringList{"材料盘盈盘亏单", "|", "材料调拨单"};
    QTest::newRow("6") << 6
                       << QStringList{"租费结算单（按月统算法）推荐使用",
                                      "租费结算单（按规格结算）",
                                      "|",
                                      "普通租费结算单",
                                      "|",
                                      "月租费结算明细",
                                      "违约金明细",
                                      "客户车费对帐单",
                                      "材料丢损汇总表",
                                      "|",
                                      "合同总结帐"};
    QTest::newRow("7") << 7 << QStringList{"材料折算管理", "丢赔管理", "合同报停管理"};
}

// Rebuilds the captions as a pop-up shows them: a "|" before every group but the first, then each
// id's caption through find. Groups {a, b} and {c} become a, b, |, c.
void TestMenuTable::navigationPopups()
{
    QFETCH(int, number);
    QFETCH(QStringList, captions);
    const MenuTable &t = MenuTable::instance();
    QStringList shown;
    const QList<QStringList> groups = MenuTable::navigationPopup(number);
    for (const QStringList &group : groups) {
        if (!shown.isEmpty())
            shown << "|";
        for (const QString &id : group) {
            QVERIFY2(t.find(id), qPrintable(id));
            shown << t.find(id)->caption;
        }
    }
    QCOMPARE(shown, captions);
    // Every pop-up item is a command of the main menu, so it keeps that command's right check.
    for (int n = 1; n <= 8; ++n) {
        for (const QStringList &group : MenuTable::navigationPopup(n)) {
            for (const QString &id : group)
                QVERIFY2(t.find(id) && t.find(id)->checksRight, qPrintable(id));
        }
    }
    // The loss summary of popup 6 is the one under "结算中心", not the one under "仓库管理".
    QCOMPARE(t.find(QStringLiteral("TFormCltshzb1"))->x, 5);
}

QINTRA_TEST(TestMenuTable)
#include "tst_menutable.moc"
