/*
 * Keeps a bill's fees as extra decimal columns on its line query, one per charge type and named
 * from its id, and moves them between those columns and the fee line table. setUp reads the charge
 * types and must come before open: it adds the columns, a team lookup and the line SQL. open reads
 * the saved fee lines, adds columns for types not yet known, and fills each line's columns by
 * matching mx_bh to bh. It also remembers null quantities for unreadableReplaced. feesOfRow,
 * autoFill and lossText then read or write the columns row by row.
 */
#include "feelines.h"

#include "controlsoff.h"
#include "datamodule.h"
#include "dataseterror.h"
#include "fieldvalue.h"
#include "tabledefs.h"

#include <QHash>

namespace
{

Decimal decimalOf(const Field *f)
{
    // A null field reads as zero, so an empty fee never counts as a fee.
    return f->isNull() ? Decimal() : f->asDecimal();
}

// Fee quantities keep the places of the fee line column.
constexpr int kFeeScale = 4;

} // namespace

ChargeType::Fill ChargeType::fillOf(const QString &sfzdjs, const QString &name)
{
    // A type without a name is never filled. Only the two exact rule texts, after trimming, fill;
    // any other text gives None.
    if (name.trimmed().isEmpty())
        return Fill::None;
    const QString rule = sfzdjs.trimmed();
    if (rule == u"件数（同收料件数）")
        return Fill::Pieces;
    if (rule == u"件数乘每件单位数量")
        return Fill::PiecesTimesFactor;
    return Fill::None;
}

FeeLines::FeeLines(DataModule &data, const BillKind &kind) : m_data(data), m_kind(kind)
{
    m_repairTeams.setConnection(&data.RADO());
    // The team list feeds the F_xld lookup set up in setUp; open() reopens it for each bill.
    m_repairTeams.setSql(QStringLiteral("select nblwhtbh,rtrim(cbf) as cbf,kssj,jssj,nbht_bh "
                                        "from nblwhtzl where ht_lx=1 order by nbht_bh"));
}

QString FeeLines::fieldName(int typeId)
{
    // The same name is built wherever a type's field is added, selected or read, so the id alone
    // finds its column.
    return QStringLiteral("Fxl_%1").arg(typeId);
}

void FeeLines::setUp(Query &lines)
{
    // Types come in wz then bh order, which sets the column order. A row whose is_delete is not 0
    // becomes an inactive type, so old bills can still show its fees.
    const ResultSet r = m_data.RADO().query(
        QStringLiteral("select bh,zflx,sfzdjs,is_delete from zflx order by wz,bh"));
    for (int i = 0; i < r.rows.size(); ++i) {
        const QString name = fieldvalue::toText(r.value(i, QStringLiteral("zflx"))).trimmed();
        addType({int(fieldvalue::toInteger(r.value(i, QStringLiteral("bh")))), name,
                 ChargeType::fillOf(fieldvalue::toText(r.value(i, QStringLiteral("sfzdjs"))), name),
                 fieldvalue::toInteger(r.value(i, QStringLiteral("is_delete"))) == 0},
                lines);
    }
    // F_xld shows the team's cbf for the line's xld, matched on nbht_bh.
    lines.addLookupField(QStringLiteral("F_xld"), FieldType::Text, QStringLiteral("xld"),
                         &m_repairTeams, QStringLiteral("nbht_bh"), QStringLiteral("cbf"));
    lines.setSql(lineSql());
}

void FeeLines::addType(const ChargeType &type, Query &lines)
{
    m_types << type;
    // Each type gets a four-place decimal field tagged with its id, so a grid column can be mapped
    // back to its type.
    Field *f = lines.addDataField(fieldName(type.id), FieldType::Decimal, kFeeScale);
    f->setDisplayLabel(type.name);
    f->setTag(type.id);
    // A fee shows as the fee line's quantity it is saved as.
    f->setFigure(schema::figureOf({QLatin1String(m_kind.feeLines)}, u"sl"));
}

QString FeeLines::lineSql() const
{
    // Empty until a fee line fills it, like a new row's.
    QString sql = QStringLiteral("select f.*");
    for (const ChargeType &t : m_types)
        sql += QStringLiteral(",null as ") + fieldName(t.id);
    return sql + QStringLiteral(" from %1 f where dj_bh=:djbh order by bh")
                     .arg(QLatin1String(m_kind.lines));
}

void FeeLines::readUnknownTypes(const QList<int> &ids, Query &lines)
{
    for (int id : ids) {
        const ResultSet r =
            m_data.RADO().query(QStringLiteral("select zflx,sfzdjs from zflx where bh=:bh"),
                                {{QStringLiteral("bh"), id}});
        const QString name = r.rows.isEmpty()
                                 ? QString::number(id)
                                 : fieldvalue::toText(r.value(0, QStringLiteral("zflx"))).trimmed();
        addType({id, name, ChargeType::Fill::None, false}, lines);
    }
    // The SQL is rebuilt to include the new columns before open() reopens the lines.
    lines.setSql(lineSql());
}

