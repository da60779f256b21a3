#pragma once

#include "dataset.h"

// A one-row record being typed into: whether it is in edit, and putting it there (a record
// without its row gets one).
namespace rowediting
{

inline bool isEditing(const DataSet &d)
{
    return d.state() == DataSetState::Edit || d.state() == DataSetState::Insert;
}

inline void putInEdit(DataSet &row)
{
    if (isEditing(row))
        return;
    if (row.isEmpty())
        row.append();
    else
        row.edit();
}

} // namespace rowediting
