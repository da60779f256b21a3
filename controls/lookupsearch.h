#pragma once

#include <QString>

class DataSet;
class Field;

// How the lookup combo box compares what the operator typed with a list
// entry. The numbers are the ones the combo's F-keys choose: F3 keeps the
// automatic choice, F4 asks for the text as written, F5 for wubi initials.
enum TSearchType {
    stAuto = 0,   // the text as written, then the pinyin initials (Latin input only)
    stNormal = 1, // the text as written
    stPYM = 2,    // the pinyin initials
    stWBM = 3,    // the wubi initials
};

// Where the typed text was found in one entry. `position` counts from 1 (0:
// not found); `match` is the part of the upper-cased entry text that the hit
// covers; `kind` is 1 for a hit in the text as written that the operator
// asked for (typed Chinese, or F4), 2 for a search that may use initials.
struct TLookupMatch {
    int position = 0;
    QString match;
    int kind = 0;
    bool found() const { return position > 0; }
};

namespace lookupsearch
{

// The upper case the search compares in.
QString UpperText(const QString &text);
// Upper case of Latin letters only, as the filter compares.
QString UpperLatin(const QString &text);
// Whether typed text holds a double-byte (Chinese) character.
bool HasChinese(const QString &text);

// Looks for `typed` in `entry`. Positions in the initials line up with
// positions in the entry text because every Chinese character gives one
// initial and every letter or digit gives itself, so the matched part is
// cut from the entry text either way.
TLookupMatch MatchEntry(const QString &entry, const QString &typed, TSearchType type);

// The first shown record of `list` from record `from` (0-based) to the end
// whose `field` text holds `typed`; -1 when none. The records are read in
// place: the data set's cursor does not move.
int FindRecord(DataSet &list, const Field &field, int from, const QString &typed, TSearchType type,
               TLookupMatch *match = nullptr);

// A search over entries that carry an entry code beside their text: the first hit in the
// list's order and how many entries the typed text fits.
struct TCodeSearch {
    int record = -1;
    int count = 0;
    TLookupMatch match;
};

// The records whose entry code is the typed text (letters without regard to case, blanks
// around the code ignored); when there is none, those whose text holds it (FindRecord's
// rule) or whose code starts with it. Read from record `from` on, the cursor unmoved.
TCodeSearch FindByCode(DataSet &list, const Field &field, const Field &code, int from,
                       const QString &typed);

// Whether an entry stays visible in the filtered list: its text, or its
// pinyin or wubi initials, starts with the typed text (Latin letters without
// regard to case). Empty typed text keeps every entry.
bool FilterAccepts(const QString &entry, const QString &typed, TSearchType type);

} // namespace lookupsearch
