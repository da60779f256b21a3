#pragma once

#include "dataset.h"

// A one-row record being typed into: putting it in edit (a record without its row gets one).
namespace rowediting
{

inline void putInEdit(DataSet &row)
{
    if (row.editing())
        return;
    if (row.isEmpty())
        row.append();
    else
        row.edit();
}

} // namespace rowediting
