/*
 * Keeps a loss bill for one contract: its header row in tpdzz, and one grid line per material
 * specification still out on the contract, where the operator types lost pieces (js) and a price
 * (tpjg). Contract kind decides the tables: htlx 0 means a sublease, so the quantity out and the
 * receipt use the sublease tables instead of the lease-out ones. m_sublease and m_sldDjBh, set by
 * LoadBill and setContract, steer linesSql, openLines and the save. A save goes through
 * postPending, then writeDocument's checks, then writeBill. writeBill writes a receipt of the lost
 * pieces and the bill, which points at that receipt through sld_dj_bh; deleteDocument removes
 * both.
 */
#include "lossbill.h"

#include "clock.h"
#include "datamodule.h"
#include "field.h"
#include "fieldvalue.h"
#include "gridrows.h"
#include "keptentries.h"
#include "namedcatalogues.h"
#include "savetypes.h"
#include "searchpattern.h"

#include <QHash>

namespace
{

// The receipt tables of a contract's kind: lease-out returns, or a sublease's receipts from
// its supplier, with the issue-side tables its quantity out counts from.
struct ReceiptTables {
    // Table names, not values: the receipt's header and lines tables, then (number) the receipt
    // header's column that takes the loss bill's number on write.
    const char *header;
    const char *lines;
    const char *number;
    // The issue-side tables whose line quantities, summed per specification, are the starting
    // quantity out in linesSql.
    const char *issueHeader;
    const char *issueLines;
};

// Returns one of two static sets: true picks the sublease set. linesSql, dropReceipt and writeBill
// all choose their tables here.
const ReceiptTables &receiptTables(bool sublease)
{
    static const ReceiptTables leaseOut{"sldzz", "sldmxz", "sldbh", "fldzz", "fldmxz"};
    static const ReceiptTables subleaseIn{"zrdzz", "zrdmxz", "zrdbh", "zrghdzz", "zrghdmxz"};
    return sublease ? subleaseIn : leaseOut;
}

// Gives -1, 0 or 1, so listOverQuantities can compare the direction of typed pieces with the
// direction of the quantity out.
int sign(const Decimal &d)
{
    return d.isZero() ? 0 : (d.isNegative() ? -1 : 1);
}

} // namespace

namespace
{

// Tells the frame this bill's header table, the contract key column, the printout's data set names
// and the texts of its save and removal.
DocumentKind lossKind()
{
    DocumentKind d;
    d.header = QStringLiteral("tpdzz");
    d.contract = QStringLiteral("ht_bh");
    d.reportHeader = QStringLiteral("丢赔主表");
    d.reportLines = QStringLiteral("丢赔明细表");
    d.saved = savedText();
    d.removeQuestion = QStringLiteral("你真的要删除这份丢赔单吗？");
    d.removed = QStringLiteral("删除成功！");
    d.removeFailed = QStringLiteral("删除失败！");
    d.commandsFollowMaker = true;
    return d;
}

// %1 filters the bills in tpdzz. %2 sets the customer join: inner drops bills whose contract names
// no customer row, while left keeps them with an empty customer name. The contract join is always
// inner.
QString pickerStatement(const QString &filter, bool customerRequired)
{
    return QStringLiteral("select djbh,dj.rq,kpr,htkzb.htbh,khqc as khmc,gcmc,dj_bh from "
                          "(select rq,kpr,tpbh as djbh,dj_bh,ht_bh from tpdzz where %1) dj "
                          "inner join htkzb on dj.ht_bh=htkzb.ht_bh %2 join khda on "
                          "htkzb.khdabh=khda.kh_bh ")
        .arg(filter, customerRequired ? QStringLiteral("inner") : QStringLiteral("left"));
}

} // namespace

