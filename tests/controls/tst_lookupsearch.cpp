/*
 * Checks the matching rules of lookupsearch without any widget. MatchEntry reports where and how
 * the typed text hits one entry. FilterAccepts says whether an entry passes as a prefix match.
 * FindRecord walks a table from a given record to the first hit. The TSearchType decides which
 * forms are compared: the text itself, pinyin initials, or wubi keys, and stAuto tries text and
 * initials but not wubi.
 */
#include "lookupsearch.h"
#include "memtable.h"
#include "testregistry.h"

#include <QTest>

// Lets QTest data columns carry a TSearchType.
Q_DECLARE_METATYPE(TSearchType)

class TestLookupSearch : public QObject
{
    Q_OBJECT

private slots:
    // 钢 q, 模 s, 板 s, 管 t, 扣 r, 件 w are the first wubi keys used below.
    void matchEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TSearchType>("type");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("match");
        // position is 1-based with 0 for no match, and, as the rows show, kind 1 marks a hit in
        // the text and kind 2 a hit in the initials.
        QTest::addColumn<int>("kind");

        // gm are the initials of 钢模, which starts at character 1.
        QTest::newRow("initials") << u"钢模板"_qs << u"gm"_qs << stAuto << 1 << u"钢模"_qs << 2;
        QTest::newRow("initials inside")
            << u"钢模板"_qs << u"MB"_qs << stAuto << 2 << u"模板"_qs << 2;
        QTest::newRow("Chinese typed") << u"钢模板"_qs << u"钢"_qs << stAuto << 1 << u"钢"_qs << 1;
        QTest::newRow("Chinese substring")
            << u"钢模板"_qs << u"模板"_qs << stAuto << 2 << u"模板"_qs << 1;
        // Typed Chinese never falls back to the initials.
        QTest::newRow("Chinese with a letter")
            << u"钢模板"_qs << u"G模"_qs << stAuto << 0 << QString() << 0;
        QTest::newRow("text first, either case")
            << u"顶托gm型"_qs << u"GM"_qs << stAuto << 3 << u"GM"_qs << 2;
        // stNormal compares the text only, so the initials gm find nothing in 钢模板.
        QTest::newRow("as written only")
            << u"钢模板"_qs << u"gm"_qs << stNormal << 0 << QString() << 0;
        // Latin letters match regardless of case, so gm finds GM at 3 as a text hit.
        QTest::newRow("as written, Latin")
            << u"顶托GM型"_qs << u"gm"_qs << stNormal << 3 << u"GM"_qs << 1;
        QTest::newRow("pinyin only") << u"顶托GM型"_qs << u"tg"_qs << stPYM << 2 << u"托G"_qs << 2;
        QTest::newRow("pinyin ignores the text")
            << u"GM型"_qs << u"型"_qs << stPYM << 0 << QString() << 0;
        // ss matches 模 and 板, both with wubi key s, as a run starting at character 2.
        QTest::newRow("wubi") << u"钢模板"_qs << u"ss"_qs << stWBM << 2 << u"模板"_qs << 2;
        QTest::newRow("wubi is not pinyin")
            << u"钢模板"_qs << u"gm"_qs << stWBM << 0 << QString() << 0;
        QTest::newRow("wubi not tried by auto")
            << u"钢模板"_qs << u"ss"_qs << stAuto << 0 << QString() << 0;
        // A blank before a letter pairs with it into one "!".
        QTest::newRow("hidden letter, text")
            << u" A钢"_qs << u"a"_qs << stAuto << 2 << u"A"_qs << 2;
        QTest::newRow("hidden letter, initials")
            << u" A钢"_qs << u"a"_qs << stPYM << 0 << QString() << 0;
        // Empty input is never a match.
        QTest::newRow("nothing typed") << u"钢管"_qs << QString() << stAuto << 0 << QString() << 0;
    }
    void matchEntry()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(TSearchType, type);
        QFETCH(int, position);
        QFETCH(QString, match);
        QFETCH(int, kind);
        const TLookupMatch found = lookupsearch::MatchEntry(entry, typed, type);
        QCOMPARE(found.position, position);
        QCOMPARE(found.match, match);
        QCOMPARE(found.kind, kind);
        // found() holds exactly when position is positive.
        QCOMPARE(found.found(), position > 0);
    }

    void filterAccepts_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TSearchType>("type");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("prefix") << u"钢模板"_qs << u"钢模"_qs << stAuto << true;
        // Filtering needs a prefix, so 模 in the middle of 钢模板 is refused.
        QTest::newRow("not a prefix") << u"钢模板"_qs << u"模"_qs << stAuto << false;
        QTest::newRow("auto is the text") << u"钢模板"_qs << u"gm"_qs << stAuto << false;
        QTest::newRow("pinyin prefix") << u"钢模板"_qs << u"gm"_qs << stPYM << true;
        // Initials are also matched only from the start: mb falls inside 钢模板's gmb.
        QTest::newRow("pinyin inside") << u"钢模板"_qs << u"mb"_qs << stPYM << false;
        QTest::newRow("wubi prefix") << u"钢模板"_qs << u"QS"_qs << stWBM << true;
        QTest::newRow("Latin case") << u"Steel"_qs << u"sTE"_qs << stNormal << true;
        // Only Latin letters change case.
        QTest::newRow("Greek case") << u"ΦA"_qs << u"φa"_qs << stNormal << false;
        // Nothing typed lets every entry through.
        QTest::newRow("nothing typed") << u"扣件"_qs << QString() << stPYM << true;
    }
    void filterAccepts()
    {
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(TSearchType, type);
        QFETCH(bool, accepted);
        QCOMPARE(lookupsearch::FilterAccepts(entry, typed, type), accepted);
    }

    void findRecordWalksFromTheStartWithoutMoving_data()
    {
        // from is the record to start at; record is the first hit at or after it, or -1 for none.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<TSearchType>("type");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("record");

        QTest::newRow("first hit") << u"g"_qs << stAuto << 0 << 0;
        QTest::newRow("from the next") << u"g"_qs << stAuto << 1 << 1;
        // Starting at 2, 扣件 has no g and 顶托GM型 at 3 is the hit.
        QTest::newRow("skips") << u"g"_qs << stAuto << 2 << 3;
        QTest::newRow("past the end") << u"g"_qs << stAuto << 4 << -1;
        // r is the wubi key of 扣, so 扣件 at 2 is found.
        QTest::newRow("wubi") << u"r"_qs << stWBM << 0 << 2;
        QTest::newRow("none") << u"zz"_qs << stAuto << 0 << -1;
    }
    void findRecordWalksFromTheStartWithoutMoving()
    {
        QFETCH(QString, typed);
        QFETCH(TSearchType, type);
        QFETCH(int, from);
        QFETCH(int, record);
        MemTable list;
        list.addDataField(QStringLiteral("clmc"), FieldType::Text, 40);
        list.open();
        for (const char16_t *name : {u"钢管", u"钢模板", u"扣件", u"顶托GM型"})
            list.appendRecord({QString::fromUtf16(name)});
        // The cursor is parked at 2 so the last check can show FindRecord leaves it there.
        list.setRecNo(2);
        TLookupMatch match;
        QCOMPARE(lookupsearch::FindRecord(list, *list.fieldByName(u"clmc"_qs), from, typed, type,
                                          &match),
                 record);
        QCOMPARE(match.found(), record >= 0);
        QCOMPARE(list.recNo(), 2);
    }
};

QINTRA_TEST(TestLookupSearch)
#include "tst_lookupsearch.moc"
