#pragma once

#include "preparedreport.h"

class QPrinter;

// A prepared report on paper: the printer belongs to the widgets' side of Qt.
namespace reportoutput
{

// Pages from `first` to `last`, counted from 0, on a printer set up by the caller; a printer
// that prints into a PDF file writes it as writePdfPages() does.
bool print(const PreparedReport &report, QPrinter &printer, int first, int last);

} // namespace reportoutput
