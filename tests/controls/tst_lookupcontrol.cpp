/*
 * Drives TQLDBLookupComboBox, TQLDBLookupListBox and the pop-up lists through setter calls and key
 * events on a LookupWindow fixture, then checks what they expose. Data-driven slots pass a Setup
 * lambda that changes the control. The slot then checks either the DataSetError it throws or that
 * the state stayed unchanged. Type-ahead tests pin Clock to fixed times so the pause that starts a
 * new typed word is reproducible, and cleanup clears the fixed time after every slot.
 * CountingCombo counts KeyValueChanged calls so a test can tell which SetKeyValue calls the combo
 * treats as a change.
 */
#include "testregistry.h"
#include "tst_lookupfixture.h"

#include "clock.h"
#include "dataseterror.h"
#include "grid.h"

#include <QScrollBar>
#include <QTest>
#include <functional>

namespace
{

// Counts how often the shown record is looked up again.
class CountingCombo : public TQLDBLookupComboBox
{
public:
    using TQLDBLookupComboBox::TQLDBLookupComboBox;
    // The test zeroes this after the setters, so only the SetKeyValue calls it makes are counted.
    int changes = 0;

protected:
    void KeyValueChanged() override
    {
        ++changes;
        // The base implementation still runs, so the combo behaves as usual and the counter only
        // observes.
        TQLDBLookupComboBox::KeyValueChanged();
    }
};

// Characters as the keyboard or the input method sends them.
void typeInto(QWidget *widget, const QString &text)
{
    // Each character goes out as its own Click with Key_unknown and the character as event text,
    // so the control has to act on the text rather than on a key code.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

using Setup = std::function<void(LookupWindow &)>;

} // namespace

// Lets QTest data columns and QFETCH carry a Setup lambda.
Q_DECLARE_METATYPE(Setup)

class TestLookupControl : public QObject
{
    Q_OBJECT

private slots:
    // A null QDateTime lifts any fixed time a slot set, so the next slot starts on the real clock.
    void cleanup() { Clock::setFixed(QDateTime()); }

    // Binding the combo to the lookup field clmc of lines makes it take key field, list source and
    // master field from the lookup definition instead of its own setters.
    void lookupFieldGivesListKeyAndShownField()
    {
        LookupWindow w(5, false);
        w.lines.edit();
        // Key 2 makes the edit show 钢模板, the clmc of catalogue row 2.
        w.lines.fieldByName(u"clgg_bh"_qs)->setInteger(2);
        w.lines.post();
        // Set before the binding; the two columns survive lookup mode, with the lookup's clmc
        // added in front, giving the three list fields checked below.
        w.combo->SetListField(u"rj;clgg"_qs);
        w.combo->SetDataSource(&w.lines);
        w.combo->SetDataField(u"clmc"_qs);
        QVERIFY(w.combo->LookupMode());
        QVERIFY(w.combo->IsLookupField());
        // The master field is the lines' key clgg_bh, not the lookup field clmc the combo was
        // bound to.
        QCOMPARE(w.combo->MasterField(), w.lines.fieldByName(u"clgg_bh"_qs));
        QCOMPARE(w.combo->KeyField(), u"clgg_bh"_qs);
        QCOMPARE(w.combo->ListSource(), &w.list);
        QVERIFY(w.combo->ListActive());
        // The lookup's result is shown and searched, and comes first in the list.
        QCOMPARE(w.combo->DisplayField(), w.list.fieldByName(u"clmc"_qs));
        QCOMPARE(w.combo->SearchField(), w.list.fieldByName(u"clmc"_qs));
        QCOMPARE(w.combo->ListFields().first(), w.list.fieldByName(u"clmc"_qs));
        QCOMPARE(w.combo->ListFields().size(), 3);
        QCOMPARE(w.edit()->text(), u"钢模板"_qs);

        w.edit()->selectAll();
        // kj are the pinyin initials of 扣件; the search runs on clmc, which stays column 0 of the
        // pop-up.
        w.type(u"kj"_qs);
        QCOMPARE(w.combo->PopupList()->ListFieldIndex(), 0);
        // Return writes key 3 into clgg_bh, and the lookup field clmc then reads 扣件 from the list.
        w.press(Qt::Key_Return);
        QCOMPARE(w.field(), QVariant(qint64(3)));
        QCOMPARE(w.lines.fieldByName(u"clmc"_qs)->asString(), u"扣件"_qs);
        QCOMPARE(w.edit()->text(), u"扣件"_qs);
    }

