/*
 * Lists, per catalogue, each column of another table that holds its keys, and searches those
 * columns with one union query before a catalogue row is deleted. The refuse and remove functions
 * first take the catalogue row through documentheader::takeIfStored, then search. They either
 * throw SaveRefused or answer false when the row is named. Units get their own check because
 * materials name them by text.
 */
#include "catalogueuse.h"

#include "documentheader.h"
#include "documentsave.h"
#include "remoteconnection.h"
#include "savetypes.h"

#include <QStringList>
#include <map>

namespace
{

// True when the query returns at least one row; each caller ends its SQL with limit 1.
bool anyRow(RemoteConnection &db, const QString &sql, const SqlParams &params)
{
    return !db.query(sql, params).rows.isEmpty();
}

} // namespace

namespace catalogueuse
{

const std::vector<Reference> &paymentMethodReferences()
{
    static const std::vector<Reference> references{{"jf", "sffs"}, {"dev_ice", "fkfs"}};
    return references;
}

const std::vector<Reference> &chargeCategoryReferences()
{
    static const std::vector<Reference> references{{"zflx", "zflb_bh"}};
    return references;
}

const std::vector<Reference> &chargeTypeReferences()
{
    static const std::vector<Reference> references{
        {"xlbz", "lx_bh"},        {"fdxlbz", "lx_bh"},      {"sldxlclmx", "xlbz_bh"},
        {"zcdxlclmx", "xlbz_bh"}, {"zrdxlclmx", "xlbz_bh"}, {"zrghdxlclmx", "xlbz_bh"}};
    return references;
}

const std::vector<Reference> &chargePriceReferences()
{
    static const std::vector<Reference> references{{"zxpcbz", "xl_bh"}, {"fdzxpcbz", "xl_bh"}};
    return references;
}

const std::vector<Reference> &warehouseReferences()
{
    static const std::vector<Reference> references{
        {"fldzz", "ck_bh"},  {"sldzz", "ck_bh"},   {"zcdzz", "ck_bh"}, {"zcthdzz", "ck_bh"},
        {"zrdzz", "ck_bh"},  {"zrghdzz", "ck_bh"}, {"gmrkd", "ck_bh"}, {"csdzz", "ck_bh"},
        {"dbdzz", "ck_bh"},  {"dbdzz", "ckck_bh"}, {"pcdzz", "ck_bh"}, {"tpdzz", "ck_bh"},
        {"clzsgl", "ck_bh"}, {"password", "ck_bh"}};
    return references;
}

const std::vector<Reference> &specificationReferences()
{
    static const std::vector<Reference> references{
        {"fldmxz", "clgg_bh"},    {"sldmxz", "clgg_bh"},      {"zcdmxz", "clgg_bh"},
        {"zcthdmxz", "clgg_bh"},  {"zrdmxz", "clgg_bh"},      {"zrghdmxz", "clgg_bh"},
        {"gmrkdmxz", "clgg_bh"},  {"csdmxz", "clgg_bh"},      {"dbdmxz", "clgg_bh"},
        {"pcdmxz", "clgg_bh"},    {"sldxlclmx", "clgg_bh"},   {"zcdxlclmx", "clgg_bh"},
        {"zrdxlclmx", "clgg_bh"}, {"zrghdxlclmx", "clgg_bh"}, {"tpdmxz", "clgg_bh"},
        {"clzsglmxz", "clgg_bh"}, {"nblwfybz", "clgg_bh"}};
    return references;
}

const std::vector<Reference> &materialReferences()
{
    static const std::vector<Reference> references{
        {"clbz", "cl_bh"},     {"zfbz", "cl_bh"},   {"fdzfbz", "cl_bh"},
        {"xlbz", "cl_bh"},     {"fdxlbz", "cl_bh"}, {"ptdmxz", "cl_bh"},
        {"nblwfybz", "cl_bh"}, {"cl_sb", "cl_bh"},  {"device_hao", "cl_bh"}};
    return references;
}

const std::vector<Reference> &labourContractReferences()
{
    // The fkd entry carries fklx=3 because fkd rows of kinds 1 and 4 (staff) and 2 (vehicles) hold
    // other keys in the same fk_id column.
    static const std::vector<Reference> references{
        {"fldzz", "zxd"},     {"sldzz", "zxd"},       {"zcdzz", "zxd"},
        {"zcthdzz", "zxd"},   {"zrdzz", "zxd"},       {"zrghdzz", "zxd"},
        {"gmrkd", "zxd"},     {"csdzz", "zxd"},       {"dbdzz", "zxd"},
        {"sldmxz", "xld"},    {"zcdmxz", "xld"},      {"zrdmxz", "xld"},
        {"zrghdmxz", "xld"},  {"sldxlclmx", "xld"},   {"zcdxlclmx", "xld"},
        {"zrdxlclmx", "xld"}, {"zrghdxlclmx", "xld"}, {"fkd", "fk_id", "fklx=3"}};
    return references;
}

const std::vector<Reference> &deviceReferences()
{
    static const std::vector<Reference> references{{"dev_ice", "device_bh"},
                                                   {"device_cf", "device_bh"}};
    return references;
}

const std::vector<Reference> &deviceModelReferences()
{
    static const std::vector<Reference> references{{"zfbz", "cl_bh"},
                                                   {"dev_ice", "device_clgg_bh"}};
    return references;
}

const std::vector<Reference> &deviceExpenseTypeReferences()
{
    static const std::vector<Reference> references{{"device_cf", "cflx"}};
    return references;
}

const std::vector<Reference> &staffReferences()
{
    static const std::vector<Reference> references{{"fkd", "fk_id", "fklx in (1,4)"},
                                                   {"jfk", "rs_bh"}};
    return references;
}

// The join text is spliced into "from %1", so the second check reads "select 1 from nbys join yscl
// on yscl.cph=nbys.cph where yscl.cl_bh=:k".
const std::vector<Reference> &vehicleReferences()
{
    // A freight bill keeps the plate it was given, not the vehicle's key.
    static const std::vector<Reference> references{
        {"fkd", "fk_id", "fklx=2"}, {"nbys join yscl on yscl.cph=nbys.cph", "yscl.cl_bh"}};
    return references;
}

// One select per reference joined by union all, with limit 1 after the whole. The condition lands
// right after the :k placeholder. Example, chargeCategoryReferences and key 5: "select 1 from zflx
// where zflb_bh=:k limit 1" with k=5.
bool isNamed(RemoteConnection &db, const std::vector<Reference> &references, qint64 key)
{
    QStringList selects;
    for (const Reference &r : references)
        selects << QStringLiteral("select 1 from %1 where %2=:k%3")
                       .arg(QLatin1String(r.table), QLatin1String(r.column),
                            r.condition ? QStringLiteral(" and ") + QLatin1String(r.condition)
                                        : QString());
    return anyRow(db, selects.join(QStringLiteral(" union all ")) + QStringLiteral(" limit 1"),
                  {{QStringLiteral("k"), key}});
}

void refuseWhileNamed(RemoteConnection &db, const Row &row,
                      const std::vector<Reference> &references, const QVariant &key,
                      const QString &inUse)
{
    // The take runs before the search; in the other order a record committed between search and
    // delete could name a row that is then deleted.
    documentheader::takeIfStored(db, QLatin1String(row.table), QLatin1String(row.key), key,
                                 QLatin1String(row.takenColumn));
    if (isNamed(db, references, key.toLongLong()))
        throw SaveRefused(inUse);
}

void refuseWhileNamed(RemoteConnection &db, namedcatalogues::Catalogue catalogue,
                      const QVariant &key, const QString &inUse)
{
    using namedcatalogues::Catalogue;
    // named.at throws std::out_of_range for a catalogue missing from this map, such as Unit, which
    // has refuseUnitWhileNamed.
    static const std::map<Catalogue, const std::vector<Reference> &(*)()> named{
        {Catalogue::ChargeCategory, &chargeCategoryReferences},
        {Catalogue::ChargeType, &chargeTypeReferences},
        {Catalogue::PriceStandard, &chargePriceReferences},
        {Catalogue::Material, &materialReferences},
        {Catalogue::Specification, &specificationReferences},
        {Catalogue::Warehouse, &warehouseReferences},
    };
    refuseWhileNamed(db, namedcatalogues::rowOf(catalogue), named.at(catalogue)(), key, inUse);
}

// Same take-then-search order as refuseWhileNamed, but it answers false instead of throwing; after
// the delete, DocumentSave::forget is given the table and key.
bool removeUnlessNamed(RemoteConnection &db, const Row &row,
                       const std::vector<Reference> &references, int key)
{
    const QString table = QLatin1String(row.table);
    const QString keyColumn = QLatin1String(row.key);
    documentheader::takeIfStored(db, table, keyColumn, key, QLatin1String(row.takenColumn));
    if (isNamed(db, references, key))
        return false;
    db.exec(QStringLiteral("delete from %1 where %2=:k").arg(table, keyColumn),
            {{QStringLiteral("k"), key}});
    DocumentSave::forget(db, table, key);
    return true;
}

// clmc holds the unit's text in both fldw and jsdw, so :mc is bound once and used twice; the other
// three tables hold the key.
bool unitInUse(RemoteConnection &db, qint64 unitKey, const QString &unitName)
{
    return anyRow(db,
                  QStringLiteral("select 1 from clmc where fldw=:mc or jsdw=:mc "
                                 "union all select 1 from xlbz where dw_bh=:bh "
                                 "union all select 1 from fdxlbz where dw_bh=:bh "
                                 "union all select 1 from nblwfybz where dw_bh=:bh limit 1"),
                  {{QStringLiteral("mc"), unitName}, {QStringLiteral("bh"), unitKey}});
}

void refuseUnitWhileNamed(RemoteConnection &db, const QVariant &key, const QString &inUse)
{
    const namedcatalogues::Row unit = namedcatalogues::rowOf(namedcatalogues::Catalogue::Unit);
    documentheader::takeIfStored(db, QLatin1String(unit.table), QLatin1String(unit.key), key,
                                 QLatin1String(unit.takenColumn));
    // The name is read after the take; a unit whose row is already gone passes without a search.
    const ResultSet stored =
        db.query(QStringLiteral("select dwmc from dw where bh=:bh"), {{QStringLiteral("bh"), key}});
    if (!stored.rows.isEmpty() &&
        unitInUse(db, key.toLongLong(), stored.value(0, QStringLiteral("dwmc")).toString()))
        throw SaveRefused(inUse);
}

} // namespace catalogueuse
