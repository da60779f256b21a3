/*
 * Implements the frame shared by every bill kind, configured by a BillKind. It reads a bill's
 * header, lines and internal transport row, defines the lookup and calculated fields the windows
 * show, and writes the bill back in one fixed order. Virtual hooks such as fillNewHeader,
 * savedValue, freightFees, checkQuantities and emptyLineNotice let each kind change single steps.
 * Some state lives between load and save: the unreadable-figure findings, and the freight and
 * weight texts that the window edits and the save parses.
 */
#include "billframe.h"

#include "billfigures.h"
#include "billfreight.h"
#include "clock.h"
#include "datamodule.h"
#include "dataseterror.h"
#include "documentheader.h"
#include "documentnumber.h"
#include "editablequery.h"
#include "fieldvalue.h"
#include "savetypes.h"
#include "storedfigures.h"
#include "tabledefs.h"

#include <map>

namespace
{

// Parameter name for the bill's id in the header and line queries and in the deletes that use the
// same name.
const QString kDjBh = QStringLiteral("djbh");

// A number as the operator typed it: empty counts as 0, anything else must read whole.
std::optional<Decimal> typedNumber(const QString &text)
{
    const QString t = text.trimmed();
    // An empty freight therefore passes checkEntries as 0. writeTransport still skips an empty
    // freight unless the kind always writes its transport row.
    return t.isEmpty() ? std::optional<Decimal>(Decimal()) : Decimal::parse(t);
}

// Contract lookups of the header, from the data module's contract list.
const QList<std::pair<const char *, const char *>> contractLookups{
    {"F_Ht_bh", "htbh"}, {"F_Ht_yf", "clyf"},       {"F_Ht_scf", "scf"}, {"F_ht_xcf", "xcf"},
    {"F_Ht_df", "df"},   {"F_ht_Yszddw", "yszddw"}, {"F_lxr", "lxr"},    {"F_gcmc", "gcmc"},
    {"F_dwmc", "khmc"},  {"F_gcdz", "gcdz"},        {"F_lxdh", "lxdh"},  {"F_lxsj", "lxsj"}};
// These lookups are rates that priceFreight multiplies, so they are declared as decimals. The
// other contract lookups are text.
const QStringList numericContractLookups{"F_Ht_yf", "F_Ht_scf", "F_ht_xcf", "F_Ht_df",
                                         "F_ht_Yszddw"};

// The line columns an operator fills, in the order the post checks them, and what it says
// when one is missing.
const QList<std::pair<const char *, const char *>> requiredLineColumns{
    {"clgg_bh", "材料规格不能为空!"}, {"sl", "材料数量不能为空!"}, {"dj", "单价不能为空!"}};

// The columns that name a team by its internal labour contract, in the header or in every line,
// with the team's name in a refusal: the loading team of every kind but the stock count, and
// the repair team of the kinds with fee lines. A kind whose rows lack a column names no team
// there.
struct TeamColumn {
    // True when the column is read from every line rather than once from the header row.
    bool inLines;
    const char *column;
    // Name passed to deletedTeam, so a refusal says which team's contract was deleted.
    const char *team;
};
// Read by takeTeams. A kind whose rows lack the column simply contributes no id for it.
const TeamColumn teamColumns[]{{false, "zxd", "装卸队"}, {true, "xld", "修理队"}};

// Material lookups of the lines, from the window's material list.
const QList<std::pair<const char *, const char *>> materialLookups{
    {"F_clmc", "clmc"}, {"F_clgg", "clgg"}, {"F_dw", "fldw"},
    {"F_cs", "cs"},     {"F_zl", "zl"},     {"F_jsdw", "jsdw"}};
// The tables the material list reads its columns from.
const QStringList materialTables{QStringLiteral("clbz"), QStringLiteral("clmc")};

} // namespace

namespace
{

// Copies the kind's tables and report texts into the document layer's kind and adds the frame's
// fixed save and delete messages.
DocumentKind documentKindOf(const BillKind &kind)
{
    DocumentKind d;
    d.header = QString::fromLatin1(kind.header);
    // Warehouse bills name no contract column, so the document layer ties only the other kinds to
    // a contract.
    if (!kind.warehouseBill())
        d.contract = QStringLiteral("ht_bh");
    d.reportHeader = kind.text(kind.reportHeader);
    d.reportLines = kind.text(kind.reportLines);
    d.saved = savedText();
    d.saveFailed = QStringLiteral("保存表单失败!\n");
    d.removeQuestion = QStringLiteral("你真的要删除当前这份表单吗？");
    d.removed = QStringLiteral("删除表单成功!");
    d.removeFailed = QStringLiteral("删除表单失败!");
    d.noRightToSave = QStringLiteral("对不起，你没有权限修改表单！");
    d.noRightToRemove = QStringLiteral("对不起，你没有权限修改表单!");
    return d;
}

} // namespace

BillFrame::BillFrame(DataModule &data, BillKind::Id kind)
    : DocumentFrame(data, documentKindOf(billkinds::of(kind))), m_kind(billkinds::of(kind))
{
    // The material list, the quantity check and the scratch query all run on the remote
    // connection, the same one the save writes through.
    for (Query *q : {&m_materials, &m_check, &m_scratch})
        q->setConnection(&data.RADO());
    // Header and lines are read by bill id. The lines are ordered by `bh`, which
    // cutFiguresAccepted matches against the stored rows.
    m_header.setSql(QStringLiteral("select * from %1 where dj_bh=:djbh").arg(table(m_kind.header)));
    m_lines.setSql(
        QStringLiteral("select * from %1 where dj_bh=:djbh order by bh").arg(table(m_kind.lines)));
    // The window offers only specifications that are not deleted.
    m_materials.setSql(materialListSql(false));
    defineFields();

    m_header.events().newRecord.add([this](DataSet &d) { startHeader(d); });
    // For a bill that is not a warehouse bill, an empty freight or fee is posted as zero money, so
    // savedValue writes 0 rather than null.
    m_header.events().beforePost.add([this](DataSet &d) {
        if (m_kind.warehouseBill())
            return;
        for (const char *fee : {"yf", "xcf", "scf"})
            if (d.fieldByName(QLatin1String(fee))->isNull())
                d.fieldByName(QLatin1String(fee))->setMoney(Money());
    });
    // Every new line takes the current bill id, so lines entered on a saved bill belong to it
    // before writeLines sets the id again.
    m_lines.events().newRecord.add(
        [this](DataSet &d) { d.fieldByName(QStringLiteral("dj_bh"))->setInteger(CurDjBh()); });
    // Each line post first passes checkLine, which drops empty lines and refuses lines missing a
    // required column.
    m_lines.events().beforePost.add([this](DataSet &d) { checkLine(d); });
}