    // Each row tries to override a setting the lookup field already decides; even the list source
    // it already has is refused.
    void lookupModeRefusesItsOwnSettings_data()
    {
        QTest::addColumn<Setup>("change");
        QTest::newRow("key field")
            << Setup([](LookupWindow &w) { w.combo->SetKeyField(u"rj"_qs); });
        QTest::newRow("list source")
            << Setup([](LookupWindow &w) { w.combo->SetListSource(&w.lines); });
        QTest::newRow("the same list source")
            << Setup([](LookupWindow &w) { w.combo->SetListSource(&w.list); });
    }
    void lookupModeRefusesItsOwnSettings()
    {
        QFETCH(Setup, change);
        LookupWindow w(5, false);
        w.combo->SetDataSource(&w.lines);
        w.combo->SetDataField(u"clmc"_qs);
        QVERIFY(w.combo->LookupMode());
        try {
            // The setter must throw; reaching QFAIL means the change was accepted.
            change(w);
            QFAIL("the change was taken");
        } catch (const DataSetError &e) {
            QCOMPARE(e.message(), u"Property already defined by lookup field"_qs);
        }
        // After the refusal, the lookup's own key field and list source are still in place.
        QCOMPARE(w.combo->KeyField(), u"clgg_bh"_qs);
        QCOMPARE(w.combo->ListSource(), &w.list);
    }

    void leavingLookupModeForgetsTheLookup()
    {
        LookupWindow w(5, false);
        w.combo->SetDataSource(&w.lines);
        w.combo->SetDataField(u"clmc"_qs);
        // Moving DataField from the lookup field to a plain field drops the key field and list
        // source the lookup supplied, while MasterField becomes the field bound directly.
        w.combo->SetDataField(u"clgg_bh"_qs);
        QVERIFY(!w.combo->LookupMode());
        QVERIFY(w.combo->KeyField().isEmpty());
        QVERIFY(!w.combo->ListSource());
        QVERIFY(!w.combo->ListActive());
        QCOMPARE(w.combo->MasterField(), w.lines.fieldByName(u"clgg_bh"_qs));
        // Now the window's own settings are taken.
        w.combo->SetListSource(&w.list);
        w.combo->SetKeyField(u"clgg_bh"_qs);
        w.combo->SetListField(u"clmc"_qs);
        // The list is active only once list source, key field and list field are all set again.
        QVERIFY(w.combo->ListActive());
    }

    void refusedSettings_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("message");

