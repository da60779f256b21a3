/*
 * Builds the material write-off (折算) of one contract. Two in-memory grids list material per
 * specification: the left one holds the over-returned or the stored material, and the right one
 * holds the material still out. Both are read from one union of signed bill lines per grid. The
 * operator ticks rows and records groups, each with an optional fee; recording moves the ticked
 * rows into `m_pending` under the current `m_groupNo`. `WriteOffBook::save` takes the contract and
 * the named catalogues, removes what an earlier try stored, writes a generated bill for each side,
 * and then writes the `clzsgl` header with its fee and material lines. `undo` and `save` find the
 * generated bills through the same `dropped` statements.
 */
#include "materialwriteoff.h"

#include "boundlist.h"
#include "clock.h"
#include "datamodule.h"
#include "documentheader.h"
#include "fieldvalue.h"
#include "figureformat.h"
#include "keptentries.h"
#include "namedcatalogues.h"
#include "savetypes.h"
#include "tabledefs.h"

#include <QDataStream>
#include <QIODevice>
#include <utility>

namespace
{

// A bill kind as its header table and its line table.
struct BillTables {
    const char *header;
    const char *lines;
};

// The first part of each grid's sum is added, the second taken away; the material still out
// is the over-returned sum turned round.
struct OutstandingParts {
    BillTables added;
    BillTables taken;
};

// With a lease-out contract the receipts are return bills and the issues are issue bills;
// otherwise they are sublease-in and sublease-return bills. For example, with 12 pieces received
// and 10 issued, OverReturned gives 12 − 10 = 2 and StillOut gives −2.
OutstandingParts outstandingParts(WriteOffGrid grid, bool leaseOut)
{
    const BillTables receipt =
        leaseOut ? BillTables{"sldzz", "sldmxz"} : BillTables{"zrdzz", "zrdmxz"};
    const BillTables issue =
        leaseOut ? BillTables{"fldzz", "fldmxz"} : BillTables{"zrghdzz", "zrghdmxz"};
    switch (grid) {
    case WriteOffGrid::OverReturned:
        return {receipt, issue};
    case WriteOffGrid::Stored:
        return {{"zcdzz", "zcdmxz"}, {"zcthdzz", "zcthdmxz"}};
    case WriteOffGrid::StillOut:
        // StillOut leaves the switch so that every enumerator is handled and the function still
        // returns the issue-minus-receipt pair after it.
        break;
    }
    return {issue, receipt};
}

// With `sign` "0-" the column becomes `(0-m.sl)`, so the taken bills' quantities enter the union
// negated. Each part names its own contract parameter, and all of them are bound to the same id.
QString signedLines(const BillTables &bill, const char *sign, const char *contractParam)
{
    return QStringLiteral("select m.clgg_bh,(%1m.sl) as sl from %2 m,"
                          "(select dj_bh from %3 where ht_bh=:%4) h where m.dj_bh=h.dj_bh")
        .arg(QLatin1String(sign), QLatin1String(bill.lines), QLatin1String(bill.header),
             QLatin1String(contractParam));
}

// A bill the save generates, with the column of `clzsgl` that keeps its id.
struct GeneratedBill {
    // The write-off header column that stores this bill's id is `writeOffColumn`; `numberColumn`
    // receives the write-off's number, which `dropped` later matches.
    const char *header;
    const char *numberColumn;
    const char *lines;
    const char *writeOffColumn;
    bool numberedLines; // lines carry `bh` 0, 1, ... and `xld`
};

// The return and sublease-in bills keep their id in `sld_dj_bh`, and the three others in
// `zcthd_dj_bh`; a save writes at most one bill of each column.
const GeneratedBill returnBill{"sldzz", "sldbh", "sldmxz", "sld_dj_bh", true};
const GeneratedBill subleaseInBill{"zrdzz", "zrdbh", "zrdmxz", "sld_dj_bh", true};
const GeneratedBill storageReturnBill{"zcthdzz", "zcthdbh", "zcthdmxz", "zcthd_dj_bh", false};
const GeneratedBill issueBill{"fldzz", "fldzbh", "fldmxz", "zcthd_dj_bh", false};
const GeneratedBill subleaseReturnBill{"zrghdzz", "zrghdbh", "zrghdmxz", "zcthd_dj_bh", false};

// In stored mode the held material goes back through a storage return. Otherwise a lease-out
// contract books it as an issue and any other contract as a sublease return.
const GeneratedBill &leftBill(const WriteOffContract &contract, LeftMode mode)
{
    if (mode == LeftMode::Stored)
        return storageReturnBill;
    return contract.leaseOut ? issueBill : subleaseReturnBill;
}

// Writes one generated bill with kind 2, the write-off's number, day, clerk and warehouse, and the
// fixed remark. It returns the new header id, which each line row receives as `dj_bh`.
qint64 insertBill(const WriteOffBook::Exec &exec, const GeneratedBill &bill,
                  const WriteOffContract &contract, const WriteOffHeader &header,
                  const QList<WriteOffMaterial> &lines)
{
    // Issue bills written here keep `clrq` empty: nothing was loaded on a lorry.
    const QString headerSql =
        QStringLiteral("insert into %1(%2,rq,kpr,ck_bh,ht_bh,bz,dj_lx) "
                       "values(:_number,:_rq,:_kpr,:_ck_bh,:_ht_bh,:_bz,2)")
            .arg(QLatin1String(bill.header), QLatin1String(bill.numberColumn));
    const qint64 id = exec({headerSql,
                            {{"_number", header.zsdbh},
                             {"_rq", header.rq},
                             {"_kpr", header.kpr},
                             {"_ck_bh", header.ckBh},
                             {"_ht_bh", contract.htBh},
                             {"_bz", QStringLiteral("折算收料")}}})
                          .newId.toLongLong();
    const QString lineSql =
        bill.numberedLines
            ? QStringLiteral("insert into %1(bh,sl,clgg_bh,dj_bh,xld) "
                             "values(:_bh,:_sl,:_clgg_bh,:_dj_bh,0)")
            : QStringLiteral("insert into %1(sl,clgg_bh,dj_bh) values(:_sl,:_clgg_bh,:_dj_bh)");
    // `bh` counts 0, 1, 2, … in list order; only the numbered-lines insert writes it.
    int bh = 0;
    for (const WriteOffMaterial &line : lines)
        exec({lineSql.arg(QLatin1String(bill.lines)),
              {{"_bh", bh++},
               {"_sl", QVariant::fromValue(line.sl)},
               {"_clgg_bh", line.clggBh},
               {"_dj_bh", id}}});
    return id;
}

// Keeps the materials of one kind in their order: kind 1 holds the left grid's rows and kind 2 the
// right grid's.
QList<WriteOffMaterial> linesOfKind(const QList<WriteOffMaterial> &materials, int lx)
{
    QList<WriteOffMaterial> lines;
    for (const WriteOffMaterial &m : materials)
        if (m.lx == lx)
            lines << m;
    return lines;
}

} // namespace

