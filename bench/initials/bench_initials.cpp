// One keystroke in a lookup combo box over a large catalogue: every entry's
// pinyin (or wubi) initials are computed afresh, as the combo's search does,
// against a plain substring search over the same names in the same run. The
// goal is within 5 times the plain search and under one frame (16.7 ms).

#include "catalogue.h"
#include "initials.h"
#include "lookupsearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

using namespace benchcatalogue;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList names = makeNames();
    const QString typed = QStringLiteral("GMBX");

    QElapsedTimer first;
    first.start();
    GetPinyinInitials(names.first());
    GetWubiInitials(names.first());
    out << "first use (builds the tables): " << first.nsecsElapsed() / 1e6 << " ms\n";

    // Each search visits every entry, as a keystroke that finds nothing does.
    // The plain one is the fastest way to find typed letters in a name; the
    // others are the combo's own matching, which also reads initials.
    int hits = 0;
    const std::function<void()> searches[] = {
        [&] {
            for (const QString &name : names)
                hits += name.contains(typed, Qt::CaseInsensitive);
        },
        [&] {
            for (const QString &name : names)
                hits += lookupsearch::MatchEntry(name, typed, stAuto).found();
        },
        [&] {
            for (const QString &name : names)
                hits += lookupsearch::MatchEntry(name, typed, stWBM).found();
        },
    };
    std::vector<qint64> times[std::size(searches)];
    for (int round = 0; round < rounds; ++round) {
        for (size_t s = 0; s < std::size(searches); ++s) {
            QElapsedTimer timer;
            timer.start();
            searches[s]();
            times[s].push_back(timer.nsecsElapsed());
        }
    }

    const double plain = medianMs(times[0]);
    const double pinyin = medianMs(times[1]);
    const double wubi = medianMs(times[2]);
    out << nameCount << " names, median of " << rounds << " keystrokes (" << hits << " hits)\n";
    out << "plain substring search: " << plain << " ms per keystroke\n";
    out << "pinyin initials search: " << pinyin << " ms per keystroke\n";
    out << "wubi initials search:   " << wubi << " ms per keystroke\n";
    out << "ratio pinyin: " << pinyin / plain << "\n";
    out << "ratio wubi: " << wubi / plain << "\n";
    bool met = pinyin <= 5 * plain && pinyin < 16.7 && wubi < 16.7;
    out << (met ? "goal met" : "goal missed") << ": within 5x plain and under 16.7 ms\n";
    return 0;
}
