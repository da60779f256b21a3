/*
 * Builds the purchase and the sale bill. The constructor adds a lookup for the counterpart's name
 * and two calculated line fields, the settled quantity and the amount, which are recomputed on
 * each calc event. It also clears the rent-statement flag whenever ht_bh changes. The picker's SQL
 * is assembled from a shared column list, a header subquery for the kind, and joins that differ
 * between purchase and sale. A save refuses a bill with no counterpart and writes the flag as 0 or
 * 1.
 */
#include "tradebill.h"

#include "datamodule.h"

namespace
{

// The columns the picker lists: number, date, maker, contract, counterpart, project, id.
const char *pickerColumns =
    "select dj.djbh,dj.rq,dj.kpr,htkzb.htbh,khqc as khmc,htkzb.gcmc,dj.dj_bh from ";

// Wraps the kind's header table in a subquery aliased dj and renames its number column to djbh, so
// every kind answers to the same columns. The filter is pasted in as given.
QString bills(BillKind::Id kind, const QString &filter)
{
    const BillKind &k = billkinds::of(kind);
    return QStringLiteral("(select rq,kpr,%1 as djbh,dj_bh,ht_bh,kh_bh from %2 where %3) dj ")
        .arg(QLatin1String(k.numberColumn), QLatin1String(k.header), filter);
}

// Every bill with its counterpart's name and, where it has one, its contract.
QString withCounterpart(BillKind::Id kind, const QString &filter)
{
    // pickerColumns ends with "from ", so the subquery follows it directly. The left joins keep
    // bills without a counterpart or contract, whose names then read as null.
    return QLatin1String(pickerColumns) + bills(kind, filter) +
           QStringLiteral("left join khda on dj.kh_bh=khda.kh_bh left join htkzb on "
                          "dj.ht_bh=htkzb.ht_bh order by dj.rq desc,dj.djbh desc");
}

// The escape clause lets a backslash make % and _ literal inside the bound patterns.
const char *ownBillsOfDates = "(kpr like :kpr escape '\\') and (rq between :kss and :jssj)";

const char *contractPatterns = "htkzb.htbh like :_htbh escape '\\' and htkzb.gcmc like :_gcmc "
                               "escape '\\' and htkzb.lxr like :_lxr escape '\\'";

} // namespace

TradeBill::TradeBill(DataModule &data, BillKind::Id kind) : BillFrame(data, kind)
{
    // khda is opened first if it is closed, so the lookup field has rows to read.
    if (!data.Ado_khda().active())
        data.Ado_khda().open();
    m_header.addLookupField(QStringLiteral("F_kh_mc"), FieldType::Text, QStringLiteral("kh_bh"),
                            &data.Ado_khda(), QStringLiteral("kh_bh"), QStringLiteral("khqc"));
    m_lines.addCalculatedField(QStringLiteral("sl_sl"), FieldType::Decimal, WorkedPlaces)
        ->setFigure(Figure::Quantity);
    m_lines.addCalculatedField(QStringLiteral("je"), FieldType::Money)->setFigure(Figure::Money);
    m_lines.events().calcFields.add([](DataSet &d) {
        Field *settled = d.fieldByName(QStringLiteral("sl_sl"));
        Field *amount = d.fieldByName(QStringLiteral("je"));
        const std::optional<Decimal> quantity = settlementQuantity(d);
        const Field *price = d.fieldByName(QStringLiteral("dj"));
        // With no settlement quantity, both fields are cleared. Otherwise the shown quantity is
        // rounded to WorkedPlaces, while the amount takes the quantity as returned times the
        // price, rounded to 2 places: 3.3333 × 1.5 = 4.99995 is stored as 5.00.
        if (quantity)
            settled->setDecimal(quantity->rounded(WorkedPlaces));
        else
            settled->clear();
        // A line without a price gets no amount, even when it has a quantity.
        if (quantity && !price->isNull())
            amount->setMoney(Money::fromDecimal((*quantity * price->asDecimal()).rounded(2)));
        else
            amount->clear();
    });
    // Another contract, or none, starts without its fees going onto a rent statement.
    m_header.events().fieldChanged.add([](DataSet &d, Field &f) {
        // The column name is compared without regard to case.
        if (f.name().compare(u"ht_bh", Qt::CaseInsensitive) == 0)
            d.fieldByName(QStringLiteral("is_jsdyzf"))->setValue(false);
    });
}

billpicker::Texts TradeBill::pickerTexts(BillKind::Id kind)
{
    const BillKind &k = billkinds::of(kind);
    // In order: the operator's own bills in a date range, then bills by a number pattern, then the
    // start of the advanced search (finished below), then an empty date text.
    billpicker::Texts texts{
        withCounterpart(kind, QLatin1String(ownBillsOfDates)),
        withCounterpart(
            kind, QStringLiteral("%1 like :djbh escape '\\'").arg(QLatin1String(k.numberColumn))),
        QLatin1String(pickerColumns) + bills(kind, QStringLiteral("rq between :kssj and :jssj")),
        QString()};
    // A purchase is found by its contract's customer, and lists every bill of the dates when
    // nothing is asked for; a sale by its buyer, with or without a contract.
    if (kind == BillKind::Purchase) {
        // For a purchase, inner joins drop bills without a contract, and the customer is matched
        // through htkzb.khdabh rather than the bill's own kh_bh.
        texts.advanced += QStringLiteral("join htkzb on dj.ht_bh=htkzb.ht_bh join khda on "
                                         "htkzb.khdabh=khda.kh_bh where %1 and ")
                              .arg(QLatin1String(contractPatterns));
        // The date text gives blank number, contract and name columns, ordered by date alone.
        texts.date = QStringLiteral("select '' as djbh,rq,kpr,'' as htbh,'' as khqc,'' as khmc,"
                                    "'' as gcmc,dj_bh from %1 where rq between :kssj and :jssj "
                                    "order by rq")
                         .arg(QLatin1String(k.header));
    } else {
        // For a sale, the left joins keep bills without a contract. The "ht_bh is null" test lets
        // those past the contract patterns, which null columns could not match.
        texts.advanced += QStringLiteral("left join htkzb on dj.ht_bh=htkzb.ht_bh left join khda "
                                         "on dj.kh_bh=khda.kh_bh where (htkzb.ht_bh is null or "
                                         "(%1)) and ")
                              .arg(QLatin1String(contractPatterns));
    }
    // Both branches end in "and", and this condition completes it.
    texts.advanced +=
        QStringLiteral("khqc like :_khqc escape '\\' order by dj.rq desc,dj.djbh desc");
    return texts;
}

QList<BillFrame::FreightFee> TradeBill::freightFees() const
{
    return loadingAndUnloadingFees();
}

void TradeBill::checkHeader()
{
    // A kh_bh below 1 means no counterpart was chosen; the message says supplier or buyer
    // according to the kind.
    if (m_header.fieldByName(QStringLiteral("kh_bh"))->asInteger() < 1)
        refuse(kind().id == BillKind::Purchase
                   ? QStringLiteral("对不起，你没有选择材料供应商，请选择后再做保存！")
                   : QStringLiteral("对不起，你没有选择材料购买商，请选择后再做保存！"),
               Place::Counterpart);
}

QVariant TradeBill::savedValue(const QString &column)
{
    // The flag is a 0/1 column on every backend.
    if (column == u"is_jsdyzf")
        return m_header.fieldByName(column)->asBoolean() ? 1 : 0;
    return BillFrame::savedValue(column);
}
