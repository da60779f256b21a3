#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// How a menu command opens what it opens.
enum class OpenPattern {
    None,         // the item has no command
    Single,       // a child window made once; while it is open the command brings it forward
    BringToFront, // as Single: the windows that always came to the front (bills, receipts)
    EveryTime,    // a new child window on every command, none remembered
    Modal,        // a modal dialog, freed when it closes
    FirstUse,     // the first-use guide: made when there is none, then shown
    Logout,       // built into the main window: "注销"
    Exit,         // built into the main window: "退出系统"
    Help          // built into the main window: "使用帮助"
};

// One item of the main menu. Its position (x, y, z) is what the grants of `user_grant` name:
// x the menu on the bar, y the item in that menu, z the item of a third-level submenu (whose
// items share the y of their submenu and are granted with it).
struct MenuEntry {
    enum class Kind { Menu, Submenu, Command };

    Kind kind = Kind::Command;
    int x = -1;
    int y = -1; // -1 for a menu of the bar
    int z = -1; // -1 above the third level
    QString caption;
    // Commands only. The id other windows name a command by (Tmain::CheckRight); it is the
    // window class wherever that class serves this command alone.
    QString id;
    QString windowClass; // the window the command opens; empty for the built-in commands
    OpenPattern pattern = OpenPattern::None;
    bool checksRight =
        true; // business commands check their right flag; system ones rely on the menu
    bool neverShown = false; // hidden at all times, yet keeping its position
    QString dialogCaption;   // modal dialogs: the caption the command gives the dialog
    QString buttonCaption;   // ... and the caption of its action button
    int parent = -1;         // index of the enclosing menu or submenu
    QList<int> children;     // indices of the items inside, in order

    bool isCommand() const { return kind == Kind::Command; }
    int level() const { return y < 0 ? 1 : (z < 0 ? 2 : 3); }
};

// The main menu as one table: every menu, submenu and command in menu order, with its
// caption, position, window, opening pattern and right flag. The main window builds its
// menu bar from it, the rights window its tree, the navigation chart its pop-up menus, and
// the window registry is keyed by its window classes.
class MenuTable
{
public:
    static const MenuTable &instance();

    const QList<MenuEntry> &entries() const { return m_entries; }
    const MenuEntry &entry(int index) const { return m_entries.at(index); }
    // Indices of the ten menus of the bar, in order.
    const QList<int> &topMenus() const { return m_topMenus; }

    // Index of the item at a position, -1 when there is none.
    int indexAt(int x, int y = -1, int z = -1) const;
    // Index of the command with the id, -1 when there is none.
    int indexOf(QStringView id) const;
    const MenuEntry *find(QStringView id) const;
    // Every command index of the table, in menu order.
    QList<int> commands() const;
    // The commands a grant of the item covers: the command itself, or every command of a
    // submenu or menu.
    QList<int> commandsUnder(int index) const;

    // The navigation chart's pop-up menus 1 to 8: groups of command ids, a line between groups.
    static QList<QStringList> navigationPopup(int number);

private:
    MenuTable();

    QList<MenuEntry> m_entries;
    QList<int> m_topMenus;
};
