#pragma once

// The catalogue both search benchmarks walk, and how they report a time.

#include "gbk.h"

#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace benchcatalogue
{

constexpr int nameCount = 20000;
constexpr int rounds = 31; // keystrokes timed; the median counts

// Catalogue-like names: two to six GB2312 characters, one in ten from level
// 2, some followed by a size or model as materials have ("48×3.5", "-12").
inline QStringList makeNames(int count = nameCount)
{
    QRandomGenerator random(2012);
    const QString suffixes[] = {{}, {}, {}, u"48×3.5"_qs, u"-12"_qs, u"A型"_qs, u"(1.5m)"_qs};
    QStringList names;
    names.reserve(count);
    for (int n = 0; n < count; ++n) {
        QByteArray bytes;
        int length = random.bounded(2, 7);
        for (int i = 0; i < length; ++i) {
            bool level2 = random.bounded(10) == 0;
            int lead = level2 ? random.bounded(0xD8, 0xF8) : random.bounded(0xB0, 0xD8);
            int trail = random.bounded(0xA1, lead == 0xD7 ? 0xFA : 0xFF);
            bytes.append(char(lead)).append(char(trail));
        }
        names.append(gbk::decode(bytes) + suffixes[random.bounded(int(std::size(suffixes)))]);
    }
    return names;
}

inline double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds[nanoseconds.size() / 2] / 1e6;
}

} // namespace benchcatalogue
