#pragma once

class TQLCustomDBGrid;

// Gives every shown column of `grid` the width of its widest text among its first few hundred
// rows and its caption, and of its widest figure, day or code among all its rows, so that no
// number and no caption is cut. A grid
// that widens its columns to fill itself (dgAutoWidth) spreads what is left in proportion;
// any other gives it to the columns in equal parts.
// With `maxWidth` above 0 no column grows past it but to show its figures: a long free text is
// cut there rather than push the amounts out of sight.
void FitColumnsToContents(TQLCustomDBGrid &grid, int maxWidth = 0);

// Fits `grid`'s columns each time its rows are read anew (a search, a refresh), so a list
// whose texts are not known when its window is made still shows them whole.
void KeepColumnsFitted(TQLCustomDBGrid &grid, int maxWidth = 0);
