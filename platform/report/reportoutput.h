#pragma once

#include "preparedreport.h"

#include <QString>

// Where a prepared report goes besides the screen and the printer (widgets/printeroutput.h).
namespace reportoutput
{

bool writePdf(const PreparedReport &report, const QString &path, QString *error = nullptr);
// Pages from `first` to `last`, counted from 0. Every PDF the program writes comes from here,
// so its text reads back as the characters shown.
bool writePdfPages(const PreparedReport &report, const QString &path, int first, int last,
                   QString *error = nullptr);
// One worksheet of the report's rows: the page header once, no page footers, merged cells
// as merged ranges, and a cell that shows one number alone as a number.
bool writeXlsx(const PreparedReport &report, const QString &path, QString *error = nullptr);

} // namespace reportoutput