// Sums each specification's signed lines: `js` is the net pieces and `sl` is pieces × `cs`.
// `having sum(z.sl)>0` keeps only positive balances, so a specification that nets to 0 or less is
// not listed in that grid.
BoundStatement writeOffOutstanding(WriteOffGrid grid, const WriteOffContract &contract)
{
    const OutstandingParts parts = outstandingParts(grid, contract.leaseOut);
    // One price per material: older data may hold two rent rows of a name, and the one with
    // the lowest `bh` is the contract's.
    const QString sql =
        QStringLiteral(
            "select (rtrim(clmc.clmc)||c.clgg) as clmclgg,clmc.clmc as clmc,c.clgg_bh,"
            "clmc.jsdw as dw,zf.jz as dj,sum(z.sl*c.cs) as sl,sum(z.sl) as js from (%1 "
            "union all %2) z,clbz c,clmc,(select jz,cl_bh from zfbz where ht_bh=:Z_ht_bh "
            "and bh=(select min(p.bh) from zfbz p where p.ht_bh=zfbz.ht_bh "
            "and p.cl_bh=zfbz.cl_bh)) zf where z.clgg_bh=c.clgg_bh and c.cl_bh=clmc.cl_bh "
            "and zf.cl_bh=clmc.cl_bh group by clmc.clmc,c.clgg_bh,c.clgg,clmc.jsdw,zf.jz "
            "having sum(z.sl)>0 order by clmc.clmc,c.clgg_bh")
            .arg(signedLines(parts.added, "", "S_ht_bh"),
                 signedLines(parts.taken, "0-", "H_ht_bh"));
    // The three parameters carry the same contract id, one for each placeholder in the statement.
    return {sql,
            {{"S_ht_bh", contract.htBh}, {"H_ht_bh", contract.htBh}, {"Z_ht_bh", contract.htBh}}};
}

