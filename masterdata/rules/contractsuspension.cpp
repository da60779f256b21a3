/*
 * Reads, computes, checks, stores and deletes suspension bills, each a `ptdzz` header with one
 * `ptdmxz` line per credited material. `billsWhere` and `materialsOf` load a bill and merge the
 * contract's rent-standard materials with its saved lines. `ledgerRents` and `computeCredits` fill
 * in credits from a ledger calculated over the stopped period. `BillSave::save` gives
 * `DocumentSave` three steps: `take` (contract row, then bill row), `write` (checks the draft,
 * then rewrites header and lines) and `contentOf` for comparing a retry with the try that stored.
 * Both saving and undoing rely on `take` running before the writes inside one transaction.
 */
#include "contractsuspension.h"

#include "documentheader.h"

#include "billfigures.h"
#include "datamodule.h"
#include "failuretext.h"
#include "fieldvalue.h"
#include "htzfjs.h"
#include "namedcatalogues.h"
#include "operatorvoice.h"
#include "remoteconnection.h"

#include <QDataStream>
#include <QIODevice>

namespace suspension
{

namespace
{

// The bill was undone by another operator meanwhile.
QString noSuspension()
{
    // Used in two places: by `write` when the update of a saved bill matches no row, and as the
    // message passed to the header take in `undo`.
    return QStringLiteral("无报停记录");
}

// A null or non-date cell gives an invalid QDate rather than failing.
QDate dayOf(const QVariant &v)
{
    return v.toDate();
}

// Fills `Bill` in member order: `dj_bh`, `ht_bh`, `rq`, the maker from `kpr`, then `kssj` and
// `jssj`.
Bill billOf(const ResultSet &r, int row)
{
    return {r.value(row, QStringLiteral("dj_bh")).toInt(),
            r.value(row, QStringLiteral("ht_bh")).toInt(),
            dayOf(r.value(row, QStringLiteral("rq"))),
            r.value(row, QStringLiteral("kpr")).toString(),
            dayOf(r.value(row, QStringLiteral("kssj"))),
            dayOf(r.value(row, QStringLiteral("jssj")))};
}

// The caller's condition is pasted in as text and must name its single parameter `:k`, which is
// bound to `key`. Rows come back in ascending `dj_bh`.
QList<Bill> billsWhere(RemoteConnection &connection, const QString &where, const QVariant &key)
{
    const ResultSet r = connection.query(QStringLiteral("select * from ptdzz where ") + where +
                                             QStringLiteral(" order by dj_bh"),
                                         {{QStringLiteral("k"), key}});
    QList<Bill> out;
    for (int i = 0; i < r.rows.size(); ++i)
        out << billOf(r, i);
    return out;
}

} // namespace

// Serialised: the contract, booked day and period, then each material's id, checked flag, computed
// flag and credit text, in list order. The bill id, maker, names and `unread` are left out, so a
// draft that only gained its stored id still gives the same bytes. Reordering the materials
// changes the bytes.
QByteArray contentOf(const Draft &draft)
{
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    const Bill &b = draft.bill;
    out << b.contract << b.booked << b.start << b.end;
    for (const Material &m : draft.materials)
        out << m.id << m.checked << m.computed << m.credit.toGeneralString();
    return content;
}

// Worked example: rent 250.123456 with ratio 1 gives -250.1235.
Decimal credit(const Decimal &rent, const Decimal &ratio)
{
    return (Decimal() - rent * ratio).rounded(4);
}

// The setters all run before `Calculate`, so the figures reflect them. The returned function holds
// the ledger through the shared pointer, which keeps it alive as long as the function is kept.
RentByMaterial ledgerRents(RemoteConnection &connection, int raiseStartRule, int contract,
                           const QDate &start, const QDate &end)
{
    auto ledger = std::make_shared<THtzfjs>(connection, raiseStartRule);
    ledger->LoadContract(contract);
    ledger->SetDetailOptions(true, false);
    ledger->SetMaterialTotals(true);
    ledger->SetStartFromFirstBill(false);
    ledger->SetPeriod(start, end);
    ledger->Calculate();
    return [ledger](const QString &name) { return ledger->GetRentByMaterial(name).toDecimal(); };
}

// Every row ends up computed with `unread` cleared. A row whose saved credit could not be read can
// therefore be saved again once it is computed. An unchecked row's credit becomes zero.
void computeCredits(QList<Material> &materials, const RentByMaterial &rentOf)
{
    for (Material &m : materials) {
        m.credit = m.checked ? credit(rentOf(m.name)) : Decimal();
        m.computed = true;
        m.unread = false;
    }
}

QList<Bill> billsOf(RemoteConnection &connection, int contract)
{
    return billsWhere(connection, QStringLiteral("ht_bh=:k"), contract);
}

// Empty when the id no longer names a bill, e.g. after another operator's undo.
std::optional<Bill> bill(RemoteConnection &connection, int id)
{
    const QList<Bill> found = billsWhere(connection, QStringLiteral("dj_bh=:k"), id);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

// One entry per `zfbz` row of the contract, in `zfbz.bh` order, with the material's name from
// `clmc`.
QList<Material> materialsOf(RemoteConnection &connection, int contract, int billId)
{
    const ResultSet rows = connection.query(
        QStringLiteral("select zfbz.cl_bh as _cl_bh,clmc as _clmc from zfbz,clmc "
                       "where zfbz.cl_bh=clmc.cl_bh and ht_bh=:ht_bh order by zfbz.bh"),
        {{QStringLiteral("ht_bh"), contract}});
    // The bill's credits summed per material. For a new bill this asks for `dj_bh` 0.
    const ResultSet lines = connection.query(
        QStringLiteral("select cl_bh,sum(ptfy) as ptfy from ptdmxz where dj_bh=:n_dj_bh "
                       "group by cl_bh"),
        {{QStringLiteral("n_dj_bh"), billId}});
    // Only a saved bill is checked for credits the database holds but that cannot be read as
    // numbers. The key column given is `cl_bh`, so `row` is compared with material ids below.
    QList<qint64> unread;
    if (billId > 0)
        for (const billfigures::UnreadableFigure &f : billfigures::unreadableFigures(
                 connection, QStringLiteral("ptdmxz"), QStringLiteral("cl_bh"), billId))
            unread << f.row;
    QList<Material> out;
    for (int i = 0; i < rows.rows.size(); ++i) {
        // Defaults: checked only when the bill is new, not computed, zero credit.
        Material m{rows.value(i, QStringLiteral("_cl_bh")).toInt(),
                   rows.value(i, QStringLiteral("_clmc")).toString(), billId == 0, Decimal(),
                   false};
        // A material with a saved line is checked and computed, carries that line's credit, and is
        // marked unread when its figure could not be read.
        for (int l = 0; l < lines.rows.size(); ++l) {
            if (lines.value(l, QStringLiteral("cl_bh")).toInt() == m.id) {
                m.checked = m.computed = true;
                m.credit = fieldvalue::toDecimal(lines.value(l, QStringLiteral("ptfy")));
                m.unread = unread.contains(m.id);
            }
        }
        out << m;
    }
    return out;
}

QString spanText(const Bill &bill)
{
    return billfigures::suspensionSpan(bill.start, bill.end);
}

// The contract is checked before anything is taken. The contract row is always taken before the
// bill row, the same order `write`'s callers rely on, so two saves of one contract queue on the
// first take.
void take(RemoteConnection &connection, int contract, int id)
{
    if (contract <= 0)
        throw SaveRefused(QStringLiteral("对不起，你没有输入合同编号！"));
    documentheader::takeContract(connection, contract);
    if (id != 0)
        documentheader::take(connection, QStringLiteral("ptdzz"), QStringLiteral("dj_bh"), id,
                             QStringLiteral("rq"));
}

int write(RemoteConnection &connection, const Draft &draft, const QString &operatorName)
{
    const Bill &b = draft.bill;
    // Unchecked rows are never checked for a computed credit, as they write no line.
    for (const Material &m : draft.materials)
        if (m.checked && !m.computed)
            throw SaveRefused(QStringLiteral("请先按“报停”计算应扣报停费！"));
    // A credit that was not a number reached the window as none: saved as it stands, it would
    // be written as that in its place.
    for (const Material &m : draft.materials)
        if (m.checked && m.unread)
            throw SaveRefused(billfigures::unreadableMessage(
                billfigures::unreadableBills(connection, {{QStringLiteral("ptdmxz")}, 0, 0, b.id}),
                billfigures::Stops::Save));
    // The materials the lines name, after the contract and the bill: a delete of one waits for
    // this save and finds the lines naming it, or comes first and the save is refused by name.
    namedcatalogues::Takes named;
    // Only checked materials are taken, by id and name.
    for (const Material &m : draft.materials)
        if (m.checked)
            named.add(namedcatalogues::Catalogue::Material, m.id, m.name);
    named.take(connection);
    // `x_dj_bh` leaves the bill itself out of the overlap test. A new bill passes 0.
    const SqlParams period{{QStringLiteral("x_ht_bh"), b.contract},
                           {QStringLiteral("x_kssj"), b.start},
                           {QStringLiteral("x_jssj"), b.end},
                           {QStringLiteral("x_dj_bh"), b.id}};
    // Sharing one day is enough: a start or an end inside the period, or a bill around it.
    if (!connection
             .query(QStringLiteral("select dj_bh from ptdzz where ht_bh=:x_ht_bh and "
                                   "dj_bh<>:x_dj_bh and ((kssj>=:x_kssj and kssj<=:x_jssj) or "
                                   "(jssj>=:x_kssj and jssj<=:x_jssj) or "
                                   "(kssj<:x_kssj and jssj>:x_jssj))"),
                    period)
             .rows.isEmpty())
        throw SaveRefused(QStringLiteral("系统不充许报停时间存在交叉！"));
    // `ptsfbl` is always written as 1.
    SqlParams header{{QStringLiteral("_ht_bh"), b.contract},
                     {QStringLiteral("_kssj"), b.start},
                     {QStringLiteral("_jssj"), b.end},
                     {QStringLiteral("_ptsfbl"), QVariant::fromValue(Decimal(1))}};
    // Saved bill: its old lines go first, so the lines written below replace them whole. A header
    // update matching no row means the bill was undone meanwhile.
    int id = b.id;
    if (id != 0) {
        connection.exec(QStringLiteral("delete from ptdmxz where dj_bh=:djbh"),
                        {{QStringLiteral("djbh"), id}});
        header.insert(QStringLiteral("_dj_bh"), id);
        if (connection
                .exec(QStringLiteral("update ptdzz set ht_bh=:_ht_bh,kssj=:_kssj,jssj=:_jssj,"
                                     "ptsfbl=:_ptsfbl where dj_bh=:_dj_bh"),
                      header)
                .rowsAffected == 0)
            throw SaveRefused(noSuspension());
    } else {
        // The booked day and maker are written only on insert, so an update keeps the ones first
        // stored.
        header.insert(QStringLiteral("_rq"), b.booked);
        header.insert(QStringLiteral("_kpr"), operatorName);
        id = connection
                 .exec(QStringLiteral("insert into ptdzz(ht_bh,rq,kpr,kssj,jssj,ptsfbl) "
                                      "values(:_ht_bh,:_rq,:_kpr,:_kssj,:_jssj,:_ptsfbl)"),
                       header)
                 .newId.toInt();
    }
    // Lines are written for checked materials only. The id is the updated bill's or the newly
    // inserted one's.
    for (const Material &m : draft.materials)
        if (m.checked)
            connection.exec(QStringLiteral("insert into ptdmxz(dj_bh,cl_bh,ptfy) "
                                           "values(:_dj_bh,:_cl_bh,:_ptfy)"),
                            {{QStringLiteral("_dj_bh"), id},
                             {QStringLiteral("_cl_bh"), m.id},
                             {QStringLiteral("_ptfy"), QVariant::fromValue(m.credit)}});
    return id;
}

// Lines go before the header because they are found by the header's `dj_bh`.
void undo(RemoteConnection &connection, int billId)
{
    // The bill's header first, as its save takes it: a save and the undo follow each other.
    documentheader::take(connection, QStringLiteral("ptdzz"), QStringLiteral("dj_bh"), billId,
                         QStringLiteral("rq"), noSuspension());
    const SqlParams p{{QStringLiteral("djbh"), billId}};
    connection.exec(QStringLiteral("delete from ptdmxz where dj_bh=:djbh"), p);
    connection.exec(QStringLiteral("delete from ptdzz where dj_bh=:djbh"), p);
}

BillSave::BillSave(DataModule &data) : m_data(data), m_save(data), m_undo(data) {}

// A missing contract is told to the operator before any transaction starts.
bool BillSave::save(Draft &draft, OperatorVoice &voice)
{
    if (draft.bill.contract <= 0) {
        voice.tell(QStringLiteral("对不起，你没有输入合同编号！"), OperatorVoice::Tone::Error);
        return false;
    }
    RemoteConnection &rado = m_data.RADO();
    // `m_save.run` may set `id` to the stored bill's id. It is copied into the draft only on
    // success.
    int id = draft.bill.id;
    // The lambdas capture the draft by reference. `write` works on a copy carrying the id the run
    // hands it, so a failed write leaves the draft's id untouched, and `adopt` is the only step
    // that changes it.
    const DocumentSave::Document bill{
        .table = QStringLiteral("ptdzz"),
        .key = QStringLiteral("dj_bh"),
        .take = [&](int saved) { take(rado, draft.bill.contract, saved); },
        .write =
            [&](int &written) {
                Draft toWrite = draft;
                toWrite.bill.id = written;
                written = write(rado, toWrite, m_data.loginState().CurUserName);
            },
        .failed =
            [&voice](const QString &error) {
                voice.tell(failureText(QStringLiteral("保存失败！"), error));
            },
        .adopt = [&](int stored) { draft.bill.id = stored; },
        .content = [&] { return contentOf(draft); }};
    if (!m_save.run(id, bill, voice))
        return false;
    draft.bill.id = id;
    return true;
}

// Returns false without asking when there is no contract or no saved bill. The question is only
// asked when both are present.
bool BillSave::undo(const Draft &draft, OperatorVoice &voice)
{
    if (draft.bill.contract <= 0 || draft.bill.id == 0 ||
        !voice.ask(QStringLiteral("你真的要撤消这份报停单吗？")))
        return false;
    // Inside `m_undo.run`, the bill and then its save's key row are removed in one step.
    RemoteConnection &rado = m_data.RADO();
    const int id = draft.bill.id;
    return m_undo.run(
        QString(),
        [&] {
            suspension::undo(rado, id);
            DocumentSave::forget(rado, QStringLiteral("ptdzz"), id);
        },
        voice);
}

} // namespace suspension
