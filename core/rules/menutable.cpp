/*
 * Builds the main menu once from a flat table of lines, each giving a depth, a caption and, for
 * commands, the window, opening pattern, flags and dialog captions. The constructor walks the
 * lines in order, deriving every x, y and z from that order and linking each entry to its
 * enclosing menu or submenu by index, so every line, hidden ones included, fixes the positions the
 * stored grants name. Lookups scan the built entries by position or by id, and commandsUnder walks
 * the children to collect what a grant covers. The navigation chart's pop-ups are separate fixed
 * lists of command ids.
 */
#include "menutable.h"

#include <iterator>

namespace
{

// Bits combined in Row::flags: NoRightCheck clears MenuEntry::checksRight and NeverShown sets
// MenuEntry::neverShown.
enum Flags { NoFlags = 0, NoRightCheck = 1, NeverShown = 2 };

// A line of the table as written below: its depth (1 menu of the bar, 2 item of a menu, 3
// item of a submenu) and what it opens. A depth-2 line followed by depth-3 lines is a
// submenu. Positions are not written: they are the order of the lines, hidden ones counted.
struct Row {
    int level;
    const char16_t *caption;
    // Copied only for commands; a null pointer gives the empty window class of the built-in
    // commands.
    const char *window = nullptr;
    // Like the fields below it, this is read only when the line becomes a command, so menus and
    // submenus keep the pattern None.
    OpenPattern pattern = OpenPattern::Single;
    int flags = NoFlags;
    // Null makes the window class the id, so two lines sharing a window, such as the backup and
    // restore pair, carry distinct ids for indexOf to tell them apart.
    const char *id = nullptr; // when the window does not name the command alone
    // Only the modal lines set these two; null gives an empty caption through text().
    const char16_t *dialogCaption = nullptr;
    const char16_t *buttonCaption = nullptr;
};

using P = OpenPattern;

// clang-format off
const Row kMenu[] = {
    {1, u"文件"},
    {2, u"备份数据", "TFormbackup", P::Modal, NoRightCheck, "backup", u"备份数据", u"备份"},
    {2, u"恢复数据", "TFormbackup", P::Modal, NoRightCheck, "restore", u"恢复数据", u"恢复"},
    {2, u"备份数据(v2010以上版本单机数据格式)", "TFormbackupsingle", P::Modal, NoRightCheck,
     "backupSingle", u"备份数据(v2010版本以上单机版数据)", u"备份"},
    {2, u"恢复数据(v2010以上版本单机数据格式)", "TFormbackupsingle", P::Modal, NoRightCheck,
     "restoreSingle", u"恢复数据(v2010以上版本的单机版数据)", u"恢复"},
    {2, u"套帐资料设置", "TFormXtsz", P::Modal, NoRightCheck},
    {2, u"业务导航图", "TFormDht", P::BringToFront, NoRightCheck},
    {2, u"用户权限管理", "TFormGxgl", P::Single, NoRightCheck},
    {2, u"修改密码", "TFormAppend_user", P::Modal, NoRightCheck, "changePassword", u"修改密码"},
    {2, u"注销", nullptr, P::Logout, NoRightCheck, "logout"},
    {2, u"退出系统", nullptr, P::Exit, NoRightCheck, "exit"},

    {1, u"合同管理"},
    {2, u"客户资料管理", "TFormkhgl"},
    {2, u"租赁合同", "TFormhtList"},
    {2, u"大型设备租赁合同", "TFormdeviceht"},
    {2, u"结清合同管理", "TFormkhmx"},
    {2, u"内部劳务合同", "TFormNblwht", P::BringToFront},
    {2, u"内部运输标准", "TFormNbysbz", P::Single, NeverShown},
    {2, u"到期合同清单", "TFormHtdq"},
    {2, u"押金未交齐合同清单", "TFormYjwjq"},
    {2, u"合同业务发生情况表", "TFormYwfsqgb", P::Single, NeverShown},

    {1, u"单据管理"},
    {2, u"材料购买单", "TFormClGmrkd", P::BringToFront},
    {2, u"材料出售单", "TFormClcsd", P::BringToFront},
    {2, u"发料单", "TFormFld", P::BringToFront},
    {2, u"收料单", "TFormSld", P::BringToFront},
    {2, u"材料暂存单", "TFormZcd", P::BringToFront},
    {2, u"暂存退回单", "TFormZcthd", P::BringToFront},
    {2, u"转租业务-材料入库单", "TFormZrd", P::BringToFront},
    {2, u"转租业务-材料出库单", "TFormZrghd", P::BringToFront},
    {2, u"大型设备内部杂费管理", "TFormDevice_cfgl"},
    {2, u"大型设备效益核算表", "TFormDxsbxyb"},
    {2, u"对帐单"},
    {3, u"发料对帐单", "TFormFlddzd"},
    {3, u"收料对帐单", "TFormSlddzd"},
    {3, u"暂存对帐单", "TFormZcddzd"},
    {3, u"暂存退回对帐单", "TFormZcghddzd"},
    {3, u"材料购买对帐单", "TFormGmrkddzd"},
    {3, u"材料出售对帐单", "TFormCsddzd"},
    {3, u"转租业务-材料入库对帐单", "TFormZrddzd"},
    {3, u"转租业务-材料出库对帐单", "TFormZrGhddzd"},
    {2, u"单据明细"},
    {3, u"发料清单", "TKHFlmxz"},
    {3, u"收料清单", "TKHslmxz"},
    {3, u"暂存清单", "TKHZCmxz"},
    {3, u"暂存退回清单", "TKHzcthmxz"},
    {3, u"转租业务入库清单", "TKHzrmxz"},
    {3, u"转租业务出库清单", "TKHzrghmxz"},
    {2, u"汇总表"},
    {3, u"出租材料汇总表", "TKHCLHzb"},
    {3, u"转租材料汇总表", "TKhHzbzrgh"},
    {3, u"暂存退回汇总表", "TKhHzbzcth"},
    {3, u"购买材料汇总表", "TFormGmclhzb"},
    {3, u"出售材料汇总表", "TFormcsclhzb"},
    {2, u"材料规格使用一缆表", "TFormclggfbhzb"},
    {2, u"业务发生汇总表", "TFormYwfshzb", P::Single, NeverShown},
    {2, u"材料单据高级查找", "TFormcldjgjcao"},
    // Kept so the positions after it, which stored rights name, stay where they are; it opens nothing.
    {2, u"出租材料来源清单", nullptr, P::None, NeverShown, "rentSourceList"},

    {1, u"仓库管理"},
    {2, u"材料调拨单", "TFormDpd", P::BringToFront},
    {2, u"材料盘盈盘亏单", "TFormPcd", P::BringToFront},
    {2, u"材料当前库存汇总表", "TClkc"},
    {2, u"材料当前库存明细表", "TinputClmc"},
    {2, u"材料进出汇总表", "TCljchzb"},
    {2, u"材料进出明细表", "TFormCLggjshzb"},
    {2, u"仓库材料进出流水帐", "TCKcljcmx"},
    {2, u"库存盘存损益表", "TFormZcpcsyb"},
    {2, u"库存盘存损益汇总表", "TFormKcpcsyhzb"},
    {2, u"材料丢损清单", "TFormCltsqd"},
    {2, u"材料丢损汇总表", "TFormCLtsHzb"},
    {2, u"材料丢赔清单（包括折算）", "TFormCltpmx"},
    {2, u"材料丢赔汇总表（包括折算）", "TFormCltphzb"},

    {1, u"资产管理"},
    {2, u"资产汇总表", "TFormzchzb1"},
    {2, u"资产汇总明细表", "TFormzchzb"},
    {2, u"租出在外资产分户帐", "TCKHzbCZMXZ"},
    {2, u"租出在外资产明细表", "TCKHzbCLCZ"},
    {2, u"转租资产分户帐", "TCKHzbZRMXZ"},
    {2, u"转租资产明细表", "TCKHzbCLZR"},
    {2, u"暂存资产分户帐", "TCKHzbZCMXZ"},
    {2, u"暂存资产明细表", "TCKHzbCLZC"},

    {1, u"结算中心"},
    {2, u"丢赔管理", "TFormDpgl"},
    {2, u"材料折算管理", "TFormClzsgl"},
    {2, u"合同报停管理", "TFormHtPtGL"},
    {2, u"合同总结帐", "TFormhtzjz"},
    {2, u"租费结算单"},
    {3, u"普通租费结算单", "TFormzfqdA"},
    {3, u"普通租费结算单（按日累计法）", "TFormzfqdAA"},
    {3, u"暂存租费结算单", "TFromZczfQD"},
    {3, u"租费结算单（按名称结算）", "TFormZfqdCb"},
    {3, u"租费结算单（按规格结算）", "TFormzfqdh"},
    {3, u"租费结算单（按日累计法A)", "TFormZfqdE"},
    {3, u"租费结算单（按日累计法B)", "TFormzfqdF"},
    {3, u"租费结算单（按月统算法）推荐使用", "TFormzfqdJ"},
    {3, u"租费结算单（按月统算法 + 最小租赁天数 ）", "TFormzfqdK"},
    {3, u"租费结算单（按名称明细结算 分段计费）", "TFormZfqdCC"},
    {3, u"租费结算单（按名称汇总结算 分段计费）", "TFormZfqdCD"},
    {3, u"租费结算单（按月统算法 分段计费） 推荐使用", "TFormzfqdJJ"},
    // Statement windows kept for stored rights and the batch print; the menu does not offer them.
    {3, u"租费对帐单（按规格结算A） 试用", "TFormzfqdB", P::Single, NeverShown},
    {3, u"租费对帐单（按规格结算 正算法）", "TFormzfqdG", P::Single, NeverShown, "zfqdGForward"},
    {3, u"租费对账单（按规格结算C）", "TFormzfqdG", P::Single, NeverShown, "zfqdGC"},
    {3, u"租费结算单（按规格结算 + 最小租赁天数）", "TFormzfqdl", P::Single, NeverShown},
    {3, u"租费对帐单（按名称结算A）", "TFormZfqdC", P::EveryTime, NeverShown},
    {2, u"月租费结算明细", "TFormyZfjsmx"},
    {2, u"违约金明细", "TFormWyj"},
    {2, u"客户车费对帐单", "TFormHtzl"},
    {2, u"材料丢损汇总表", "TFormCltshzb1"},
    {2, u"购买、丢赔材料清单", "TFormXlclfqd"},
    {2, u"材料丢损对帐单", "TFormCltsdzd"},
    {2, u"租费单批量打印", "TFormPldy"},
    {2, u"欠款汇总表", "TFormQkhzb"},
    {2, u"租赁费用统计表", "TFormZlfytjb"},

    {1, u"客户缴费管理"},
    {2, u"客户收、付款管理", "TFormKhsfkgl", P::BringToFront},
    {2, u"客户收、付款清单", "TFormKhsfkqd"},
    {2, u"收、付款明细", "TFormKHSfkmxz"},
    {2, u"收、付款汇总表", "TFormKHsfkhzb"},

    {1, u"内部帐管理"},
    {2, u"内部借、发款管理", "TFormNbjfkgl"},
    {2, u"内部借、发费用清单", "TFormNbjfkQd"},
    {2, u"内部借、发款汇总表", "TFormjfkhzb"},
    {2, u"内部奖罚管理", "TFormNbygjfgl"},
    {2, u"内部奖罚清单", "TFormNbygjfQd"},
    {2, u"内部奖罚汇总表", "TFormNbygjfHzb"},
    {2, u"业务费结算清单", "TFormYwfjsqd"},
    {2, u"业务费总结算表", "TFormYwfzjsb"},
    {2, u"内部运费管理", "TFormnbyfgl", P::BringToFront},
    {2, u"内部运费清单", "TFormNbyfmx"},
    {2, u"内部运费汇总表", "TFormcph", P::Single, NeverShown},
    {2, u"内部装卸材料清单", "TFormNbscfmx"},
    {2, u"内部装卸费对帐单", "TFormNbzxfdzd"},
    {2, u"内部修理材料清单", "TFormNbxlqd"},
    {2, u"内部修理费对帐单", "TFormNbxlfdzd"},

    {1, u"基础数据"},
    {2, u"人事管理", "TFormRsda"},
    {2, u"车辆管理", "TFormClgl"},
    {2, u"仓库资料管理", "TFormCkzlgl"},
    {2, u"材料计量单位", "TFormjldw"},
    {2, u"收费方式管理", "TFormSffs"},
    {2, u"材料分类管理", "TFormWzflgl"},
    {2, u"丢损收费管理", "TFormXlbzflgl"},
    {2, u"大型设备管理", "TFormSBgl"},
    {2, u"大型设备杂费类型管理", "TFormDxsbcflxgl"},

    {1, u"帮助"},
    {2, u"使用帮助", nullptr, P::Help, NoRightCheck, "help"},
    {2, u"第一次使用", "Tczxd", P::FirstUse},
    {2, u"关于", "TFormabout", P::Modal, NoRightCheck},
};
// clang-format on

QString text(const char16_t *s)
{
    // A null pointer gives an empty QString, which lets the optional captions of a line stay
    // unset.
    return s ? QString::fromUtf16(s) : QString();
}

} // namespace

