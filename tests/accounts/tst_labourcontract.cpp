/*
 * Tests the labour contract window and the free functions that number a contract, set its term and
 * look up its fee prices. init fixes the clock before each test and cleanup clears it, so numbers
 * and dates come out the same on every run. Most tests run once per backend and share that
 * backend's company from m_companies. The helpers fill a contract through its header and lines
 * data sets, save it, and then read back what SQL stored, so each check is made against the
 * database rather than the window.
 */
#include "clock.h"
#include "field.h"
#include "labourcontract.h"
#include "labourfixture.h"
#include "numberkeys.h"
#include "testregistry.h"
#include "voicerecorder.h"

#include <QRegularExpression>
#include <QTest>

namespace
{

// The moment every test starts at: a contract saved under it has this day as its start and signing
// dates, and its end twelve months later.
const QDateTime morning(QDate(2026, 3, 15), QTime(10, 0));

// A fee line of a material and fee item with its two prices.
struct Line {
    int material;
    int item;
    const char *perPiece;
    const char *perUnit;
};

// Appends one line to the contract's lines data set and posts it, so it counts as an entered line;
// dw_bh is always 1.
void addLine(LabourContract &c, const Line &line)
{
    Query &mx = c.ADO_mx();
    mx.append();
    mx.fieldByName("cl_bh")->setInteger(line.material);
    mx.fieldByName("fy_lb")->setInteger(line.item);
    mx.fieldByName("fybz")->setDecimal(decimal(line.perPiece));
    mx.fieldByName("js_fybz")->setDecimal(decimal(line.perUnit));
    mx.fieldByName("dw_bh")->setInteger(1);
    mx.post();
}

// A new contract of `kind` for `team` with its lines, saved; answers its id, 0 when refused.
// `newLineLeft`: Down on the last line gave a new one, left untouched.
int saveContract(ConnectedData &db, VoiceRecorder &voice, int kind, const QString &team,
                 const QList<Line> &lines, bool newLineLeft = false)
{
    LabourContract c(*db.data);
    c.setVoice(voice);
    // Opening the header for edit gives a new contract its defaults, the shown number among them,
    // before the team and kind are written over them.
    c.editHeader();
    c.ADO_ZZ().fieldByName("cbf")->setString(team);
    c.ADO_ZZ().fieldByName("ht_lx")->setInteger(kind);
    for (const Line &line : lines)
        addLine(c, line);
    // Stands for pressing Down on the last line: a record is appended but never filled or posted.
    if (newLineLeft)
        c.ADO_mx().append();
    // A refused save answers 0, and the recorder then holds the reason the operator was told.
    return c.save() ? c.id() : 0;
}

// The saved lines of a contract as "material/item/per piece/per unit", in line order.
QStringList savedLines(ConnectedData &db, int id)
{
    // Ordering by bh gives the lines in the order they were stored, which the expected lists rely
    // on.
    const ResultSet r = db.rado().query("select cl_bh,fy_lb,fybz,js_fybz from nblwfybz "
                                        "where nbht_bh=:h order by bh",
                                        {{"h", id}});
    QStringList out;
    for (int i = 0; i < r.rows.size(); ++i)
        out << QStringLiteral("%1/%2/%3/%4")
                   .arg(fieldvalue::toInteger(r.value(i, "cl_bh")))
                   .arg(fieldvalue::toInteger(r.value(i, "fy_lb")))
                   .arg(fieldvalue::toDecimal(r.value(i, "fybz")).toGeneralString(),
                        fieldvalue::toDecimal(r.value(i, "js_fybz")).toGeneralString());
    return out;
}

// The fee items offered, as "code name".
QStringList feeItems(LabourContract &c)
{
    QStringList out;
    for (int i = 0; i < c.dx_sfxm().recordCount(); ++i) {
        // RecordScope points the fee item data set at record i for as long as the scope lasts, so
        // the two fieldByName reads come from that record.
        DataSet::RecordScope scope(c.dx_sfxm(), i);
        out << c.dx_sfxm().fieldByName("_bh")->asString() + u' ' +
                   c.dx_sfxm().fieldByName("_mc")->asString();
    }
    return out;
}

} // namespace

