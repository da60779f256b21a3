#pragma once

#include "contractpickers.h"
#include "lookupcontrol.h"
#include "popups.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDateEdit>
#include <QDialog>
#include <QStringList>
#include <QWidget>

// What an operator gives a report or statement window before its command: the period, the
// contract, and the team, person, plate, warehouse or material its lists ask for. A window
// run without them shows nothing, or only tells that something was not chosen.
namespace windowsubject
{

// The commands that fill a window's grids (and every "统计..." of a window with several).
inline const QStringList &commands()
{
    static const QStringList captions{QStringLiteral("统计"), QStringLiteral("汇总"),
                                      QStringLiteral("结算"), QStringLiteral("确认"),
                                      QStringLiteral("查找")};
    return captions;
}

// Answers the pickers a window opens: the multi-contract picker takes every one of
// `everyContract` into `selected`; any other picker (a contract, a customer) the row `row`
// says of those it offers, or its last (a picker offers only what the window takes). Any other
// dialog is closed.
inline void answerPickers(QStringList &selected, const QStringList &everyContract, const int &row)
{
    ModalRun::setRunner([&selected, everyContract, &row](QDialog &dialog) {
        if (qobject_cast<TFormMultiHtzl *>(&dialog)) {
            selected = everyContract;
            return int(PickerDialog::Picked);
        }
        auto *picker = qobject_cast<PickerDialog *>(&dialog);
        if (!picker)
            return int(QDialog::Rejected);
        if (DataSet &offered = picker->query(); offered.active() && !offered.isEmpty())
            offered.setRecNo(std::min(row, offered.recordCount() - 1));
        picker->Pick();
        return picker->result();
    });
}

// Whether the operator still has to choose in `list`: it shows no choice, or only one made
// here before (which a later try changes).
inline bool toChoose(QWidget &list, bool empty)
{
    const char *mark = "subjectChosen";
    if (!empty && !list.property(mark).toBool())
        return false;
    list.setProperty(mark, true);
    return true;
}

// Chooses in every list of `form` that shows no choice yet its entry `row` (or its last); in
// every lookup box without a key its record `row` (or its last).
inline void chooseLists(QWidget &form, int row)
{
    for (QComboBox *list : form.findChildren<QComboBox *>()) {
        if (!list->isVisible() || !list->isEnabled() || list->count() == 0 ||
            !toChoose(*list, list->currentIndex() < 0 || list->currentText().trimmed().isEmpty()))
            continue;
        list->setCurrentIndex(std::min(row, list->count() - 1));
    }
    for (TQLDBLookupControl *lookup : form.findChildren<TQLDBLookupControl *>()) {
        DataSet *rows = lookup->ListSource();
        if (!lookup->isVisible() || !rows || !rows->active() || rows->isEmpty() ||
            !lookup->GetKeyField() || !toChoose(*lookup, !lookup->KeyValue().isValid()))
            continue;
        const DataSet::RecordScope first(*rows, std::min(row, rows->recordCount() - 1));
        lookup->SelectKeyValue(lookup->GetKeyField()->value());
    }
}

// Starts the period of `form` (its first of two date boxes) at `from` at the latest.
inline void widenPeriod(QWidget &form, const QDate &from)
{
    const QList<QDateEdit *> dates = form.findChildren<QDateEdit *>();
    if (dates.size() >= 2 && dates.first()->isVisible() && dates.first()->date() > from)
        dates.first()->setDate(from);
}

// Gives `form` its subject as an operator would: a period (two date boxes) widened to start
// at `from`, the contract or customer picked through its "..." (answered as answerPickers()
// set), and its lists chosen as chooseLists() does with `row`.
inline void give(QWidget &form, const QDate &from, int row = 0)
{
    widenPeriod(form, from);
    for (QAbstractButton *pick : form.findChildren<QAbstractButton *>())
        if (pick->text() == QStringLiteral("...") && pick->isVisible() && pick->isEnabled())
            pick->click();
    chooseLists(form, row);
    QCoreApplication::processEvents();
}

// Presses each command of `form` that is shown and enabled; the captions pressed.
inline QStringList press(QWidget &form, const QStringList &captions = commands())
{
    QStringList pressed;
    for (QAbstractButton *button : form.findChildren<QAbstractButton *>())
        if ((captions.contains(button->text()) ||
             button->text().startsWith(QStringLiteral("统计"))) &&
            button->isVisible() && button->isEnabled()) {
            button->click();
            pressed << button->text();
        }
    QCoreApplication::processEvents();
    return pressed;
}

} // namespace windowsubject
