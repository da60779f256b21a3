#pragma once

#include <QString>
#include <memory>

class DataSet;
struct FilterOptions;

// A data set's filter text, compiled once against its fields and evaluated on
// the record the data set is reading. The text compares fields and literals:
//   sl > 0 and (clmc = '钢管' or clmc = '扣件*') and rq >= '2012-01-01'
//   cz < 0    ck_bh = 3 and clgg_bh = 5    bz is not null    fl - ys - bcs < 0
// with = <> != < > <= >= + - * /, and, or, not, is [not] null, [not] like
// ('%' and '_'), [not] in (...), 'text', numbers, true, false, null, and field
// names, bracketed when they hold blanks. A text ending in '*' compared with =
// or <> matches the texts that start with the rest, unless partial compare is off.
class FilterExpression
{
public:
    // Throws DataSetError on a syntax error or an unknown field.
    static std::unique_ptr<FilterExpression> compile(const QString &text, const DataSet &dataSet,
                                                     const FilterOptions &options);
    ~FilterExpression();

    bool accepts() const;

    struct Node;

private:
    explicit FilterExpression(std::unique_ptr<Node> root);
    std::unique_ptr<Node> m_root;
};
