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
// a family is tried without anyone adding it. The windows of no frame's family, and the
// documents that keep rows beside their header and lines, are rows by name, each list tried
// by a test of its own, which fails for a name it has no driver for. A writing window that is
// none of these fails the test that walks the menu's windows.
enum class WritingFamily { Catalogue, Record, Contract, Document, Beside, System };

// The documents that write rows beside their header and lines, or open an editor that does.
inline const QStringList &besideWritingWindows()
{
    static const QStringList names{
        QStringLiteral("TFormDpgl"),   // the loss bill and the receipt it books
        QStringLiteral("TFormClzsgl"), // the write-off's groups and the bills they make
        QStringLiteral("TFormSBgl"),   // the device list and the model editor it opens
        QStringLiteral("TFormHtPtGL"), // the suspension bill
        QStringLiteral("TFormhtzjz"),  // the final settlement
    };
    return names;
}

// The windows that write the company's operators and settings, or undo what was settled.
inline const QStringList &systemWritingWindows()
{
    static const QStringList names{
        QStringLiteral("TFormGxgl"),        // rights, a new operator, an operator's delete
        QStringLiteral("TFormXtsz"),        // the company's settings
        QStringLiteral("TFormAppend_user"), // the operator's own password
        QStringLiteral("TFormkhmx"),        // a settled contract's undo
    };
    return names;
}

// The test family whose rows a window of class `windowClass` is, made as `window` (null for a
// dialog the registry runs itself); none for a window no saving test tries.
inline std::optional<WritingFamily> writingFamily(const QString &windowClass, QWidget *window)
{
    if (besideWritingWindows().contains(windowClass))
        return WritingFamily::Beside;
    if (systemWritingWindows().contains(windowClass))
        return WritingFamily::System;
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
