#pragma once

#include "reportdatasource.h"

#include <memory>

class DataSet;

// A window's data set handed to a report: the records it shows (its filter and master link
// applied), every field with lookup and calculated fields, the kind of figure it declares and
// the display format it shows in, in record order. The rows are
// copied when the data set is handed over, so the report keeps what the window showed
// then, even after the window has moved on, changed the records or closed.
std::shared_ptr<MemoryDataSource> reportSourceOf(DataSet &dataSet);

// Rows built for a printout out of what a window shows (its result in another order, an
// engine's own table) print each field in the format the window's field of the same name
// shows it in; a field the window does not show as a figure or date keeps the template's.
void showAsIn(MemoryDataSource &source, const DataSet &shown);
