#include "accountreportwindows.h"
#include "billfigures.h"
#include "clock.h"
#include "fieldvalue.h"
#include "grid.h"
#include "labourfixture.h"
#include "lookupcombo.h"
#include "pdftext.h"
#include "report.h"
#include "screenshotfolder.h"
#include "shownmessages.h"
#include "shownreports.h"
#include "teamstatements.h"
#include "testregistry.h"
#include "unreadablefigures.h"

#include <QDateEdit>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace
{

using Kind = teamstatements::Kind;
using Subject = AccountReportWindow::Subject;

const QDate march1(2026, 3, 1), march31(2026, 3, 31);

enum Team { LoadingTeam = 1, RepairTeam = 2, OtherLoadingTeam = 3 };

// A bill of a union member: its header with a date and a team, and its lines.
struct TeamBill {
    const char *prefix; // of the member in the loading or repair union
    const char *number;
    QDate date;
    int team;  // `zxd` of the header, or `xld` of its repair lines
    int lines; // index into the line table of the case
};

struct Line {
    int specification;
    const char *pieces;
    int repairType = 0;
};

const StockRule::UnionMember &memberOf(const QList<StockRule::UnionMember> &members,
                                       const char *prefix)
{
    for (const StockRule::UnionMember &m : members)
        if (m.prefix == QLatin1String(prefix))
            return m;
    return members.first();
}

// Two specifications of 钢管 (factors 6 and 3) and one of 扣件 (factor 1); two loading teams
// and a repair team. 钢管 is priced for loading twice, the lower `bh` 0.5 and 0.1; 扣件 not at
// all; 钢管's straightening at 2.5 per 根 for the repair team, its loss not at all.
void fillTeams(RemoteConnection &rado)
{
    for (const char *table : {"fldmxz", "fldzz", "sldmxz", "sldxlclmx", "sldzz", "dbdmxz", "dbdzz",
                              "gmrkdmxz", "gmrkd", "zrghdxlclmx", "zrghdzz"})
        rado.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    rado.exec("delete from fkd");
    rado.exec("delete from nblwfybz");
    rado.exec("delete from nblwhtzl");
    rado.exec("delete from clbz where clgg_bh>1");
    rado.exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(2,1,'3米','3','1.67'),"
              "(3,2,'直角','1','1.2')");
    rado.exec("delete from dw");
    rado.exec("insert into dw(bh,dwmc,is_delete) values(1,'根',0)");
    rado.exec("insert into nblwhtzl(nbht_bh,nblwhtbh,cbf,ht_lx) values"
              "(1,'NB00000000001','江北装卸队',2),(2,'NB00000000002','城南修理队',1),"
              "(3,'NB00000000003','河西装卸队',2)");
    rado.exec("insert into nblwfybz(bh,nbht_bh,cl_bh,clgg_bh,fy_lb,fybz,js_fybz,dw_bh) values"
              "(1,1,1,0,2,0.5,0.1,1),(2,1,1,0,3,0.3,0,1),(3,1,1,0,2,9,9,1),"
              "(4,2,1,0,2,0,2.5,1)");
}

void addBills(RemoteConnection &rado, const QList<StockRule::UnionMember> &members,
              const QList<TeamBill> &bills, const QList<QList<Line>> &lines, bool repair)
{
    int id = repair ? 200 : 100;
    for (const TeamBill &b : bills) {
        const StockRule::UnionMember &m = memberOf(members, b.prefix);
        ++id;
        rado.exec(QStringLiteral("insert into %1(dj_bh,%2,rq,zxd%3) values(:id,:n,:rq,:zxd%4)")
                      .arg(m.header, m.number,
                           m.header == u"dbdzz" ? QStringLiteral(",db_lx") : QString(),
                           m.header == u"dbdzz" ? QStringLiteral(",:db") : QString()),
                  {{"id", id},
                   {"n", b.number},
                   {"rq", b.date},
                   {"zxd", repair ? 0 : b.team},
                   {"db", m.test == StockRule::HeaderTest::TransferIn ? 2 : 1}});
        int position = 0;
        for (const Line &l : lines.at(b.lines)) {
            if (repair)
                rado.exec(QStringLiteral("insert into %1(dj_bh,mx_bh,clgg_bh,xlbz_bh,sl,xld) "
                                         "values(:id,:p,:s,:t,:sl,:x)")
                              .arg(m.lines),
                          {{"id", id},
                           {"p", position++},
                           {"s", l.specification},
                           {"t", l.repairType},
                           {"sl", QString::fromLatin1(l.pieces)},
                           {"x", b.team}});
            else
                rado.exec(QStringLiteral("insert into %1(dj_bh,bh,clgg_bh,sl) "
                                         "values(:id,:p,:s,:sl)")
                              .arg(m.lines),
                          {{"id", id},
                           {"p", id * 10 + position++},
                           {"s", l.specification},
                           {"sl", QString::fromLatin1(l.pieces)}});
        }
    }
}