class TestLabourContract : public QObject
{
    Q_OBJECT

    AccountsCompanies m_companies;

private slots:
    void init() { Clock::setFixed(morning); }
    // Clearing the fixed time keeps a test that sets its own moment from passing it on to the next
    // one.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // One step is a hundred-thousandth of a day, 0.864 s; two and a half days are 250000 steps,
    // written after NB as eleven digits padded with zeros.
    void numberCountsHundredThousandthsOfADay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("number");
        QTest::newRow("day zero") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << "NB00000000000";
        QTest::newRow("two and a half days")
            << QDateTime(QDate(1900, 1, 1), QTime(12, 0)) << "NB00000250000";
        // 0.432 s is half of one step: rounded up.
        QTest::newRow("half a step")
            << QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 432)) << "NB00000000001";
        QTest::newRow("just below half")
            << QDateTime(QDate(1899, 12, 30), QTime(0, 0, 0, 431)) << "NB00000000000";
        // 46096 days and 10 hours: 4609641666.67 steps.
        QTest::newRow("a working morning") << morning << "NB04609641667";
    }
    void numberCountsHundredThousandthsOfADay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, number);
        QCOMPARE(labourcontract::numberAt(now), number);
    }

    // The end date is twelve months on, held to the length of the month: a start on the leap day
    // ends on the last day of February, and a start on the 31st of January ends on the 31st.
    void termIsTwelveMonths_data()
    {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("leap day") << QDate(2012, 2, 29) << QDate(2013, 2, 28);
        QTest::newRow("month end") << QDate(2024, 1, 31) << QDate(2025, 1, 31);
        QTest::newRow("ordinary") << QDate(2026, 3, 15) << QDate(2027, 3, 15);
    }
    void termIsTwelveMonths()
    {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QCOMPARE(labourcontract::termEnd(start), end);
    }

    void newLoadingContractWritesHeaderAndLines_data() { addBackendRows(); }
    // Checks every header field a new save fills by itself, and that both lines are kept with all
    // the decimal places they were given.
    void newLoadingContractWritesHeaderAndLines()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        VoiceRecorder voice;
        const int id = saveContract(db, voice, labourcontract::Loading, "江宁装卸队",
                                    {{1, 2, "0.5", "1.25"}, {2, 3, "0.3", "0.1234567"}});
        QVERIFY(id > 0);
        QVERIFY(voice.said.isEmpty()); // a save closes the window without a word
        const ResultSet h = db.rado().query("select * from nblwhtzl where nbht_bh=:h", {{"h", id}});
        QCOMPARE(h.rows.size(), 1);
        const QString number = fieldvalue::toText(h.value(0, "nblwhtbh"));
        QVERIFY(QRegularExpression("^NB\\d{11}$").match(number).hasMatch());
        // Both counts start at 1 on a new contract.
        QCOMPARE(fieldvalue::toInteger(h.value(0, "fbfhts")), 1);
        QCOMPARE(fieldvalue::toInteger(h.value(0, "cbfhts")), 1);
        QCOMPARE(fieldvalue::toDate(h.value(0, "kssj")), morning.date());
        QCOMPARE(fieldvalue::toDate(h.value(0, "qdsj")), morning.date());
        // The end date comes from termEnd applied to the fixed morning's date.
        QCOMPARE(fieldvalue::toDate(h.value(0, "jssj")), QDate(2027, 3, 15));
        QCOMPARE(fieldvalue::toText(h.value(0, "cbf")), QStringLiteral("江宁装卸队"));
        // Prices are kept to the seventh place, exactly.
        QCOMPARE(savedLines(db, id), (QStringList{"1/2/0.5/1.25", "2/3/0.3/0.1234567"}));
    }

    void leapDayContractEndsOnTheLastOfFebruary_data() { addBackendRows(); }
    void leapDayContractEndsOnTheLastOfFebruary()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        // This test moves the clock away from morning; cleanup puts it back.
        Clock::setFixed(QDateTime(QDate(2012, 2, 29), QTime(9, 0)));
        VoiceRecorder voice;
        // A contract with no lines is still saved; only its end date is checked here.
        const int id = saveContract(db, voice, labourcontract::Loading, "闰日装卸队", {});
        QCOMPARE(db.scalar("select jssj from nblwhtzl where nbht_bh=:h", {{"h", id}}).toDate(),
                 QDate(2013, 2, 28));
    }

    void repairContractPricesByUnitOnly_data() { addBackendRows(); }
    void repairContractPricesByUnitOnly()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        LabourContract c(*db.data);
        VoiceRecorder voice;
        c.setVoice(voice);
        c.editHeader();
        // Before the kind is set, no fee items are offered.
        QVERIFY2(feeItems(c).isEmpty(),
                 "a new contract's defaults leave the fee items as they were");
        // A price per piece entered under the loading kind is not kept for a repair team.
        addLine(c, {1, 2, "4", "2.5"});
        c.ADO_ZZ().fieldByName("ht_lx")->setInteger(labourcontract::Repair);
        // Switching the kind to Repair makes the per-piece price read-only and swaps the offered
        // fee items for the repair ones.
        QVERIFY(c.piecePriceReadOnly());
        QCOMPARE(feeItems(c), (QStringList{"1 丢失", "2 弯曲校直"}));
        QVERIFY(c.save());
        // The per-piece price entered before the switch is stored as 0, and the per-unit price is
        // kept.
        QCOMPARE(savedLines(db, c.id()), QStringList{"1/2/0/2.5"});

        c.editHeader();
        // Switching back to Loading offers the loading items again, so the offered items follow
        // the kind field each time it changes.
        c.ADO_ZZ().fieldByName("ht_lx")->setInteger(labourcontract::Loading);
        QCOMPARE(feeItems(c), (QStringList{"2 上车费", "3 卸车费"}));
    }

    void resaveKeepsExactlyTheRemainingLines_data() { addBackendRows(); }
    void resaveKeepsExactlyTheRemainingLines()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        VoiceRecorder voice;
        const int id = saveContract(db, voice, labourcontract::Loading, "浦口装卸队",
                                    {{1, 2, "1", "0"}, {1, 3, "2", "0"}, {2, 2, "3", "0"}});
        LabourContract c(*db.data);
        c.setVoice(voice);
        c.LoadContract(id);
        // Once a contract has been saved and loaded, its kind can no longer be changed.
        QVERIFY(c.kindFixed());
        QCOMPARE(c.ADO_mx().recordCount(), 3);
        // Record numbers start at 0, so this deletes the middle line.
        c.ADO_mx().setRecNo(1);
        c.ADO_mx().deleteRecord();
        QVERIFY(c.save());
        // The save replaces the stored lines with the two that remain and writes no second header
        // row.
        QCOMPARE(savedLines(db, id), (QStringList{"1/2/1/0", "2/2/3/0"}));
        QCOMPARE(db.scalar("select count(*) from nblwhtzl where nbht_bh=:h", {{"h", id}}).toInt(),
                 1);
    }

    // Each row is one reason for a refusal, paired with the exact message the operator must hear.
    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // The second line's fee item and prices; the first line is item 2 at 1 per piece.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("perPiece");
        QTest::addColumn<QString>("perUnit");
        for (TestServer::Backend b : TestServer::backends()) {
            // A kind of -1 leaves the window untouched: no header edit and no lines.
            newBackendRow(b, "no header") << -1 << labourcontract::noKind() << 2 << "2"
                                          << "0";
            // Kind 0 opens the header but clears its kind.
            newBackendRow(b, "kind cleared") << 0 << labourcontract::noKind() << 2 << "2"
                                             << "0";
            // Item 2 repeats the first line's material and fee item, which is refused as a
            // duplicate.
            newBackendRow(b, "one fee item twice")
                << int(labourcontract::Loading)
                << labourcontract::duplicateLine(QStringLiteral("钢管"), QStringLiteral("上车费"))
                << 2 << "2"
                << "0";
            newBackendRow(b, "price per piece below 0")
                << int(labourcontract::Loading) << QStringLiteral("对不起，件价格不能小于0！") << 3
                << "-0.5"
                << "0";
            newBackendRow(b, "price per unit below 0")
                << int(labourcontract::Loading) << QStringLiteral("对不起，单位价格不能小于0！")
                << 3 << "0"
                << "-2";
            // Item 0 means no fee item was chosen; the message counts lines from 1, so it names
            // the second line.
            newBackendRow(b, "a line without its fee item")
                << int(labourcontract::Loading)
                << QStringLiteral(
                       "对不起，卸、装、修标准第2行没有选择收费项目，请正确填写后再保存！")
                << 0 << "2"
                << "0";
        }
    }
    void refusedSavesWriteNothing()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, item);
        QFETCH(QString, perPiece);
        QFETCH(QString, perUnit);
        ConnectedData &db = m_companies.of(backend);
        const int before = db.scalar("select count(*) from nblwhtzl").toInt();
        LabourContract c(*db.data);
        VoiceRecorder voice;
        c.setVoice(voice);
        // Only a row with a kind of 0 or more opens the header and enters the two lines.
        if (kind >= 0) {
            c.editHeader();
            c.ADO_ZZ().fieldByName("ht_lx")->setInteger(kind);
            addLine(c, {1, 2, "1", "0"});
            addLine(c, {1, item, qPrintable(perPiece), qPrintable(perUnit)});
        }
        // Each refusal gives exactly one message, in the error tone, leaves the id at 0 and adds
        // no header row.
        QVERIFY(!c.save());
        QCOMPARE(voice.texts(), QStringList{message});
        QCOMPARE(voice.said.first().tone, OperatorVoice::Tone::Error);
        QCOMPARE(c.id(), 0);
        QCOMPARE(db.scalar("select count(*) from nblwhtzl").toInt(), before);
    }

    void contractsOfOneInstantGetTheirOwnNumbers_data() { addBackendRows(); }
    // Two windows opened at the same instant show the same number; the first to save keeps it, and
    // the second is stored under nextNumber of it.
    void contractsOfOneInstantGetTheirOwnNumbers()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        Clock::setFixed(QDateTime(QDate(2026, 5, 1), QTime(8, 30)));
        VoiceRecorder voice;
        LabourContract first(*db.data), second(*db.data);
        for (LabourContract *c : {&first, &second}) {
            c->setVoice(voice);
            c->editHeader();
        }
        const QString shown = first.ADO_ZZ().fieldByName("nblwhtbh")->asString();
        QCOMPARE(second.ADO_ZZ().fieldByName("nblwhtbh")->asString(), shown);
        QVERIFY(first.save());
        QVERIFY(second.save());
        const ResultSet r =
            db.rado().query("select nblwhtbh from nblwhtzl where nbht_bh in (:a,:b) order by "
                            "nbht_bh",
                            {{"a", first.id()}, {"b", second.id()}});
        QCOMPARE(fieldvalue::toText(r.value(0, "nblwhtbh")), shown);
        QCOMPARE(fieldvalue::toText(r.value(1, "nblwhtbh")), labourcontract::nextNumber(shown));
    }

    // A contract that a bill or a work team's reward names is kept; a reward of a person with
    // the same key does not name it.
    void contractInUseIsKept_data()
    {
        QTest::addColumn<TestServer::Backend>("backend");
        // Each row's statements run in order; a statement naming :b gets the new id returned by
        // the one before it, so a line row joins the bill head made just before.
        QTest::addColumn<QStringList>("reference"); // :h the contract, :b the row made before
        QTest::addColumn<bool>("kept");
        const struct {
            const char *name;
            QStringList statements;
            bool kept;
        } references[] = {
            {"issue loading team", {"insert into fldzz(fldzbh,zxd) values('FL1',:h)"}, true},
            {"transfer loading team", {"insert into dbdzz(dbdbh,zxd) values('DB1',:h)"}, true},
            {"return line repair team",
             {"insert into sldzz(sldbh) values('SL1')",
              "insert into sldmxz(dj_bh,bh,clgg_bh,sl,xld) values(:b,0,1,1,:h)"},
             true},
            {"sublease return fee line",
             {"insert into zrghdzz(zrghdbh) values('ZG1')",
              "insert into zrghdxlclmx(dj_bh,mx_bh,clgg_bh,xlbz_bh,sl,xld) "
              "values(:b,0,1,2,1,:h)"},
             true},
            {"work team reward",
             {"insert into fkd(fkdbh,fklx,fk_id,fkje) values('FK1',3,:h,10)"},
             true},
            {"person reward",
             {"insert into fkd(fkdbh,fklx,fk_id,fkje) values('FK2',1,:h,10)"},
             false},
        };
        for (TestServer::Backend b : TestServer::backends())
            for (const auto &r : references)
                newBackendRow(b, QString::fromLatin1(r.name)) << r.statements << r.kept;
    }
    void contractInUseIsKept()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(QStringList, reference);
        QFETCH(bool, kept);
        ConnectedData &db = m_companies.of(backend);
        VoiceRecorder voice;
        // The contract under test is a repair contract with one line priced per unit only.
        const int id =
            saveContract(db, voice, labourcontract::Repair, "宁安维修队", {{1, 1, "0", "2"}});
        QVariant made;
        for (const QString &statement : reference) {
            SqlParams params{{"h", id}};
            if (statement.contains(":b"))
                params.insert("b", made);
            made = db.rado().exec(statement, params).newId;
        }
        LabourContract c(*db.data);
        c.setVoice(voice);
        c.LoadContract(id);
        // remove succeeds only when nothing names the contract.
        QCOMPARE(c.remove(), !kept);
        // The question always comes first, and then either the in-use refusal or word of the
        // deletion.
        const QStringList expected{labourcontract::removeQuestion(),
                                   kept ? labourcontract::contractInUse()
                                        : labourcontract::removed()};
        QCOMPARE(voice.texts(), expected);
        const int rows = kept ? 1 : 0;
        QCOMPARE(db.scalar("select count(*) from nblwhtzl where nbht_bh=:h", {{"h", id}}).toInt(),
                 rows);
        // The fee lines go with the header or stay with it, and are never split from it.
        QCOMPARE(db.scalar("select count(*) from nblwfybz where nbht_bh=:h", {{"h", id}}).toInt(),
                 rows);
        // A deleted contract leaves the window with id 0, while a kept one stays loaded.
        QCOMPARE(c.id(), kept ? id : 0);
    }

    void deleteWithoutContractOnlyAsks_data() { addBackendRows(); }
    // With no contract loaded, remove only asks its question, in the question tone, returns false
    // and deletes nothing.
    void deleteWithoutContractOnlyAsks()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        const int before = db.scalar("select count(*) from nblwhtzl").toInt();
        LabourContract c(*db.data);
        VoiceRecorder voice;
        c.setVoice(voice);
        QVERIFY(!c.remove());
        QCOMPARE(voice.texts(), QStringList{labourcontract::removeQuestion()});
        QCOMPARE(voice.said.first().tone, OperatorVoice::Tone::Question);
        QCOMPARE(db.scalar("select count(*) from nblwhtzl").toInt(), before);
    }

    // Down on the last line gives a new line the operator may leave untouched: it is no line,
    // and the contract is stored with the lines he entered.
    void untouchedNewLineIsNoLine_data() { addBackendRows(); }
    void untouchedNewLineIsNoLine()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        VoiceRecorder voice;
        const int id = saveContract(db, voice, labourcontract::Loading, "空行装卸队",
                                    {{1, 2, "1", "0.5"}}, true);
        // On failure, the messages heard are printed, joined by "|".
        QVERIFY2(id > 0, qPrintable(voice.texts().join(u'|')));
        QCOMPARE(savedLines(db, id), QStringList{"1/2/1/0.5"});
    }

    // A stored line keeps a specification the window does not show, only the line's material:
    // one deleted since (older data; the catalogue refuses to delete one a line names) is named
    // by the line the operator sees, and nothing is written.
    void deletedSpecificationNamedByItsLine_data() { addBackendRows(); }
    void deletedSpecificationNamedByItsLine()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        const int specification = 90;
        // Adds specification 90 for material 2, so that a stored line can name it.
        db.rado().exec("insert into clbz(clgg_bh,cl_bh,clgg,cs,zl) values(:s,2,'旧规格','1','0.5')",
                       {{"s", specification}});
        VoiceRecorder voice;
        const int id = saveContract(db, voice, labourcontract::Loading, "规格装卸队",
                                    {{1, 2, "1", "0"}, {2, 3, "0.2", "0"}});
        QVERIFY(id > 0);
        // The line is pointed at the specification through SQL, because the window keeps only the
        // line's material.
        db.rado().exec("update nblwfybz set clgg_bh=:s where nbht_bh=:h and cl_bh=2",
                       {{"s", specification}, {"h", id}});
        LabourContract c(*db.data);
        c.setVoice(voice);
        c.LoadContract(id);
        // The specification is deleted after the contract is loaded, so the window still holds the
        // line that names it.
        db.rado().exec("delete from clbz where clgg_bh=:s", {{"s", specification}});
        // Clearing the recorder here means only the save's messages are compared.
        voice.said.clear();
        c.editHeader();
        c.ADO_ZZ().fieldByName("bz")->setString(QStringLiteral("改过"));
        // The refused save leaves the header's bz unchanged and the stored lines as they were.
        QVERIFY(!c.save());
        QCOMPARE(voice.texts(), QStringList{QStringLiteral(
                                    "对不起，卸、装、修标准第2行（扣件）的材料规格已经被删除，"
                                    "不能保存！请删除这一行后重新输入。")});
        QCOMPARE(db.scalar("select count(*) from nblwhtzl where nbht_bh=:h and bz=:b",
                           {{"h", id}, {"b", QStringLiteral("改过")}})
                     .toInt(),
                 0);
        QCOMPARE(savedLines(db, id), (QStringList{"1/2/1/0", "2/3/0.2/0"}));
        // Once the line is entered again, which names no specification, the save goes through.
        c.ADO_mx().setRecNo(1);
        c.ADO_mx().deleteRecord();
        addLine(c, {2, 3, "0.2", "0"});
        QVERIFY2(c.save(), qPrintable(voice.texts().join(u'|')));
        // After that save, no stored line names specification 90.
        QCOMPARE(db.scalar("select count(*) from nblwfybz where nbht_bh=:h and clgg_bh=:s",
                           {{"h", id}, {"s", specification}})
                     .toInt(),
                 0);
    }

    // Saving a contract that another operator deleted meanwhile writes nothing and says so.
    void contractDeletedMeanwhileIsNotWritten_data() { addBackendRows(); }
    void contractDeletedMeanwhileIsNotWritten()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        VoiceRecorder voice;
        const int id =
            saveContract(db, voice, labourcontract::Loading, "临时装卸队", {{1, 2, "1", "1"}});
        LabourContract c(*db.data);
        c.setVoice(voice);
        c.LoadContract(id);
        // The lines and then the header are removed through SQL while the window still holds the
        // loaded contract.
        db.rado().exec("delete from nblwfybz where nbht_bh=:h", {{"h", id}});
        db.rado().exec("delete from nblwhtzl where nbht_bh=:h", {{"h", id}});
        // The save is refused and adds no lines back for the deleted header.
        QVERIFY(!c.save());
        QCOMPARE(voice.texts(),
                 QStringList{QStringLiteral("对不起，这份合同已经被删除，不能保存！")});
        QCOMPARE(db.scalar("select count(*) from nblwfybz where nbht_bh=:h", {{"h", id}}).toInt(),
                 0);
    }

    // A saved contract given another contract's number by hand is refused with nothing written,
    // on a company with the number key and on an older one that takes the number lock instead.
    void numberOfAnotherContractRefused_data() { addCompanyAgeRows(); }
    void numberOfAnotherContractRefused()
    {
        QFETCH(TestServer::Backend, backend);
        QFETCH(bool, older);
        // A company of its own, because makeOlderCompany changes the company it is given.
        ConnectedData db(backend, false);
        AccountsCompany::fill(db);
        // An older company takes the number lock on nblwhtzl.nblwhtbh instead of the number key.
        if (older)
            makeOlderCompany(*db.server, QStringLiteral("nblwhtzl"), QStringLiteral("nblwhtbh"));
        VoiceRecorder voice;
        const int first = saveContract(db, voice, labourcontract::Loading, "甲装卸队", {});
        const int second = saveContract(db, voice, labourcontract::Repair, "乙修理队", {});
        QVERIFY(first > 0 && second > 0);
        // The number is trimmed before it is typed into the second contract.
        const QString taken =
            db.scalar("select nblwhtbh from nblwhtzl where nbht_bh=:h", {{"h", first}})
                .toString()
                .trimmed();
        LabourContract c(*db.data);
        c.setVoice(voice);
        c.LoadContract(second);
        c.editHeader();
        c.ADO_ZZ().fieldByName("nblwhtbh")->setString(taken);
        c.ADO_ZZ().fieldByName("cbf")->setString(QStringLiteral("改过的修理队"));
        // After the refusal, the number still belongs to one contract only, and the second
        // contract keeps its team.
        QVERIFY(!c.save());
        QCOMPARE(voice.texts().last(),
                 QStringLiteral("合同编号重复，不能保存，请正确填写后再保存！"));
        QCOMPARE(
            db.scalar("select count(*) from nblwhtzl where nblwhtbh=:n", {{"n", taken}}).toInt(),
            1);
        QCOMPARE(db.scalar("select cbf from nblwhtzl where nbht_bh=:h", {{"h", second}})
                     .toString()
                     .trimmed(),
                 QStringLiteral("乙修理队"));
    }

    // Older data may price one material and fee item twice: the line with the lowest `bh`
    // prices it, on both backends.
    void olderDoubleLinesPriceByTheFirst_data() { addBackendRows(); }
    void olderDoubleLinesPriceByTheFirst()
    {
        QFETCH(TestServer::Backend, backend);
        ConnectedData &db = m_companies.of(backend);
        VoiceRecorder voice;
        const int id = saveContract(db, voice, labourcontract::Loading, "旧数据装卸队",
                                    {{1, 2, "0.8", "0.2"}});
        // A second line for the same material and fee item, priced 9 and 9; it gets a later bh
        // than the saved line.
        db.rado().exec("insert into nblwfybz(nbht_bh,cl_bh,clgg_bh,fy_lb,fybz,js_fybz,dw_bh) "
                       "values(:h,1,0,2,9,9,1)",
                       {{"h", id}});
        // feeStandard answers the prices of the line with the lowest bh, 0.8 and 0.2, and answers
        // nothing for material 2, which has no line.
        const auto standard = labourcontract::feeStandard(db.rado(), id, 1, 2);
        QVERIFY(standard);
        QCOMPARE(standard->perPiece, decimal("0.8"));
        QCOMPARE(standard->perUnit, decimal("0.2"));
        QVERIFY(!labourcontract::feeStandard(db.rado(), id, 2, 2));
    }
};

// Registers the test class.
QINTRA_TEST(TestLabourContract)
#include "tst_labourcontract.moc"
