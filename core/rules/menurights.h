#pragma once

#include "menutable.h"

#include <QList>
#include <functional>

class RemoteConnection;

// A row of `user_grant`: the item at (x, y) of the main menu.
struct MenuGrant {
    int x = 0;
    int y = 0;
};

// An operator's grants as the main window reads them: every row, and the menus of the bar
// holding at least one.
struct UserGrants {
    QList<MenuGrant> rows;
    QList<int> menus;

    static UserGrants read(RemoteConnection &connection, int userNo);
};

// What the logged-in operator sees and may run: the visibility of each link of the menu and
// the right flag of each command. Before any login every command is refused and the items
// are visible as designed; the login sets it all (SetAllMenuRights, ApplyUserGrants).
class MenuRights
{
public:
    using Step = std::function<void()>;

    explicit MenuRights(const MenuTable &table = MenuTable::instance());

    const MenuTable &table() const { return m_table; }

    // The link's own visibility. The items of a third-level submenu keep theirs at all times.
    bool linkVisible(int index) const { return m_visible.at(index); }
    // What the operator sees of the item: its link is visible and it is no never-shown item.
    bool shown(int index) const;
    // The right flag of a command: whether the logged-in operator may run it.
    bool rightFlag(int index) const { return m_flag.at(index); }

    // Every menu of the bar, every item in it and the flag of every command to `value`;
    // `afterEachMenu` runs after each menu of the bar (to let the window repaint).
    void SetAllMenuRights(bool value, const Step &afterEachMenu = {});
    // After SetAllMenuRights(false): each row shows its item and flags its command, or every
    // command of its submenu; each menu with a grant is shown. A row naming no item of the
    // menu grants nothing. `afterEachRow` runs after each row.
    void ApplyUserGrants(const UserGrants &grants, const Step &afterEachRow = {});

private:
    const MenuTable &m_table;
    QList<bool> m_visible;
    QList<bool> m_flag;
};