// Three statements: by date range with patterns on contract number, project name, contact and
// customer name; by bill number; by maker within a date range. Each lists the newest day first,
// then the highest bill number.
LossBill::PickerSql LossBill::pickerSql()
{
    // Template " like :param <escape clause> ", so typed wildcards are matched as SearchPattern
    // escapes them.
    const QString like =
        QStringLiteral(" like %1 ") + SearchPattern::escapeClause() + QStringLiteral(" ");
    const QString order = QStringLiteral("order by dj.rq desc,djbh desc");
    return {pickerStatement(QStringLiteral("(rq between :kssj and :jssj)"), true) +
                QStringLiteral("where htkzb.htbh") + like.arg(QStringLiteral(":_htbh")) +
                QStringLiteral("and htkzb.gcmc") + like.arg(QStringLiteral(":_gcmc")) +
                QStringLiteral("and htkzb.lxr") + like.arg(QStringLiteral(":_lxr")) +
                QStringLiteral("and khqc") + like.arg(QStringLiteral(":_khqc")) + order,
            pickerStatement(QStringLiteral("tpbh") + like.arg(QStringLiteral(":djbh")), false) +
                order,
            pickerStatement(QStringLiteral("(kpr") + like.arg(QStringLiteral(":kpr")) +
                                QStringLiteral(") and (rq between :kss and :jssj)"),
                            false) +
                order};
}

// m_overRows is an in-memory list (name, specification, quantity out with 4 decimals, pieces)
// filled by listOverQuantities for the refusal. The header's F_ fields are display-only joins of
// contract, customer and warehouse.
LossBill::LossBill(DataModule &data) : DocumentFrame(data, lossKind()), m_lossList(&data.RADO())
{
    m_overRows.addDataField(QStringLiteral("clmc"), FieldType::Text, 40);
    m_overRows.addDataField(QStringLiteral("clgg"), FieldType::Text, 40);
    m_overRows.addDataField(QStringLiteral("zcjs"), FieldType::Decimal, 4);
    m_overRows.addDataField(QStringLiteral("js"), FieldType::Integer);
    m_header.setSql(QStringLiteral(
        "select tpdzz.*,htkzb.htbh as F_htbh,khda.khqc as F_kh_qc,htkzb.gcmc as F_gcmc,"
        "htkzb.htlx as F_htlx,ck.ckmc as F_ck_mc from tpdzz "
        "left join htkzb on htkzb.ht_bh=tpdzz.ht_bh left join khda on khda.kh_bh=htkzb.khdabh "
        "left join ck on ck.ck_bh=tpdzz.ck_bh where tpdzz.dj_bh=:Xdj_bh"));
    // However the blank bill is first edited (a header field, the warehouse box, a contract).
    m_header.events().newRecord.add([this](DataSet &d) { startHeader(d); });
    // The amount is money; the price shows as the schema declares it, a price.
    m_lines.addCalculatedField(QStringLiteral("hj"), FieldType::Decimal, 2)
        ->setFigure(Figure::Money);
    // The amount is pieces × cs × price, rounded to cents; for example 3 × 2.5 × 1.20 = 9.00.
    m_lines.events().calcFields.add([](DataSet &d) {
        const Decimal amount = Decimal(d.fieldByName(QStringLiteral("js"))->asInteger()) *
                               d.fieldByName(QStringLiteral("cs"))->asDecimal() *
                               d.fieldByName(QStringLiteral("tpjg"))->asDecimal();
        d.fieldByName(QStringLiteral("hj"))->setDecimal(amount.rounded(2));
    });
}

// zcjs per specification is issued minus returned on the contract. %3/%4 are the issue
// lines/header and %2/%1 the receipt lines/header. The bill's lines are left-joined grouped by
// specification and price, so a specification the bill holds at two prices shows twice, and one it
// lacks has null js and tpjg. xtpjg is jz of the lowest-bh zfbz row of the material on the
// contract.
QString LossBill::linesSql() const
{
    const ReceiptTables &t = receiptTables(m_sublease);
    // The bill's own lines stay listed where the quantity out has since come back to 0, so a
    // re-save never drops them; the bill's own receipt does not reduce the quantity out.
    return QStringLiteral(
               "select clmc.clmc,clbz.cs,clbz.clgg_bh,clbz.clgg,zcjs,jsdw,js,tpjg,"
               "(select jz from zfbz where zfbz.cl_bh=clmc.cl_bh and ht_bh=:ht_ht_bh "
               "order by bh limit 1) as xtpjg "
               "from clmc,clbz,("
               "select clgg_bh,(sum(fl)-sum(sl)) as zcjs from ("
               "select clgg_bh,sum(sl) as fl,0 as sl,0 as own from %3 where exists "
               "(select 1 from %4 where %4.dj_bh=%3.dj_bh and ht_bh=:f_ht_bh) group by clgg_bh "
               "union all "
               "select clgg_bh,0 as fl,sum(sl) as sl,0 as own from %2 where exists "
               "(select 1 from %1 where %1.dj_bh=%2.dj_bh and ht_bh=:s_ht_bh "
               "and dj_bh<>:sld_dj_bh) group by clgg_bh "
               "union all "
               "select clgg_bh,0 as fl,0 as sl,1 as own from tpdmxz where dj_bh=:own_dj_bh) clhz "
               "group by clgg_bh having (sum(fl)-sum(sl)<>0 or max(own)=1)) zz "
               "left join (select clgg_bh,tpjg,sum(js) as js from tpdmxz where dj_bh=:tp_dj_bh "
               "group by clgg_bh,tpjg) dpd on zz.clgg_bh=dpd.clgg_bh "
               "where clmc.cl_bh=clbz.cl_bh and zz.clgg_bh=clbz.clgg_bh order by clbz.clgg_bh")
        .arg(QLatin1String(t.header), QLatin1String(t.lines), QLatin1String(t.issueLines),
             QLatin1String(t.issueHeader));
}

