/*
 * Builds the warehouse selectors from table ck: a lookup box backed by a query of its own, and
 * plain combo boxes filled once from a result set. The lookup box opens its query before handing
 * it over as the list source and detaches it in its destructor; reload reopens the query and drops
 * a key that is no longer present. NameList::fill reads column 0 as the name and column 1 as the
 * id, which is why its callers select the name before the id.
 */
#include "warehouselookup.h"

#include "tdata.h"

WarehouseLookup::WarehouseLookup(Tdata &data, QWidget *parent, Columns columns)
    : TQLDBLookupComboBox(parent), m_warehouses(&data.RADO())
{
    // The phone choice changes both the statement and the listed fields; only that variant gets
    // column labels and a drop-down 350 wide.
    const bool phone = columns == Columns::IdNamePhone;
    m_warehouses.setSql(phone ? QStringLiteral("select ck_bh,rtrim(ckmc) as ckmc,ckdh from ck "
                                               "order by ck_bh")
                              : QStringLiteral("select ck_bh,rtrim(ckmc) as ckmc from ck "
                                               "order by ck_bh"));
    m_warehouses.open();
    if (phone) {
        m_warehouses.fieldByName(QStringLiteral("ck_bh"))->setDisplayLabel(QStringLiteral("编号"));
        m_warehouses.fieldByName(QStringLiteral("ckmc"))
            ->setDisplayLabel(QStringLiteral("仓库名称"));
        m_warehouses.fieldByName(QStringLiteral("ckdh"))
            ->setDisplayLabel(QStringLiteral("联系电话"));
        SetDropDownWidth(350);
    }
    SetListSource(&m_warehouses);
    SetKeyField(QStringLiteral("ck_bh"));
    SetListField(phone ? QStringLiteral("ck_bh;ckmc;ckdh") : QStringLiteral("ck_bh;ckmc"));
    // Index 1 of the listed fields is ckmc, the name.
    SetListFieldIndex(1);
    SetSearchType(stAuto);
    SetVisibleButtons({});
}

WarehouseLookup::~WarehouseLookup()
{
    // The list goes before the box that follows it.
    SetListSource(nullptr);
}

void WarehouseLookup::reload()
{
    m_warehouses.close();
    m_warehouses.open();
    // Bound to a header, the key goes from its field too: kept there, the next save would name
    // the deleted warehouse again.
    if (!KeyValue().isNull() && !m_warehouses.locate(QStringLiteral("ck_bh"), {KeyValue()}))
        SelectKeyValue(QVariant());
}

void NameList::fill(const ResultSet &rows, const QString &first)
{
    clear();
    // A query without rows leaves the box with no entries, even when `first` is given, so
    // selectedId gives 0.
    if (rows.rows.isEmpty())
        return;
    if (!first.isEmpty())
        addItem(first, 0);
    for (const QVariantList &row : rows.rows)
        addItem(row.value(0).toString().trimmed(), row.value(1));
    setCurrentIndex(0);
}

int NameList::selectedId() const
{
    // The optional first entry also carries 0, so 0 can mean either nothing selected or every
    // name.
    return currentIndex() < 0 ? 0 : currentData().toInt();
}

WarehouseList::WarehouseList(Tdata &data, QWidget *parent) : NameList(parent)
{
    setMinimumWidth(160);
    fill(data.RADO().query(QStringLiteral("select ckmc,ck_bh from ck order by ck_bh")));
}

MaterialList::MaterialList(Tdata &data, QWidget *parent, Entries entries) : NameList(parent)
{
    const bool every = entries == Entries::WithEvery;
    setMaxVisibleItems(every ? 15 : 20);
    setMinimumWidth(140);
    fill(data.RADO().query(QStringLiteral("select clmc,cl_bh from clmc order by cl_bh")),
         every ? QStringLiteral("所有材料") : QString());
}