// Sums the price × quantity of the left ticks into `heldValue` and of the right ones into
// `outValue`. A price and quantity are preset only while every tick has one trimmed name and one
// price, with left quantities counted negative. Example: left A at 5 × 3 and right A at 5 × 7 give
// price 5 and quantity −3 + 7 = 4; a second name or another price clears both.
WriteOffPreset WriteOffPreset::of(const QList<WriteOffTick> &ticks)
{
    WriteOffPreset preset;
    for (const WriteOffTick &tick : ticks) {
        const Decimal value = tick.dj * tick.sl;
        (tick.left ? preset.heldValue : preset.outValue) += value;
        const Decimal signedQuantity = tick.left ? -tick.sl : tick.sl;
        const QString name = tick.clmc.trimmed();
        if (preset.names.contains(name)) {
            // A single name so far, which must be this tick's name, and the same price let the
            // quantity keep adding up.
            if (preset.names.size() == 1 && preset.price == tick.dj) {
                preset.quantity += signedQuantity;
            } else {
                preset.price = Decimal();
                preset.quantity = Decimal();
            }
            continue;
        }
        if (preset.names.isEmpty()) {
            preset.price = tick.dj;
            preset.quantity = signedQuantity;
        } else {
            preset.price = Decimal();
            preset.quantity = Decimal();
        }
        preset.names << name;
    }
    return preset;
}

// Shows "大于" when `amount()` is negative and "小于" otherwise, between the two money sums.
QString WriteOffPreset::prompt() const
{
    const QString comparison =
        amount().isNegative() ? QStringLiteral("大于") : QStringLiteral("小于");
    return QStringLiteral("暂存的材料价值(%1元) %2 未还材料价值 (%3元)")
        .arg(figureformat::textOf(Figure::Money, heldValue), comparison,
             figureformat::textOf(Figure::Money, outValue));
}

// `stored` is the header id an earlier try of this write-off left in the database, or 0. The
// contract is taken first, then the warehouse and the specifications, so a concurrent delete of
// one of them either waits for this save or makes it refuse.
WriteOffBook::Saved WriteOffBook::save(const Exec &exec, const WriteOffContract &contract,
                                       LeftMode mode, const WriteOffHeader &header,
                                       const WriteOffPending &pending, qint64 stored)
{
    // A write-off of material alone is one: only a save with nothing at all is refused.
    if (pending.isEmpty())
        throw SaveRefused(QStringLiteral("客户没有折算过，不需要保存！"));
    // The contract is the write-off's header: taken first, and gone when it was deleted.
    documentheader::requireTaken(
        exec(documentheader::take(QStringLiteral("htkzb"), QStringLiteral("ht_bh"), contract.htBh,
                                  QStringLiteral("zt"))),
        documentheader::deletedChosenContract());
    // Then the warehouse and the specifications the write-off names: a delete of one waits for
    // this save and finds the write-off naming it, or comes first and the save is refused by name.
    namedcatalogues::Takes named;
    named.add(namedcatalogues::Catalogue::Warehouse, header.ckBh, header.ckmc);
    for (const WriteOffMaterial &m : pending.materials)
        named.add(namedcatalogues::Catalogue::Specification, m.clggBh, m.shown);
    named.take(exec);
    // What the earlier try stored goes as the database holds it, whatever the window thinks.
    if (stored != 0)
        for (const BoundStatement &s :
             dropped(QStringLiteral("clzsgl.dj_bh=:_dj_bh"), {{"_dj_bh", stored}}))
            exec(s);
    Saved saved;
    // The rows still out become a return bill, or a sublease-in bill when the contract is not
    // lease-out. With none, `receiptId` keeps the value it starts with.
    const QList<WriteOffMaterial> stillOut = linesOfKind(pending.materials, 2);
    if (!stillOut.isEmpty())
        saved.receiptId = insertBill(exec, contract.leaseOut ? returnBill : subleaseInBill,
                                     contract, header, stillOut);
    const QList<WriteOffMaterial> held = linesOfKind(pending.materials, 1);
    if (!held.isEmpty())
        saved.leftId = insertBill(exec, leftBill(contract, mode), contract, header, held);

    // The update and the insert share these parameters; the update only adds its key.
    const SqlParams headerParams{{"_zsdbh", header.zsdbh},      {"_rq", header.rq},
                                 {"_kpr", header.kpr},          {"_ck_bh", header.ckBh},
                                 {"_ht_bh", contract.htBh},     {"_sld_dj_bh", saved.receiptId},
                                 {"_zcthd_dj_bh", saved.leftId}};
    // Updating the stored row in place keeps its id for the caller instead of drawing a new one.
    if (stored != 0) {
        SqlParams params = headerParams;
        params.insert(QStringLiteral("_dj_bh"), stored);
        exec({QStringLiteral("update clzsgl set zsdbh=:_zsdbh,rq=:_rq,kpr=:_kpr,ck_bh=:_ck_bh,"
                             "ht_bh=:_ht_bh,sld_dj_bh=:_sld_dj_bh,zcthd_dj_bh=:_zcthd_dj_bh "
                             "where dj_bh=:_dj_bh"),
              params});
        saved.headerId = stored;
    } else {
        saved.headerId =
            exec({QStringLiteral(
                      "insert into clzsgl(zsdbh,rq,kpr,ck_bh,ht_bh,sld_dj_bh,zcthd_dj_bh) "
                      "values(:_zsdbh,:_rq,:_kpr,:_ck_bh,:_ht_bh,:_sld_dj_bh,:_zcthd_dj_bh)"),
                  headerParams})
                .newId.toLongLong();
    }
    // Each fee and material line keeps the group it was recorded in.
    for (const WriteOffFee &fee : pending.fees)
        exec({QStringLiteral("insert into clzsglFlb(f_dj_bh,dj_bh,fymc,sl,dj,fy) "
                             "values(:_f_dj_bh,:_dj_bh,:_fymc,:_sl,:_dj,:_fy)"),
              {{"_f_dj_bh", fee.group},
               {"_dj_bh", saved.headerId},
               {"_fymc", fee.fymc},
               {"_sl", QVariant::fromValue(fee.sl)},
               {"_dj", QVariant::fromValue(fee.dj)},
               {"_fy", QVariant::fromValue(fee.fy)}}});
    for (const WriteOffMaterial &m : pending.materials)
        exec({QStringLiteral("insert into clzsglmxz(Fdj_bh,dj_bh,sl,dj,lx,clgg_bh) "
                             "values(:_Fdj_bh,:_dj_bh,:_sl,:_dj,:_lx,:_clgg_bh)"),
              {{"_Fdj_bh", m.group},
               {"_dj_bh", saved.headerId},
               {"_sl", QVariant::fromValue(m.sl)},
               {"_dj", QVariant::fromValue(m.dj)},
               {"_lx", m.lx},
               {"_clgg_bh", m.clggBh}}});
    return saved;
}

