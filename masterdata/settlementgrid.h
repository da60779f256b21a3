#pragma once

class DataSet;
class TQLDBGrid;

// The statement's grid over `rows` (fields `sz`, `lb`, `clmc`, `strsl`, `dj`, `jh`, `hj`, made
// and opened here when `rows` is not open yet):
// grouped by "收支", "应收" first, each group with its "小计", the total of `hj` in the footer.
// The window shows it; the reprint of a stored statement prints through it.
void setUpStatementGrid(TQLDBGrid &grid, DataSet &rows);
