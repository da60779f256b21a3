#pragma once

#include "lookupcombo.h"
#include "query.h"
#include "resultset.h"

#include <QComboBox>

class Tdata;

// The "仓库" lookup box of the settlement windows: every warehouse, listed by id and name,
// searched and shown by name, its key `ck_bh`. Bound to a header's `ck_bh` it writes the
// choice there; unbound it only holds the key (KeyValue) for the window to read.
class WarehouseLookup : public TQLDBLookupComboBox
{
    Q_OBJECT
public:
    // The report windows' drop-down also lists each warehouse's telephone.
    enum class Columns { IdName, IdNamePhone };

    explicit WarehouseLookup(Tdata &data, QWidget *parent = nullptr,
                             Columns columns = Columns::IdName);
    ~WarehouseLookup() override;

    // The warehouses as the table holds them now; a choice no longer among them (another
    // operator deleted it) is cleared, in the bound field too, so it is neither shown nor saved
    // again.
    void reload();
    int warehouseId() const { return KeyValue().toInt(); }

private:
    Query m_warehouses;
};

// A list-only box of the names a query returns ("select name,id ..."), each trimmed and held
// with its id, in the order the query gives them; an optional first entry stands for every
// name with the id 0. The first entry is selected; a query without rows leaves it empty.
class NameList : public QComboBox
{
    Q_OBJECT
public:
    explicit NameList(QWidget *parent = nullptr) : QComboBox(parent) {}

    void fill(const ResultSet &rows, const QString &first = QString());
    // The id of the selected entry, 0 when nothing is selected.
    int selectedId() const;
};

// Every warehouse, whatever its status or the operator's own warehouse.
class WarehouseList : public NameList
{
    Q_OBJECT
public:
    explicit WarehouseList(Tdata &data, QWidget *parent = nullptr);
};

// "所有材料" (0), then every material name; or the names alone.
class MaterialList : public NameList
{
    Q_OBJECT
public:
    enum class Entries { WithEvery, NamesOnly };
    explicit MaterialList(Tdata &data, QWidget *parent = nullptr,
                          Entries entries = Entries::WithEvery);
};