void FeeLines::open(Query &lines, int djBh)
{
    // The lines close first so that new fields can be added before reopening; m_unread is cleared
    // so that only this bill's nulls count.
    lines.close();
    m_unread.clear();
    const ResultSet fees = m_data.RADO().query(
        QStringLiteral("select clgg_bh,xlbz_bh,mx_bh,sl from %1 where dj_bh=:djbh "
                       "order by mx_bh,xlbz_bh")
            .arg(QLatin1String(m_kind.feeLines)),
        {{QStringLiteral("djbh"), djBh}});
    QList<int> unknown;
    for (int i = 0; i < fees.rows.size(); ++i) {
        const int type = int(fieldvalue::toInteger(fees.value(i, QStringLiteral("xlbz_bh"))));
        // Lists each type id once when it is not among m_types yet.
        if (!unknown.contains(type) &&
            std::none_of(m_types.begin(), m_types.end(),
                         [type](const ChargeType &t) { return t.id == type; }))
            unknown << type;
    }
    if (!unknown.isEmpty())
        readUnknownTypes(unknown, lines);

    m_repairTeams.close();
    m_repairTeams.open();
    lines.setParam(QStringLiteral("djbh"), djBh);
    lines.open();
    // A bill without fee lines opens with every fee column empty.
    if (fees.rows.isEmpty())
        return;
    // mx_bh holds a line's bh, not its row, so bh is mapped to a row; if bh repeats, the last row
    // wins.
    QHash<qint64, int> rowOfLine;
    for (int i = 0; i < lines.recordCount(); ++i) {
        DataSet::RecordScope scope(lines, i);
        rowOfLine.insert(lines.fieldByName(QStringLiteral("bh"))->asInteger(), i);
    }
    // Controls stay off while every fee is posted, so the grid is not redrawn for each one.
    const ControlsOff off(lines);
    for (int i = 0; i < fees.rows.size(); ++i) {
        const qint64 line = fieldvalue::toInteger(fees.value(i, QStringLiteral("mx_bh")));
        const auto row = rowOfLine.constFind(line);
        if (row == rowOfLine.constEnd())
            continue; // a fee of no line has nothing to belong to
        const int type = int(fieldvalue::toInteger(fees.value(i, QStringLiteral("xlbz_bh"))));
        const QVariant quantity = fees.value(i, QStringLiteral("sl"));
        // Left empty, as the lines show a figure that is not a number, rather than as 0.
        if (quantity.isNull()) {
            // A null quantity is remembered by its (line, type) pair, and its column stays null.
            m_unread.insert({line, type});
            continue;
        }
        lines.setRecNo(*row);
        lines.edit();
        lines.fieldByName(fieldName(type))->setDecimal(fieldvalue::toDecimal(quantity));
        try {
            // If the post fails, the edit is cancelled and the loop goes on with the next fee.
            lines.post();
        } catch (const DataSetError &) {
            lines.cancel(); // a line the window could not have saved shows as it was written
        }
    }
    // Leaves the current record on the first line.
    lines.first();
}

bool FeeLines::unreadableReplaced(DataSet &lines) const
{
    // With nothing unread, or the lines closed, there is nothing left to replace. Otherwise the
    // answer is false as soon as a remembered pair's column is still null. Any value typed in,
    // even 0, counts as replaced.
    if (m_unread.isEmpty() || !lines.active())
        return true;
    const Field *line = lines.fieldByName(QStringLiteral("bh"));
    for (int i = 0; i < lines.recordCount(); ++i) {
        DataSet::RecordScope scope(lines, i);
        for (const auto &[bh, type] : m_unread)
            if (bh == line->asInteger() && !line->isNull() &&
                lines.fieldByName(fieldName(type))->isNull())
                return false;
    }
    return true;
}

bool FeeLines::shown(const ChargeType &type, DataSet &lines) const
{
    // An active type always shows; an inactive one shows only while some line has a positive fee
    // of it.
    if (type.active)
        return true;
    if (!lines.active())
        return false;
    const Field *f = lines.fieldByName(fieldName(type.id));
    for (int i = 0; i < lines.recordCount(); ++i) {
        DataSet::RecordScope scope(lines, i);
        if (decimalOf(f) > Decimal())
            return true;
    }
    return false;
}

QList<Fee> FeeLines::feesOfRow(const DataSet &lines) const
{
    QList<Fee> fees;
    for (const ChargeType &t : m_types) {
        const Decimal quantity = decimalOf(lines.fieldByName(fieldName(t.id)));
        // Zero and negative quantities give no fee, so they are neither saved nor named.
        if (quantity > Decimal())
            fees << Fee{t.id, quantity};
    }
    return fees;
}

