// One search keystroke in a lookup combo box, delivered to the combo as the
// operator's key press (F3 automatic, F4 as written, F5 wubi) over a catalogue
// of 20,000 and of 200,000 materials, against the same matching done by a
// plain loop over a list of the same names in the same run. Keys nothing
// matches make every keystroke walk the whole catalogue, the worst case.
// Prints "ratio NAME: X" (the combo's median keystroke over the plain loop's)
// per search kind at 20,000 names; the goal is a keystroke under one frame
// (16.7 ms) at 20,000 names. The 200,000 lines show how it grows.

#include "catalogue.h"
#include "lookupcombo.h"
#include "lookupsearch.h"
#include "memtable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <cstdio>
#include <vector>

using namespace benchcatalogue;

namespace
{

struct SearchKind {
    const char *name;
    Qt::Key key;
    TSearchType type;
};

// Letters that nothing matches (pinyin has no initial V, wubi no key Z).
const QString typed = u"ZVZV"_qs;

struct ComboOverCatalogue {
    explicit ComboOverCatalogue(const QStringList &names)
    {
        list.addDataField(u"clgg_bh"_qs, FieldType::Integer);
        list.addDataField(u"clmc"_qs, FieldType::Text, 40);
        list.open();
        for (int i = 0; i < names.size(); ++i)
            list.appendRecord({i + 1, names[i]});
        list.first();
        lines.addDataField(u"clgg_bh"_qs, FieldType::Integer);
        lines.open();
        lines.appendRecord({QVariant()});

        window.resize(400, 200);
        combo = new TQLDBLookupComboBox(&window);
        combo->setGeometry(20, 20, 200, combo->sizeHint().height());
        combo->SetDataSource(&lines);
        combo->SetDataField(u"clgg_bh"_qs);
        combo->SetListSource(&list);
        combo->SetKeyField(u"clgg_bh"_qs);
        combo->SetListField(u"clmc"_qs);
        window.show();
        combo->setFocus();
        combo->EditPart()->setText(typed);
    }

    double keystrokeMs(Qt::Key key)
    {
        std::vector<qint64> times;
        for (int round = 0; round < rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(combo->EditPart(), key);
            times.push_back(timer.nsecsElapsed());
        }
        return medianMs(times);
    }

    MemTable list;
    MemTable lines;
    QWidget window;
    TQLDBLookupComboBox *combo = nullptr;
};

double plainLoopMs(const QStringList &names, TSearchType type)
{
    std::vector<qint64> times;
    int hits = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QString &entry : names)
            hits += lookupsearch::MatchEntry(entry, typed, type).found();
        times.push_back(timer.nsecsElapsed());
    }
    if (hits != 0)
        std::printf("unexpected: %d entries matched\n", hits);
    return medianMs(times);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const SearchKind kinds[] = {
        {"automatic", Qt::Key_F3, stAuto},
        {"as-written", Qt::Key_F4, stNormal},
        {"wubi", Qt::Key_F5, stWBM},
    };
    bool met = true;
    for (int count : {nameCount, 10 * nameCount}) {
        const QStringList names = makeNames(count);
        ComboOverCatalogue combo(names);
        for (const SearchKind &kind : kinds) {
            const double plain = plainLoopMs(names, kind.type);
            const double keystroke = combo.keystrokeMs(kind.key);
            std::printf("%d names, %s: combo keystroke %.2f ms, plain loop %.2f ms\n", count,
                        kind.name, keystroke, plain);
            if (count == nameCount) {
                std::printf("ratio %s: %.2f\n", kind.name, keystroke / plain);
                met = met && keystroke < 16.7;
            }
        }
    }
    std::printf("%s: a keystroke under 16.7 ms at %d names\n", met ? "goal met" : "goal missed",
                nameCount);
    return 0;
}
