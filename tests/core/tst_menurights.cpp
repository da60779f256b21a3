/*
 * Tests MenuRights, which decides for each entry of its MenuTable whether it is shown and whether
 * its command carries a right flag, and UserGrants, which holds an operator's (x, y) rows from
 * user_grant together with the distinct menus those rows touch. Local helpers build UserGrants
 * from plain points and render the rights as the captions an operator sees and the ids of flagged
 * commands. The cases cover the state before any login, an administrator, operators granted after
 * a reset, and reading grants back from each database backend.
 */
#include "menurights.h"
#include "serverfixture.h"
#include "testregistry.h"

#include <QSet>
#include <QTest>

namespace
{

using Grants = QList<QPoint>; // (x, y) rows of user_grant

// Rows keep their given order, and menus holds the distinct x values sorted, so {{8, 0}, {6, 0}}
// gives menus {6, 8}.
UserGrants grantsOf(const Grants &rows)
{
    UserGrants g;
    QSet<int> menus;
    for (const QPoint &p : rows) {
        g.rows.append({p.x(), p.y()});
        menus.insert(p.x());
    }
    g.menus = menus.values();
    std::sort(g.menus.begin(), g.menus.end());
    return g;
}

// What an operator sees: the captions of the shown menus of the bar, and of the shown items of
// each, "menu/item".
QStringList shownItems(const MenuRights &rights)
{
    const MenuTable &t = rights.table();
    QStringList out;
    for (int menu : t.topMenus()) {
        if (!rights.shown(menu))
            continue;
        out << t.entry(menu).caption;
        for (int item : t.entry(menu).children) {
            if (rights.shown(item))
                out << t.entry(menu).caption + "/" + t.entry(item).caption;
        }
    }
    return out;
}

// Ids come out in the order of the table's commands(), matching the order of the expected lists.
QStringList flaggedCommands(const MenuRights &rights)
{
    QStringList out;
    for (int i : rights.table().commands()) {
        if (rights.rightFlag(i))
            out << rights.table().entry(i).id;
    }
    return out;
}

} // namespace

class TestMenuRights : public QObject
{
    Q_OBJECT

private slots:
    void beforeLogin();
    void administratorSeesEverything();
    void operatorGrants_data();
    void operatorGrants();
    void submenuItemsKeepTheirVisibility();
    void readsGrantsOfOneOperator_data() { addBackendRows(); }
    void readsGrantsOfOneOperator();
};

// A default-constructed object flags no command, yet every entry is shown except those marked
// neverShown.
void TestMenuRights::beforeLogin()
{
    const MenuRights rights;
    QVERIFY(flaggedCommands(rights).isEmpty());
    const MenuTable &t = rights.table();
    for (int i = 0; i < t.entries().size(); ++i)
        QCOMPARE(rights.shown(i), !t.entry(i).neverShown);
}

// The administrator path reports ten progress steps and flags every command, but neverShown
// entries such as TFormYwfsqgb stay hidden.
void TestMenuRights::administratorSeesEverything()
{
    MenuRights rights;
    int steps = 0;
    rights.SetAllMenuRights(true, [&] { ++steps; });
    QCOMPARE(steps, 10);
    const MenuTable &t = rights.table();
    QCOMPARE(flaggedCommands(rights).size(), t.commands().size());
    for (int i = 0; i < t.entries().size(); ++i)
        QCOMPARE(rights.shown(i), !t.entry(i).neverShown);
    QVERIFY(!rights.shown(t.indexOf(u"TFormYwfsqgb")));
}

