/*
 * Exercises the database lookup combo box against a LookupWindow that binds its key to the clgg_bh
 * field of the lines data set and lists materials from the list data set. Each slot builds a
 * window, types or composes text, presses keys or clicks, then checks the popup list's highlight,
 * the match prompt, the edit text and whether the field was written. Slots ending in _data feed
 * rows to the slot of the same name through QTest columns, and the Step list lets one row script a
 * whole search. The pinyin, text and wubi codes of the materials carry most expectations, and
 * wubiOnlyFindsWubi pins the wubi ones.
 */
#include "testregistry.h"
#include "tst_lookupfixture.h"

#include "dataseterror.h"
#include "initials.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

namespace
{

// A step of a search: a key, then the highlighted material and the prompt.
struct Step {
    // Qt::Key_unknown presses nothing, so that step checks the state left by the typing alone.
    Qt::Key key;
    // Key value of the highlighted material; 0 is compared as an invalid QVariant.
    int highlighted; // 0: nothing highlighted
    QString match;   // empty: the prompt is hidden
    // Passed to promptFor to pick the prompt's form; the rows set it only where Chinese was typed,
    // and the F4 row notes that Latin input gets the long line.
    bool shortLine;
};

} // namespace

// Registers the list type so addColumn<QList<Step>> and QFETCH can carry it.
Q_DECLARE_METATYPE(QList<Step>)

class TestLookupCombo : public QObject
{
    Q_OBJECT

private slots:
    // Typing "gm" opens the list and highlights 钢模板 by its pinyin initials, matching its first two
    // characters 钢模; nothing is written until Return accepts the highlight.
    void typedInitialsHighlightUntilEnter()
    {
        // The default window lists five materials, as the count of 5 in filterByInitials shows.
        LookupWindow w;
        w.type(u"gm"_qs);
        QVERIFY(w.combo->ListVisible());
        QCOMPARE(w.highlighted(), QVariant(2));
        QCOMPARE(w.combo->LastMatch(), u"钢模"_qs);
        QCOMPARE(w.combo->MatchKind(), 2);
        QVERIFY(w.combo->PromptVisible());
        // The quoted match, then a CRLF line naming F3, F4 and F5 as next by pinyin, by text and
        // by wubi.
        QCOMPARE(
            w.combo->PromptText(),
            u"\"钢模\"\r\nF3 按拼音码查找下一个，F4 按原文查找下一个，F5 按五笔码查找下一个"_qs);
        // The field waits for the choice.
        QVERIFY(!w.field().isValid());
        QCOMPARE(w.edit()->text(), u"gm"_qs);

        // Return closes both popups and writes the highlighted key, while LastEditText keeps what
        // was typed.
        w.press(Qt::Key_Return);
        QVERIFY(!w.combo->ListVisible());
        QVERIFY(!w.combo->PromptVisible());
        QCOMPARE(w.field(), QVariant(qint64(2)));
        QCOMPARE(w.edit()->text(), u"钢模板"_qs);
        QCOMPARE(w.combo->LastEditText(), u"gm"_qs);
        // The list data set stays on the chosen record, for the window to read.
        QCOMPARE(w.list.fieldByName(u"clmc"_qs)->asString(), u"钢模板"_qs);
    }