// Returns 0 when the bill has no header row, so the checks in writeDocument read "no contract" and
// "no warehouse".
int LossBill::field(const char *name) const
{
    if (!hasHeaderRow())
        return 0;
    return int(m_header.fieldByName(QLatin1String(name))->asInteger());
}

// Binds the contract key to its three uses and the bill's id to both of its own uses. sld_dj_bh is
// bound to m_sldDjBh, so the bill's own receipt is not subtracted from the quantity out.
void LossBill::openLines()
{
    const int htBh = field("ht_bh");
    m_lines.setSql(linesSql());
    for (const char *name : {"ht_ht_bh", "f_ht_bh", "s_ht_bh"})
        m_lines.setParam(QLatin1String(name), htBh);
    m_lines.setParam(QStringLiteral("sld_dj_bh"), m_sldDjBh);
    m_lines.setParam(QStringLiteral("own_dj_bh"), documentId());
    m_lines.setParam(QStringLiteral("tp_dj_bh"), documentId());
    m_lines.open();
    // Lines without a loss have no row of the bill: a saved bill shows them at the unit value
    // too, as they were before the save.
    takeUnitValues();
}

// Only a row deleted during the save re-reads the lines; other refusals leave the grid as typed.
// picksRead is called only if set.
void LossBill::rolledBack(const Rollback &rollback)
{
    if (rollback.why() != Rollback::Why::RowGone)
        return;
    rereadLines();
    if (picksRead)
        picksRead();
}

// A specification deleted since the lines were read is out on the contract no more, so its line
// goes; the operator's figures stay on the others.
void LossBill::rereadLines()
{
    // Keeps js and tpjg per clgg_bh before the reopen and puts them back on rows of the same
    // specification afterwards; a specification that is gone loses its figures.
    const KeptEntries typed(m_lines, "clgg_bh", {"js", "tpjg"});
    m_lines.close();
    openLines();
    typed.putBack(m_lines);
}

// Fills only empty prices, leaving both typed and saved ones untouched; each filled row is edited
// and posted on its own.
void LossBill::takeUnitValues()
{
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        m_lines.setRecNo(i);
        Field *price = m_lines.fieldByName(QStringLiteral("tpjg"));
        if (!price->isNull())
            continue;
        m_lines.edit();
        price->setDecimal(m_lines.fieldByName(QStringLiteral("xtpjg"))->asDecimal());
        m_lines.post();
    }
}

// Order matters: the id must be set before openLines binds it. The stored receipt id and the
// contract kind must be known before linesSql picks the tables and excludes that receipt. A new
// bill (0) has no receipt.
void LossBill::LoadBill(int djBh)
{
    setDocumentId(djBh);
    m_header.close();
    m_header.setParam(QStringLiteral("Xdj_bh"), djBh);
    m_header.open();
    m_sldDjBh = djBh != 0 ? field("sld_dj_bh") : 0;
    m_sublease = hasHeaderRow() && m_header.fieldByName(QStringLiteral("F_htlx"))->asInteger() == 0;
    openLines();
    shown();
}

// Answers today while no header row exists.
QDate LossBill::shownDay() const
{
    return hasHeaderRow() ? m_header.fieldByName(QStringLiteral("rq"))->asDate() : Clock::today();
}