// For each of the five generated kinds, deletes the lines and then the header of the bills found
// by `which`, then the write-off's own material and fee lines. The `clzsgl` rows themselves stay.
QList<BoundStatement> WriteOffBook::dropped(const QString &which, const SqlParams &params)
{
    QList<BoundStatement> statements;
    for (const GeneratedBill *bill :
         {&returnBill, &subleaseInBill, &storageReturnBill, &issueBill, &subleaseReturnBill}) {
        const QString header = QLatin1String(bill->header);
        // The write-off's id column points into three tables at once: the kind, contract and
        // number keep a bill of another table, or of another contract, with the same id.
        const QString generated =
            QStringLiteral("clzsgl.%1=%2.dj_bh and %2.dj_lx=2 and %2.ht_bh=clzsgl.ht_bh "
                           "and %4 and %2.%3=clzsgl.zsdbh")
                .arg(QLatin1String(bill->writeOffColumn), header, QLatin1String(bill->numberColumn),
                     which);
        // Lines go before their header because this delete reaches the header through `clzsgl`;
        // with the header deleted first, its lines would no longer match.
        statements << BoundStatement{
            QStringLiteral("delete from %1 where exists (select 1 from clzsgl,%2 where "
                           "%1.dj_bh=%2.dj_bh and %3)")
                .arg(QLatin1String(bill->lines), header, generated),
            params};
        statements << BoundStatement{
            QStringLiteral("delete from %1 where exists (select 1 from clzsgl where %2)")
                .arg(header, generated),
            params};
    }
    for (const char *lines : {"clzsglmxz", "clzsglFlb"})
        statements << BoundStatement{
            QStringLiteral("delete from %1 where exists (select 1 from clzsgl where "
                           "clzsgl.dj_bh=%1.dj_bh and %2)")
                .arg(QLatin1String(lines), which),
            params};
    return statements;
}

// The contract's headers are deleted last, since every earlier statement finds its rows through
// them.
QList<BoundStatement> WriteOffBook::undo(int htBh)
{
    const SqlParams contract{{"_ht_bh", htBh}};
    QList<BoundStatement> statements = dropped(QStringLiteral("clzsgl.ht_bh=:_ht_bh"), contract);
    statements << BoundStatement{QStringLiteral("delete from clzsgl where ht_bh=:_ht_bh"),
                                 contract};
    return statements;
}