BillFrame::~BillFrame() = default;

// The names are trimmed, and an empty factor or unit weight reads as 0. When `withDeleted` is
// false, "and clbz.is_delete=0 " goes just before "order by", which is why the text ends in a
// space. Rows sort by name, then by `rj` with nulls first, then by id.
QString BillFrame::materialListSql(bool withDeleted)
{
    return QStringLiteral("select clgg_bh,ltrim(rtrim(clmc.clmc)) as clmc,ltrim(rtrim(clgg)) as "
                          "clgg,ltrim(rtrim(fldw)) as fldw,ltrim(rtrim(rj)) as rj,coalesce(cs,0) "
                          "as cs,coalesce(zl,0) as zl,jsdw from clbz,clmc where "
                          "clbz.cl_bh=clmc.cl_bh %1order by clmc.clmc,clbz.rj nulls first,clgg_bh")
        .arg(withDeleted ? QString() : QStringLiteral("and clbz.is_delete=0 "));
}

void BillFrame::defineFields()
{
    const QString htBh = QStringLiteral("ht_bh");
    for (const auto &[name, column] : contractLookups) {
        const QString field = QLatin1String(name);
        // Each contract lookup is keyed by the header's `ht_bh` into the data module's contract
        // list, so it follows whichever contract the header holds.
        m_header.addLookupField(
            field, numericContractLookups.contains(field) ? FieldType::Decimal : FieldType::Text,
            htBh, &m_data.ADO_htzl(), htBh, QLatin1String(column));
    }
    m_header.addLookupField(QStringLiteral("F_Ck_mc"), FieldType::Text, QStringLiteral("ck_bh"),
                            &m_data.ADO_CK(), QStringLiteral("ck_bh"), QStringLiteral("ckmc"));
    // The loading team's `cbf` is looked up by the header's `zxd` against the team list's
    // `nbht_bh`.
    m_header.addLookupField(QStringLiteral("F_zxd_cbf"), FieldType::Text, QStringLiteral("zxd"),
                            &m_data.ADO_zxd(), QStringLiteral("nbht_bh"), QStringLiteral("cbf"));

    // Every figure of a line shows as the column it comes from declares it: the line table's
    // own columns once the lines are read, the material's factor and unit weight as the
    // specification table keeps them, and the line's weight as a weight.
    const QString clggBh = QStringLiteral("clgg_bh");
    for (const auto &[name, column] : materialLookups) {
        // A column the schema gives no figure becomes a text field, and any other column becomes a
        // decimal showing its figure.
        const Figure figure = schema::figureOf(materialTables, QString::fromLatin1(column));
        m_lines
            .addLookupField(QLatin1String(name),
                            figure == Figure::None ? FieldType::Text : FieldType::Decimal, clggBh,
                            &m_materials, clggBh, QLatin1String(column))
            ->setFigure(figure);
    }
    // Runs on every open of the lines, so the price figure and the table's own figures are set
    // again each time a bill is loaded.
    m_lines.events().afterOpen.add([lines = table(m_kind.lines)](DataSet &d) {
        // A line's unit price is kept in a money column to four places: it is typed and
        // shown to them, a price rather than an amount.
        if (Field *price = d.findField(QStringLiteral("dj")))
            price->setFigure(Figure::Price);
        takeSchemaFigures(d, lines);
    });
    // The line's weight, held to the frame's worked places.
    m_lines.addCalculatedField(QStringLiteral("F_CL_ZL"), FieldType::Decimal, WorkedPlaces)
        ->setFigure(Figure::Weight);
    // The settlement quantity with its unit appended, held as text of up to 40 characters.
    m_lines.addCalculatedField(QStringLiteral("F_jssl"), FieldType::Text, 40);
    // Example: 10 pieces with factor 6 and unit weight 2.5 give a settlement quantity of 60, a
    // weight of 60 × 2.5 = 150, and a text of 60 followed by the material's `F_jsdw`.
    m_lines.events().calcFields.add([](DataSet &d) {
        // A stock count's lines hold book and counted pieces instead.
        const Field *pieces = d.findField(QStringLiteral("sl"));
        if (!pieces)
            return;
        Field *weight = d.fieldByName(QStringLiteral("F_CL_ZL"));
        Field *settled = d.fieldByName(QStringLiteral("F_jssl"));
        const std::optional<Decimal> quantity = settlementQuantity(d);
        // An empty piece count or factor clears both fields, so a line without a specification or
        // a quantity shows no weight at all rather than 0.
        if (!quantity) {
            weight->clear();
            settled->clear();
            return;
        }
        weight->setDecimal(
            (*quantity * decimalOf(d.fieldByName(QStringLiteral("F_zl")))).rounded(WorkedPlaces));
        settled->setString(quantity->rounded(WorkedPlaces).toGeneralString() +
                           d.fieldByName(QStringLiteral("F_jsdw"))->asString());
    });
}

void BillFrame::openLists()
{
    // Only lists that are not yet active are opened, so an open list keeps its rows. setContract
    // and reloadMaterials are what read one again.
    for (Query *list : {&m_materials, &m_data.ADO_htzl(), &m_data.ADO_CK(), &m_data.ADO_zxd()})
        if (!list->active())
            list->open();
}

void BillFrame::reloadMaterials()
{
    // Closing before opening makes the query read the material list again, so specifications added
    // since the last read appear.
    m_materials.close();
    m_materials.open();
}