// The defaults of a blank bill: the first warehouse, a drawn number with prefix TP, today's date
// and the logged-in user as maker.
void LossBill::startHeader(DataSet &header)
{
    header.fieldByName(QStringLiteral("ck_bh"))->setInteger(m_data.GetFirstCkBh());
    header.fieldByName(QStringLiteral("tpbh"))->setString(drawNumber(QStringLiteral("TP")));
    header.fieldByName(QStringLiteral("rq"))->setDate(Clock::today());
    header.fieldByName(QStringLiteral("kpr"))->setString(m_data.loginState().CurUserName);
}

// Choosing the contract already set does nothing, so the lines and the figures typed on them stay.
// The kind is read from htkzb; no contract (htBh ≤ 0) or no row gives null, which is treated as a
// sublease.
void LossBill::setContract(int htBh, const QString &htbh, const QString &khmc, const QString &gcmc)
{
    editHeader();
    if (field("ht_bh") == htBh && !m_header.fieldByName(QStringLiteral("ht_bh"))->isNull())
        return;
    const QVariant kind = htBh > 0
                              ? m_data.RADO()
                                    .query(QStringLiteral("select htlx from htkzb where ht_bh=:h"),
                                           {{QStringLiteral("h"), htBh}})
                                    .value(0, QStringLiteral("htlx"))
                              : QVariant();
    m_header.fieldByName(QStringLiteral("ht_bh"))->setInteger(htBh);
    m_header.fieldByName(QStringLiteral("F_htbh"))->setString(htbh);
    m_header.fieldByName(QStringLiteral("F_kh_qc"))->setString(khmc);
    m_header.fieldByName(QStringLiteral("F_gcmc"))->setString(gcmc);
    m_header.fieldByName(QStringLiteral("F_htlx"))->setValue(kind);
    m_sublease = kind.isNull() || kind.toInt() == 0;
    openLines();
}

// Does nothing while the lines are closed. With all set, pieces become the quantity out rounded to
// a whole number (12.6 → 13); otherwise each line is set to 0.
void LossBill::compensateAll(bool all)
{
    if (!m_lines.active())
        return;
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        m_lines.setRecNo(i);
        m_lines.edit();
        m_lines.fieldByName(QStringLiteral("js"))
            ->setInteger(all ? m_lines.fieldByName(QStringLiteral("zcjs"))
                                   ->asDecimal()
                                   .rounded(0)
                                   .toInt64Truncated()
                             : 0);
        m_lines.post();
    }
}

// The header is posted before the grid, so a header refusal comes first. The shape names the grid
// in messages, keys rows by clgg_bh and treats js and tpjg as the typed columns.
void LossBill::postPending()
{
    if (m_header.editing())
        m_header.post();
    // The lines are the contract's materials: a line the operator appends below them is dropped
    // untouched, and refused by its number once typed into, since it names no specification.
    static const gridrows::Shape losses{"材料丢赔明细", {{"clgg_bh", "材料规格"}}, {"js", "tpjg"}};
    gridrows::settle(m_lines, losses);
}

// Turns a posting refusal into stopSave with its message and answers what stopSave answers;
// nothing is written.
bool LossBill::readyToWrite()
{
    try {
        postPending();
    } catch (const SaveRefused &refused) {
        return stopSave({refused.message()});
    }
    return true;
}

// The checks run in this order: contract, then warehouse (each pointing the window at its place),
// then empty lines. Only then are rows taken and quantities compared, and the bill is written
// last. djBh is 0 for a new bill and receives the inserted id.
void LossBill::writeDocument(int &djBh)
{
    if (field("ht_bh") < 1)
        refuse(QStringLiteral("对不起，你没有选择合同，发料单必须选择合同！\n"
                              "请选择正确的合同后再保存!"),
               Place::Contract);
    if (field("ck_bh") < 1)
        refuse(QStringLiteral("对不起，你没有选择仓库，所有的单据都必须填写仓库！\n"
                              "请选择正确的仓库后再保存!"),
               Place::Warehouse);
    if (m_lines.isEmpty())
        throw SaveRefused(QStringLiteral("该合同材料丢赔明细为空,不需要做丢赔处理！"));
    // Its warehouse and the specifications it writes, in the one order, as a bill takes them,
    // each named as the window shows it.
    using namedcatalogues::Catalogue;
    namedcatalogues::Takes takes;
    takes.add(Catalogue::Warehouse, field("ck_bh"), m_shownWarehouse);
    // Reads clgg from m_lines directly, which works because forEachLoss holds the grid on row i
    // while it calls back. Rows of 0 pieces take no specification.
    forEachLoss([this, &takes](int, qint64, const QVariant &specification) {
        takes.add(Catalogue::Specification, specification.toLongLong(),
                  m_lines.fieldByName(QStringLiteral("clgg"))->asString());
    });
    takes.take(m_data.RADO());
    const StoredReceipt receipt = storedReceipt(djBh);
    if (listOverQuantities(djBh, receipt))
        refuseOverQuantity(m_overRows);
    writeBill(djBh, receipt);
}