// The sum is null when the contract has no fee lines; `preparePrint` turns that into an empty
// text.
BoundStatement writeOffFeeTotal(int htBh)
{
    return {QStringLiteral("select sum(fy) as fy from clzsglFlb where exists (select 1 from "
                           "clzsgl where clzsgl.dj_bh=clzsglFlb.dj_bh and clzsgl.ht_bh=:_ht_bh)"),
            {{"_ht_bh", htBh}}};
}

// Kind 1 prints as 多收 and any other kind as 丢失; `hj` is pieces × `cs` × price.
BoundStatement writeOffPrintLines(int htBh)
{
    return {
        QStringLiteral("select zsdbh,clzsgl.rq,clmc,clgg,clzsglmxz.sl,jsdw,fldw,cs,"
                       "(case when lx=1 then '多收' else '丢失' end) as lx,clzsglmxz.dj,ckmc,"
                       "(clzsglmxz.sl*cs*clzsglmxz.dj) as hj from clzsgl,clzsglmxz,clmc,clbz,ck "
                       "where clzsglmxz.dj_bh=clzsgl.dj_bh and clmc.cl_bh=clbz.cl_bh "
                       "and clbz.clgg_bh=clzsglmxz.clgg_bh and ck.ck_bh=clzsgl.ck_bh "
                       "and clzsgl.ht_bh=:_ht_bh"),
        {{"_ht_bh", htBh}}};
}

namespace
{

const QString noContract = QStringLiteral("对不起，你没有输入合同编号！");

DocumentKind writeOffKind()
{
    DocumentKind k;
    k.header = QStringLiteral("clzsgl");
    k.saved = savedText();
    k.saveFailed = QStringLiteral("保存失败！\n");
    // The contract a stored write-off names is taken before its header, as every save does.
    k.contract = QStringLiteral("ht_bh");
    return k;
}

// `_checkbox` must stay the first field: `fillRows` writes its `false` first and fills the fields
// from index 1 on by name.
void defineRows(MemTable &rows)
{
    // A check box drawn as text: ticked or empty.
    rows.addDataField(QStringLiteral("_checkbox"), FieldType::Boolean)
        ->setBooleanTexts(QStringLiteral("☑;☐"));
    rows.addDataField(QStringLiteral("clmclgg"), FieldType::Text, 80);
    // Each figure of a row is held and shown as the column it is written to: the pieces and
    // the price as a material line keeps them, the quantity as a fee line does.
    const struct {
        const char *field, *table, *column;
    } figures[]{{"js", "clzsglmxz", "sl"}, {"sl", "clzsglFlb", "sl"}, {"dj", "clzsglmxz", "dj"}};
    for (const auto &f : figures) {
        const ColumnDef &stored =
            *schema::findColumn(QString::fromLatin1(f.table), QString::fromLatin1(f.column));
        rows.addDataField(QLatin1String(f.field), FieldType::Decimal, stored.scale)
            ->setFigure(stored.figure);
    }
    rows.addDataField(QStringLiteral("dw"), FieldType::Text, 30);
    rows.addDataField(QStringLiteral("clmc"), FieldType::Text, 30);
    rows.addDataField(QStringLiteral("clgg_bh"), FieldType::Integer);
    rows.open();
}

// Every row unticked, the other fields by name from the outstanding query.
void fillRows(MemTable &rows, const ResultSet &result)
{
    // The grid is emptied first, so rows of an earlier read never remain.
    rows.emptyTable();
    for (int i = 0; i < result.rows.size(); ++i) {
        // Every row starts unticked; the other values come from the result column of the same
        // name.
        QVariantList values{false};
        for (int f = 1; f < rows.fieldCount(); ++f)
            values << result.value(i, rows.field(f)->name());
        rows.appendRecord(values);
    }
    rows.first();
}

Field *field(MemTable &rows, const char *name)
{
    return rows.fieldByName(QLatin1String(name));
}

} // namespace

MaterialWriteOff::MaterialWriteOff(DataModule &data)
    : DocumentFrame(data, writeOffKind()), m_undo(data)
{
    defineRows(m_left);
    defineRows(m_right);
}

// Clearing `m_headerOpen` makes `loadOutstanding` draw a new number and today's header for this
// contract.
void MaterialWriteOff::takeContract(const WriteOffContract &contract, const QString &htbh,
                                    const QString &khqc, const QString &gcmc)
{
    m_contract = contract;
    m_htbh = htbh;
    m_khqc = khqc;
    m_gcmc = gcmc;
    m_headerOpen = false;
    loadOutstanding();
}