void BillFrame::startHeader(DataSet &header)
{
    // A new bill gets a number drawn with the kind's prefix, today's date and the login as its
    // maker. With operator defaults on, it also gets the bound employee and warehouse, and then
    // the kind fills its own header fields.
    const LoginState &login = m_data.loginState();
    const bool bound = takesOperatorDefaults();
    header.fieldByName(QString::fromLatin1(m_kind.numberColumn))
        ->setString(drawNumber(QString::fromLatin1(m_kind.prefix)));
    header.fieldByName(QStringLiteral("rq"))->setDate(Clock::today());
    header.fieldByName(QStringLiteral("kpr"))->setString(login.CurUserName);
    // The person is filled only when the login is bound to an employee.
    if (bound && !login.CurUserRsbh.isEmpty())
        header.fieldByName(QString::fromLatin1(m_kind.personColumn))->setString(login.CurUserRsxm);
    // Example: bound to warehouse 3, the bill takes 3. With no binding, or a bound value of −1, it
    // takes GetFirstCkBh().
    header.fieldByName(QStringLiteral("ck_bh"))
        ->setInteger(bound && login.CurUserCkBh >= 0 ? login.CurUserCkBh : m_data.GetFirstCkBh());
    fillNewHeader(header);
}

QStringList BillFrame::lineColumns() const
{
    // `dj_bh` is set by the frame and not by the operator, so it does not count when deciding
    // whether a line is empty.
    QStringList columns = QString::fromLatin1(m_kind.lineColumns).split(u',');
    columns.removeAll(QStringLiteral("dj_bh"));
    return columns;
}

bool BillFrame::lineIsEmpty(const DataSet &d) const
{
    // A line counts as empty only when every column the operator can enter is null. Lookups and
    // calculated fields are not checked.
    for (const QString &column : lineColumns())
        if (!d.fieldByName(column)->isNull())
            return false;
    return true;
}

bool BillFrame::dropEmptyLine(DataSet &d) const
{
    if (!lineIsEmpty(d))
        return false;
    // Cancels the pending insert or edit of the empty line, and the caller decides what that means
    // for its post.
    d.cancel();
    return true;
}

void BillFrame::checkLine(DataSet &d)
{
    // The warehouse bills post what the operator entered; the save skips a line without a
    // specification.
    if (m_kind.warehouseBill())
        return;
    // The empty line is already cancelled. The error carries no message and only stops the post.
    if (dropEmptyLine(d))
        throw DataSetError();
    const QStringList columns = lineColumns();
    // Columns are checked in the order specification, pieces, price, and only those the kind's
    // lines have. The first one missing refuses the line, so a line with a specification but no
    // pieces reports "材料数量不能为空!".
    for (const auto &[column, message] : requiredLineColumns)
        if (columns.contains(QLatin1String(column)) &&
            d.fieldByName(QLatin1String(column))->isNull())
            throw DataSetError(marked(QString::fromUtf8(message)));
}

void BillFrame::LoadBill(int djBh)
{
    openLists();
    const LoginState &login = m_data.loginState();
    setDocumentId(djBh);
    m_header.close();
    m_header.setParam(kDjBh, djBh);
    m_header.open();
    // Only saved bills of kinds other than warehouse bills are checked against the login's bound
    // warehouse. A login bound to no warehouse (−1) sees every bill.
    if (djBh > 0 && !m_kind.warehouseBill() && login.CurUserCkBh >= 0 && !m_header.isEmpty() &&
        m_header.fieldByName(QStringLiteral("ck_bh"))->asInteger() != login.CurUserCkBh) {
        voice().tell(QStringLiteral("对不起，该单据不属于您绑定的仓库查看范围！"));
        // Loads a new empty bill instead. With `djBh` 0 the check above does not apply, so it
        // recurses only once.
        LoadBill(0);
        return;
    }
    if (djBh == 0 && takesOperatorDefaults() && !login.CurUserRsbh.isEmpty())
        editHeader(); // the new row takes the bound employee and warehouse
    // Cleared before reading, so a bill without a transport row shows empty freight and weight.
    internalFreight.clear();
    weightText.clear();
    // The transport row is found by bill id together with the kind's prefix as `djlx`, since
    // several kinds keep their rows in `nbys`.
    const ResultSet transport =
        m_kind.warehouseBill()
            ? ResultSet()
            : m_data.RADO().query(
                  QStringLiteral("select * from nbys where dj_bh=:_dj_bh and djlx=:djlx"),
                  {{QStringLiteral("_dj_bh"), djBh},
                   {QStringLiteral("djlx"), QLatin1String(m_kind.prefix)}});
    // The transport row's `bh` is passed along so the transport table can be checked for
    // unreadable figures too, or 0 when the bill has none.
    findUnreadableFigures(
        djBh, transport.rows.isEmpty() ? 0 : transport.value(0, QStringLiteral("bh")).toLongLong());
    if (!transport.rows.isEmpty()) {
        // An amount, shown to the fen as 内部运费管理 shows the same row; one that is not a
        // number is shown empty, not as 0.00.
        if (!m_unreadable.freight)
            internalFreight =
                Money::fromDecimal(fieldvalue::toDecimal(transport.value(0, QStringLiteral("yf"))))
                    .roundedToFen()
                    .toString();
        // The weight is shown even when the freight is unreadable, since only the freight is
        // flagged for that table.
        weightText =
            fieldvalue::toDecimal(transport.value(0, QStringLiteral("zl"))).normalized().toString();
    }
    // The lines open after the header, and `contractText` is read after that. The findings are
    // told only after `shown()`, so the message appears over the loaded bill.
    openLines(djBh);
    contractText = headerText("F_Ht_bh");
    loaded();
    shown();
    tellUnreadableFigures();
}