// Built on the first call and shared afterwards; the static local is initialised once, even when
// first calls overlap.
const MenuTable &MenuTable::instance()
{
    static const MenuTable table;
    return table;
}

MenuTable::MenuTable()
{
    // The counters start at -1 so the first increment yields 0: x counts menus of the bar, y the
    // items of the current menu, z the items of the current submenu, and menu and submenu hold the
    // entry indices the next lines attach to.
    int x = -1, y = -1, z = -1;
    int menu = -1, submenu = -1;
    for (std::size_t i = 0; i < std::size(kMenu); ++i) {
        const Row &row = kMenu[i];
        // A depth-2 line is a submenu only when the very next line is depth 3; the bound check
        // keeps the last line from reading past the table, and a depth-2 line followed by depth 2
        // or depth 1 is a command.
        const bool opensSubmenu =
            row.level == 2 && i + 1 < std::size(kMenu) && kMenu[i + 1].level == 3;
        MenuEntry e;
        e.caption = text(row.caption);
        switch (row.level) {
        case 1:
            e.kind = MenuEntry::Kind::Menu;
            x += 1;
            // A new menu of the bar restarts y, so its first item gets y = 0.
            y = -1;
            break;
        case 2:
            e.kind = opensSubmenu ? MenuEntry::Kind::Submenu : MenuEntry::Kind::Command;
            y += 1;
            // Each depth-2 line restarts z, so the first item of a submenu gets z = 0.
            z = -1;
            e.parent = menu;
            break;
        default:
            e.kind = MenuEntry::Kind::Command;
            // The items of a submenu keep the submenu's y, since y advances only on depth-2 lines:
            // the eight items after the line at (2, 10) become (2, 10, 0) to (2, 10, 7), and the
            // next depth-2 line gets (2, 11).
            z += 1;
            e.parent = submenu;
            break;
        }
        e.x = x;
        e.y = row.level >= 2 ? y : -1;
        e.z = row.level == 3 ? z : -1;
        if (e.isCommand()) {
            e.windowClass = QString::fromLatin1(row.window);
            // Without an explicit id the window class serves as the id, so indexOf and the
            // navigation lists can name such a command by its class.
            e.id = row.id ? QString::fromLatin1(row.id) : e.windowClass;
            e.pattern = row.pattern;
            // Every line without the NoRightCheck bit checks its right, including those written
            // with no flags at all.
            e.checksRight = !(row.flags & NoRightCheck);
            e.dialogCaption = text(row.dialogCaption);
            e.buttonCaption = text(row.buttonCaption);
        }
        // Applied to entries of any kind, though the table sets it only on commands.
        e.neverShown = row.flags & NeverShown;

        // The index is taken before the append, and the parent is always an earlier, stored entry;
        // a line with no menu or submenu above it would keep parent -1 and belong to no children
        // list.
        const int index = int(m_entries.size());
        if (e.parent >= 0)
            m_entries[e.parent].children.append(index);
        m_entries.append(e);
        // Updated after the entry is stored, so the lines that follow attach to it; a depth-2
        // command leaves submenu as it was, yet any depth-3 line can only come right after a
        // submenu line or another depth-3 line.
        if (row.level == 1) {
            menu = index;
            m_topMenus.append(index);
        } else if (opensSubmenu) {
            submenu = index;
        }
    }
}

