/*
 * Writes an amount in capital numerals: rounded to fen, negatives are prefixed, the yuan are
 * written group by group of four digits with each group's unit, then jiao and fen follow, with the
 * closing mark when there are no fen. groupText writes one group, groupUnit its unit, and
 * integerText joins the groups, putting zeros where digits are skipped.
 */
#include "capitalamount.h"

#include <QStringList>

namespace
{

const QChar digits[] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
const QChar placeUnits[] = {QChar(), u'拾', u'佰', u'仟'};

// One group of four digits, without the group's own unit; inner zeros read as one "零".
QString groupText(int group)
{
    QString out;
    bool zeroPending = false;
    for (int place = 3; place >= 0; --place) {
        int power = 1;
        for (int i = 0; i < place; ++i)
            power *= 10;
        const int digit = group / power % 10;
        if (digit == 0) {
            // A zero only waits once a digit is written, so leading zeros vanish and a run writes
            // one: 1005 reads 壹仟零伍.
            zeroPending = !out.isEmpty();
            continue;
        }
        if (zeroPending)
            out += digits[0];
        zeroPending = false;
        out += digits[digit];
        if (place > 0)
            out += placeUnits[place];
    }
    return out;
}

// 万 for odd groups, 亿 for every second group: 万, 亿, 万亿, 亿亿 ...
QString groupUnit(int index)
{
    QString unit = index % 2 == 1 ? QStringLiteral("万") : QString();
    // Index 3 gives 万亿, index 4 gives 亿亿.
    for (int i = 0; i < index / 2; ++i)
        unit += u'亿';
    return unit;
}

QString integerText(Decimal::Units value)
{
    QList<int> groups; // lowest first
    while (value > 0) {
        groups.append(int(value % 10000));
        value /= 10000;
    }
    QString out;
    bool zeroPending = false;
    for (int i = int(groups.size()) - 1; i >= 0; --i) {
        const int group = groups.at(i);
        if (group == 0) {
            zeroPending = !out.isEmpty();
            continue;
        }
        // A zero bridges an empty group or a short group: 10005 has groups 5 and 1 and reads 壹万零伍.
        if (!out.isEmpty() && (zeroPending || group < 1000))
            out += digits[0];
        zeroPending = false;
        out += groupText(group) + groupUnit(i);
    }
    return out;
}

} // namespace

QString capitalAmount(const Decimal &amount)
{
    // The code reads the units at two places as fen: 1203.05 gives 120305, that is 1203 yuan, 0
    // jiao, 5 fen.
    const Decimal fen = amount.rounded(2);
    Decimal::Units units = fen.units();
    const bool negative = units < 0;
    if (negative)
        units = -units;
    const Decimal::Units yuan = units / 100;
    const int jiao = int(units / 10 % 10);
    const int cents = int(units % 10);

    QString out = negative ? QStringLiteral("负") : QString();
    if (yuan > 0)
        out += integerText(yuan) + u'元';
    // A zero amount, which has no yuan, reads 零元整.
    if (jiao == 0 && cents == 0)
        return yuan > 0 ? out + u'整' : QStringLiteral("零元整");
    if (jiao > 0)
        out += QString(digits[jiao]) + u'角';
    else if (yuan > 0)
        out += digits[0];
    if (cents > 0)
        out += QString(digits[cents]) + u'分';
    else
        out += u'整';
    return out;
}