    // Each row scripts one search; every F-key looks on from the highlighted material, and a step
    // with no hit keeps the highlight and hides the prompt.
    void searchKeys_data()
    {
        // The count of materials LookupWindow is built with.
        QTest::addColumn<int>("materials");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<Step>>("steps");

        // 钢管, 钢模板 and 扣件 only.
        QTest::newRow("initials, nothing more")
            << 3 << u"gm"_qs
            << QList<Step>{{Qt::Key_unknown, 2, u"钢模"_qs, false},
                           {Qt::Key_F3, 2, QString(), false}};
        // With five materials F3 leaves the initials for the literal text: 顶托GM型 holds GM, so
        // record 5 is found and its match is "GM".
        QTest::newRow("initials, then F3 to the text, then nothing more")
            << 5 << u"gm"_qs
            << QList<Step>{{Qt::Key_unknown, 2, u"钢模"_qs, false},
                           {Qt::Key_F3, 5, u"GM"_qs, false},
                           {Qt::Key_F3, 5, QString(), false}};
        // 钢 is first found in 钢管 (1), then F3 moves on to 钢模板 (2); a third search has nothing
        // left.
        QTest::newRow("Chinese typed, F3 finds the next")
            << 5 << u"钢"_qs
            << QList<Step>{{Qt::Key_unknown, 1, u"钢"_qs, true},
                           {Qt::Key_F3, 2, u"钢"_qs, true},
                           {Qt::Key_F3, 2, QString(), false}};
        // F4: the text as written; Latin typed, so the long line.
        QTest::newRow("F4 skips the initials")
            << 5 << u"gm"_qs
            << QList<Step>{{Qt::Key_unknown, 2, u"钢模"_qs, false},
                           {Qt::Key_F4, 5, u"GM"_qs, false}};
        // Wubi initials: 钢模板 QSS, 木方 SY, 顶托GM型 SRG; no pinyin initial is S.
        QTest::newRow("F5 by wubi initials") << 5 << u"s"_qs
                                             << QList<Step>{{Qt::Key_unknown, 0, QString(), false},
                                                            {Qt::Key_F5, 2, u"模"_qs, false},
                                                            {Qt::Key_F5, 4, u"木"_qs, false},
                                                            {Qt::Key_F5, 5, u"顶"_qs, false},
                                                            {Qt::Key_F5, 5, QString(), false}};
        // Letters have no wubi code, so GM in the text is no wubi hit.
        QTest::newRow("F5 does not read the text")
            << 5 << u"m"_qs
            << QList<Step>{{Qt::Key_unknown, 2, u"模"_qs, false},
                           {Qt::Key_F5, 2, QString(), false},
                           {Qt::Key_F3, 4, u"木"_qs, false}};
    }
    // Chinese text goes in through compose and Latin through type, then each step presses its key
    // and checks the list, highlight, match and prompt.
    void searchKeys()
    {
        QFETCH(int, materials);
        QFETCH(QString, typed);
        QFETCH(QList<Step>, steps);
        LookupWindow w(materials);
        if (lookupsearch::HasChinese(typed))
            w.compose(typed);
        else
            w.type(typed);
        for (const Step &step : steps) {
            if (step.key != Qt::Key_unknown)
                w.press(step.key);
            // The key's number names the failing step in the QVERIFY2 message.
            const QByteArray where = QTest::toString(int(step.key));
            QVERIFY2(w.combo->ListVisible(), where);
            // 0 in a Step stands for no highlight at all.
            QCOMPARE(w.highlighted(), step.highlighted ? QVariant(step.highlighted) : QVariant());
            QCOMPARE(w.combo->LastMatch(), step.match);
            QCOMPARE(w.combo->PromptVisible(), !step.match.isEmpty());
            if (!step.match.isEmpty())
                QCOMPARE(w.combo->PromptText(), promptFor(step.match, step.shortLine));
            // Every step, F-keys included, leaves NextSearchType at stAuto.
            QCOMPARE(w.combo->NextSearchType(), stAuto);
        }
        // No Return was pressed, so no step may have written the field.
        QVERIFY(!w.field().isValid());
    }

    // Pins the codes the F5 rows depend on: "s" must find nothing by pinyin yet hit 模, 木 and 顶 by
    // wubi.
    void wubiOnlyFindsWubi()
    {
        // The checks above rest on these codes.
        QCOMPARE(GetWubiInitials(u"钢模板"_qs), u"qss"_qs);
        QCOMPARE(GetWubiInitials(u"木方"_qs), u"sy"_qs);
        QCOMPARE(GetWubiInitials(u"顶托GM型"_qs), u"srg"_qs);
        // No pinyin initial across all five names is S, so typing "s" highlights nothing before
        // F5.
        QVERIFY(!GetPinyinInitials(u"钢管钢模板扣件木方顶托GM型"_qs).contains(u'S'));
    }

    // Escape closes without choosing; F3 with the list closed then searches and writes the hit at
    // once.
    void hitWithTheListClosedIsChosenAtOnce()
    {
        LookupWindow w;
        w.type(u"gm"_qs);
        w.press(Qt::Key_Escape);
        QVERIFY(!w.combo->ListVisible());
        QVERIFY(!w.field().isValid());
        QCOMPARE(w.edit()->text(), u"gm"_qs);

        // From 钢模板 the search turns to the text and finds GM in record 5, as in the second
        // searchKeys row.
        w.press(Qt::Key_F3);
        QVERIFY(!w.combo->ListVisible());
        QCOMPARE(w.field(), QVariant(qint64(5)));
        // Writing the key put the lines data set into Edit.
        QCOMPARE(w.lines.state(), DataSetState::Edit);
        QCOMPARE(w.edit()->text(), u"顶托GM型"_qs);
        QCOMPARE(w.combo->PromptText(), promptFor(u"GM"_qs, false));
    }