// A linear scan comparing all three coordinates: a menu is found with y and z at -1, a depth-2
// item with z at -1; the constructor gives each line its own position, so at most one entry
// matches.
int MenuTable::indexAt(int x, int y, int z) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        const MenuEntry &e = m_entries.at(i);
        if (e.x == x && e.y == y && e.z == z)
            return i;
    }
    return -1;
}

// Only commands are compared, so no menu or submenu is ever found by id; if two commands shared an
// id, the first in menu order would win.
int MenuTable::indexOf(QStringView id) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).isCommand() && m_entries.at(i).id == id)
            return i;
    }
    return -1;
}

const MenuEntry *MenuTable::find(QStringView id) const
{
    const int index = indexOf(id);
    // The pointer refers into m_entries, which nothing changes after construction, so it stays
    // valid as long as the table lives.
    return index < 0 ? nullptr : &m_entries.at(index);
}

// Menus and submenus are skipped; never-shown commands are included.
QList<int> MenuTable::commands() const
{
    QList<int> list;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).isCommand())
            list.append(i);
    }
    return list;
}

// An out-of-range index, such as indexAt's -1, gives an empty list; a command gives itself, and a
// menu or submenu recurses through its children in order, so a menu also yields the commands
// inside its submenus.
QList<int> MenuTable::commandsUnder(int index) const
{
    if (index < 0 || index >= m_entries.size())
        return {};
    const MenuEntry &e = m_entries.at(index);
    if (e.isCommand())
        return {index};
    QList<int> list;
    for (int child : e.children)
        list += commandsUnder(child);
    return list;
}

