#pragma once

#include "catalogueframe.h"
#include "contractwindow.h"
#include "documentwindow.h"
#include "recordwindow.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

// The table of the windows that write, for the tests that try every save after a lost answer:
// a window of a frame's family is a row of its family's test by what it is, so a new window of
// a family is tried without anyone adding it; a window of no family, or one whose document
// keeps rows beside its header and lines, is a row of its own, by name. A writing window that
// is neither fails the test that walks the menu's windows.
enum class WritingFamily { Catalogue, Record, Contract, Document, Named };

// The writing windows tried one by one, each with what it writes driven by hand.
inline const QStringList &namedWritingWindows()
{
    static const QStringList names{
        QStringLiteral("TFormDpgl"),        // the loss bill and the receipt it books
        QStringLiteral("TFormClzsgl"),      // the write-off's groups and the bills they make
        QStringLiteral("TFormSBgl"),        // the device list and the model editor it opens
        QStringLiteral("TFormHtPtGL"),      // the suspension bill
        QStringLiteral("TFormhtzjz"),       // the final settlement
        QStringLiteral("TFormkhmx"),        // a settled contract's undo
        QStringLiteral("TFormGxgl"),        // rights, a new operator, an operator's delete
        QStringLiteral("TFormXtsz"),        // the company's settings
        QStringLiteral("TFormAppend_user"), // the operator's own password
    };
    return names;
}

// The test family whose rows a window of class `windowClass` is, made as `window` (null for a
// dialog the registry runs itself); none for a window no saving test tries.
inline std::optional<WritingFamily> writingFamily(const QString &windowClass, QWidget *window)
{
    if (namedWritingWindows().contains(windowClass))
        return WritingFamily::Named;
    if (qobject_cast<CatalogueFrame *>(window))
        return WritingFamily::Catalogue;
    if (qobject_cast<RecordWindow *>(window))
        return WritingFamily::Record;
    if (qobject_cast<ContractWindow *>(window))
        return WritingFamily::Contract;
    if (qobject_cast<DocumentWindow *>(window))
        return WritingFamily::Document;
    return std::nullopt;
}