    // The key starts at 1, but F3 after Escape goes on from the highlighted 2: starting from 1
    // would have found 2 again instead of 5.
    void f3WithTheListClosedGoesOnFromTheListsEntry()
    {
        LookupWindow w;
        w.combo->SetKeyValue(1);
        // Selecting all lets "gm" replace 钢管 rather than extend it.
        w.edit()->selectAll();
        w.type(u"gm"_qs);
        QCOMPARE(w.highlighted(), QVariant(2));
        w.press(Qt::Key_Escape);
        QVERIFY(!w.combo->ListVisible());
        QCOMPARE(w.combo->KeyValue(), QVariant(1));

        w.press(Qt::Key_F3);
        QVERIFY(!w.combo->ListVisible());
        QCOMPARE(w.field(), QVariant(qint64(5)));
        QCOMPARE(w.edit()->text(), u"顶托GM型"_qs);
    }

    // SetKeyValue only shows the name of the list record with that key; it neither writes the
    // field nor edits lines.
    void setKeyValueShowsWithoutWriting()
    {
        LookupWindow w;
        w.combo->SetKeyValue(3);
        QCOMPARE(w.edit()->text(), u"扣件"_qs);
        QCOMPARE(w.combo->Text(), u"扣件"_qs);
        QVERIFY(!w.field().isValid());
        QCOMPARE(w.lines.state(), DataSetState::Browse);
        // A key that is not in the list shows nothing.
        w.combo->SetKeyValue(99);
        QCOMPARE(w.edit()->text(), QString());
    }

    // The shown text tracks the current lines record through navigation, edits, cancel, close and
    // reopen.
    void followsTheDataSource()
    {
        LookupWindow w;
        w.lines.appendRecord({4, 1});
        w.lines.first();
        // The first record's key is unset, so nothing is shown.
        QCOMPARE(w.edit()->text(), QString());
        w.lines.next();
        QCOMPARE(w.combo->KeyValue(), QVariant(qint64(4)));
        QCOMPARE(w.edit()->text(), u"木方"_qs);
        w.lines.edit();
        // An uncommitted change is shown at once and undone by cancel.
        w.lines.fieldByName(u"clgg_bh"_qs)->setInteger(1);
        QCOMPARE(w.edit()->text(), u"钢管"_qs);
        w.lines.cancel();
        QCOMPARE(w.edit()->text(), u"木方"_qs);
        w.lines.close();
        QVERIFY(!w.combo->KeyValue().isValid());
        QCOMPARE(w.edit()->text(), QString());
        w.lines.open(); // empty again: the rows lived in memory
        QCOMPARE(w.edit()->text(), QString());
        w.lines.appendRecord({3, 1});
        QCOMPARE(w.edit()->text(), u"扣件"_qs);
    }

    // start is the key before the arrow, invalid for none; chosen is the key expected after it.
    void arrowsWithTheListClosedStepAndChoose_data()
    {
        QTest::addColumn<QVariant>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QVariant>("chosen");

        QTest::newRow("nothing chosen: Down takes the first")
            << QVariant() << int(Qt::Key_Down) << QVariant(qint64(1));
        QTest::newRow("nothing chosen: Up takes the first")
            << QVariant() << int(Qt::Key_Up) << QVariant(qint64(1));
        QTest::newRow("Down") << QVariant(3) << int(Qt::Key_Down) << QVariant(qint64(4));
        QTest::newRow("Up") << QVariant(3) << int(Qt::Key_Up) << QVariant(qint64(2));
        // Down on the last material, 5, stays at 5.
        QTest::newRow("Down on the last stays")
            << QVariant(5) << int(Qt::Key_Down) << QVariant(qint64(5));
    }
    // With the list closed each arrow steps one material and writes it without opening the list.
    void arrowsWithTheListClosedStepAndChoose()
    {
        QFETCH(QVariant, start);
        QFETCH(int, key);
        QFETCH(QVariant, chosen);
        LookupWindow w;
        // An invalid start leaves lines unedited and its key unset.
        if (start.isValid()) {
            w.lines.edit();
            w.lines.fieldByName(u"clgg_bh"_qs)->setValue(start);
        }
        w.press(Qt::Key(key));
        QVERIFY(!w.combo->ListVisible());
        QCOMPARE(w.field(), chosen);
        // The list data set was moved to the chosen record, so its clmc equals the shown text.
        QCOMPARE(w.edit()->text(), w.lines.fieldByName(u"clmc"_qs)->asString());
    }