// The appserver sends a figure that is not a number as none (a line's pieces, the internal
// freight shown empty): the operator is told which bill it is, so that he corrects it rather
// than take it for none, and its save waits for his figure.
void BillFrame::findUnreadableFigures(int djBh, qint64 transport)
{
    // Reset on every load. A new bill (`djBh` ≤ 0) has nothing stored that could be unreadable.
    m_unreadable = {};
    if (djBh <= 0)
        return;
    const billfigures::BillFindings found =
        billfigures::unreadableInBill(m_data.RADO(), QLatin1String(m_kind.header), djBh, transport);
    m_unreadable.named = found.named;
    // The transport table is kept as a flag and removed from the table list, because its figure
    // lives in the `internalFreight` text and not in a data set that figuresReplaced can check.
    m_unreadable.freight = found.tables.contains(QStringLiteral("nbys"));
    m_unreadable.tables = found.tables;
    m_unreadable.tables.removeAll(QStringLiteral("nbys"));
}

void BillFrame::tellUnreadableFigures()
{
    if (!m_unreadable.named.isEmpty())
        voice().tell(billfigures::unreadableMessage(m_unreadable.named, billfigures::Stops::Show),
                     OperatorVoice::Tone::Error);
}

// Figures that are not numbers arrive empty, so an empty one among them is not replaced yet.
void BillFrame::refuseUnreplacedFigures()
{
    // Bills loaded without findings are never stopped here.
    if (m_unreadable.named.isEmpty())
        return;
    Place place = Place::None;
    bool unreplaced = false;
    // Example: an unreadable freight still shown empty refuses the save and points at the freight.
    // When only header or line figures are still empty, the place stays None.
    if (m_unreadable.freight && internalFreight.trimmed().isEmpty()) {
        unreplaced = true;
        place = Place::InternalFreight;
    }
    for (const QString &t : m_unreadable.tables)
        if (!figuresReplaced(t))
            unreplaced = true;
    if (unreplaced)
        refuse(billfigures::unreadableMessage(m_unreadable.named, billfigures::Stops::Save), place);
}

bool BillFrame::figuresReplaced(const QString &table)
{
    // Tables other than the header and line tables count as replaced, since the frame holds no
    // rows for them.
    DataSet *rows = table == QLatin1String(m_kind.header)  ? &m_header
                    : table == QLatin1String(m_kind.lines) ? &m_lines
                                                           : nullptr;
    return !rows || figuresFilled(*rows, billfigures::figuresOf(table));
}

bool BillFrame::figuresFilled(DataSet &rows, const QStringList &figures)
{
    // Visits every row and fails at the first figure column it finds empty or blank. Columns the
    // rows lack are skipped.
    for (int row = 0; row < rows.recordCount(); ++row) {
        const DataSet::RecordScope scope(rows, row);
        for (const QString &figure : figures) {
            const Field *f = rows.findField(figure);
            if (f && f->asString().trimmed().isEmpty())
                return false;
        }
    }
    return true;
}

void BillFrame::openLines(int djBh)
{
    m_lines.close();
    m_lines.setParam(kDjBh, djBh);
    m_lines.open();
}

bool BillFrame::enterContractNumber(const QString &text)
{
    // A contract of the wrong kind is told to the operator and treated as not found. In that case,
    // or when no contract is found, setContract(0) clears the header's contract.
    int found = m_data.FindContractByNo(text.trimmed(), voice());
    if (found > 0) {
        const QString wrongKind = wrongContractKind(found);
        if (!wrongKind.isEmpty()) {
            voice().tell(wrongKind);
            found = 0;
        }
    }
    setContract(found);
    return found > 0;
}

void BillFrame::setContract(int htBh)
{
    // A contract made since the list was read is read in with it.
    if (htBh > 0 && !m_data.ADO_htzl().locate(QStringLiteral("ht_bh"), {htBh})) {
        m_data.ADO_htzl().close();
        m_data.ADO_htzl().open();
    }
    editHeader();
    m_header.fieldByName(QStringLiteral("ht_bh"))->setInteger(htBh);
}

void BillFrame::addLine()
{
    // Does nothing until the lines are open.
    if (m_lines.active())
        m_lines.append();
}

void BillFrame::removeLine()
{
    // A line not yet posted is cancelled rather than deleted. The call does nothing when there are
    // no lines and none is being entered.
    if (m_lines.active() && (!m_lines.isEmpty() || m_lines.editing()))
        m_lines.state() == DataSetState::Insert ? m_lines.cancel() : m_lines.deleteRecord();
}

Decimal BillFrame::SumField(DataSet &dataSet, const QString &fieldName)
{
    const Field *field = dataSet.fieldByName(fieldName);
    // The walk keeps the cursor's place and hides it from the controls. It returns to that place
    // when the bookmark is still valid, and null values add 0.
    const Bookmark here = dataSet.bookmark();
    dataSet.disableControls();
    Decimal sum;
    for (int i = 0; i < dataSet.recordCount(); ++i) {
        DataSet::RecordScope scope(dataSet, i);
        sum += decimalOf(field);
    }
    dataSet.enableControls();
    if (here.isValid() && dataSet.bookmarkValid(here))
        dataSet.gotoBookmark(here);
    dataSet.edit();
    return sum;
}

void BillFrame::showLinesWeight()
{
    // Example: lines weighing 1500 and 250 sum to 1750, and 1750 ÷ 1000 to four places gives 1.75.
    weightText = SumField(m_lines, QStringLiteral("F_CL_ZL"))
                     .divided(Decimal(1000), 4)
                     .normalized()
                     .toString();
}

