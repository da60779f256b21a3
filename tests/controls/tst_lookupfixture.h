/*
 * Builds the window shared by the lookup control tests. It holds an in-memory catalogue (list), a
 * bill's lines (lines) whose clmc is a lookup into that catalogue, a combo box, and a second line
 * edit. The constructor fills both tables, binds the combo when asked, and shows and activates the
 * window. It also installs a Qt message handler and a Messages interceptor, and the destructor
 * removes both. The helpers send key clicks or input-method commits to the combo's edit, and read
 * the bound key or the pop-up's highlighted key.
 */
#pragma once

#include "lookupcombo.h"
#include "memtable.h"
#include "messages.h"
#include "popuplist.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

// The offscreen platform cannot raise windows and says so each time a pop-up
// shows; that line says nothing about the controls.
inline QtMessageHandler &previousMessageHandler()
{
    // Static inside an inline function, so all files including this header share one saved
    // handler.
    static QtMessageHandler handler = nullptr;
    return handler;
}
inline void dropRaiseWarnings(QtMsgType type, const QMessageLogContext &context,
                              const QString &message)
{
    // Only this exact text is dropped.
    if (message == u"This plugin does not support raise()"_qs)
        return;
    // Any other message goes on to the handler that was in place before the constructor ran.
    if (QtMessageHandler previous = previousMessageHandler())
        previous(type, context, message);
}

// A bill's lines on a window with a combo box that picks the material of the
// current line from the catalogue of specifications.
struct LookupWindow {
    // Each material's key, hot key, name, specification and unit.
    static QList<QVariantList> catalogue()
    {
        return {
            {1, u"01"_qs, u"钢管"_qs, u"Φ48×3.5"_qs, u"米"_qs},
            {2, u"02"_qs, u"钢模板"_qs, u"1500×300"_qs, u"块"_qs},
            {3, u"03"_qs, u"扣件"_qs, u"直角"_qs, u"个"_qs},
            {4, u"04"_qs, u"木方"_qs, u"50×100"_qs, u"根"_qs},
            {5, u"05"_qs, u"顶托GM型"_qs, u"600"_qs, u"个"_qs},
        };
    }

    // materials takes the first rows of the five-row catalogue and must not exceed five; bind set
    // to false leaves the combo unbound for tests that bind it themselves.
    explicit LookupWindow(int materials = 5, bool bind = true)
    {
        // Keeps the handler it replaces so the destructor can put it back.
        previousMessageHandler() = qInstallMessageHandler(dropRaiseWarnings);
        list.addDataField(u"clgg_bh"_qs, FieldType::Integer);
        list.addDataField(u"rj"_qs, FieldType::Text, 10)->setDisplayWidth(4);
        list.addDataField(u"clmc"_qs, FieldType::Text, 40)->setDisplayWidth(12);
        list.addDataField(u"clgg"_qs, FieldType::Text, 30)->setDisplayWidth(10);
        list.addDataField(u"fldw"_qs, FieldType::Text, 8)->setDisplayWidth(4);
        list.open();
        const QList<QVariantList> rows = catalogue();
        for (int i = 0; i < materials; ++i)
            list.appendRecord(rows[i]);
        list.first();

        lines.addDataField(u"clgg_bh"_qs, FieldType::Integer);
        lines.addDataField(u"sl"_qs, FieldType::Integer);
        // clmc of lines is found by matching lines.clgg_bh with list.clgg_bh and reading
        // list.clmc.
        lines.addLookupField(u"clmc"_qs, FieldType::Text, u"clgg_bh"_qs, &list, u"clgg_bh"_qs,
                             u"clmc"_qs);
        lines.open();
        // One line with no material yet and 10 in sl.
        lines.appendRecord({QVariant(), 10});
        lines.first();

        window.resize(600, 400);
        combo = new TQLDBLookupComboBox(&window);
        combo->setObjectName(u"clmcCombo"_qs);
        combo->setGeometry(20, 150, 200, combo->sizeHint().height());
        other = new QLineEdit(&window);
        other->setGeometry(300, 150, 100, 24);
        if (bind) {
            combo->SetDataSource(&lines);
            combo->SetDataField(u"clgg_bh"_qs);
            combo->SetListSource(&list);
            combo->SetKeyField(u"clgg_bh"_qs);
            combo->SetListField(u"rj;clmc;clgg;fldw"_qs);
            // Index 1 of rj;clmc;clgg;fldw selects clmc as the column shown and searched.
            combo->SetListFieldIndex(1);
            combo->SetVisibleButtons(lbSetNull);
            combo->SetDropDownRows(14);
        }
        window.show();
        QApplication::setActiveWindow(&window);
        // A window that does not become active only produces a warning, and the tests still run.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the window did not become active");
        combo->setFocus();
        // Messages shown during a test are recorded in shownMessages and answered Ok.
        Messages::setInterceptor([this](const Messages::Shown &shown) {
            shownMessages.append(shown.text);
            return Messages::Answer::Ok;
        });
    }
    ~LookupWindow()
    {
        // Cleared first, because the interceptor's lambda captures this.
        Messages::setInterceptor({});
        qInstallMessageHandler(previousMessageHandler());
    }

    QLineEdit *edit() const { return combo->EditPart(); }
    // Letters typed on the keyboard.
    void type(const QString &latin) { QTest::keyClicks(edit(), latin); }
    // Chinese comes from the input method.
    void compose(const QString &text)
    {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(edit(), &commit);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Sent to whichever widget has focus, so keys reach the pop-up whenever it holds focus.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    QVariant field() const { return lines.fieldByName(u"clgg_bh"_qs)->value(); }
    // Key of the entry highlighted in the combo's pop-up, before Return takes it.
    QVariant highlighted() { return combo->PopupList()->KeyValue(); }

    MemTable list;
    MemTable lines;
    QWidget window;
    TQLDBLookupComboBox *combo = nullptr;
    QLineEdit *other = nullptr;
    QStringList shownMessages;
};

// The prompt the combo shows after a hit.
inline QString promptFor(const QString &match, bool shortLine)
{
    // The match in quotes, then CR LF, then one of two prompts chosen by shortLine.
    return u"\"%1\"\r\n%2"_qs.arg(match, shortLine ? TQLDBLookupComboBox::NextKeyPrompt()
                                                   : TQLDBLookupComboBox::NextKeysPrompt());
}