// For a saved bill, reads the stored receipt id and whether its stored contract was a sublease. A
// new bill, or one whose row is gone, gets a default StoredReceipt.
LossBill::StoredReceipt LossBill::storedReceipt(int djBh)
{
    if (djBh == 0)
        return {};
    const ResultSet r = m_data.RADO().query(
        QStringLiteral("select tpdzz.sld_dj_bh,htkzb.htlx from tpdzz left join htkzb on "
                       "htkzb.ht_bh=tpdzz.ht_bh where tpdzz.dj_bh=:djbh"),
        {{QStringLiteral("djbh"), djBh}});
    if (r.rows.isEmpty())
        return {};
    return {int(fieldvalue::toInteger(r.value(0, QStringLiteral("sld_dj_bh")))),
            fieldvalue::toInteger(r.value(0, QStringLiteral("htlx"))) == 0};
}

// Re-runs the lines statement against the database. The stored receipt is excluded only when it
// lies in the tables now queried, that is when its kind matches the current one.
bool LossBill::listOverQuantities(int djBh, const StoredReceipt &receipt)
{
    // The quantity out as the database holds it now, not as typed over in the grid, without
    // the pieces the stored bill's own receipt brought back.
    Query current(&m_data.RADO());
    current.setSql(m_lines.sql());
    const SqlParams params = m_lines.params();
    for (auto it = params.begin(); it != params.end(); ++it)
        current.setParam(it.key(), it.value());
    current.setParam(QStringLiteral("sld_dj_bh"), receipt.sublease == m_sublease ? receipt.id : 0);
    for (const char *own : {"own_dj_bh", "tp_dj_bh"})
        current.setParam(QLatin1String(own), djBh);
    current.open();
    QHash<qint64, Decimal> out;
    for (int i = 0; i < current.recordCount(); ++i) {
        DataSet::RecordScope row(current, i);
        out.insert(current.fieldByName(QStringLiteral("clgg_bh"))->asInteger(),
                   current.fieldByName(QStringLiteral("zcjs"))->asDecimal());
    }
    // A zero quantity out takes the kind's natural direction. Pieces in the other direction, or 0,
    // are skipped. Example: zcjs 5 and js 7 is listed; js -2 is skipped. For a sublease, zcjs -4
    // and js -6 is listed.
    const int natural = m_sublease ? -1 : 1;
    m_overRows.close();
    m_overRows.open();
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope row(m_lines, i);
        const qint64 js = m_lines.fieldByName(QStringLiteral("js"))->asInteger();
        const Decimal zcjs = out.value(m_lines.fieldByName(QStringLiteral("clgg_bh"))->asInteger());
        const int direction = zcjs.isZero() ? natural : sign(zcjs);
        const Decimal pieces(js);
        if (sign(pieces) != direction)
            continue;
        if ((direction > 0 && pieces > zcjs) || (direction < 0 && pieces < zcjs))
            m_overRows.appendRecord({m_lines.fieldByName(QStringLiteral("clmc"))->asString(),
                                     m_lines.fieldByName(QStringLiteral("clgg"))->asString(),
                                     QVariant::fromValue(zcjs), js});
    }
    return !m_overRows.isEmpty();
}

// Deletes the lines before the header of the receipt, in the tables of the kind given rather than
// the current one.
void LossBill::dropReceipt(bool sublease, int sldDjBh)
{
    const ReceiptTables &t = receiptTables(sublease);
    for (const char *table : {t.lines, t.header})
        m_data.RADO().exec(
            QStringLiteral("delete from %1 where dj_bh=:djbh").arg(QLatin1String(table)),
            {{QStringLiteral("djbh"), sldDjBh}});
}