// Every standard is read before a line changes: a server that cannot be asked leaves the lines
// as they were, and the operator hears that it is away instead of seeing fees left unfilled as
// though the materials had no standard.
void FeeLines::autoFill(DataSet &lines)
{
    if (!lines.active())
        return;
    lines.checkBrowseMode();
    const ControlsOff off(lines);
    // Only active types with a fill rule take part.
    QList<const ChargeType *> filled;
    for (const ChargeType &t : m_types)
        if (t.active && t.fill != ChargeType::Fill::None)
            filled << &t;
    const Field *specificationField = lines.fieldByName(QStringLiteral("clgg_bh"));
    const Field *piecesField = lines.fieldByName(QStringLiteral("sl"));
    // Pieces are taken as whole numbers: 2.4 becomes 2, and 0.4 becomes 0, which skips the line.
    const auto wholePieces = [&] { return decimalOf(piecesField).rounded(0); };
    // Standards are cached per (specification, type), so each pair is asked once, and all before
    // any line changes.
    QHash<std::pair<qint64, int>, bool> standards;
    for (int i = 0; i < lines.recordCount(); ++i) {
        DataSet::RecordScope scope(lines, i);
        const qint64 specification = specificationField->asInteger();
        if (wholePieces() == Decimal() || specification == 0)
            continue;
        for (const ChargeType *t : filled)
            if (!standards.contains({specification, t->id}))
                standards.insert({specification, t->id},
                                 m_data.HasRepairStandard(int(specification), t->id));
    }
    // The current record is saved here because the loops below move with setRecNo; it is restored
    // at the end if still valid.
    const Bookmark here = lines.bookmark();
    for (const ChargeType *t : filled) {
        for (int i = 0; i < lines.recordCount(); ++i) {
            lines.setRecNo(i);
            const qint64 specification = specificationField->asInteger();
            const Decimal pieces = wholePieces();
            // A line of no whole piece keeps its fees, though its material has a standard.
            if (pieces == Decimal() || !standards.value({specification, t->id}))
                continue;
            // F_cs is taken to five places. For PiecesTimesFactor, e.g. 3 pieces with factor 1.25
            // give 3.75, kept to four places.
            const Decimal factor = decimalOf(lines.fieldByName(QStringLiteral("F_cs"))).rounded(5);
            lines.edit();
            lines.fieldByName(fieldName(t->id))
                ->setDecimal(t->fill == ChargeType::Fill::Pieces
                                 ? pieces
                                 : (pieces * factor).rounded(kFeeScale));
            // Each fee is posted at once and overwrites whatever the line held for that type.
            lines.post();
        }
    }
    if (here.isValid() && lines.bookmarkValid(here))
        lines.gotoBookmark(here);
}

QString FeeLines::lossText(DataSet &lines)
{
    struct Record {
        QString name;
        QHash<int, Decimal> amounts;
        QHash<int, QString> units;
    };
    QList<Record> records;
    const auto recordOf = [&records](const QString &name) -> Record * {
        for (Record &r : records)
            if (r.name == name)
                return &r;
        return nullptr;
    };
    // Each material gets a record holding a unit per lx_bh, matched later against the charge type
    // ids. Records keep this order by clmc, so the text lists materials in it.
    const ResultSet units = m_data.RADO().query(
        QStringLiteral("select lx_bh as bh,clmc,dwmc as dw from clmc,xlbz,dw "
                       "where xlbz.cl_bh=clmc.cl_bh and xlbz.dw_bh=dw.bh order by clmc"));
    for (int i = 0; i < units.rows.size(); ++i) {
        const QString name = fieldvalue::toText(units.value(i, QStringLiteral("clmc"))).trimmed();
        if (!recordOf(name))
            records.append({name, {}, {}});
        recordOf(name)->units.insert(
            int(fieldvalue::toInteger(units.value(i, QStringLiteral("bh")))),
            fieldvalue::toText(units.value(i, QStringLiteral("dw"))).trimmed());
    }
    if (lines.active()) {
        const Field *material = lines.fieldByName(QStringLiteral("F_clmc"));
        for (int i = 0; i < lines.recordCount(); ++i) {
            DataSet::RecordScope scope(lines, i);
            const QString name = material->asString().trimmed();
            // A material found on the lines but not in the unit list is added after, with no
            // units; blank names are skipped.
            if (!recordOf(name)) {
                if (name.isEmpty())
                    continue;
                records.append({name, {}, {}});
            }
            Record *r = recordOf(name);
            // Adds each type's fee on every line of the material; nulls add zero.
            for (const ChargeType &t : m_types)
                r->amounts[t.id] += decimalOf(lines.fieldByName(fieldName(t.id)));
        }
    }
    QString text;
    for (const Record &r : records) {
        QString collected;
        for (const ChargeType &t : m_types) {
            const Decimal amount = r.amounts.value(t.id);
            // Only positive totals appear, as type name, normalized amount and unit, each ended by
            // ';'. A type without a unit for this material gets none.
            if (amount > Decimal())
                collected += t.name + amount.normalized().toString() + r.units.value(t.id) + u';';
        }
        // A material with no positive fee gives no line; each line written ends with a newline.
        if (!collected.isEmpty())
            text += r.name + u':' + collected + u'\n';
    }
    return text;
}
