/*
 * A lookup combo over the ck table, keyed by ck_bh; its query is owned here and can be read again
 * with reload.
 */
#include "warehouselookup.h"

#include "tdata.h"

WarehouseLookup::WarehouseLookup(Tdata &data, QWidget *parent)
    : TQLDBLookupComboBox(parent), m_warehouses(&data.RADO())
{
    m_warehouses.setSql(QStringLiteral("select ck_bh,rtrim(ckmc) as ckmc from ck order by ck_bh"));
    m_warehouses.open();
    SetListSource(&m_warehouses);
    SetKeyField(QStringLiteral("ck_bh"));
    SetListField(QStringLiteral("ck_bh;ckmc"));
    // Index 1 of "ck_bh;ckmc" makes the name the field that is searched and shown.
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
    // Close, then open, reruns the select.
    m_warehouses.close();
    m_warehouses.open();
}