// Calls write only for rows with non-zero pieces, passing the grid position, the pieces and the
// specification, while the grid stands on that row.
void LossBill::forEachLoss(
    const std::function<void(int position, qint64 js, const QVariant &spec)> &write)
{
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope row(m_lines, i);
        const qint64 js = m_lines.fieldByName(QStringLiteral("js"))->asInteger();
        if (js != 0)
            write(i, js, m_lines.fieldByName(QStringLiteral("clgg_bh"))->value());
    }
}

// The receipt copies the bill's number, date, maker, handler (jsr as slr), warehouse, contract and
// remark. Its lines, then the bill and the bill's lines, are rewritten from the grid on each save.
void LossBill::writeBill(int &djBh, const StoredReceipt &stored)
{
    RemoteConnection &rado = m_data.RADO();
    const auto value = [this](const char *name) {
        return m_header.fieldByName(QLatin1String(name))->value();
    };
    const ReceiptTables &t = receiptTables(m_sublease);
    const SqlParams receipt{
        {QStringLiteral("_sldbh"), value("tpbh")},  {QStringLiteral("_rq"), value("rq")},
        {QStringLiteral("_kpr"), value("kpr")},     {QStringLiteral("_slr"), value("jsr")},
        {QStringLiteral("_ck_bh"), value("ck_bh")}, {QStringLiteral("_ht_bh"), value("ht_bh")},
        {QStringLiteral("_bz"), value("bz")}};
    // A bill moved to a contract of the other kind takes its receipt to the other tables.
    int sldDjBh = stored.id;
    // The receipt is kept only when it is in the current kind's tables. Example: a stored
    // lease-out receipt 40 on a bill now on a sublease contract is deleted from the lease-out
    // tables, and a new receipt is inserted into the sublease ones.
    const bool keepsReceipt = sldDjBh > 0 && stored.sublease == m_sublease;
    if (sldDjBh > 0 && !keepsReceipt)
        dropReceipt(stored.sublease, sldDjBh);
    if (keepsReceipt) {
        // The kept receipt's lines are deleted first because they are all re-inserted below; its
        // header row and id stay.
        rado.exec(QStringLiteral("delete from %1 where dj_bh=:djbh").arg(QLatin1String(t.lines)),
                  {{QStringLiteral("djbh"), sldDjBh}});
        SqlParams params = receipt;
        params.insert(QStringLiteral("_sld_dj_bh"), sldDjBh);
        rado.exec(QStringLiteral("update %1 set %2=:_sldbh,rq=:_rq,kpr=:_kpr,slr=:_slr,"
                                 "ck_bh=:_ck_bh,ht_bh=:_ht_bh,bz=:_bz where dj_bh=:_sld_dj_bh")
                      .arg(QLatin1String(t.header), QLatin1String(t.number)),
                  params);
    } else {
        SqlParams params = receipt;
        params.insert(QStringLiteral("_dj_lx"), 1);
        // A new receipt is marked dj_lx 1, and its inserted id becomes the link stored in the
        // bill.
        sldDjBh = int(rado.exec(QStringLiteral("insert into %1(%2,rq,kpr,slr,ck_bh,ht_bh,bz,dj_lx) "
                                               "values(:_sldbh,:_rq,:_kpr,:_slr,:_ck_bh,:_ht_bh,"
                                               ":_bz,:_dj_lx)")
                                    .arg(QLatin1String(t.header), QLatin1String(t.number)),
                                params)
                          .newId.toLongLong());
    }
    // Every grid row keeps its position in the receipt's line numbers, also a row of 0 pieces.
    forEachLoss([&](int position, qint64 js, const QVariant &spec) {
        rado.exec(QStringLiteral("insert into %1(bh,sl,clgg_bh,xld,dj_bh) "
                                 "values(:_bh,:_sl,:_clgg_bh,:_xld,:_dj_bh)")
                      .arg(QLatin1String(t.lines)),
                  {{QStringLiteral("_bh"), position},
                   {QStringLiteral("_sl"), js},
                   {QStringLiteral("_clgg_bh"), spec},
                   {QStringLiteral("_xld"), 0},
                   {QStringLiteral("_dj_bh"), sldDjBh}});
    });
    const SqlParams bill{
        {QStringLiteral("_tpbh"), value("tpbh")},   {QStringLiteral("_rq"), value("rq")},
        {QStringLiteral("_kpr"), value("kpr")},     {QStringLiteral("_jsr"), value("jsr")},
        {QStringLiteral("_ck_bh"), value("ck_bh")}, {QStringLiteral("_ht_bh"), value("ht_bh")},
        {QStringLiteral("_bz"), value("bz")},       {QStringLiteral("_sld_dj_bh"), sldDjBh}};
    // A saved bill keeps its id: its lines are deleted and rewritten, and its header is updated to
    // point at the receipt just written.
    if (djBh != 0) {
        rado.exec(QStringLiteral("delete from tpdmxz where dj_bh=:djbh"),
                  {{QStringLiteral("djbh"), djBh}});
        SqlParams params = bill;
        params.insert(QStringLiteral("_dj_bh"), djBh);
        rado.exec(QStringLiteral("update tpdzz set tpbh=:_tpbh,ht_bh=:_ht_bh,rq=:_rq,kpr=:_kpr,"
                                 "ck_bh=:_ck_bh,jsr=:_jsr,bz=:_bz,sld_dj_bh=:_sld_dj_bh "
                                 "where dj_bh=:_dj_bh"),
                  params);
    } else {
        djBh = int(rado.exec(QStringLiteral("insert into tpdzz(tpbh,rq,kpr,jsr,ck_bh,ht_bh,bz,"
                                            "sld_dj_bh) values(:_tpbh,:_rq,:_kpr,:_jsr,:_ck_bh,"
                                            ":_ht_bh,:_bz,:_sld_dj_bh)"),
                             bill)
                       .newId.toLongLong());
    }
    // The bill's lines hold only rows of non-zero pieces, each with the price shown on that row.
    forEachLoss([&](int, qint64 js, const QVariant &spec) {
        rado.exec(
            QStringLiteral("insert into tpdmxz(dj_bh,clgg_bh,js,tpjg) "
                           "values(:_dj_bh,:_clgg_bh,:_js,:_tpjg)"),
            {{QStringLiteral("_dj_bh"), djBh},
             {QStringLiteral("_clgg_bh"), spec},
             {QStringLiteral("_js"), js},
             {QStringLiteral("_tpjg"), m_lines.fieldByName(QStringLiteral("tpjg"))->value()}});
    });
}

