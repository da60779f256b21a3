/*
 * Maps each catalogue to its table, key column and taken column, and takes the catalogue rows that
 * a save names. Takes gathers rows in a map keyed by catalogue and key, so take() runs through
 * them in catalogue order and then by ascending key. A take that touches no row throws RowGone
 * naming the row as the window showed it. takeNamedBy() uses a fixed table to find which columns
 * of a catalogue row name other catalogues.
 */
#include "namedcatalogues.h"

#include "documentheader.h"
#include "fieldvalue.h"
#include "remoteconnection.h"
#include "savetypes.h"

namespace
{

using namedcatalogues::Catalogue;

struct Described {
    namedcatalogues::Row row;
    const char *live;       // the condition of a row not deleted, where deleting marks it
    const char16_t *picked; // the row as the operator picked it
};

const Described &describedOf(Catalogue catalogue)
{
    // This array is indexed by the enum's value, so its entries must stay in the order Catalogue
    // declares them.
    static const Described catalogues[] = {
        {{"dw", "bh", "dwmc"}, "is_delete=0", u"计量单位"},
        {{"zflb", "zflb_bh", "zflb"}, nullptr, u"丢损收费类别"},
        {{"zflx", "bh", "zflx"}, nullptr, u"丢损收费类型"},
        {{"clmc", "cl_bh", "clmc"}, nullptr, u"材料"},
        {{"clbz", "clgg_bh", "clgg"}, nullptr, u"材料规格"},
        {{"xlbz", "bh", "xljg"}, nullptr, u"丢损收费标准"},
        {{"ck", "ck_bh", "ckmc"}, nullptr, u"仓库"},
    };
    return catalogues[int(catalogue)];
}

} // namespace

namespace namedcatalogues
{

Row rowOf(Catalogue catalogue)
{
    return describedOf(catalogue).row;
}

QString deleted(Catalogue catalogue, const QString &shown)
{
    return documentheader::deletedPick(QString::fromUtf16(describedOf(catalogue).picked), shown);
}

QString deletedIn(Catalogue catalogue, const QString &holder)
{
    return QStringLiteral("对不起，%1的%2已经被删除，不能保存！请删除这一行后重新输入。")
        .arg(holder, QString::fromUtf16(describedOf(catalogue).picked));
}

Takes &Takes::add(Catalogue catalogue, qint64 key, const QString &shown)
{
    if (key <= 0)
        return *this;
    // The first non-empty name given for a row is kept; a later add of the same row does not
    // replace it.
    Named &named = m_rows[{catalogue, key}];
    if (named.shown.isEmpty())
        named.shown = shown.trimmed();
    return *this;
}

Takes &Takes::addHeldBy(Catalogue catalogue, qint64 key, const QString &holder)
{
    if (key <= 0)
        return *this;
    Named &named = m_rows[{catalogue, key}];
    if (named.holder.isEmpty())
        named.holder = holder;
    return *this;
}

Takes &Takes::addUnitsNamed(RemoteConnection &db, const QString &name)
{
    // Sorting by is_delete puts the units that are not deleted first, so a live unit is met before
    // any deleted one.
    const ResultSet units =
        db.query(QStringLiteral("select bh,is_delete from dw where dwmc=:_name order by is_delete"),
                 {{QStringLiteral("_name"), name}});
    for (int i = 0; i < units.rows.size(); ++i) {
        const bool deleted =
            fieldvalue::toInteger(units.value(i, QStringLiteral("is_delete"))) != 0;
        // A deleted unit is added only when it is the first row, that is, when no live unit bears
        // the name. For example, rows (5,0),(9,1) add 5 and stop at 9, while a single row (9,1)
        // adds 9, whose take then refuses the save.
        if (deleted && i > 0)
            break;
        add(Catalogue::Unit, fieldvalue::toInteger(units.value(i, QStringLiteral("bh"))), name);
    }
    return *this;
}

void Takes::take(RemoteConnection &db) const
{
    take([&db](const BoundStatement &s) { return db.exec(s.sql, s.params); });
}

void Takes::take(const std::function<ExecResult(const BoundStatement &)> &exec) const
{
    for (const auto &[row, named] : m_rows) {
        const auto &[catalogue, key] = row;
        const Described &d = describedOf(catalogue);
        const ExecResult taken =
            exec(documentheader::take(QLatin1String(d.row.table), QLatin1String(d.row.key), key,
                                      QLatin1String(d.row.takenColumn), QLatin1String(d.live)));
        // When no row is affected, the row is gone or, where a live condition applies, marked
        // deleted. The holder is named only when no shown name was recorded.
        if (taken.rowsAffected == 0)
            throw RowGone(named.shown.isEmpty() && !named.holder.isEmpty()
                              ? deletedIn(catalogue, named.holder)
                              : deleted(catalogue, named.shown));
    }
}

void takeNamedBy(RemoteConnection &db, Catalogue catalogue, const QVariantMap &values,
                 const std::function<QString(const QString &field)> &shown)
{
    // Each entry says which column of a `by` row names a row of `named`; several entries can match
    // one catalogue.
    static const struct {
        Catalogue by;
        const char *column;
        Catalogue named;
        const char *shownIn; // the lookup field the window shows it in
    } names[] = {
        {Catalogue::Material, "fldw", Catalogue::Unit, nullptr},
        {Catalogue::Material, "jsdw", Catalogue::Unit, nullptr},
        {Catalogue::Specification, "cl_bh", Catalogue::Material, "F_clmc"},
        {Catalogue::ChargeType, "zflb_bh", Catalogue::ChargeCategory, "F_lbmc"},
        {Catalogue::PriceStandard, "lx_bh", Catalogue::ChargeType, "F_xlmc"},
        {Catalogue::PriceStandard, "cl_bh", Catalogue::Material, "F_clmc"},
        {Catalogue::PriceStandard, "dw_bh", Catalogue::Unit, "F_dw"},
    };
    Takes takes;
    for (const auto &n : names) {
        if (n.by != catalogue)
            continue;
        const QVariant value = values.value(QLatin1String(n.column));
        // A material names its units by their text, every other row by key.
        if (catalogue == Catalogue::Material)
            takes.addUnitsNamed(db, value.toString());
        else
            takes.add(n.named, value.toLongLong(),
                      shown && n.shownIn ? shown(QLatin1String(n.shownIn)) : QString());
    }
    // Rows are taken only after every entry has been gathered, all at once and in the map's order.
    takes.take(db);
}

} // namespace namedcatalogues