Decimal BillFrame::tripWeight()
{
    // Without a header row the contract is 0, so the query per line finds no `mdsl` and adds 0.
    const int htBh =
        hasHeaderRow() ? int(m_header.fieldByName(QStringLiteral("ht_bh"))->asInteger()) : 0;
    QList<billfreight::Line> lines;
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope scope(m_lines, i);
        // Only kinds that weigh by contract look up the contract's `mdsl` for the line's material.
        // Other kinds pass 0 and skip the query.
        const ResultSet r =
            weighsByContract()
                ? m_data.RADO().query(
                      QStringLiteral("select coalesce(mdsl,0) as mdsl from zfbz,clbz where "
                                     "clbz.cl_bh=zfbz.cl_bh and clgg_bh=:_clgg_bh and "
                                     "ht_bh=:_ht_bh"),
                      {{QStringLiteral("_clgg_bh"),
                        m_lines.fieldByName(QStringLiteral("clgg_bh"))->value()},
                       {QStringLiteral("_ht_bh"), htBh}})
                : ResultSet();
        lines << billfreight::Line{decimalOf(m_lines.fieldByName(QStringLiteral("sl"))),
                                   decimalOf(m_lines.fieldByName(QStringLiteral("F_cs"))),
                                   decimalOf(m_lines.fieldByName(QStringLiteral("F_zl"))),
                                   r.rows.isEmpty()
                                       ? Decimal()
                                       : fieldvalue::toDecimal(r.value(0, QStringLiteral("mdsl")))};
    }
    return billfreight::weight(lines);
}

void BillFrame::priceFreight()
{
    // Does nothing before a bill is loaded.
    if (!m_header.active())
        return;
    editHeader();
    m_lines.checkBrowseMode();
    const Decimal t = tripWeight();
    // The weight text shows the trip weight as billfreight::shownWeight gives it, and it replaces
    // any weight the operator typed.
    weightText = billfreight::shownWeight(t).normalized().toString();
    const auto rate = [this](const char *field) {
        return decimalOf(m_header.fieldByName(QLatin1String(field)));
    };
    // The freight uses the contract's `F_ht_Yszddw` and `F_Ht_yf` rates. Each fee the kind names
    // is then priced from its own rate field.
    m_header.fieldByName(QStringLiteral("yf"))
        ->setMoney(billfreight::freight(t, rate("F_ht_Yszddw"), rate("F_Ht_yf")));
    for (const FreightFee &f : freightFees())
        m_header.fieldByName(QLatin1String(f.column))
            ->setMoney(billfreight::fee(t, rate(f.rateField)));
    // stateShown may be unset. FeeBillWindow wraps it so that its fee columns are refreshed before
    // the frame's handler runs.
    if (stateShown)
        stateShown();
}

bool BillFrame::piecesAccepted(const Decimal &pieces) const
{
    // The count is rounded to whole pieces and must reach 1. Example: 0.4 rounds to 0 and is
    // refused, 1.2 rounds to 1 and passes, and any negative count fails.
    return pieces.rounded(0) >= Decimal(1);
}

void BillFrame::requirePieces(const Decimal &pieces) const
{
    if (!piecesAccepted(pieces))
        throw SaveRefused(marked(QStringLiteral("单据开的材料数量小于0!")));
}

QString BillFrame::marked(QString text) const
{
    // Only the first line's last character is marked. "数量不能为空!\n…" becomes "数量不能为空！\n…" in kinds
    // using full-width marks, and a text starting with a newline is left as it is.
    const qsizetype firstLineEnd = text.contains(u'\n') ? text.indexOf(u'\n') : text.size();
    if (m_kind.fullWidthMarks && firstLineEnd > 0 && text[firstLineEnd - 1] == u'!')
        text[firstLineEnd - 1] = u'！';
    return text;
}

bool BillFrame::warehouseShown() const
{
    // Goes by the looked-up warehouse name, so an id not found in the warehouse list counts as no
    // warehouse.
    return hasHeaderRow() && !m_header.fieldByName(QStringLiteral("F_Ck_mc"))->asString().isEmpty();
}

bool BillFrame::readyToWrite()
{
    // The person is required only for kinds that give a message for it, and the warehouse only for
    // kinds that are not warehouse bills. The stored-figure question comes last.
    const QString personMessage = m_kind.text(m_kind.personMessage);
    if (!personMessage.isEmpty() && headerText(m_kind.personColumn).trimmed().isEmpty())
        return stopSave({personMessage});
    if (!m_kind.warehouseBill() && !warehouseShown())
        return stopSave({QStringLiteral("请选择仓库！")});
    return cutFiguresAccepted();
}

// The lines are written anew whole: a figure of a line the operator did not touch would be
// stored as another value than the database holds, unasked, where the database holds more
// places than its column keeps or the save rounds the figure.
bool BillFrame::cutFiguresAccepted()
{
    // A new bill, closed lines, or lines without `bh` have no stored rows to compare with.
    if (!isSaved() || !m_lines.active() || !m_lines.findField(QStringLiteral("bh")))
        return true;
    const QString lines = table(m_kind.lines);
    const QList<storedfigures::StoredFigure> stored =
        storedfigures::of(m_data.RADO(), lines, QStringLiteral("dj_bh"), documentId(),
                          QStringLiteral("bh"), billfigures::figuresOf(lines));
    QList<storedfigures::Change> changes;
    for (const storedfigures::StoredFigure &figure : stored)
        for (int row = 0; row < m_lines.recordCount(); ++row) {
            const DataSet::RecordScope scope(m_lines, row);
            const Field *shown = m_lines.findField(figure.column);
            // Each stored figure is matched to the line with the same `bh`. That line is compared
            // only if its shown value still equals the stored figure as shown, meaning the
            // operator left it alone.
            if (m_lines.fieldByName(QStringLiteral("bh"))->asInteger() != figure.row || !shown ||
                shown->isNull() || decimalOf(shown) != figure.shown())
                continue; // another line, or one the operator changed
            // The value the save would write, rounded to the column's scale, is compared with the
            // exact stored value. Example: a stored 1.23456 in a column of scale 4 would be
            // written as 1.2346, which is listed as a change.
            const Decimal written =
                fieldvalue::toDecimal(lineValue(figure.column, documentId())).rounded(figure.scale);
            if (written != figure.exact)
                changes.append({QStringLiteral("第%1行的%2").arg(row + 1).arg(figure.word()),
                                figure.stored, written});
        }
    // All such changes are put to the operator in a single question, and declining it stops the
    // save.
    return changes.isEmpty() || voice().ask(storedfigures::question(changes));
}

void BillFrame::rolledBack(const Rollback &)
{
    // After a rollback the check query is closed, so it no longer holds the over-quantity rows of
    // the save that failed.
    m_check.close();
}

