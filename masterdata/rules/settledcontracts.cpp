/*
 * Cancels or deletes a contract's final settlement, and builds the statements that search settled
 * contracts and read a settlement's stored lines. Both changes go through SettledChanges::change,
 * which inside m_save.run first calls takeSettled and then runs the statements in order.
 * takeSettled throws SaveRefused when the contract is no longer settled, is deleted, or was
 * settled on a day other than the one shown, so a window holding stale rows changes nothing.
 */
#include "finalsettlement.h"

#include "datamodule.h"
#include "operatorvoice.h"
#include "remoteconnection.h"
#include "searchpattern.h"
#include "settlementrecords.h"

namespace finalsettlement
{

QList<BoundStatement> cancel(int htBh)
{
    // undo leaves the settlement's key row; forgetting it is appended last, so a cancel removes
    // that row too.
    QList<BoundStatement> statements = undo(htBh);
    statements << DocumentSave::forgetting(SettlementKeys, htBh);
    return statements;
}

BoundStatement remove(int htBh)
{
    // Deletion only marks the contract in htkzb; these statements leave its settlement rows in
    // place.
    return {QStringLiteral("update htkzb set is_delete=:_is_delete where ht_bh=:_ht_bh"),
            {{"_is_delete", 1}, {"_ht_bh", htBh}}};
}

void takeSettled(RemoteConnection &rado, int htBh, const QDate &shownDay)
{
    const SqlParams contract{{"_ht_bh", htBh}};
    // The update sets zt to itself and is run for its row count, which is 0 when the contract is
    // not settled, is deleted or is missing.
    if (rado.exec(QStringLiteral("update htkzb set zt=zt where ht_bh=:_ht_bh and zjs=1 and "
                                 "is_delete<>1"),
                  contract)
            .rowsAffected == 0)
        throw SaveRefused(notSettledAnyMore());
    const ResultSet day =
        rado.query(QStringLiteral("select js_rq from htkzb where ht_bh=:_ht_bh"), contract);
    // An empty answer gives an invalid date, which a valid shownDay never equals; a different date
    // means the contract was settled again after the window read it.
    if (day.rows.value(0).value(0).toDate() != shownDay)
        throw SaveRefused(settledAnew());
}

QString notSettledAnyMore()
{
    return QStringLiteral("对不起，这个合同已经不是结清合同（总结算已被撤消，或合同已被删除），"
                          "请重新查找！");
}

QString settledAnew()
{
    return QStringLiteral("对不起，这个合同已经被重新总结算，请重新查找！");
}

SettledChanges::SettledChanges(DataModule &data) : m_data(data), m_save(data) {}

bool SettledChanges::cancel(int htBh, const QDate &shownDay, OperatorVoice &voice)
{
    return change(htBh, shownDay, finalsettlement::cancel(htBh), QStringLiteral("撤消失败！"),
                  QStringLiteral("撤消成功！"), voice);
}

bool SettledChanges::remove(int htBh, const QDate &shownDay, OperatorVoice &voice)
{
    return change(htBh, shownDay, {finalsettlement::remove(htBh)}, QStringLiteral("删除失败！"),
                  QStringLiteral("删除成功！"), voice);
}

bool SettledChanges::change(int htBh, const QDate &shownDay,
                            const QList<BoundStatement> &statements, const QString &failure,
                            const QString &success, OperatorVoice &voice)
{
    RemoteConnection &rado = m_data.RADO();
    const bool done = m_save.run(
        failure,
        [&] {
            takeSettled(rado, htBh, shownDay);
            for (const BoundStatement &s : statements)
                rado.exec(s.sql, s.params);
        },
        voice);
    // The failure text is handed to m_save.run; only success is told here.
    if (done)
        voice.tellDone(success);
    return done;
}

BoundStatement settledContracts(const QString &htbhText, const QString &khmcText)
{
    // Both texts are trimmed and matched anywhere in their column, with the escape clause appended
    // to each like. Only settled, undeleted contracts are listed, htlx 1 shown as 租出 and any other
    // value as 租入.
    return {QStringLiteral(
                "select htkzb.ht_bh,jsfs,htkzb.htbh,gcdz as sldd,htzl.jssj,htzl.czsj,khda.khqc,"
                "htkzb.gcmc,htkzb.gcdz,(case when htkzb.htlx=1 then '租出' else '租入' end) as "
                "htlx,htkzb.lxr,khda.khdm,khda.kh_bh,jsr,js_rq,jsfy,yjfy from htzl,khda,htkzb "
                "where htkzb.ht_bh=htzl.ht_bh and htkzb.khdabh=khda.kh_bh and khqc like :khmc%1 "
                "and htbh like :_htbh%1 and zjs=1 and is_delete<>1 order by khqc")
                .arg(SearchPattern::escapeClause()),
            {{"khmc", SearchPattern::contains(khmcText.trimmed())},
             {"_htbh", SearchPattern::contains(htbhText.trimmed())}}};
}

BoundStatement storedLines(int htBh)
{
    return {QStringLiteral("select * from zjzqd where ht_bh=:_ht_bh order by sn_no"),
            {{"_ht_bh", htBh}}};
}

} // namespace finalsettlement