bool MaterialWriteOff::haveContract()
{
    if (m_contract.htBh > 0)
        return true;
    voice().tell(noContract, OperatorVoice::Tone::Error);
    return false;
}

// The header is made once per contract or load. Later reloads, such as after an undo or a switch
// back, keep its number, day and warehouse.
void MaterialWriteOff::loadOutstanding()
{
    if (!haveContract())
        return;
    if (!m_headerOpen) {
        m_header = {drawNumber(QStringLiteral("zs")), Clock::today(),
                    m_data.loginState().CurUserName, m_data.GetFirstCkBh(), QString()};
        m_headerOpen = true;
    }
    loadGrids(WriteOffGrid::OverReturned);
}

// Switches the left grid between the stored material and the over-returned material, rereading
// both grids and dropping the groups pending.
void MaterialWriteOff::switchLeftMode()
{
    if (m_leftMode == LeftMode::Stored)
        loadOutstanding();
    else if (haveContract())
        loadGrids(WriteOffGrid::Stored);
}

// The right grid always shows the material still out. The mode follows the left grid just read.
void MaterialWriteOff::readGrids(WriteOffGrid left)
{
    const BoundStatement l = writeOffOutstanding(left, m_contract);
    const BoundStatement r = writeOffOutstanding(WriteOffGrid::StillOut, m_contract);
    fillRows(m_left, m_data.RADO().query(l.sql, l.params));
    fillRows(m_right, m_data.RADO().query(r.sql, r.params));
    m_leftMode = left == WriteOffGrid::Stored ? LeftMode::Stored : LeftMode::OverReturned;
}

// A fresh read restarts the group numbers at 1 and drops every pending group.
void MaterialWriteOff::loadGrids(WriteOffGrid left)
{
    readGrids(left);
    m_groupNo = 1;
    m_pending.clear();
    // Grids read from the database show what an earlier try stored as booked already: what
    // the operator records on them is another write-off, saved under a key of its own.
    setDocumentId(0);
    shown();
}

// A failed rollback changes nothing here. Any other kind refreshes the picks when a callback is
// set; only a row that went missing leads to dropping the groups that name deleted specifications.
void MaterialWriteOff::rolledBack(const Rollback &rollback)
{
    if (rollback.why() == Rollback::Why::Failed)
        return;
    if (picksRead)
        picksRead();
    if (rollback.why() != Rollback::Why::RowGone)
        return;
    const QSet<int> gone = goneSpecifications();
    if (gone.isEmpty())
        return;
    dropGroupsNaming(gone);
    rereadGrids();
}

// Starts from the specifications the pending materials name and removes those `clbz` still holds,
// leaving the deleted ones. With nothing pending it returns early rather than query an empty list.
QSet<int> MaterialWriteOff::goneSpecifications()
{
    QSet<int> named;
    for (const WriteOffMaterial &m : std::as_const(m_pending.materials))
        named.insert(m.clggBh);
    if (named.isEmpty())
        return {};
    SqlParams params;
    const QString keys = boundList(named.values(), QStringLiteral("s"), params);
    const ResultSet there = m_data.RADO().query(
        QStringLiteral("select clgg_bh from clbz where clgg_bh in (%1)").arg(keys), params);
    for (int i = 0; i < there.rows.size(); ++i)
        named.remove(int(fieldvalue::toInteger(there.value(i, QStringLiteral("clgg_bh")))));
    return named;
}

// A group's fee was agreed over all its rows: a group naming a deleted specification goes whole,
// and its other rows are listed again for the operator to write off anew.
void MaterialWriteOff::dropGroupsNaming(const QSet<int> &gone)
{
    QSet<int> groups;
    for (const WriteOffMaterial &m : std::as_const(m_pending.materials))
        if (gone.contains(m.clggBh))
            groups.insert(m.group);
    m_pending.materials.removeIf(
        [&groups](const WriteOffMaterial &m) { return groups.contains(m.group); });
    m_pending.fees.removeIf([&groups](const WriteOffFee &f) { return groups.contains(f.group); });
}