void BillFrame::checkEntries()
{
    // The pending header edit is posted first, so the checks below read the values the operator
    // entered.
    if (m_header.editing())
        m_header.post();
    checkHeader();
    if (numberTaken())
        refuse(numberRepeated(), Place::None);
    const QString contractMessage = m_kind.text(m_kind.contractMessage);
    if (!m_kind.warehouseBill()) {
        const int htBh = int(m_header.fieldByName(QStringLiteral("ht_bh"))->asInteger());
        // Kinds with a contract message need a contract that is neither missing, deleted nor
        // settled.
        if (!contractMessage.isEmpty() && htBh < 1)
            refuse(contractMessage, Place::Contract);
        if (!contractMessage.isEmpty()) {
            const QString closed = contractClosed(htBh);
            if (!closed.isEmpty())
                refuse(closed, Place::Contract);
        }
        // Kinds that take no contract message still refuse a contract number that was typed but
        // matched no contract.
        if (contractMessage.isEmpty() && htBh < 1 && !contractText.trimmed().isEmpty())
            refuse(QStringLiteral("对不起，你输入的合同编号不正确，请重新输入!"), Place::Contract);
        if (htBh > 0) {
            const QString wrongKind = wrongContractKind(htBh);
            if (!wrongKind.isEmpty())
                refuse(wrongKind, Place::Contract);
        }
    }
    // The refusals come in a fixed order, and the first one that applies stops the save with its
    // field.
    if (m_header.fieldByName(QStringLiteral("ck_bh"))->asInteger() < 1)
        refuse(QStringLiteral("对不起，你没有选择仓库，所有的单据都必须填写仓库!\n"
                              "请选择正确的仓库后再保存!"),
               Place::Warehouse);
    // These are the same texts that writeTransport parses, so they are known to read as numbers
    // before anything is written.
    if (!typedNumber(internalFreight))
        refuse(QStringLiteral("对不起，你输入的内部运费不是有效的数字，请重新输入!"),
               Place::InternalFreight);
    if (!typedNumber(weightText))
        refuse(QStringLiteral("对不起，你输入的重量不是有效的数字，请重新输入!"), Place::Weight);
}

QString BillFrame::numberRepeated()
{
    return QStringLiteral("对不起，这个单据编号已经存在，请重新输入！");
}

// A number typed over the one drawn for the bill may be another bill's of the kind.
bool BillFrame::numberTaken()
{
    // An empty number never counts as taken. The bill's own row is excluded by its `dj_bh`, so
    // saving again under the same number passes.
    const QString number = headerText(m_kind.numberColumn).trimmed();
    if (number.isEmpty())
        return false;
    return documentnumber::taken(m_data.RADO(), table(m_kind.header),
                                 QLatin1String(m_kind.numberColumn), number,
                                 QStringLiteral("dj_bh"), CurDjBh());
}

QString BillFrame::wrongContractKind(int htBh)
{
    // A kind with a negative contract kind accepts any contract. A missing contract row passes
    // here and is refused by contractClosed instead.
    if (m_kind.contractKind < 0)
        return QString();
    const ResultSet r =
        m_data.RADO().query(QStringLiteral("select htbh,htlx from htkzb where ht_bh=:ht_bh"),
                            {{QStringLiteral("ht_bh"), htBh}});
    if (r.rows.isEmpty() ||
        fieldvalue::toInteger(r.value(0, QStringLiteral("htlx"))) == m_kind.contractKind)
        return QString();
    // The message names the expected kind: contract kind 0 names the rent-in contract, and any
    // other value names the rent-out contract.
    return QStringLiteral("对不起，合同%1不是%2，本单据只能使用%2！")
        .arg(r.value(0, QStringLiteral("htbh")).toString().trimmed(),
             m_kind.contractKind == 0 ? QStringLiteral("租入合同（转租业务）")
                                      : QStringLiteral("租出合同"));
}

QString BillFrame::contractClosed(int htBh)
{
    // A settled or deleted contract takes no more bills: typed numbers find every contract.
    const ResultSet r =
        m_data.RADO().query(QStringLiteral("select zjs,is_delete from htkzb where ht_bh=:ht_bh"),
                            {{QStringLiteral("ht_bh"), htBh}});
    // A missing row reads the same as a deleted contract, and deletion is checked before
    // settlement.
    if (r.rows.isEmpty() || fieldvalue::toInteger(r.value(0, QStringLiteral("is_delete"))) == 1)
        return documentheader::deletedChosenContract();
    if (fieldvalue::toInteger(r.value(0, QStringLiteral("zjs"))) == 1)
        return QStringLiteral("对不起，你选择的合同已经做过总结帐，不能保存!");
    return QString();
}

void BillFrame::postLines()
{
    try {
        // Kinds with a notice, such as the return bill's "空行跳过", tell the operator after the save
        // that an empty line was skipped.
        if (m_lines.editing() && lineIsEmpty(m_lines) && !emptyLineNotice().isEmpty())
            tellAfterSave(emptyLineNotice());
        // An empty line is dropped without a post. Any other line posts and passes checkLine.
        if (m_lines.editing() && !dropEmptyLine(m_lines))
            m_lines.post();
    } catch (const DataSetError &e) {
        // A line refused for a figure shown empty because it was not a number is told so.
        refuseUnreplacedFigures();
        throw SaveRefused(e.message());
    }
    // A bill with no lines left after the empty one is dropped is refused.
    if (m_lines.isEmpty())
        refuse(QStringLiteral("你没有输入材料明细，本单据无法保存，请正确填写后再保存!"));
}