    // Inside the open list the arrow and page keys move only the highlight; Alt+Up closes and
    // writes it, unlike Escape.
    void listKeysMoveTheHighlightOnly()
    {
        LookupWindow w;
        w.combo->SetKeyValue(2);
        // Alt+Down opens the list on the key's record, 2.
        w.press(Qt::Key_Down, Qt::AltModifier);
        QVERIFY(w.combo->ListVisible());
        QCOMPARE(w.highlighted(), QVariant(2));
        w.press(Qt::Key_Down);
        QCOMPARE(w.highlighted(), QVariant(qint64(3)));
        // End is the edit's key: the caret goes to the end and the highlight stays.
        w.press(Qt::Key_End);
        QCOMPARE(w.edit()->cursorPosition(), w.edit()->text().size()); // the caret's key
        QCOMPARE(w.highlighted(), QVariant(qint64(3)));
        // PageDown stops at the last material, 5.
        w.press(Qt::Key_PageDown);
        QCOMPARE(w.highlighted(), QVariant(qint64(5)));
        w.press(Qt::Key_Up);
        QCOMPARE(w.highlighted(), QVariant(qint64(4)));
        QVERIFY(!w.field().isValid());
        w.press(Qt::Key_Up, Qt::AltModifier);
        QVERIFY(!w.combo->ListVisible());
        QCOMPARE(w.field(), QVariant(qint64(4)));
    }

    // Without SetVisibleButtons, button 2 shows and button 0 does not; the set-null button clears
    // the key and text and closes list and panel.
    void setNullButtonClearsAndCloses()
    {
        LookupWindow w;
        w.lines.edit();
        w.lines.fieldByName(u"clgg_bh"_qs)->setInteger(2);
        QList<TLookupWindowBtn> clicked;
        w.combo->OnButtonClick = [&](TQLDBLookupComboBox &, TLookupWindowBtn button) {
            clicked.append(button);
        };
        w.combo->DropDown();
        QVERIFY(w.combo->ButtonPanel()->isVisible());
        QVERIFY(!w.combo->WindowButton(0)->isVisible());
        QVERIFY(w.combo->WindowButton(2)->isVisible());
        QCOMPARE(w.combo->WindowButton(2)->text(), u"置空"_qs);
        QTest::mouseClick(w.combo->WindowButton(2), Qt::LeftButton);
        // The handler sees the button before the combo clears the field.
        QCOMPARE(clicked, QList<TLookupWindowBtn>{lbSetNull});
        QVERIFY(!w.combo->ListVisible());
        QVERIFY(!w.combo->ButtonPanel()->isVisible());
        QVERIFY(!w.field().isValid());
        QCOMPARE(w.edit()->text(), QString());
    }

    // New and Edit only call OnButtonClick: the list stays open and the key unchanged.
    void otherButtonsOnlyReport()
    {
        LookupWindow w;
        // Bit i of the set shows WindowButton(i): new, edit, set-null.
        w.combo->SetVisibleButtons(lbNew | lbEdit | lbSetNull);
        w.combo->SetKeyValue(2);
        QList<TLookupWindowBtn> clicked;
        w.combo->OnButtonClick = [&](TQLDBLookupComboBox &, TLookupWindowBtn button) {
            clicked.append(button);
        };
        w.combo->DropDown();
        QCOMPARE(w.combo->WindowButton(0)->text(), u"新建"_qs);
        QCOMPARE(w.combo->WindowButton(1)->text(), u"编辑"_qs);
        QTest::mouseClick(w.combo->WindowButton(0), Qt::LeftButton);
        QTest::mouseClick(w.combo->WindowButton(1), Qt::LeftButton);
        QCOMPARE(clicked, (QList<TLookupWindowBtn>{lbNew, lbEdit}));
        QVERIFY(w.combo->ListVisible());
        QCOMPARE(w.combo->KeyValue(), QVariant(2));
    }

