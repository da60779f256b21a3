/*
 * Keeps a stock count's lines in step. Choosing a specification fills its book pieces. Typing
 * counted pieces fills a book figure that is still missing. Either figure sets the stored
 * difference. Book pieces come from a snapshot of every warehouse that loaded() takes for a new
 * bill, or, while a saved count is edited, from a live query that leaves this count out.
 * countWhole() fills one line per booked specification of the header's warehouse until
 * countDifferences() clears its flags, and both it and the header check refuse while a bill of the
 * warehouse holds a figure that is no number.
 */
#include "stockcountbill.h"

#include "billfigures.h"
#include "datamodule.h"
#include "fieldvalue.h"
#include "stockrule.h"
#include "tabledefs.h"

namespace
{

// Book figures are held as whole pieces, rounded to no decimals, so snapshot and live figures
// compare alike.
Decimal wholePieces(const QVariant &v)
{
    return fieldvalue::toDecimal(v).rounded(0);
}

} // namespace

StockCountBill::StockCountBill(DataModule &data) : BillFrame(data, BillKind::StockCount)
{
    // The difference shown is the one the save stores, a figure of its column.
    m_lines.addCalculatedField(QStringLiteral("F_sy_sl"), FieldType::Decimal, 4)
        ->setFigure(schema::figureOf({table(m_kind.lines)}, u"sy_sl"));
    // Empty where the difference stored was not a number and the pieces are not typed again.
    m_lines.events().calcFields.add([](DataSet &d) {
        Field *shown = d.fieldByName(QStringLiteral("F_sy_sl"));
        // The shown difference uses the unrounded pieces, unlike the stored one that
        // keepDifference rounds first.
        if (d.fieldByName(QStringLiteral("sy_sl"))->isNull())
            shown->clear();
        else
            shown->setDecimal(decimalOf(d.fieldByName(QStringLiteral("kc_sl"))) -
                              decimalOf(d.fieldByName(QStringLiteral("zm_sl"))));
    });
    // Names match without regard to case. A chosen specification always takes its book pieces
    // anew, while typed counted pieces only fill a book figure that is still empty, so a book
    // figure typed by hand stays.
    m_lines.events().fieldChanged.add([this](DataSet &d, Field &f) {
        const auto is = [&f](const char *name) {
            return f.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
        };
        if (is("clgg_bh") && !f.isNull())
            d.fieldByName(QStringLiteral("zm_sl"))->setDecimal(bookPieces(int(f.asInteger())));
        else if (is("kc_sl"))
            takeMissingBook(d);
        if (is("kc_sl") || is("zm_sl"))
            keepDifference(d);
    });
}

void StockCountBill::takeMissingBook(DataSet &lines)
{
    Field *book = lines.fieldByName(QStringLiteral("zm_sl"));
    const Field *specification = lines.fieldByName(QStringLiteral("clgg_bh"));
    if (book->isNull() && !specification->isNull())
        book->setDecimal(bookPieces(int(specification->asInteger())));
}

void StockCountBill::keepDifference(DataSet &lines)
{
    const Field *counted = lines.fieldByName(QStringLiteral("kc_sl"));
    const Field *book = lines.fieldByName(QStringLiteral("zm_sl"));
    Field *difference = lines.fieldByName(QStringLiteral("sy_sl"));
    // Counted 12 and book 10 store 2; with either figure empty the difference is emptied too.
    if (counted->isNull() || book->isNull())
        difference->clear();
    else
        difference->setDecimal(decimalOf(counted).rounded(0) - decimalOf(book).rounded(0));
}

int StockCountBill::warehouse() const
{
    // No header row reads as warehouse 0, which each caller here treats as no warehouse.
    return int(hasHeaderRow() ? m_header.fieldByName(QStringLiteral("ck_bh"))->asInteger() : 0);
}

void StockCountBill::takeSnapshot()
{
    m_snapshot.clear();
    m_book.clear();
    // One query covers every warehouse, so a warehouse chosen later still finds its figures; the
    // list keeps the query's order for countWhole() and the hash serves lookups.
    const ResultSet r = m_data.RADO().query(StockRule().perWarehouse());
    for (int i = 0; i < r.rows.size(); ++i) {
        const Book b{r.value(i, QStringLiteral("ck_bh")).toInt(),
                     r.value(i, QStringLiteral("clgg_bh")).toInt(),
                     wholePieces(r.value(i, QStringLiteral("sl")))};
        m_snapshot << b;
        m_book.insert({b.ckBh, b.clggBh}, b.pieces);
    }
    m_snapshotTaken = true;
}

