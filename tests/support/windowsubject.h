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
#include <QPushButton>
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

// Chooses in every list of `form` that shows no choice yet the first entry naming one of
// `names`, else its first entry; in every lookup box without a key its first record.
inline void chooseLists(QWidget &form, const QStringList &names)
{
    for (QComboBox *list : form.findChildren<QComboBox *>()) {
        if (!list->isVisible() || !list->isEnabled() || list->count() == 0 ||
            (list->currentIndex() >= 0 && !list->currentText().trimmed().isEmpty()))
            continue;
        int pick = 0;
        for (int i = 0; i < list->count(); ++i)
            if (names.contains(list->itemText(i).trimmed())) {
                pick = i;
                break;
            }
        list->setCurrentIndex(pick);
    }
    for (TQLDBLookupControl *lookup : form.findChildren<TQLDBLookupControl *>()) {
        DataSet *rows = lookup->ListSource();
        if (!lookup->isVisible() || lookup->KeyValue().isValid() || !rows || !rows->active() ||
            rows->isEmpty() || !lookup->GetKeyField())
            continue;
        const DataSet::RecordScope first(*rows, 0);
        lookup->SelectKeyValue(lookup->GetKeyField()->value());
    }
}

// Gives `form` its subject as an operator would: a period (two date boxes) widened to start
// at `from`, the contract or customer picked through its "..." (answered as answerPickers()
// set), and
// its lists chosen as chooseLists() does.
inline void give(QWidget &form, const QDate &from, const QStringList &names)
{
    const QList<QDateEdit *> dates = form.findChildren<QDateEdit *>();
    if (dates.size() >= 2 && dates.first()->isVisible() && dates.first()->date() > from)
        dates.first()->setDate(from);
    for (QAbstractButton *pick : form.findChildren<QAbstractButton *>())
        if (pick->text() == QStringLiteral("...") && pick->isVisible() && pick->isEnabled())
            pick->click();
    chooseLists(form, names);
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
