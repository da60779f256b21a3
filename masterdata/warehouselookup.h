#pragma once

#include "lookupcombo.h"
#include "query.h"

class Tdata;

// The "仓库" lookup box of the settlement windows: every warehouse, listed by id and name,
// searched and shown by name, its key `ck_bh`. Bound to a header's `ck_bh` it writes the
// choice there; unbound it only holds the key (KeyValue) for the window to read.
class WarehouseLookup : public TQLDBLookupComboBox
{
    Q_OBJECT
public:
    explicit WarehouseLookup(Tdata &data, QWidget *parent = nullptr);
    ~WarehouseLookup() override;

    // The warehouses as the table holds them now.
    void reload();
    int warehouseId() const { return KeyValue().toInt(); }

private:
    Query m_warehouses;
};
