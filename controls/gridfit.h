#pragma once

class TQLCustomDBGrid;

// Gives every shown column of `grid` the width of its widest text among the rows it holds
// (the first few hundred) and its caption, so that no number and no caption is cut; what
// is left of the grid's width goes to the columns in equal parts.
void FitColumnsToContents(TQLCustomDBGrid &grid);