// The loading team's bills of March: an issue of two lines, a return, a transfer out and in,
// a purchase on the last day; another team's issue, one without a team, one in April.
void fillLoadingBills(RemoteConnection &rado)
{
    for (const char *table :
         {"fldzz", "fldmxz", "sldzz", "sldmxz", "dbdzz", "dbdmxz", "gmrkd", "gmrkdmxz"})
        rado.exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    const QList<QList<Line>> lines{
        {{1, "100"}, {3, "5"}}, {{2, "10"}}, {{3, "2.5"}}, {{3, "3.5"}}, {{2, "1"}}};
    addBills(rado, teamstatements::loadingMembers(),
             {{"_FL_", "F1", QDate(2026, 3, 2), LoadingTeam, 0},
              {"_sl_", "S1", QDate(2026, 3, 3), LoadingTeam, 1},
              {"_ab_", "D1", QDate(2026, 3, 4), LoadingTeam, 2},
              {"_bb_", "D2", QDate(2026, 3, 4), LoadingTeam, 3},
              {"_gm_", "G1", march31, LoadingTeam, 4},
              {"_FL_", "F2", march31, OtherLoadingTeam, 0},
              {"_FL_", "F3", QDate(2026, 3, 15), 0, 0},
              {"_FL_", "F4", QDate(2026, 4, 1), LoadingTeam, 0}},
             lines, false);
}

// Two returns of the repair team with straightening of both 钢管 specifications, another
// team's line, a loss without a fee standard, a sublease return's lines.
void fillRepairBills(RemoteConnection &rado)
{
    const QList<QList<Line>> lines{
        {{1, "15", 2}, {2, "5", 2}}, {{1, "20", 2}, {1, "3", 1}}, {{2, "7", 2}}, {{1, "50", 2}}};
    const QList<StockRule::UnionMember> members =
        teamstatements::repairMembers() +
        QList<StockRule::UnionMember>{{"_gh_", "zrghdzz", "zrghdxlclmx", "zrghdbh"}};
    addBills(rado, members,
             {{"_sl_", "R1", QDate(2026, 3, 10), RepairTeam, 0},
              {"_sl_", "R2", QDate(2026, 3, 20), RepairTeam, 1},
              {"_sl_", "R3", QDate(2026, 3, 20), 9, 2},
              {"_gh_", "H1", QDate(2026, 3, 12), RepairTeam, 3}},
             lines, true);
}

void addReward(RemoteConnection &rado, int role, int object, QDate date, const char *voucher,
               const char *reason, const char *amount)
{
    rado.exec("insert into fkd(fkdbh,rq,fklx,fk_id,fkje,pzh,fkyy) "
              "values('FK',:rq,:role,:object,:je,:pzh,:yy)",
              {{"rq", date},
               {"role", role},
               {"object", object},
               {"je", QString::fromLatin1(amount)},
               {"pzh", voucher ? QVariant(QString::fromLatin1(voucher)) : QVariant()},
               {"yy", QString::fromUtf8(reason)}});
}

// A penalty and a reward of the loading team, a reward of the repair team; a driver's
// penalty and the other loading team's reward never show.
void fillRewards(RemoteConnection &rado)
{
    addReward(rado, 3, LoadingTeam, QDate(2026, 3, 5), "P-01", "损坏材料", "-50");
    addReward(rado, 3, LoadingTeam, march31, nullptr, "按时装车", "20");
    addReward(rado, 2, LoadingTeam, QDate(2026, 3, 6), "P-02", "超载", "-70");
    addReward(rado, 3, OtherLoadingTeam, QDate(2026, 3, 6), "P-03", "奖励", "15");
    addReward(rado, 3, RepairTeam, QDate(2026, 3, 28), "J-7", "质量好", "30");
    addReward(rado, 3, RepairTeam, QDate(2026, 4, 1), "J-8", "下月", "99");
}

