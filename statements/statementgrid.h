#pragma once

#include "controlsoff.h"
#include "dataset.h"
#include "statementwindows.h"

class TQLDBGrid;

// The read-only grid of a statement window over its table: the bands' columns in order, each
// as wide as its rows' texts ask (a long free text cut at a limit), each footer under its
// column, the band captions shown when `banded`.
TQLDBGrid *statementGrid(DataSet &table, const QList<GridBand> &bands,
                         const QList<GridFooter> &footers, bool banded);
