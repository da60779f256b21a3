/*
 * Splits the generated wubi text into CR LF lines, sorts them with compareBytes and finds a line
 * by halving in that same order. The lines are views into m_text, so the table keeps the bytes for
 * as long as it lives. instance builds one table on first use.
 */
#include "hzbmtable.h"

#include "hzbmdata.h"

#include <algorithm>
#include <cstring>

namespace
{

// Plain byte order (bytes unsigned, a prefix before the longer text): it keeps
// the lines of one character together, and the search must use the same one.
int compareBytes(QByteArrayView a, QByteArrayView b)
{
    qsizetype n = std::min(a.size(), b.size());
    // For n == 0 memcmp is skipped; the shorter text then counts as the smaller one, so "ab" sorts
    // before "abc".
    if (int c = n == 0 ? 0 : std::memcmp(a.data(), b.data(), size_t(n)))
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

} // namespace

const THZBMTable &THZBMTable::instance()
{
    static const THZBMTable table(
        QByteArray::fromRawData(hzbmdata::wubiTable, hzbmdata::wubiTableSize));
    return table;
}

THZBMTable::THZBMTable(const QByteArray &text) : m_text(text)
{
    QByteArrayView rest(m_text);
    while (!rest.isEmpty()) {
        qsizetype end = rest.indexOf("\r\n");
        QByteArrayView line = end < 0 ? rest : rest.first(end);
        if (!line.isEmpty())
            m_lines.push_back(line);
        // Text with no CR LF at the end keeps its last line.
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 2);
    }
    std::sort(m_lines.begin(), m_lines.end(),
              [](QByteArrayView a, QByteArrayView b) { return compareBytes(a, b) < 0; });
}

int THZBMTable::FindPrefix(QByteArrayView key) const
{
    int low = 0;
    int high = count() - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        QByteArrayView line = m_lines[size_t(middle)];
        // Only the line's first key.size() bytes are compared, so every line starting with key
        // counts as equal; the halving returns whichever of them it meets first, which need not be
        // the lowest.
        int c = compareBytes(line.first(std::min(line.size(), key.size())), key);
        if (c < 0)
            low = middle + 1;
        else if (c == 0)
            return middle;
        else
            high = middle - 1;
    }
    return -1;
}