void BillFrame::writeBill(int &djBh)
{
    // The log is begun before any check, so every statement run below can be logged with its
    // parameters.
    if (m_kind.freightAndLog)
        m_data.BeginOperLog();
    const bool wasSaved = djBh != 0;
    // All checks run before anything is written. The teams and catalogues are then taken before
    // the old rows are deleted, in the lock order the comments below describe.
    checkEntries();
    postLines();
    refuseUnreplacedFigures();
    const int htBh = m_kind.warehouseBill()
                         ? 0
                         : int(m_header.fieldByName(QStringLiteral("ht_bh"))->asInteger());
    takeTeams();
    takeCatalogues();
    // An existing bill's transport row, fee lines and lines are deleted and written again whole.
    // The header is updated in place.
    if (wasSaved) {
        deleteTransport(djBh);
        deleteFeeLines(djBh);
        run(QStringLiteral("delete from %1 where dj_bh=:djbh ").arg(table(m_kind.lines)),
            {{kDjBh, djBh}}, Log::Text);
    }
    writeHeader(djBh, wasSaved);
    writeTransport(djBh);
    // The quantity check runs after the lines are written, so its queries see this bill's new
    // lines and not its earlier ones.
    writeLines(djBh);
    if (!checkQuantities(djBh, htBh))
        refuseOverQuantity(m_check);
    writeCompanion(djBh, wasSaved);
    if (m_kind.freightAndLog)
        m_data.WriteOperLog(djBh, m_kind.text(m_kind.caption),
                            wasSaved ? OperLog::changedBill() : OperLog::newBill(),
                            headerText(m_kind.numberColumn));
}

// After the lease contract's row and in ascending order, as every bill takes them, so two bills
// never hold one team each while waiting for the other's. A delete of a labour contract takes
// its one row and then looks for the bills naming it: it waits for this bill and keeps the
// contract, or comes first and this bill is refused.
void BillFrame::takeTeams()
{
    // The map sorts ids in ascending order and keeps each id once. Example: header team 7 and line
    // teams 3, 7 and 3 are taken as 3, then 7, and 7 keeps the first team name given for it, since
    // emplace does not replace an entry.
    std::map<qint64, const char *> teams;
    for (const TeamColumn &c : teamColumns) {
        DataSet &rows = c.inLines ? m_lines : m_header;
        const Field *f = rows.findField(QLatin1String(c.column));
        // A column the kind lacks gives no rows. A header column gives one, and a line column
        // gives every line.
        const int count = !f ? 0 : c.inLines ? rows.recordCount() : 1;
        for (int i = 0; i < count; ++i) {
            std::optional<DataSet::RecordScope> line;
            if (c.inLines)
                line.emplace(rows, i);
            // Ids of 0 or less name no team and are skipped.
            if (f->asInteger() > 0)
                teams.emplace(f->asInteger(), c.team);
        }
    }
    for (const auto &[id, team] : teams)
        documentheader::takeLabourContract(m_data.RADO(), int(id),
                                           documentheader::deletedTeam(QString::fromUtf8(team)));
}

// After the teams, in the one order of the catalogues: a delete of a warehouse or a specification
// takes its row and then looks for the bills naming it, so it waits for this bill and keeps the
// row, or comes first and this bill is refused by the row's name.
void BillFrame::takeCatalogues()
{
    using namedcatalogues::Catalogue;
    namedcatalogues::Takes takes;
    // Each named as the window shows it, from the lists it picks from.
    takes.add(Catalogue::Warehouse, m_header.fieldByName(QStringLiteral("ck_bh"))->asInteger(),
              m_header.fieldByName(QStringLiteral("F_Ck_mc"))->asString());
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope line(m_lines, i);
        takes.add(Catalogue::Specification,
                  m_lines.fieldByName(QStringLiteral("clgg_bh"))->asInteger(),
                  m_lines.fieldByName(QStringLiteral("F_clgg"))->asString());
    }
    // The kind adds any catalogue rows of its own before everything is taken in one call.
    addNamedRows(takes);
    takes.take(m_data.RADO());
}

QVariant BillFrame::savedValue(const QString &column)
{
    // Each header field is written by its type. Numeric fields that are null are written as 0
    // through decimalOf, and other types pass their raw value.
    const Field *f = m_header.fieldByName(column);
    switch (f->type()) {
    case FieldType::Text:
        return f->asString();
    case FieldType::Integer:
        return f->asInteger();
    case FieldType::Money:
        return QVariant::fromValue(f->asMoney());
    case FieldType::Decimal:
    case FieldType::Float:
        return QVariant::fromValue(decimalOf(f));
    default:
        return f->value();
    }
}

void BillFrame::writeHeader(int &djBh, bool saved)
{
    // Each saved column binds as `_` plus its name. Example: "rq,kpr" gives "insert into T(rq,kpr)
    // values(:_rq,:_kpr)", or, for a saved bill, "update T set rq=:_rq,kpr=:_kpr where
    // dj_bh=:_dj_bh".
    const QStringList columns = QString::fromLatin1(m_kind.savedColumns).split(u',');
    QList<std::pair<QString, QVariant>> params;
    for (const QString &c : columns)
        params.append({u'_' + c, savedValue(c)});
    QString sql;
    if (saved) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral("=:_") + c;
        sql = QStringLiteral("update %1 set %2 where dj_bh=:_dj_bh")
                  .arg(table(m_kind.header), sets.join(u','));
        params.append({QStringLiteral("_dj_bh"), djBh});
    } else {
        sql =
            QStringLiteral("insert into %1(%2) values(:_%3) ")
                .arg(table(m_kind.header), columns.join(u','), columns.join(QStringLiteral(",:_")));
    }
    QVariant newId;
    // The statement runs inside documentnumber::write, which turns a clash of bill numbers into
    // numberRepeated's message.
    documentnumber::write([&] { newId = run(sql, params, Log::Text); }, table(m_kind.header),
                          QLatin1String(m_kind.numberColumn), numberRepeated());
    // Only an insert takes the new id. An update keeps the id it was given.
    if (!saved)
        djBh = newId.toInt();
}

void BillFrame::deleteTransport(int djBh)
{
    if (m_kind.warehouseBill())
        return;
    // Deletes by bill id together with the kind's prefix, so another kind's transport row for the
    // same id stays.
    run(QStringLiteral("delete from nbys where dj_bh=:_dj_bh and djlx=:djlx"),
        {{QStringLiteral("_dj_bh"), djBh}, {QStringLiteral("djlx"), QLatin1String(m_kind.prefix)}},
        Log::None);
}