    // ownFilter installs a handler that leaves out 钢管; filtered turns the list's own filtering on
    // before the search.
    void filterModeNarrowsAndGivesTheFilterBack_data()
    {
        QTest::addColumn<bool>("ownFilter");
        QTest::addColumn<bool>("filtered");

        QTest::newRow("no filter of its own") << false << false;
        QTest::newRow("own filter, off") << true << false;
        QTest::newRow("own filter, on") << true << true;
    }
    // In smFilter mode typing narrows the list instead of highlighting, and closing gives back the
    // list's own filter state.
    void filterModeNarrowsAndGivesTheFilterBack()
    {
        QFETCH(bool, ownFilter);
        QFETCH(bool, filtered);
        LookupWindow w;
        // The window's own filter leaves out 钢管.
        if (ownFilter)
            w.list.setFilterHandler(
                [](DataSet &d) { return d.fieldByName(u"clgg_bh"_qs)->asInteger() != 1; });
        w.list.setFiltered(filtered);
        // Taken before the search so the restored count can be checked.
        const int ownCount = w.list.recordCount();
        w.combo->SetSearchMode(smFilter);

        w.compose(u"钢"_qs);
        QVERIFY(w.combo->ListVisible());
        QVERIFY(w.list.filtered());
        // The handler still drops 钢管 with filtering off: 2 records become 1, and the highlight
        // falls on 钢模板.
        const int expected = ownFilter ? 1 : 2;
        QCOMPARE(w.list.recordCount(), expected);
        QCOMPARE(w.combo->PopupList()->RecordCount(), expected);
        QCOMPARE(w.highlighted(), QVariant(qint64(ownFilter ? 2 : 1)));
        // Filter mode shows no prompt.
        QVERIFY(!w.combo->PromptVisible());
        w.compose(u"模"_qs);
        QCOMPARE(w.list.recordCount(), 1);

        w.press(Qt::Key_Escape);
        QVERIFY(!w.combo->ListVisible());
        // Escape restores the filtered flag, the handler and the record count.
        QCOMPARE(w.list.filtered(), filtered);
        QCOMPARE(bool(w.list.filterHandler()), ownFilter);
        QCOMPARE(w.list.recordCount(), ownCount);
        QVERIFY(!w.field().isValid());
    }

    // With stPYM, filtering by "gm" leaves only 钢模板; Return writes 2 and gives back all five
    // unfiltered.
    void filterByInitials()
    {
        LookupWindow w;
        w.combo->SetSearchMode(smFilter);
        w.combo->SetSearchType(stPYM);
        w.type(u"gm"_qs);
        QCOMPARE(w.list.recordCount(), 1);
        w.press(Qt::Key_Return);
        QCOMPARE(w.field(), QVariant(qint64(2)));
        QCOMPARE(w.list.recordCount(), 5);
        QVERIFY(!w.list.filtered());
    }

    // dropDownWidth 0 expects a width of 200 in both rows that use it; rows shrink to the record
    // count but an empty list keeps all of them.
    void popupRowsAndWidths_data()
    {
        QTest::addColumn<int>("materials");
        QTest::addColumn<int>("dropDownRows");
        QTest::addColumn<int>("dropDownWidth");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("width");

        QTest::newRow("empty list: all rows") << 0 << 14 << 0 << 14 << 200;
        QTest::newRow("fewer records than rows") << 3 << 14 << 0 << 3 << 200;
        QTest::newRow("more records than rows") << 5 << 3 << 350 << 3 << 350;
        QTest::newRow("as many as rows") << 5 << 5 << 550 << 5 << 550;
    }
    // The popup is its own window, rows*textHeight+2 high: 3 rows of 16 px give 50.
    void popupRowsAndWidths()
    {
        QFETCH(int, materials);
        QFETCH(int, dropDownRows);
        QFETCH(int, dropDownWidth);
        QFETCH(int, rows);
        QFETCH(int, width);
        LookupWindow w(materials);
        w.combo->SetDropDownRows(dropDownRows);
        w.combo->SetDropDownWidth(dropDownWidth);
        w.combo->DropDown();
        TQLDBLookupListBox *list = w.combo->PopupList();
        QVERIFY(list->isVisible());
        QVERIFY(list->isWindow());
        QCOMPARE(list->RowCount(), rows);
        // Never narrower than its columns' texts, whatever width the window gave.
        QCOMPARE(list->width(), qMax(width, list->WholeWidth()));
        const int textHeight = list->fontMetrics().height();
        QCOMPARE(list->height(), rows * textHeight + 2);
        QCOMPARE(list->RecordCount(), qMin(rows, materials));
        // Every column but the last is its field's width in digits or its widest text, with
        // the cell's margins; the scroll bar shows only when records are hidden.
        const int digit = list->fontMetrics().horizontalAdvance(u'0');
        const QList<int> widths = list->ColumnWidths();
        QCOMPARE(widths.size(), 4);
        QVERIFY(widths[0] >= 4 * digit + 6);
        QVERIFY(widths[1] >= 12 * digit + 6);
        QVERIFY(widths[2] >= 10 * digit + 6);
        QCOMPARE(list->RowsHidden(), materials > rows);
        // The last column takes what the rows rect leaves: rect 300 and first three 250 give it
        // 50; first three at 320 give 0.
        QCOMPARE(widths[0] + widths[1] + widths[2] + widths[3],
                 qMax(list->RowsRect().width(), widths[0] + widths[1] + widths[2]));
        // List field index 1 shows clmc in the list.
        QCOMPARE(list->ListFieldIndex(), 1);
        // Still focused where the operator types.
        QCOMPARE(QApplication::focusWidget(), w.edit());
    }