// x selects a menu on the bar and y an item in it. Granting the submenu at (2, 10) flags all eight
// statement commands inside it, while rows outside the table such as (2, 40) or (12, 0) flag
// nothing, though menu 2 still appears because its x is among the granted menus.
void TestMenuRights::operatorGrants_data()
{
    QTest::addColumn<Grants>("grants");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("flagged");

    QTest::newRow("no grant: an empty bar") << Grants{} << QStringList{} << QStringList{};
    QTest::newRow("statements submenu")
        << Grants{{2, 10}} << QStringList{"单据管理", "单据管理/对帐单"}
        << QStringList{"TFormFlddzd",   "TFormSlddzd", "TFormZcddzd", "TFormZcghddzd",
                       "TFormGmrkddzd", "TFormCsddzd", "TFormZrddzd", "TFormZrGhddzd"};
    QTest::newRow("issue bill alone")
        << Grants{{2, 2}} << QStringList{"单据管理", "单据管理/发料单"} << QStringList{"TFormFld"};
    // The system commands of "文件" are granted like any other item: without a grant there
    // the operator can neither log out nor change the password from the menu.
    QTest::newRow("nothing in 文件") << Grants{{8, 0}, {6, 0}}
                                     << QStringList{"客户缴费管理", "客户缴费管理/客户收、付款管理",
                                                    "基础数据", "基础数据/人事管理"}
                                     << QStringList{"TFormKhsfkgl", "TFormRsda"};
    QTest::newRow("logout granted")
        << Grants{{0, 8}} << QStringList{"文件", "文件/注销"} << QStringList{"logout"};
    // One of the two granted items is never shown, so both commands are flagged while only one
    // item caption appears.
    QTest::newRow("never-shown item: flagged, not shown")
        << Grants{{7, 10}, {7, 9}} << QStringList{"内部帐管理", "内部帐管理/内部运费清单"}
        << QStringList{"TFormNbyfmx", "TFormcph"};
    QTest::newRow("a row beyond the menu grants nothing")
        << Grants{{2, 40}, {12, 0}} << QStringList{"单据管理"} << QStringList{};
}

void TestMenuRights::operatorGrants()
{
    QFETCH(Grants, grants);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, flagged);
    MenuRights rights;
    // Running the administrator setup first proves that the reset to false clears earlier flags
    // and visibility before the grants are applied.
    rights.SetAllMenuRights(true); // a previous administrator's login
    rights.SetAllMenuRights(false);
    int steps = 0;
    rights.ApplyUserGrants(grantsOf(grants), [&] { ++steps; });
    // The progress callback fires once per grant row, including rows that grant nothing.
    QCOMPARE(steps, grants.size());
    QCOMPARE(shownItems(rights), shown);
    QCOMPARE(flaggedCommands(rights), flagged);
}

// A reset hides the statements submenu, yet the statement command inside it keeps its link visible
// while staying unflagged, so item visibility and the right flag are tracked apart.
void TestMenuRights::submenuItemsKeepTheirVisibility()
{
    MenuRights rights;
    rights.SetAllMenuRights(false);
    const MenuTable &t = rights.table();
    const int statement = t.indexOf(u"TFormFlddzd");
    const int submenu = t.indexAt(2, 10);
    QVERIFY(!rights.shown(submenu));
    QVERIFY(rights.linkVisible(statement));
    QVERIFY(!rights.rightFlag(statement));
}

// Rows for operators 5 and 6 are inserted; reading operator 5 must return exactly its three rows
// in any order, with menus the distinct x values {2, 8}, and an operator without rows yields none.
void TestMenuRights::readsGrantsOfOneOperator()
{
    QFETCH(TestServer::Backend, backend);
    ConnectedData db(backend, false);
    const QList<QList<int>> rows{{5, 2, 10}, {5, 8, 0}, {5, 2, 2}, {6, 1, 0}};
    for (const QList<int> &r : rows)
        db.rado().exec("insert into user_grant(user_no,x,y) values(:u,:x,:y)",
                       {{"u", r[0]}, {"x", r[1]}, {"y", r[2]}});
    const UserGrants g = UserGrants::read(db.rado(), 5);
    QSet<QPair<int, int>> got;
    for (const MenuGrant &m : g.rows)
        got.insert({m.x, m.y});
    QCOMPARE(got, (QSet<QPair<int, int>>{{2, 10}, {8, 0}, {2, 2}}));
    QList<int> menus = g.menus;
    std::sort(menus.begin(), menus.end());
    QCOMPARE(menus, (QList<int>{2, 8}));
    QVERIFY(UserGrants::read(db.rado(), 7).rows.isEmpty());
}

QINTRA_TEST(TestMenuRights)
#include "tst_menurights.moc"
