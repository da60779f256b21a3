#pragma once

#include "resultset.h"

#include <QDate>
#include <QList>

// The material summaries of a contract: per specification the pieces that moved under it, in
// pieces and in settlement units, with their nets.
namespace materialsummaries
{

// One kind of bill summed into a column: its lines, its header, the header's date.
struct Member {
    const char *lines, *header, *date, *column;
};
// A net shown: `plus` − `minus` into `column`.
struct Net {
    const char *column, *plus, *minus;
};
// A column also shown in settlement units: `of` × the factor.
struct Product {
    const char *of, *column;
};

// What a summary sums and shows.
struct Sums {
    QList<Member> members;
    QList<Net> nets; // their non-zero sums keep a row when settled rows are hidden
    QList<Product> products;
};

// The statement of a summary of contract `htBh`; a null period counts every movement.
BoundStatement statement(const Sums &summary, int htBh, QDate start, QDate end, bool settledHidden);
// The rows as the window shows them: each product column exact, texts cut to their sizes.
void shape(const Sums &summary, ResultSet &rows);

} // namespace materialsummaries