// The lists are built anew on each call from fixed names that the table uses as command ids; any
// number outside 1 to 8 gives an empty list.
QList<QStringList> MenuTable::navigationPopup(int number)
{
    // Turns Latin-1 names into a QStringList, one group of the pop-up.
    auto ids = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *n : names)
            list.append(QString::fromLatin1(n));
        return list;
    };
    switch (number) {
    case 1:
        return {ids({"TFormNbysbz", "TFormNblwht"})};
    case 2:
        return {ids({"TFormClGmrkd", "TFormClcsd"}), ids({"TFormFld", "TFormSld"}),
                ids({"TFormZcd", "TFormZcthd"}), ids({"TFormZrd", "TFormZrghd"}),
                ids({"TKHCLHzb", "TKhHzbzrgh"})};
    case 3:
        return {ids({"TFormNbyfmx", "TFormcph"}), ids({"TFormNbscfmx", "TFormNbzxfdzd"}),
                ids({"TFormNbxlqd", "TFormNbxlfdzd"}), ids({"TFormYwfjsqd", "TFormYwfzjsb"})};
    case 4:
        return {ids({"TFormPcd"}), ids({"TFormDpd"})};
    case 5:
        return {ids({"TinputClmc", "TClkc"}), ids({"TCljchzb", "TCKcljcmx", "TFormCLggjshzb"})};
    case 6:
        return {ids({"TFormzfqdJ", "TFormzfqdh"}), ids({"TFormzfqdA"}),
                ids({"TFormyZfjsmx", "TFormWyj", "TFormHtzl", "TFormCltshzb1"}),
                ids({"TFormhtzjz"})};
    case 7:
        return {ids({"TFormClzsgl", "TFormDpgl", "TFormHtPtGL"})};
    case 8:
        return {ids({"TFormzchzb1", "TFormzchzb"}), ids({"TCKHzbCZMXZ", "TCKHzbCLCZ"}),
                ids({"TCKHzbZRMXZ", "TCKHzbCLZR"}), ids({"TCKHzbZCMXZ", "TCKHzbCLZC"})};
    default:
        return {};
    }
}
