#pragma once

#include "preparedreport.h"

#include <QString>

class QPrinter;

// Where a prepared report goes besides the screen.
namespace reportoutput
{

bool writePdf(const PreparedReport &report, const QString &path, QString *error = nullptr);
// Pages from `first` to `last`, counted from 0, on a printer set up by the caller.
bool print(const PreparedReport &report, QPrinter &printer, int first, int last);
// One worksheet of the report's rows: the page header once, no page footers, merged cells
// as merged ranges, and a cell that shows one number alone as a number.
bool writeXlsx(const PreparedReport &report, const QString &path, QString *error = nullptr);

} // namespace reportoutput