// Each row of a window's list as every cell shown, joined by "|".
QStringList listed(Query &list)
{
    QStringList out;
    for (int i = 0; list.active() && i < list.recordCount(); ++i) {
        DataSet::RecordScope scope(list, i);
        QStringList cells;
        for (int f = 0; f < list.fieldCount(); ++f)
            cells << list.field(f)->displayText();
        out << cells.join(u'|');
    }
    return out;
}

// A figure of the fixture spoiled, by its table, column and row, and a statement run on a
// team over March: what it names, or nothing where it reads no such row.
struct SpoiledRow {
    const char *window;
    int team;
    const char *table;
    const char *figure;
    const char *row;   // the bill's number, the reward's voucher or the fee standard's `bh`
    const char *named; // none: the statement shows as without it
};

const SpoiledRow spoiledRows[] = {
    // Another team's issue, one of no team, one of April; the team's issue and transfer in.
    {"TFormNbscfmx", LoadingTeam, "fldmxz", "sl", "F2", nullptr},
    {"TFormNbzxfdzd", LoadingTeam, "fldmxz", "sl", "F2", nullptr},
    {"TFormNbzxfdzd", LoadingTeam, "fldmxz", "sl", "F3", nullptr},
    {"TFormNbscfmx", LoadingTeam, "fldmxz", "sl", "F4", nullptr},
    {"TFormNbzxfdzd", LoadingTeam, "fldmxz", "sl", "F4", nullptr},
    {"TFormNbscfmx", LoadingTeam, "fldmxz", "sl", "F1", "F1"},
    {"TFormNbzxfdzd", LoadingTeam, "fldmxz", "sl", "F1", "F1"},
    {"TFormNbzxfdzd", LoadingTeam, "dbdmxz", "sl", "D2", "D2"},
    // A purchase line's price, which no statement sums; its pieces, which they do.
    {"TFormNbscfmx", LoadingTeam, "gmrkdmxz", "dj", "G1", nullptr},
    {"TFormNbzxfdzd", LoadingTeam, "gmrkdmxz", "dj", "G1", nullptr},
    {"TFormNbscfmx", LoadingTeam, "gmrkdmxz", "sl", "G1", "G1"},
    {"TFormNbzxfdzd", LoadingTeam, "gmrkdmxz", "sl", "G1", "G1"},
    // The other loading team's reward, a driver's penalty of the same key; the list reads no
    // reward of its own team either.
    {"TFormNbzxfdzd", LoadingTeam, "fkd", "fkje", "P-03", nullptr},
    {"TFormNbzxfdzd", LoadingTeam, "fkd", "fkje", "P-02", nullptr},
    {"TFormNbscfmx", LoadingTeam, "fkd", "fkje", "P-01", nullptr},
    {"TFormNbzxfdzd", LoadingTeam, "fkd", "fkje", "P-01", "P-01"},
    // Another repair team's line, the team's line; the team's reward of April and of March.
    {"TFormNbxlqd", RepairTeam, "sldxlclmx", "sl", "R3", nullptr},
    {"TFormNbxlfdzd", RepairTeam, "sldxlclmx", "sl", "R3", nullptr},
    {"TFormNbxlqd", RepairTeam, "sldxlclmx", "sl", "R1", "R1"},
    {"TFormNbxlfdzd", RepairTeam, "sldxlclmx", "sl", "R1", "R1"},
    {"TFormNbxlfdzd", RepairTeam, "fkd", "fkje", "J-8", nullptr},
    {"TFormNbxlfdzd", RepairTeam, "fkd", "fkje", "J-7", "J-7"},
    // The repair team's standard prices by the unit; its price per piece is summed by none.
    {"TFormNbxlfdzd", RepairTeam, "nblwfybz", "fybz", "4", nullptr},
    {"TFormNbxlfdzd", RepairTeam, "nblwfybz", "js_fybz", "4",
     "内部合同NB00000000002的钢管收费标准"},
};

// The rows of `s.table` its case spoils, by the key (`dj_bh`) of the bill with its number or
// of the reward with its voucher (the hand's connection does not compare texts as the server
// does), or the fee standard by its own.
QString spoiledWhere(ConnectedData &db, const SpoiledRow &s)
{
    const QString table = QLatin1String(s.table);
    if (table == u"nblwfybz")
        return QStringLiteral("bh=%1").arg(QLatin1String(s.row));
    const auto [header, number] = table == u"fkd"        ? std::pair{"fkd", "pzh"}
                                  : table == u"fldmxz"   ? std::pair{"fldzz", "fldzbh"}
                                  : table == u"dbdmxz"   ? std::pair{"dbdzz", "dbdbh"}
                                  : table == u"gmrkdmxz" ? std::pair{"gmrkd", "rkdbh"}
                                                         : std::pair{"sldzz", "sldbh"};
    const QVariant key =
        db.scalar(QStringLiteral("select dj_bh from %1 where %2='%3'")
                      .arg(QLatin1String(header), QLatin1String(number), QLatin1String(s.row)));
    return QStringLiteral("dj_bh=%1").arg(key.toLongLong());
}