// Drops the receipt found through the stored link, in the tables of its stored kind, then the
// bill's lines and header.
void LossBill::deleteDocument(int djBh)
{
    if (const StoredReceipt receipt = storedReceipt(djBh); receipt.id > 0)
        dropReceipt(receipt.sublease, receipt.id);
    for (const char *table : {"tpdmxz", "tpdzz"})
        m_data.RADO().exec(
            QStringLiteral("delete from %1 where dj_bh=:djbh").arg(QLatin1String(table)),
            {{QStringLiteral("djbh"), djBh}});
}

// Lists every loss line of every bill on the shown bill's contract (bound through the param named
// _dj_bh), with quantity js × cs and its amount, where null counts as 0. Answers false without a
// query when no header is shown.
bool LossBill::openLossList()
{
    if (m_header.isEmpty())
        return false;
    m_lossList.close();
    m_lossList.setSql(
        QStringLiteral("select clmc,clgg,jsdw,(coalesce(js,0)*coalesce(cs,0)) as sl,tpjg,"
                       "((coalesce(js,0)*coalesce(cs,0))*coalesce(tpjg,0)) as hj "
                       "from tpdmxz,clbz,clmc where tpdmxz.clgg_bh=clbz.clgg_bh "
                       "and clbz.cl_bh=clmc.cl_bh and exists (select 1 from tpdzz "
                       "where tpdmxz.dj_bh=tpdzz.dj_bh and ht_bh=:_dj_bh) order by clmc,clgg"));
    m_lossList.setParam(QStringLiteral("_dj_bh"), field("ht_bh"));
    m_lossList.open();
    if (!m_lossList.isEmpty())
        return true;
    // A box with Yes and No, as the company's operators know it; the answer changes nothing.
    voice().ask(QStringLiteral("对不起，本合同没有丢赔记录！"));
    return false;
}