void StockCountBill::loaded()
{
    m_filled = false;
    m_snapshotTaken = false;
    m_snapshot.clear();
    m_book.clear();
    // A saved count keeps its method from `pc_fs`, where 2 is the whole count savedValue() writes;
    // a new count starts as a difference count.
    m_whole = CurDjBh() != 0 && hasHeaderRow() &&
              m_header.fieldByName(QStringLiteral("pc_fs"))->asInteger() == 2;
    if (CurDjBh() == 0)
        takeSnapshot();
}

Decimal StockCountBill::bookPieces(int clggBh)
{
    const int ckBh = warehouse();
    if (ckBh < 1)
        return Decimal();
    // A specification missing from the snapshot gets the hash's default Decimal.
    if (m_snapshotTaken)
        return m_book.value({ckBh, clggBh});
    // A saved count being changed: the stock now without this count's own lines, whose stored
    // differences may not be numbers.
    const ResultSet stock = m_data.RADO().query(
        QStringLiteral("select sl from (%1) s where s.clgg_bh=:clgg_bh")
            .arg(StockRule().leavingOut(table(m_kind.header)).perSpecification()),
        {{QStringLiteral("ck_bh"), ckBh},
         {QStringLiteral("clgg_bh"), clggBh},
         {QStringLiteral("left_out"), CurDjBh()}});
    // Only the first row is read, as the query is narrowed to one specification.
    return wholePieces(stock.rows.value(0).value(0));
}

bool StockCountBill::countWhole()
{
    if (warehouse() < 1) {
        voice().tell(QStringLiteral("对不起，你没有选择仓库，请选择仓库后，重新选择盘点方式！"),
                     OperatorVoice::Tone::Error);
        return false;
    }
    if (const QString unreadable = unreadableStock(); !unreadable.isEmpty()) {
        voice().tell(unreadable, OperatorVoice::Tone::Error);
        return false;
    }
    m_whole = true;
    // Chosen again while filled, the lines typed since are kept.
    if (m_filled)
        return true;
    m_lines.close();
    m_lines.open();
    const int ckBh = warehouse();
    m_lines.disableControls();
    // Each snapshot row of this warehouse becomes a line counted exactly as booked.
    for (const Book &b : std::as_const(m_snapshot)) {
        if (b.ckBh != ckBh)
            continue;
        m_lines.append();
        m_lines.fieldByName(QStringLiteral("clgg_bh"))->setInteger(b.clggBh);
        m_lines.fieldByName(QStringLiteral("zm_sl"))->setDecimal(b.pieces);
        m_lines.fieldByName(QStringLiteral("kc_sl"))->setDecimal(b.pieces);
        m_lines.post();
    }
    m_lines.enableControls();
    m_filled = true;
    return true;
}

QString StockCountBill::unreadableStock()
{
    // Without a warehouse there is no list and so no message.
    const int ckBh = warehouse();
    const QStringList numbers =
        ckBh < 1 ? QStringList()
                 : billfigures::unreadableBills(m_data.RADO(),
                                                {.tables = StockRule().lineTables(),
                                                 .warehouse = ckBh,
                                                 .leftOut = {table(m_kind.header), CurDjBh()}});
    return numbers.isEmpty() ? QString()
                             : billfigures::unreadableMessage(numbers, billfigures::Stops::Count);
}

void StockCountBill::checkHeader()
{
    // The differences saved are the counted pieces less a book stock that would have counted
    // the figure as 0.
    if (const QString unreadable = unreadableStock(); !unreadable.isEmpty())
        refuse(unreadable);
}

void StockCountBill::countDifferences()
{
    m_whole = false;
    m_filled = false;
}

QVariant StockCountBill::savedValue(const QString &column)
{
    if (column == u"pc_fs")
        return m_whole ? 2 : 0;
    return BillFrame::savedValue(column);
}

QVariant StockCountBill::lineValue(const QString &column, int djBh)
{
    const auto pieces = [this](const QString &field) {
        return decimalOf(m_lines.fieldByName(field)).rounded(0);
    };
    // Pieces are saved whole and the difference is recomputed from the rounded figures, matching
    // keepDifference(): counted 7.4 and book 5 save 7, 5 and 2.
    if (column == u"zm_sl" || column == u"kc_sl")
        return QVariant::fromValue(pieces(column));
    if (column == u"sy_sl")
        return QVariant::fromValue(pieces(QStringLiteral("kc_sl")) -
                                   pieces(QStringLiteral("zm_sl")));
    return BillFrame::lineValue(column, djBh);
}