QString cellText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (const std::optional<Decimal> d = fieldvalue::toNumber(v))
        return d->normalized().toGeneralString();
    return v.toString().trimmed();
}

// Each row of the shaped result as its cells of `columns` joined by "|".
QStringList rowsOf(RemoteConnection &rado, Kind kind, int team, const QStringList &columns)
{
    const BoundStatement s = teamstatements::statement(kind, {team, march1, march31});
    ResultSet r = rado.query(s.sql, s.params);
    teamstatements::shape(kind, r);
    QStringList out;
    for (int i = 0; i < r.rows.size(); ++i) {
        QStringList cells;
        for (const QString &c : columns)
            cells << cellText(r.value(i, c));
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

// The loading and repair teams' lists and fee statements, from their rules and through their
// windows.
class TestTeamStatements : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

    ConnectedData &company(TestServer::Backend backend)
    {
        ConnectedData &db = m_companies.of(backend);
        fillTeams(db.rado());
        fillLoadingBills(db.rado());
        fillRepairBills(db.rado());
        fillRewards(db.rado());
        return db;
    }

private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(9, 0))); }
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Every line of the team's bills of the period, loading or unloading by the bill's kind;
    // whole pieces (ties to even) × factor.
    void loadingListHasEveryLine_data() { addBackendRows(); }
    void loadingListHasEveryLine()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        const QStringList expected{
            "2026-03-02|F1|上车|钢管|6米|100|根|600", "2026-03-02|F1|上车|扣件|直角|5|个|5",
            "2026-03-03|S1|卸车|钢管|3米|10|根|30",   "2026-03-04|D1|上车|扣件|直角|2.5|个|2",
            "2026-03-04|D2|卸车|扣件|直角|3.5|个|4",  "2026-03-31|G1|卸车|钢管|3米|1|根|3"};
        QCOMPARE(rowsOf(db.rado(), Kind::LoadingList, LoadingTeam,
                        {"rq", "djbh", "lb", "clmc", "clgg", "sl", "fldw", "sl_cs"}),
                 expected);
    }

    // Priced by the contract's first standard of a material and kind; 扣件 has none. The
    // rewards follow by date, labelled by voucher and date.
    void loadingFeesPriceTheWork_data() { addBackendRows(); }
    void loadingFeesPriceTheWork()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        const QStringList expected{"钢管|上车费|100|600|0.5|0.1|110", "钢管|卸车费|11|33|0.3|0|3.3",
                                   "P-01(2026/3/5)|损坏材料|0|0|0|0|-50",
                                   "(2026/3/31)|按时装车|0|0|0|0|20"};
        QCOMPARE(rowsOf(db.rado(), Kind::LoadingFees, LoadingTeam,
                        {"clmc", "lb", "js", "sl", "fybz", "js_fybz", "hj"}),
                 expected);
    }

    // Per bill, material name and repair type, the quantities as the bill holds them.
    void repairListSumsPerBill_data() { addBackendRows(); }
    void repairListSumsPerBill()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        const QStringList expected{"2026-03-10|R1|钢管|弯曲校直|20|根",
                                   "2026-03-20|R2|钢管|弯曲校直|20|根"};
        QCOMPARE(rowsOf(db.rado(), Kind::RepairList, RepairTeam,
                        {"rq", "djbh", "clmc", "zflx", "sl", "dwmc"}),
                 expected);
    }

    void repairFeesPriceTheQuantities_data() { addBackendRows(); }
    void repairFeesPriceTheQuantities()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = company(backend);
        const QStringList expected{"钢管|弯曲校直|40|根|2.5|100", "J-7(2026/3/28)|质量好|0||0|30"};
        QCOMPARE(rowsOf(db.rado(), Kind::RepairFees, RepairTeam,
                        {"clmc", "zflx", "sl", "dwmc", "fybz", "hj"}),
                 expected);
    }

    // The team, then the period; nothing is queried after a refusal.
    void windowsCheckTeamThenPeriod_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("team");
        QTest::addColumn<QString>("message");
        const QString period = QStringLiteral("对不起，你输入开始时间大于结束时间，请重新输入！");
        for (TestServer::Backend b : TestServer::backends())
            for (const AccountReportWindow::Row &r : AccountReportWindow::reports()) {
                if (r.subject != Subject::LoadingTeam && r.subject != Subject::RepairTeam)
                    continue;
                const QString window = QLatin1String(r.windowClass);
                newBackendRow(b, QStringLiteral("%1 without team").arg(window))
                    << window << false
                    << teamstatements::noTeam(r.subject == Subject::LoadingTeam
                                                  ? teamstatements::Team::Loading
                                                  : teamstatements::Team::Repair);
                newBackendRow(b, QStringLiteral("%1 start after end").arg(window))
                    << window << true << period;
            }
    }
    void windowsCheckTeamThenPeriod()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QString, window);
        QFETCH(bool, team);
        QFETCH(QString, message);
        ConnectedData &db = m_companies.of(backend);
        fillTeams(db.rado());
        const AccountReportWindow::Row &report = *AccountReportWindow::rowOf(window);
        AccountReportWindow w(*db.data, report);
        QCOMPARE(w.StartBox->date(), march1);
        QCOMPARE(w.EndBox->date(), march31);
        if (team)
            w.ObjectBox->SelectKeyValue(report.subject == Subject::LoadingTeam ? LoadingTeam
                                                                               : RepairTeam);
        w.StartBox->setDate(QDate(2026, 4, 1));
        ShownMessages boxes;
        w.Run();
        QCOMPARE(boxes.texts, QStringList{message});
        QCOMPARE(boxes.shown.first().icon, Messages::Icon::Error);
        QVERIFY(!w.ListQuery().active());
    }

    // A fee statement prices the work by the team's own contract: a price that is not a number
    // in another team's contract stops nothing, and the statement shows what it showed without
    // it; one in the team's contract stops it, naming the contract's standard.
    void feeStatementsReadTheirTeamsPrices_data()
    {
        unreadablefigures::addRows(
            "statement", {QStringLiteral("TFormNbzxfdzd"), QStringLiteral("TFormNbxlfdzd")});
    }
    void feeStatementsReadTheirTeamsPrices()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(int, statement);
        const unreadablefigures::Kind &k = unreadablefigures::kinds[kind];
        ConnectedData &db = company(backend);
        const bool held = unreadablefigures::write(*db.server, k, QStringLiteral("nblwfybz"),
                                                   QStringLiteral("fybz"), QStringLiteral("bh=3"));
        QCOMPARE(held, unreadablefigures::held(backend, k));
        if (!held)
            return;
        db.rado().exec("update nblwfybz set fybz=9 where bh=3");
        // The other loading team's contract prices 钢管 too.
        db.rado().exec("insert into nblwfybz(bh,nbht_bh,cl_bh,clgg_bh,fy_lb,fybz,js_fybz,dw_bh) "
                       "values(5,3,1,0,2,0.2,0.2,1)");
        const int team = statement == 0 ? LoadingTeam : RepairTeam;
        const QStringList windows{QStringLiteral("TFormNbzxfdzd"), QStringLiteral("TFormNbxlfdzd")};
        AccountReportWindow w(*db.data, *AccountReportWindow::rowOf(windows[statement]));
        w.ObjectBox->SelectKeyValue(team);
        ShownMessages boxes;
        w.Run();
        const QStringList clean = listed(w.ListQuery());
        QVERIFY(!clean.isEmpty());
        // Every figure of every other contract's standards.
        for (const char *figure : {"fybz", "js_fybz"})
            QVERIFY(unreadablefigures::write(*db.server, k, QStringLiteral("nblwfybz"),
                                             QLatin1String(figure),
                                             QStringLiteral("nbht_bh<>%1").arg(team)));
        w.Run();
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
        QCOMPARE(listed(w.ListQuery()), clean);

        QVERIFY(unreadablefigures::write(*db.server, k, QStringLiteral("nblwfybz"),
                                         QStringLiteral("js_fybz"),
                                         QStringLiteral("bh=%1").arg(team == LoadingTeam ? 1 : 4)));
        w.Run();
        QCOMPARE(boxes.texts,
                 QStringList{billfigures::unreadableMessage(
                     {QStringLiteral("内部合同NB0000000000%1的钢管收费标准").arg(team)},
                     billfigures::Stops::Count)});
        QVERIFY(listed(w.ListQuery()).isEmpty());
    }

    // A statement reads the lines of its team's bills of the period and, a fee statement, the
    // team's rewards and penalties of the period and its contract's standards, and of them
    // only the figures it sums: a figure that is not a number in another team's bill or reward,
    // one of no team or of another period, or one it does not sum stops nothing, and the
    // statement shows what it showed without it; one it sums stops it, naming the bill, reward
    // or standard.
    void statementsReadTheirTeamsRows_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("spoiled");
        for (TestServer::Backend b : TestServer::backends())
            for (int i = 0; i < int(std::size(spoiledRows)); ++i)
                newBackendRow(b, QStringLiteral("%1 %2.%3 %4")
                                     .arg(QLatin1String(spoiledRows[i].window),
                                          QLatin1String(spoiledRows[i].table),
                                          QLatin1String(spoiledRows[i].figure),
                                          QLatin1String(spoiledRows[i].row)))
                    << i;
    }
    void statementsReadTheirTeamsRows()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, spoiled);
        const SpoiledRow &s = spoiledRows[spoiled];
        ConnectedData &db = company(backend);
        // Each reward named by its voucher.
        db.rado().exec("update fkd set fkdbh=pzh where pzh is not null");
        AccountReportWindow w(*db.data, *AccountReportWindow::rowOf(QLatin1String(s.window)));
        w.ObjectBox->SelectKeyValue(s.team);
        ShownMessages boxes;
        w.Run();
        const QStringList clean = listed(w.ListQuery());
        QVERIFY(!clean.isEmpty());
        QVERIFY(unreadablefigures::write(*db.server, unreadablefigures::firstHeld(backend),
                                         QLatin1String(s.table), QLatin1String(s.figure),
                                         spoiledWhere(db, s)));
        QVERIFY(!billfigures::unreadableBills(db.rado(), {{QLatin1String(s.table)}}).isEmpty());
        w.Run();
        if (!s.named) {
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'|')));
            QCOMPARE(listed(w.ListQuery()), clean);
            return;
        }
        QCOMPARE(boxes.texts, QStringList{billfigures::unreadableMessage(
                                  {QString::fromUtf8(s.named)}, billfigures::Stops::Count)});
        QVERIFY(listed(w.ListQuery()).isEmpty());
    }

    // The loading fee statement on screen with its footers, and printed from template 5102
    // with the team of the run.
    void loadingFeeStatementShownAndPrinted()
    {
        ConnectedData &db = company(TestServer::Backend::Sqlite);
        db.data->reports().setCompanyVariables(QStringLiteral("印证周转材料租赁站"), QString(),
                                               QString(), QStringLiteral("核对员"));
        const ScreenshotFolder screenshots;
        AccountReportWindow w(*db.data,
                              *AccountReportWindow::rowOf(QStringLiteral("TFormNbzxfdzd")));
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.ObjectBox->SelectKeyValue(LoadingTeam);
        w.Run();
        QCOMPARE(w.ListQuery().recordCount(), 4);
        QStringList footers;
        for (int c = 0; c < w.QLDBGrid1->Columns().Count(); ++c)
            footers << w.QLDBGrid1->GetFooterText(0, w.QLDBGrid1->Columns()[c]);
        QCOMPARE(footers, (QStringList{"", "笔数：4", "", "", "", "", "合计：83.30"}));
        QVERIFY(w.grab().save(QDir(screenshots.path()).filePath("loading-fee-statement.png")));

        // Printing with no template folder still hands the report its data.
        QTemporaryDir noTemplates;
        db.data->setReportDir(noTemplates.path() + u'/');
        ShownReports previews; // stands in for the preview of the shipped layout
        ShownMessages boxes;
        w.Print();
        Report &report = db.data->ACReport();
        report.setFileName(QStringLiteral(QINTRA_REPORT_DIR "/5102.apt"));
        QVERIFY2(report.load(), qPrintable(report.lastError()));
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("5102.pdf"));
        QString error;
        QVERIFY2(report.exportPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        for (const char *expected : {"印证周转材料租赁站内部装卸费对帐单", "装卸队：江北装卸队",
                                     "2026-03-01 至 2026-03-31", "上车费", "110.00",
                                     "P-01(2026/3/5)", "损坏材料", "-50.00", "83.30"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(expected + text));
    }
};

QINTRA_TEST(TestTeamStatements)
#include "tst_teamstatements.moc"
