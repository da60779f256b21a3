#pragma once

#include "dataset.h"

struct ResultSet;

// A data set held only in memory, with fields defined at run time (addDataField
// and the lookup and calculated fields) before it is opened: the grids of bill
// lines, the result tables of the statements.
class MemTable : public DataSet
{
public:
    MemTable() = default;

    // Takes the rows of a result; fields not defined yet come from its columns.
    void loadFrom(const ResultSet &result);
    // Removes every record and stays open.
    void emptyTable() { emptyRows(); }

protected:
    void openData() override;

private:
    const ResultSet *m_loading = nullptr;
};
