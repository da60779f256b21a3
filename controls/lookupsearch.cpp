/*
 * Matches text the operator typed against list entries, comparing both in upper case. Depending on
 * TSearchType, the typed text is looked for in the entry text or in its pinyin or wubi initials.
 * Match is the shared core: MatchEntry checks one string, and FindRecord and FindByCode walk a
 * data set's shown rows from a start index. They read each row in place through RecordScope.
 * FilterAccepts applies the separate prefix rule of the filtered list.
 */
#include "lookupsearch.h"

#include "dataset.h"
#include "field.h"
#include "initials.h"

namespace lookupsearch
{

QString UpperText(const QString &text)
{
    return text.toUpper();
}

// Only a–z change, so accented and Chinese characters stay as they are: "äb" becomes "äB".
QString UpperLatin(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    return out;
}

bool HasChinese(const QString &text)
{
    return FirstLeadBytePos(text) > 0;
}

namespace
{

// Gives a 1-based position, and 0 when absent, because indexOf returns -1.
int PositionIn(const QString &haystack, const QString &needle)
{
    return int(haystack.indexOf(needle)) + 1;
}

// kind is 1 for stNormal, or for stAuto with Chinese typed. Every other hit is kind 2, including a
// stAuto hit in the text as written with Latin input.
TLookupMatch Match(const QString &upperEntry, const QString &upperTyped, bool typedChinese,
                   TSearchType type)
{
    int position = 0;
    switch (type) {
    case stAuto:
    case stNormal:
        position = PositionIn(upperEntry, upperTyped);
        // Latin letters typed for a Chinese name mean its initials; Chinese
        // typed means the characters themselves.
        if (type == stAuto && !typedChinese && position == 0)
            position = PositionIn(GetPinyinInitials(upperEntry).toUpper(), upperTyped);
        break;
    case stPYM:
        position = PositionIn(GetPinyinInitials(upperEntry).toUpper(), upperTyped);
        break;
    case stWBM:
        position = PositionIn(GetWubiInitials(upperEntry).toUpper(), upperTyped);
        break;
    }
    TLookupMatch found;
    if (position > 0) {
        found.position = position;
        // The matched part is always cut from the entry text, even for an initials hit: a
        // two-letter hit at position 2 covers entry characters 2 and 3.
        found.match = upperEntry.mid(position - 1, upperTyped.size());
        found.kind = type == stNormal || (type == stAuto && typedChinese) ? 1 : 2;
    }
    return found;
}

} // namespace

TLookupMatch MatchEntry(const QString &entry, const QString &typed, TSearchType type)
{
    const QString upperTyped = UpperText(typed);
    // Empty typed text never matches.
    if (upperTyped.isEmpty())
        return {};
    return Match(UpperText(entry), upperTyped, HasChinese(upperTyped), type);
}

int FindRecord(DataSet &list, const Field &field, int from, const QString &typed, TSearchType type,
               TLookupMatch *match)
{
    const QString upperTyped = UpperText(typed);
    if (upperTyped.isEmpty())
        return -1;
    const bool typedChinese = HasChinese(upperTyped);
    const int count = list.viewRowCount();
    // A negative start is read as 0.
    for (int record = qMax(0, from); record < count; ++record) {
        DataSet::RecordScope reading(list, record);
        TLookupMatch found = Match(UpperText(field.displayText()), upperTyped, typedChinese, type);
        if (found.found()) {
            if (match)
                *match = found;
            return record;
        }
    }
    return -1;
}

TCodeSearch FindByCode(DataSet &list, const Field &field, const Field &code, int from,
                       const QString &typed)
{
    const QString upperTyped = UpperText(typed.trimmed());
    if (upperTyped.isEmpty())
        return {};
    const bool typedChinese = HasChinese(upperTyped);
    TCodeSearch exact, fitting;
    const int count = list.viewRowCount();
    for (int record = qMax(0, from); record < count; ++record) {
        DataSet::RecordScope reading(list, record);
        const QString entryCode = UpperText(code.displayText().trimmed());
        TCodeSearch *found = nullptr;
        TLookupMatch match;
        // An exact code hit outranks text hits. Once one is counted, later rows are checked only
        // for exact codes, and the fitting result is discarded.
        if (entryCode == upperTyped) {
            found = &exact;
            match = {1, entryCode, 2};
        } else if (!exact.count) {
            match = Match(UpperText(field.displayText()), upperTyped, typedChinese, stAuto);
            if (!match.found() && entryCode.startsWith(upperTyped))
                match = {1, entryCode.left(upperTyped.size()), 2};
            if (match.found())
                found = &fitting;
        }
        if (!found)
            continue;
        // Only the first hit of each kind stores its record and match; later hits only count. Two
        // rows with code "AB" give the first row's record and a count of 2.
        if (found->count++ == 0) {
            found->record = record;
            found->match = match;
        }
    }
    return exact.count ? exact : fitting;
}

bool FilterAccepts(const QString &entry, const QString &typed, TSearchType type)
{
    // Empty typed text keeps every entry. stAuto filters on the text as written only, never on
    // initials.
    if (typed.isEmpty())
        return true;
    QString candidate;
    switch (type) {
    case stAuto:
    case stNormal:
        candidate = entry;
        break;
    case stPYM:
        candidate = GetPinyinInitials(entry);
        break;
    case stWBM:
        candidate = GetWubiInitials(entry);
        break;
    }
    return UpperLatin(candidate).startsWith(UpperLatin(typed));
}

} // namespace lookupsearch
