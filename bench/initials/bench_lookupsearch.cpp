// One keystroke in a lookup combo box, the way the combo runs it: a walk over
// the records of the list data set that reads each entry through its field
// and compares the typed letters with the entry's text and initials. Against
// the same comparison over a plain list of the same names, in the same run,
// this shows what reading through the data set costs. The goal is within 2
// times the plain walk and under one frame (16.7 ms) for 20000 entries.

#include "dataset.h"
#include "catalogue.h"
#include "lookupsearch.h"
#include "memtable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <vector>

using namespace benchcatalogue;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList names = makeNames();
    MemTable list;
    list.addDataField(u"clgg_bh"_qs, FieldType::Integer);
    Field *name = list.addDataField(u"clmc"_qs, FieldType::Text, 40);
    list.open();
    for (int i = 0; i < names.size(); ++i)
        list.appendRecord({i + 1, names[i]});

    // Letters that nothing matches (pinyin has no initial V, wubi no key Z):
    // every keystroke walks the whole list, as one that finds nothing does.
    const QString typed = u"ZVZV"_qs;
    const TSearchType types[] = {stNormal, stAuto, stWBM};
    const char *labels[] = {"as written", "automatic (pinyin)", "wubi"};
    bool met = true;
    for (size_t t = 0; t < std::size(types); ++t) {
        std::vector<qint64> plain, walked;
        int hits = 0;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            for (const QString &entry : names)
                hits += lookupsearch::MatchEntry(entry, typed, types[t]).found();
            plain.push_back(timer.nsecsElapsed());
            timer.restart();
            hits += lookupsearch::FindRecord(list, *name, 0, typed, types[t]) >= 0;
            walked.push_back(timer.nsecsElapsed());
        }
        const double p = medianMs(plain);
        const double w = medianMs(walked);
        met = met && w <= 2 * p && w < 16.7;
        out << labels[t] << ": plain list " << p << " ms, data set walk " << w << " ms (" << w / p
            << "x), " << hits << " hits\n";
    }
    out << nameCount << " entries, median of " << rounds << " keystrokes\n";
    out << (met ? "goal met" : "goal missed") << ": within 2x the plain walk and under 16.7 ms\n";
    return 0;
}