// Keeps each row's tick and entered price by `clgg_bh` across the reread, then removes the rows
// pending groups still hold, kind 1 from the left grid and kind 2 from the right.
void MaterialWriteOff::rereadGrids()
{
    const QList<const char *> entered{"_checkbox", "dj"};
    const KeptEntries left(m_left, "clgg_bh", entered);
    const KeptEntries right(m_right, "clgg_bh", entered);
    readGrids(m_leftMode == LeftMode::Stored ? WriteOffGrid::Stored : WriteOffGrid::OverReturned);
    left.putBack(m_left);
    right.putBack(m_right);
    // The rows the groups still pending took stay off the grids, as when they were recorded.
    for (const WriteOffMaterial &m : std::as_const(m_pending.materials)) {
        MemTable &rows = m.lx == 1 ? m_left : m_right;
        if (rows.locate(QStringLiteral("clgg_bh"), {m.clggBh}))
            rows.deleteRecord();
    }
    m_left.first();
    m_right.first();
}

// The id is ignored: a new write-off for the same contract starts with a new number.
void MaterialWriteOff::load(int id)
{
    // The write-off just saved is not shown again: the contract's next one starts.
    static_cast<void>(id);
    setDocumentId(0);
    m_headerOpen = false;
    loadOutstanding();
}

// The first two entries are fixed (index 0 unticks all, index 1 ticks all), followed by each
// distinct trimmed material name in row order, as `select` expects.
QStringList MaterialWriteOff::selectChoices(MemTable &rows)
{
    if (rows.isEmpty())
        return {};
    QStringList names;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        const QString name = field(rows, "clmc")->asString().trimmed();
        if (!names.contains(name))
            names << name;
    }
    return QStringList{QStringLiteral("取消选中"), QStringLiteral("全部选中")} + names;
}

// A name entry ticks that material's rows and leaves the other rows as they are; a negative index
// does nothing.
void MaterialWriteOff::select(MemTable &rows, int index, const QString &name)
{
    if (index < 0)
        return;
    if (index <= 1)
        tickAll(rows, index == 1);
    else
        tickMaterial(rows, name);
}

void MaterialWriteOff::tickAll(MemTable &rows, bool ticked)
{
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.setRecNo(i);
        rows.edit();
        field(rows, "_checkbox")->setValue(ticked);
        rows.post();
    }
}

void MaterialWriteOff::tickMaterial(MemTable &rows, const QString &name)
{
    for (int i = 0; i < rows.recordCount(); ++i) {
        rows.setRecNo(i);
        if (field(rows, "clmc")->asString().trimmed() != name)
            continue;
        rows.edit();
        field(rows, "_checkbox")->setValue(true);
        rows.post();
    }
}

// A row outside the grid is ignored.
void MaterialWriteOff::toggle(MemTable &rows, int row)
{
    if (row < 0 || row >= rows.recordCount())
        return;
    rows.setRecNo(row);
    rows.edit();
    Field *check = field(rows, "_checkbox");
    check->setValue(!check->asBoolean());
    rows.post();
}

// `checkBrowseMode` posts an edit still open, so a tick just made is counted.
QList<WriteOffTick> MaterialWriteOff::ticked(MemTable &rows, bool left)
{
    rows.checkBrowseMode();
    QList<WriteOffTick> ticks;
    for (int i = 0; i < rows.recordCount(); ++i) {
        DataSet::RecordScope scope(rows, i);
        if (field(rows, "_checkbox")->asBoolean())
            ticks << WriteOffTick{left, field(rows, "clmc")->asString(),
                                  field(rows, "dj")->asDecimal(), field(rows, "sl")->asDecimal()};
    }
    return ticks;
}

WriteOffPreset MaterialWriteOff::preset()
{
    return WriteOffPreset::of(ticked(m_left, true) + ticked(m_right, false));
}

// The loop runs from the last row to the first because `deleteRecord` shifts the later rows; a
// forward loop would skip the row after each one deleted.
void MaterialWriteOff::takeTicked(MemTable &rows, int lx)
{
    for (int i = rows.recordCount() - 1; i >= 0; --i) {
        rows.setRecNo(i);
        if (!field(rows, "_checkbox")->asBoolean())
            continue;
        m_pending.materials << WriteOffMaterial{m_groupNo,
                                                lx,
                                                int(field(rows, "clgg_bh")->asInteger()),
                                                field(rows, "js")->asDecimal(),
                                                field(rows, "dj")->asDecimal(),
                                                field(rows, "clmclgg")->asString()};
        rows.deleteRecord();
    }
}

// The group number goes up even when nothing moved, so the numbers in `m_pending` may have gaps.
void MaterialWriteOff::recordGroup(const std::optional<WriteOffFee> &fee, bool moved)
{
    if (fee) {
        WriteOffFee grouped = *fee;
        grouped.group = m_groupNo;
        m_pending.fees << grouped;
    }
    if (moved) {
        takeTicked(m_left, 1);
        takeTicked(m_right, 2);
    }
    ++m_groupNo;
}

