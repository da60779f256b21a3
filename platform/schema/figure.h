#pragma once

// What a figure in a column stands for, declared where the column is defined (the schema for a
// stored column, a window's column table for a computed one). How it is shown follows from it;
// nothing is read from the column's name.
enum class Figure {
    None,     // not a figure of its own: text, a key, a flag
    Money,    // yuan, shown and stored to the fen
    Quantity, // settlement units or pieces, every place kept
    Weight,   // tonnes or kilograms, at most eight places
    Price,    // a price, a rate or a factor, every place kept
    Count,    // a number of things
    Days,     // a number of days
    Date,     // a day or a moment
};
