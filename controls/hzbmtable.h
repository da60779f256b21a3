#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// The wubi code table: one line per GB2312 character, the character's two GBK
// bytes followed by its wubi code ("阿bs"), sorted by bytes so that a character
// is found by halving. Only the first letter of a code is ever used.
class THZBMTable
{
public:
    // The program's table, built from the generated data on the first wubi
    // request and kept until the program ends.
    static const THZBMTable &instance();

    // Lines of `text` separated by CR LF (empty lines dropped), then sorted.
    explicit THZBMTable(const QByteArray &text);
    THZBMTable(const THZBMTable &) = delete;
    THZBMTable &operator=(const THZBMTable &) = delete;

    // The index of a line whose first key.size() bytes equal `key`, or -1.
    int FindPrefix(QByteArrayView key) const;

    int count() const { return int(m_lines.size()); }
    QByteArrayView line(int index) const { return m_lines[size_t(index)]; }

private:
    QByteArray m_text; // the lines point into it
    std::vector<QByteArrayView> m_lines;
};