void MaterialWriteOff::takeDayAndWarehouse(const QDate &day, int warehouse,
                                           const QString &shownWarehouse)
{
    m_header.rq = day;
    m_header.ckBh = warehouse;
    m_header.ckmc = shownWarehouse;
}

// Each refusal names what is missing; a missing warehouse also points the operator to the
// warehouse box.
bool MaterialWriteOff::readyToSave()
{
    if (m_contract.htBh <= 0)
        return stopSave({noContract}, OperatorVoice::Tone::Error);
    if (!m_header.rq.isValid())
        return stopSave({QStringLiteral("对不起，你没有输入折算日期！")},
                        OperatorVoice::Tone::Error);
    // The generated bills move material in the write-off's warehouse; after a refusal for a
    // warehouse deleted meanwhile the box holds none until the operator picks another.
    if (m_header.ckBh < 1)
        return stopSave({QStringLiteral("对不起，你没有选择仓库，所有的单据都必须填写仓库！\n"
                                        "请选择正确的仓库后再保存!"),
                         Place::Warehouse},
                        OperatorVoice::Tone::Error);
    return true;
}

// `id` comes in as the header an earlier try stored (0 for none) and goes out as the saved
// header's id.
void MaterialWriteOff::writeDocument(int &id)
{
    id = int(WriteOffBook::save(
                 [this](const BoundStatement &s) { return m_data.RADO().exec(s.sql, s.params); },
                 m_contract, m_leftMode, m_header, m_pending, id)
                 .headerId);
}

// The groups are kept here, not in the frame's data sets: a window whose answer was lost and
// that recorded another group since holds another write-off.
QByteArray MaterialWriteOff::contentBeside() const
{
    // Decimals are written as text, and each list is preceded by its count as `qint64`, so the
    // same pending content always gives the same bytes.
    QByteArray content;
    QDataStream out(&content, QIODevice::WriteOnly);
    out << m_contract.htBh << m_contract.leaseOut << int(m_leftMode) << m_header.zsdbh
        << m_header.rq << m_header.kpr << m_header.ckBh << qint64(m_pending.fees.size());
    for (const WriteOffFee &fee : m_pending.fees)
        out << fee.group << fee.fymc << fee.sl.toString() << fee.dj.toString() << fee.fy.toString();
    out << qint64(m_pending.materials.size());
    for (const WriteOffMaterial &m : m_pending.materials)
        out << m.group << m.lx << m.clggBh << m.sl.toString() << m.dj.toString();
    return content;
}

void MaterialWriteOff::deleteDocument(int id)
{
    // No saved write-off is shown, so none is deleted alone: undoAll() takes them all.
    static_cast<void>(id);
    // Always refuses; individual write-offs are only removed through `undoAll`.
    throw SaveRefused();
}

// Asks before undoing; after a successful undo the grids are read again for the same contract.
bool MaterialWriteOff::undoAll()
{
    if (!haveContract())
        return false;
    if (!voice().ask(QStringLiteral("你真的要取消该合同以前所有的折算吗？")))
        return false;
    const bool undone = m_undo.run(
        QStringLiteral("撤消折算失败！"),
        [this] {
            for (const BoundStatement &s : WriteOffBook::undo(m_contract.htBh))
                m_data.RADO().exec(s.sql, s.params);
        },
        voice(), Transaction::Mode::AlwaysBegin);
    if (undone)
        loadOutstanding();
    return undone;
}

bool MaterialWriteOff::preparePrint()
{
    if (!haveContract())
        return false;
    const BoundStatement total = writeOffFeeTotal(m_contract.htBh);
    const ResultSet fee = m_data.RADO().query(total.sql, total.params);
    const BoundStatement lines = writeOffPrintLines(m_contract.htBh);
    m_printRows.close();
    m_printRows.loadFrom(m_data.RADO().query(lines.sql, lines.params));
    if (m_printRows.isEmpty()) {
        voice().tell(QStringLiteral("对不起，你本合同没有折算记录！"), OperatorVoice::Tone::Error);
        return false;
    }
    // A total that is missing or null leaves the printed fee empty.
    const QVariant fy = fee.rows.isEmpty() ? QVariant() : fee.rows.first().value(0);
    m_printedFee =
        fy.isNull() ? QString() : figureformat::textOf(Figure::Money, fieldvalue::toDecimal(fy));
    return true;
}