        QTest::newRow("list is the data source") << Setup([](LookupWindow &w) {
            // The list as data source would link the list back to itself.
            w.combo->SetDataSource(&w.list);
            w.combo->SetDataField(u"clmc"_qs);
        }) << u"Circular datalinks are not allowed"_qs;
        QTest::newRow("list follows the data source") << Setup([](LookupWindow &w) {
            // Here the list follows lines as its master while the combo writes into lines, which
            // is also refused as circular.
            w.list.setMasterSource(&w.lines, u"clgg_bh"_qs, u"clgg_bh"_qs);
            w.combo->SetDataSource(&w.lines);
            w.combo->SetDataField(u"clgg_bh"_qs);
        }) << u"Circular datalinks are not allowed"_qs;
        QTest::newRow("no such data field")
            << Setup([](LookupWindow &w) { w.combo->SetDataField(u"wz"_qs); })
            << u"Field 'wz' not found"_qs;
        QTest::newRow("no such key field")
            << Setup([](LookupWindow &w) { w.combo->SetKeyField(u"bh"_qs); })
            << u"Field 'bh' not found"_qs;
        // A list field that is missing is reported under the control's name.
        QTest::newRow("no such list field")
            << Setup([](LookupWindow &w) { w.combo->SetListField(u"clmc;dw"_qs); })
            << u"Field 'clmcCombo' not found"_qs;
    }
    // Every row starts from a complete list binding with no data field; the row's setup then adds
    // the setting that must be refused.
    void refusedSettings()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, message);
        LookupWindow w(5, false);
        w.combo->SetDataSource(&w.lines);
        w.combo->SetListSource(&w.list);
        w.combo->SetKeyField(u"clgg_bh"_qs);
        w.combo->SetListField(u"clmc"_qs);
        try {
            setup(w);
            QFAIL("the setting was taken");
        } catch (const DataSetError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void keyValueChangedOnlyWhenTheKeyChanges_data()
    {
        // changes holds the running count after each SetKeyValue, not the count for that step
        // alone.
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QList<int>>("changes");

        QTest::newRow("same value twice") << QVariantList{3, 3} << QList<int>{1, 1};
        // 3, qint64(3) and 3.0 compare equal as numbers, so only the first call counts.
        QTest::newRow("numbers by value") << QVariantList{3, qint64(3), 3.0} << QList<int>{1, 1, 1};
        QTest::newRow("text is not a number") << QVariantList{3, u"3"_qs} << QList<int>{1, 2};
        // An invalid QVariant and a null int QVariant both count as null, so neither differs from
        // the combo's empty starting key.
        QTest::newRow("null stays null")
            << QVariantList{QVariant(), QVariant(QMetaType::fromType<int>())} << QList<int>{0, 0};
        // The sequence 2, null, 2 counts three changes, because each step differs from the one
        // before it.
        QTest::newRow("to null and back") << QVariantList{2, QVariant(), 2} << QList<int>{1, 2, 3};
    }
    void keyValueChangedOnlyWhenTheKeyChanges()
    {
        QFETCH(QVariantList, values);
        QFETCH(QList<int>, changes);
        LookupWindow w;
        // A separate combo, not the fixture's, so only the counting subclass sees these calls; the
        // window owns and deletes it.
        auto *combo = new CountingCombo(&w.window);
        combo->SetListSource(&w.list);
        combo->SetKeyField(u"clgg_bh"_qs);
        combo->SetListField(u"clmc"_qs);
        combo->changes = 0;
        for (int i = 0; i < values.size(); ++i) {
            combo->SetKeyValue(values[i]);
            QCOMPARE(combo->changes, changes[i]);
        }
    }

    void listBoxTypeAhead()
    {
        LookupWindow w(5, false);
        auto *box = new TQLDBLookupListBox(&w.window);
        box->SetListSource(&w.list);
        box->SetKeyField(u"clgg_bh"_qs);
        box->SetListField(u"clmc;clgg"_qs);
        box->show();
        box->setFocus();
        const QDateTime start(QDate(2012, 3, 1), QTime(9, 0));
        Clock::setFixed(start);
        // 钢 stops on 钢管, key 1, the first entry that starts with it.
        typeInto(box, u"钢"_qs);
        QCOMPARE(box->KeyValue(), QVariant(qint64(1)));
        // Within the pause the word grows to 钢模, which narrows the match to 钢模板, key 2.
        typeInto(box, u"模"_qs);
        QCOMPARE(box->KeyValue(), QVariant(qint64(2)));
        QCOMPARE(box->TypedText(), u"钢模"_qs);
        typeInto(box, u"x"_qs); // no entry starts so: nothing changes
        QCOMPARE(box->KeyValue(), QVariant(qint64(2)));
        QCOMPARE(box->TypedText(), u"钢模"_qs);
        // SelectedItem gives the whole text of the highlighted entry, not the typed prefix.
        QCOMPARE(box->SelectedItem(), u"钢模板"_qs);
        // After a pause the next key starts a new word.
        Clock::setFixed(start.addMSecs(2001));
        typeInto(box, u"扣"_qs);
        QCOMPARE(box->KeyValue(), QVariant(qint64(3)));
        // Backspace empties the typed word, so 木 is searched on its own and finds 木方, key 4.
        QTest::keyClick(box, Qt::Key_Backspace);
        QVERIFY(box->TypedText().isEmpty());
        typeInto(box, u"木"_qs);
        QCOMPARE(box->KeyValue(), QVariant(qint64(4)));
    }

    void listBoxKeys_data()
    {
        // start is the key shown first (0 for none), scrolledTo is a top row to scroll to first
        // (-1 for none), and selected is the key expected after the press. With three rows shown,
        // Page Down from 1 moves two records to 3.
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("scrolledTo");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("selected");

        QTest::newRow("Down") << 1 << -1 << int(Qt::Key_Down) << 2;
        QTest::newRow("Right as Down") << 1 << -1 << int(Qt::Key_Right) << 2;
        QTest::newRow("Up on the first") << 1 << -1 << int(Qt::Key_Up) << 1;
        QTest::newRow("Page Down: rows less one") << 1 << -1 << int(Qt::Key_PageDown) << 3;
        QTest::newRow("Page Up") << 5 << -1 << int(Qt::Key_PageUp) << 3;
        QTest::newRow("End") << 2 << -1 << int(Qt::Key_End) << 5;
        QTest::newRow("Home") << 4 << -1 << int(Qt::Key_Home) << 1;
        // Scrolled away from the highlighted record, a key brings it back.
        QTest::newRow("back to the key") << 1 << 2 << int(Qt::Key_Down) << 1;
        // With no key chosen, Down lands on the first record rather than the second.
        QTest::newRow("nothing chosen: the first") << 0 << -1 << int(Qt::Key_Down) << 1;
    }
    void listBoxKeys()
    {
        QFETCH(int, start);
        QFETCH(int, scrolledTo);
        QFETCH(int, key);
        QFETCH(int, selected);
        LookupWindow w(5, false);
        auto *box = new TQLDBLookupListBox(&w.window);
        box->SetListSource(&w.list);
        box->SetKeyField(u"clgg_bh"_qs);
        box->SetListField(u"clmc"_qs);
        // Three visible rows make the page moves and the height check concrete.
        box->SetRowCount(3);
        box->show();
        // 0 stands for no choice and becomes a null QVariant.
        box->SetKeyValue(start ? QVariant(start) : QVariant());
        if (scrolledTo >= 0) {
            // Scrolling through the scroll bar moves TopRecord without changing the key, so the
            // next key press starts from an entry off-screen.
            box->findChild<QScrollBar *>()->setValue(scrolledTo);
            QCOMPARE(box->TopRecord(), scrolledTo);
        }
        QTest::keyClick(box, Qt::Key(key));
        QCOMPARE(box->KeyValue(), QVariant(selected));
        const int record = w.list.recNo();
        QCOMPARE(w.list.fieldByName(u"clgg_bh"_qs)->asInteger(), selected);
        // The list's current record follows the key and has to lie within the three rows shown
        // from TopRecord.
        QVERIFY(record >= box->TopRecord() && record < box->TopRecord() + 3);
        // Three font lines plus 4 pixels; for a 16-pixel font that is 3 × 16 + 4 = 52.
        QCOMPARE(box->height(), 3 * box->fontMetrics().height() + 4);
    }

    // With key 2 highlighted, typing 扣 makes the plain TQLPopupDataList move to 扣件, key 3, while
    // the combo's TQLPopupDataListEx keeps key 2.
    void onlyThePlainPopupListSearchesItself_data()
    {
        QTest::addColumn<bool>("forTheCombo");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("combo's list") << true << 2;
        QTest::newRow("plain pop-up list") << false << 3;
    }
    void onlyThePlainPopupListSearchesItself()
    {
        QFETCH(bool, forTheCombo);
        QFETCH(int, highlighted);
        LookupWindow w(5, false);
        // The unique_ptr deletes the top-level pop-up when the slot ends, even though the window
        // is its parent.
        std::unique_ptr<TQLPopupDataList> list(forTheCombo ? new TQLPopupDataListEx(&w.window)
                                                           : new TQLPopupDataList(&w.window));
        QVERIFY(list->isWindow());
        QVERIFY(list->Popup());
        list->SetListSource(&w.list);
        list->SetKeyField(u"clgg_bh"_qs);
        list->SetListField(u"clmc"_qs);
        list->SetKeyValue(2);
        list->show();
        typeInto(list.get(), u"扣"_qs);
        QCOMPARE(list->KeyValue(), QVariant(highlighted));
        // The pop-up adds 2 pixels to its rows, where the list box adds 4.
        QCOMPARE(list->height(), list->RowCount() * list->fontMetrics().height() + 2);
    }

    // On a bill window the material column edits through the combo.
    void editsAGridColumn()
    {
        LookupWindow w(5, false);
        // A second line with key 1 and 5 in sl, so a move to the next line would show in recNo.
        w.lines.appendRecord({1, 5});
        w.lines.first();
        auto *grid = new TQLDBGrid(&w.window);
        grid->setGeometry(10, 10, 450, 120);
        grid->SetDataSet(&w.lines);
        grid->Columns().Add(u"sl"_qs, u"数量"_qs, 60);
        grid->Columns().Add(u"clmc"_qs, u"材料名称"_qs, 120);
        grid->Columns().Add(u"clgg_bh"_qs, u"编号"_qs, 60);
        // dgEnterToTab lets Enter move to the next column, which the final Return relies on.
        grid->SetOptionsEx(grid->OptionsEx() | dgEnterToTab);
        grid->show();
        // Hidden so that the grid alone shows it, as the editor of column 1.
        w.combo->hide();
        w.combo->SetDataSource(&w.lines);
        w.combo->SetDataField(u"clmc"_qs);
        w.combo->SetVisibleButtons(lbSetNull);
        TQLColumn *column = grid->Columns()[1];
        column->SetControlType(ctCustomControl);
        // Column 1, clmc, edits through the combo instead of a plain cell editor.
        column->SetCustomControl(w.combo);
        grid->setFocus();
        w.lines.edit();
        // Selecting column 1 while lines is being edited shows the combo over the cell;
        // QTRY_VERIFY waits for focus to reach its edit part.
        grid->SetSelectedIndex(1);
        QVERIFY(w.combo->isVisible());
        QTRY_VERIFY(w.edit()->hasFocus());

        w.edit()->selectAll();
        // mf are the initials of 木方, key 4, and typing them drops the list down.
        w.type(u"mf"_qs);
        QVERIFY(grid->CustomControlDroppedDown());
        QCOMPARE(w.highlighted(), QVariant(qint64(4)));
        // Down moves in the open list, not to the next line.
        w.press(Qt::Key_Down);
        QCOMPARE(w.highlighted(), QVariant(qint64(5)));
        // recNo 0 shows that Down stayed inside the list instead of moving the grid to the second
        // line.
        QCOMPARE(w.lines.recNo(), 0);
        // Enter takes the entry and stays; the next Enter moves on.
        w.press(Qt::Key_Return);
        QVERIFY(!grid->CustomControlDroppedDown());
        QVERIFY(w.combo->isVisible());
        QCOMPARE(w.field(), QVariant(qint64(5)));
        QCOMPARE(grid->SelectedIndex(), 1);
        w.press(Qt::Key_Return);
        QVERIFY(!w.combo->isVisible());
        QCOMPARE(grid->SelectedIndex(), 2);
        // The lookup field now shows the name of key 5.
        QCOMPARE(w.lines.fieldByName(u"clmc"_qs)->asString(), u"顶托GM型"_qs);
    }
};

QINTRA_TEST(TestLookupControl)
#include "tst_lookupcontrol.moc"