    // top is the combo's y in the window, -1 for near the screen bottom; buttons is the visible
    // set, align the drop-down alignment.
    void popupPlacement_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("align");
        QTest::addColumn<bool>("below");

        QTest::newRow("below, one button") << 20 << int(lbSetNull) << int(daLeft) << true;
        QTest::newRow("below, three, right")
            << 20 << int(lbNew | lbEdit | lbSetNull) << int(daRight) << true;
        QTest::newRow("below, none, centred") << 20 << 0 << int(daCenter) << true;
        QTest::newRow("above, two buttons") << -1 << int(lbNew | lbSetNull) << int(daLeft) << false;
        QTest::newRow("above, none") << -1 << 0 << int(daRight) << false;
    }
    void popupPlacement()
    {
        QFETCH(int, top);
        QFETCH(int, buttons);
        QFETCH(int, align);
        QFETCH(bool, below);
        LookupWindow w;
        w.combo->SetVisibleButtons(TLookupWindowBtns(buttons));
        w.combo->SetDropDownAlign(TDropDownAlign(align));
        w.combo->SetDropDownWidth(300);
        const QRect screen = w.combo->screen()->availableGeometry();
        // Near the bottom of the screen the list goes above the combo.
        if (top < 0)
            top = screen.bottom() - w.window.geometry().top() - w.combo->height() - 40;
        // Grows the window so the moved combo fits inside it.
        w.window.resize(w.window.width(), qMax(w.window.height(), top + 60));
        w.combo->move(20, top);
        w.combo->DropDown();
        TQLDBLookupListBox *list = w.combo->PopupList();
        QFrame *panel = w.combo->ButtonPanel();
        const QRect combo(w.combo->mapToGlobal(QPoint(0, 0)), w.combo->size());
        // Set bits count the visible buttons; none means no panel height.
        const int count = qPopulationCount(uint(buttons));
        const int panelHeight = count > 0 ? w.combo->ButtonHeight() + 2 : 0;
        // Combo at x 100, width 200, list 300: left gives 100, right 100+200-300 = 0, centre
        // 100+(200-300)/2 = 50.
        const int expectedLeft = align == daLeft    ? combo.left()
                                 : align == daRight ? combo.right() + 1 - 300
                                                    : combo.left() + (combo.width() - 300) / 2;
        QCOMPARE(list->geometry().left(), expectedLeft);
        if (below)
            QCOMPARE(list->geometry().top(), combo.bottom() + 1);
        else
            QCOMPARE(list->geometry().top(), combo.top() - list->height() - panelHeight);
        QCOMPARE(panel->isVisible(), count > 0);
        if (count == 0)
            return;
        // The panel spans the list's width directly below it.
        QCOMPARE(panel->geometry(),
                 QRect(list->geometry().left(), list->geometry().bottom() + 1, 300, panelHeight));
        int x = 0;
        for (int i = 0; i < 3; ++i) {
            TQLLookupWindowButton *button = w.combo->WindowButton(i);
            QCOMPARE(button->isVisibleTo(panel), bool(buttons & (1 << i)));
            if (!(buttons & (1 << i)))
                continue;
            // Buttons share the width evenly in bit order: three are 100 wide at x 0, 100 and 200.
            QCOMPARE(button->geometry(), QRect(x, 0, 300 / count, w.combo->ButtonHeight()));
            x += 300 / count;
        }
    }

    // OnShowPrompt may rewrite the text before it shows; the prompt's bottom edge sits 6 px above
    // the combo, left-aligned with it.
    void promptSitsAboveTheCombo()
    {
        LookupWindow w;
        w.combo->OnShowPrompt = [](TQLDBLookupComboBox &, QString &prompt) {
            prompt.prepend(u"找到 "_qs);
        };
        w.type(u"kj"_qs);
        QCOMPARE(w.combo->PromptText(), u"找到 "_qs + promptFor(u"扣件"_qs, false));
        QWidget *prompt = w.combo->PromptWindow();
        QVERIFY(prompt->isVisible());
        const QPoint combo = w.combo->mapToGlobal(QPoint(0, 0));
        QCOMPARE(prompt->geometry().left(), combo.x());
        QCOMPARE(prompt->geometry().bottom() + 1, combo.y() - 6);
        QVERIFY(static_cast<QLabel *>(prompt)->text().contains(u'\n'));
        // The prompt is not part of the drop-down that a grid asks about.
        QVERIFY(!w.combo->findChildren<QWidget *>().contains(prompt));
    }

    // Losing focus closes list and prompt and shows the key's name again, 钢管, not the typed text.
    void leavingClosesWithoutChoosing()
    {
        LookupWindow w;
        w.combo->SetKeyValue(1);
        w.edit()->selectAll();
        w.type(u"gm"_qs);
        QCOMPARE(w.highlighted(), QVariant(qint64(2)));
        w.other->setFocus(Qt::TabFocusReason);
        QVERIFY(!w.combo->ListVisible());
        QVERIFY(!w.combo->PromptVisible());
        QVERIFY(!w.field().isValid());
        QCOMPARE(w.combo->KeyValue(), QVariant(1));
        QCOMPARE(w.edit()->text(), u"钢管"_qs);
    }

    void clickOutsideClosesWithoutChoosing()
    {
        LookupWindow w;
        w.type(u"kj"_qs);
        // A click elsewhere in the window closes the list and writes nothing.
        QTest::mouseClick(&w.window, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!w.combo->ListVisible());
        QVERIFY(!w.field().isValid());
    }

    // Pressing a row only moves the highlight; the release chooses it, closes the list and returns
    // focus to the edit.
    void clickInTheListChooses()
    {
        LookupWindow w;
        w.type(u"gm"_qs);
        TQLDBLookupListBox *list = w.combo->PopupList();
        // Row 3 is the fourth material, key 4.
        const QPoint row4 = list->RowRect(3).center();
        QTest::mousePress(list, Qt::LeftButton, {}, row4);
        QCOMPARE(w.highlighted(), QVariant(qint64(4)));
        QVERIFY(w.combo->ListVisible());
        QTest::mouseRelease(list, Qt::LeftButton, {}, row4);
        QVERIFY(!w.combo->ListVisible());
        QCOMPARE(w.field(), QVariant(qint64(4)));
        QCOMPARE(QApplication::focusWidget(), w.edit());
    }

    // Clicking the combo's button toggles the list without choosing.
    void buttonOpensAndCloses()
    {
        LookupWindow w;
        const QPoint button = w.combo->ButtonRect().center();
        QTest::mouseClick(w.combo, Qt::LeftButton, {}, button);
        QVERIFY(w.combo->ListVisible());
        QTest::mouseClick(w.combo, Qt::LeftButton, {}, button);
        QVERIFY(!w.combo->ListVisible());
        QVERIFY(!w.field().isValid());
    }

    // OnDropDown runs before the list opens, so its added record shows; OnCloseUp runs after
    // choosing, with the list data set on the chosen record.
    void dropDownAndCloseUpEvents()
    {
        LookupWindow w(3);
        QStringList events;
        // A window refreshes its list before it opens, and reads the chosen
        // record after it closes.
        w.combo->OnDropDown = [&](TQLCustomDBLookupComboBox &) {
            events.append(u"drop"_qs);
            // Index 3 of the catalogue is 木方, key 4, which "mf" then finds.
            w.list.appendRecord(LookupWindow::catalogue()[3]);
        };
        w.combo->OnCloseUp = [&](TQLCustomDBLookupComboBox &) {
            events.append(w.list.fieldByName(u"clgg"_qs)->asString());
        };
        // With auto drop-down, gaining focus from another widget opens the list.
        w.combo->SetAutoDropDown(true);
        w.other->setFocus(Qt::TabFocusReason);
        w.combo->setFocus(Qt::TabFocusReason);
        QVERIFY(w.combo->ListVisible());
        QCOMPARE(w.combo->PopupList()->RowCount(), 4);
        w.type(u"mf"_qs);
        w.press(Qt::Key_Return);
        QCOMPARE(events, (QStringList{u"drop"_qs, u"50×100"_qs}));
        QCOMPARE(w.field(), QVariant(qint64(4)));
    }

    // OnKeyPress sees only keys the combo does not use: the Return that chooses is kept, while
    // Return and Escape with the list closed pass on.
    void enterWithTheListClosedGoesToTheWindow()
    {
        LookupWindow w;
        QList<QChar> keys;
        w.combo->OnKeyPress = [&](TQLDBLookupComboBox &, QChar &key) { keys.append(key); };
        w.type(u"gm"_qs);
        w.press(Qt::Key_Return); // chooses
        QVERIFY(keys.isEmpty());
        w.press(Qt::Key_Return); // reaches the window
        QCOMPARE(keys, QList<QChar>{u'\r'});
        QCOMPARE(w.combo->TypedText(), u"钢模板"_qs);
        QCOMPARE(w.combo->PromptText(), u"钢模"_qs);
        w.press(Qt::Key_Escape);
        QCOMPARE(keys, (QList<QChar>{u'\r', u'\x1b'}));
    }

    // An index past the three list fields falls back to the first, so clmc is both searched and
    // displayed.
    void listFieldIndexOutsideTheFields()
    {
        LookupWindow w;
        w.combo->SetListField(u"clmc;clgg;fldw"_qs);
        w.combo->SetListFieldIndex(9);
        QCOMPARE(w.combo->SearchField()->name(), u"clmc"_qs);
        QCOMPARE(w.combo->DisplayField()->name(), u"clmc"_qs);
        w.compose(u"木"_qs);
        QCOMPARE(w.highlighted(), QVariant(qint64(4)));
        QCOMPARE(w.combo->PopupList()->ListFieldIndex(), 0);
    }

    // The search follows the shown field: 个 is found in 扣件, then F3 finds it again in 顶托GM型, and
    // Return shows the unit.
    void searchesTheShownField()
    {
        LookupWindow w;
        w.combo->SetListFieldIndex(3); // the unit
        w.compose(u"个"_qs);
        QCOMPARE(w.highlighted(), QVariant(qint64(3)));
        w.press(Qt::Key_F3);
        QCOMPARE(w.highlighted(), QVariant(qint64(5)));
        w.press(Qt::Key_Return);
        QCOMPARE(w.edit()->text(), u"个"_qs);
    }

    // Read-only still opens and searches, but neither arrows nor Return write, and lines stays in
    // Browse.
    void readOnlyShowsButDoesNotChoose()
    {
        LookupWindow w;
        w.combo->SetReadOnly(true);
        w.combo->SetKeyValue(2);
        w.press(Qt::Key_Down);
        QVERIFY(!w.field().isValid());
        w.edit()->selectAll();
        w.type(u"kj"_qs);
        QVERIFY(w.combo->ListVisible());
        w.press(Qt::Key_Return);
        QVERIFY(!w.field().isValid());
        QCOMPARE(w.lines.state(), DataSetState::Browse);
    }

    // The validating handler refuses key 3; the message is shown once, the field keeps its empty
    // value and the list still closes.
    void refusedChoiceIsShown()
    {
        LookupWindow w;
        w.lines.fieldByName(u"clgg_bh"_qs)->validating.add([](Field &, const QVariant &v) {
            if (v.toInt() == 3)
                throw DataSetError(u"扣件不能用于此单据"_qs);
        });
        w.type(u"kj"_qs);
        w.press(Qt::Key_Return);
        QCOMPARE(w.shownMessages, QStringList{u"扣件不能用于此单据"_qs});
        QVERIFY(!w.field().isValid());
        QVERIFY(!w.combo->ListVisible());
    }

    // Destroying the list source while the list is open closes it, forgets the source and clears
    // the text.
    void destroyedListIsForgotten()
    {
        LookupWindow w;
        auto other = std::make_unique<MemTable>();
        other->addDataField(u"clgg_bh"_qs, FieldType::Integer);
        other->addDataField(u"clmc"_qs, FieldType::Text, 20);
        other->open();
        other->appendRecord({7, u"钢丝"_qs});
        w.combo->SetListField(u"clmc"_qs);
        w.combo->SetListSource(other.get());
        w.combo->SetSearchMode(smFilter);
        w.combo->SetKeyValue(7);
        QCOMPARE(w.edit()->text(), u"钢丝"_qs);
        w.combo->DropDown();
        QVERIFY(w.combo->ListVisible());
        other.reset();
        QVERIFY(!w.combo->ListVisible());
        QVERIFY(!w.combo->ListActive());
        QVERIFY(!w.combo->ListSource());
        QCOMPARE(w.edit()->text(), QString());
    }
};

// Registers the class; the moc include is needed as the Q_OBJECT class lives in this file.
QINTRA_TEST(TestLookupCombo)
#include "tst_lookupcombo.moc"
