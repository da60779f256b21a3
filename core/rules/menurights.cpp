/*
 * Reads an operator's grant rows from the server and turns them into the menu's visibility and
 * command flags. SetAllMenuRights and ApplyUserGrants both write the same two lists, which are
 * indexed like the menu table's entries and sized from it at construction. A login that hides and
 * refuses everything first and then applies the grants ends with exactly what the rows name.
 */
#include "menurights.h"

#include "remoteconnection.h"

UserGrants UserGrants::read(RemoteConnection &connection, int userNo)
{
    const SqlParams params{{QStringLiteral("_user_no"), userNo}};
    UserGrants grants;
    const ResultSet rows = connection.query(
        QStringLiteral("select * from user_grant where user_no=:_user_no"), params);
    for (int i = 0; i < rows.rows.size(); ++i) {
        grants.rows.append({rows.value(i, QStringLiteral("x")).toInt(),
                            rows.value(i, QStringLiteral("y")).toInt()});
    }
    // Grouping by x lists each granted menu of the bar once, however many of its items are
    // granted.
    const ResultSet menus = connection.query(
        QStringLiteral("select x from user_grant where user_no=:_user_no group by x"), params);
    for (int i = 0; i < menus.rows.size(); ++i)
        grants.menus.append(menus.value(i, QStringLiteral("x")).toInt());
    return grants;
}

MenuRights::MenuRights(const MenuTable &table)
    : m_table(table), m_visible(table.entries().size(), true), m_flag(table.entries().size(), false)
{
}

bool MenuRights::shown(int index) const
{
    // A never-shown entry stays hidden even when a grant or SetAllMenuRights makes its link
    // visible.
    return m_visible.at(index) && !m_table.entry(index).neverShown;
}

void MenuRights::SetAllMenuRights(bool value, const Step &afterEachMenu)
{
    for (int menu : m_table.topMenus()) {
        for (int item : m_table.entry(menu).children) {
            m_visible[item] = value;
            for (int command : m_table.commandsUnder(item))
                m_flag[command] = value;
        }
        m_visible[menu] = value;
        if (afterEachMenu)
            afterEachMenu();
    }
}

void MenuRights::ApplyUserGrants(const UserGrants &grants, const Step &afterEachRow)
{
    for (const MenuGrant &grant : grants.rows) {
        // With z left at -1 this finds a depth-2 item; a row (2, 10) names the submenu of the
        // third menu, and commandsUnder then flags all eight commands inside it.
        const int item = m_table.indexAt(grant.x, grant.y);
        if (item >= 0) {
            m_visible[item] = true;
            for (int command : m_table.commandsUnder(item))
                m_flag[command] = true;
        }
        if (afterEachRow)
            afterEachRow();
    }
    for (int x : grants.menus) {
        const int menu = m_table.indexAt(x);
        if (menu >= 0)
            m_visible[menu] = true;
    }
}