void BillFrame::writeTransport(int djBh)
{
    // Warehouse bills write no transport row. Other kinds skip it when the freight is empty,
    // unless the kind always writes one.
    if (m_kind.warehouseBill() || (!alwaysWritesTransport() && internalFreight.trimmed().isEmpty()))
        return;
    // Both texts already passed checkEntries. `value_or` only covers a text that still would not
    // read, writing 0.
    const Decimal weight = typedNumber(weightText).value_or(Decimal());
    const Decimal freight = typedNumber(internalFreight).value_or(Decimal());
    run(QStringLiteral("insert into nbys(rq,djbh,zl,yf,ysmdd,cph,dj_bh,djlx) "
                       "values(:_rq,:_djbh,:_zl,:_yf,:_ysmdd,:_cph,:_dj_bh,:_djlx) "),
        {{QStringLiteral("_rq"), m_header.fieldByName(QStringLiteral("rq"))->value()},
         {QStringLiteral("_djbh"), headerText(m_kind.numberColumn)},
         {QStringLiteral("_zl"), QVariant::fromValue(weight)},
         {QStringLiteral("_yf"), QVariant::fromValue(Money::fromDecimal(freight).roundedToFen())},
         {QStringLiteral("_ysmdd"), transportDestination()},
         {QStringLiteral("_cph"), headerText("Cph")},
         {QStringLiteral("_dj_bh"), djBh},
         {QStringLiteral("_djlx"), QLatin1String(m_kind.prefix)}},
        Log::None);
}

Decimal BillFrame::decimalOf(const Field *f)
{
    // A null field reads as 0, which is how empty line and header figures are summed and written.
    return f->isNull() ? Decimal() : f->asDecimal();
}

std::optional<Decimal> BillFrame::settlementQuantity(const DataSet &lines)
{
    const Field *pieces = lines.fieldByName(QStringLiteral("sl"));
    const Field *factor = lines.fieldByName(QStringLiteral("F_cs"));
    // Either value empty gives no quantity, which calcFields shows as empty fields rather than 0.
    if (pieces->isNull() || factor->isNull())
        return std::nullopt;
    return pieces->asDecimal() * factor->asDecimal();
}

QVariant BillFrame::lineValue(const QString &column, int djBh)
{
    // The bill id comes from the argument, so lines of a new bill take the id the header insert
    // returned.
    if (column == u"dj_bh")
        return djBh;
    const Field *f = m_lines.fieldByName(column);
    // Integer and money fields keep their types, and every other field is written as a decimal
    // with null as 0.
    switch (f->type()) {
    case FieldType::Integer:
        return f->asInteger();
    case FieldType::Money:
        return QVariant::fromValue(f->asMoney());
    default:
        return QVariant::fromValue(decimalOf(f));
    }
}

void BillFrame::writeLines(int djBh)
{
    const QStringList columns = QString::fromLatin1(m_kind.lineColumns).split(u',');
    const QString sql =
        QStringLiteral("insert into %1(%2) values(:%3) ")
            .arg(table(m_kind.lines), columns.join(u','), columns.join(QStringLiteral(",:")));
    bool first = true;
    for (int i = 0; i < m_lines.recordCount(); ++i) {
        DataSet::RecordScope scope(m_lines, i);
        // Lines without a specification are skipped here rather than refused. The warehouse bills
        // rely on this, since checkLine lets them post such lines.
        if (m_lines.fieldByName(QStringLiteral("clgg_bh"))->asInteger() <= 0)
            continue;
        // A stock count's lines hold book and counted pieces instead, which no test limits.
        if (const Field *pieces = m_lines.findField(QStringLiteral("sl")))
            requirePieces(decimalOf(pieces));
        QList<std::pair<QString, QVariant>> params;
        for (const QString &c : columns)
            params.append({c, lineValue(c, djBh)});
        // Only the first line logs the statement text. The following lines log just their
        // parameters.
        run(sql, params, first ? Log::Text : Log::ParamsOnly);
        first = false;
    }
}

QVariant BillFrame::run(const QString &sql, const QList<std::pair<QString, QVariant>> &params,
                        Log log)
{
    SqlParams bound;
    for (const auto &[name, value] : params)
        bound.insert(name, value);
    // Logging happens after the statement runs, only for kinds that keep a log, and never for
    // Log::None. Log::ParamsOnly passes an empty statement text.
    const ExecResult result = m_data.RADO().exec(sql, bound);
    if (log != Log::None && m_kind.freightAndLog)
        m_data.LogParams(log == Log::Text ? sql : QString(), params);
    return result.newId;
}

void BillFrame::deleteDocument(int djBh)
{
    if (m_kind.freightAndLog)
        m_data.BeginOperLog();
    // The bill number is read before anything is deleted, so the log can still name it.
    const ResultSet r =
        m_data.RADO().query(QStringLiteral("select %1 from %2 where dj_bh=:djbh ")
                                .arg(table(m_kind.numberColumn), table(m_kind.header)),
                            {{kDjBh, djBh}});
    const QString number = r.rows.isEmpty() ? QString() : r.rows[0].value(0).toString();
    // The companion rows, fee lines, lines and transport row go first, and the header row is
    // deleted last.
    deleteCompanion(djBh);
    deleteFeeLines(djBh);
    run(QStringLiteral("delete from %1 where dj_bh=:djbh ").arg(table(m_kind.lines)),
        {{kDjBh, djBh}}, Log::Text);
    deleteTransport(djBh);
    run(QStringLiteral("delete from %1 where dj_bh=:djbh ").arg(table(m_kind.header)),
        {{kDjBh, djBh}}, Log::Text);
    if (m_kind.freightAndLog)
        m_data.WriteOperLog(djBh, m_kind.text(m_kind.caption), OperLog::deletedBill(), number);
}

void BillFrame::documentVariables(bool designing)
{
    // The report receives the weight text as "重量", and each kind then adds its own variables.
    m_data.ACReport().setVariable(QStringLiteral("重量"), weightText);
    addReportVariables(designing);
}
