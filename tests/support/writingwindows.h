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
// by a test of its own, which fails for a name it has no driver for. Every other window of the
// menu is declared by name to write nothing (readingWindows()): the test that walks the menu's
// windows fails for a window that is none of these, whether it writes or not, so a new window
// that writes only once its form is filled cannot pass unnoticed.
enum class WritingFamily { Catalogue, Record, Contract, Document, Beside, System, Report };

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

// The report windows that write as they read: the loss lists bring the unit names of the loss
// prices up to date before they read them, once a warehouse (and the list's charge type) is
// picked. The walk picks the first of each of their lists and presses their commands.
inline const QStringList &reportWritingWindows()
{
    static const QStringList names{
        QStringLiteral("TFormCltsqd"),  // "材料丢损清单"
        QStringLiteral("TFormCLtsHzb"), // "材料丢损汇总表"
    };
    return names;
}

// The windows of the menu of no saving family that write nothing whatever the operator enters
// or presses: the reports, statements and look-ups, the navigation chart, the backup (which
// writes a file, not the company). The walk of the menu's windows fills each as an operator
// would (the first of each of its lists picked) and presses its commands: one that commits a
// save, or that offers a command to save ("保存"), fails there.
inline const QStringList &readingWindows()
{
    static const QStringList names{
        // The stock, asset and account reports.
        QStringLiteral("TCKHzbCLCZ"),
        QStringLiteral("TCKHzbCLZC"),
        QStringLiteral("TCKHzbCLZR"),
        QStringLiteral("TCKHzbCZMXZ"),
        QStringLiteral("TCKHzbZCMXZ"),
        QStringLiteral("TCKHzbZRMXZ"),
        QStringLiteral("TCKcljcmx"),
        QStringLiteral("TCljchzb"),
        QStringLiteral("TClkc"),
        QStringLiteral("TFormCLggjshzb"),
        QStringLiteral("TFormCltphzb"),
        QStringLiteral("TFormCltpmx"),
        QStringLiteral("TFormCltsdzd"),
        QStringLiteral("TFormCltshzb1"),
        QStringLiteral("TFormCsddzd"),
        QStringLiteral("TFormDxsbxyb"),
        QStringLiteral("TFormFlddzd"),
        QStringLiteral("TFormGmclhzb"),
        QStringLiteral("TFormGmrkddzd"),
        QStringLiteral("TFormHtdq"),
        QStringLiteral("TFormHtzl"),
        QStringLiteral("TFormKHSfkmxz"),
        QStringLiteral("TFormKHsfkhzb"),
        QStringLiteral("TFormKcpcsyhzb"),
        QStringLiteral("TFormKhsfkqd"),
        QStringLiteral("TFormNbjfkQd"),
        QStringLiteral("TFormNbscfmx"),
        QStringLiteral("TFormNbxlfdzd"),
        QStringLiteral("TFormNbxlqd"),
        QStringLiteral("TFormNbyfmx"),
        QStringLiteral("TFormNbygjfHzb"),
        QStringLiteral("TFormNbygjfQd"),
        QStringLiteral("TFormNbzxfdzd"),
        QStringLiteral("TFormQkhzb"),
        QStringLiteral("TFormSlddzd"),
        QStringLiteral("TFormWyj"),
        QStringLiteral("TFormXlclfqd"),
        QStringLiteral("TFormYjwjq"),
        QStringLiteral("TFormYwfjsqd"),
        QStringLiteral("TFormYwfshzb"),
        QStringLiteral("TFormYwfsqgb"),
        QStringLiteral("TFormYwfzjsb"),
        QStringLiteral("TFormZcddzd"),
        QStringLiteral("TFormZcghddzd"),
        QStringLiteral("TFormZcpcsyb"),
        QStringLiteral("TFormZlfytjb"),
        QStringLiteral("TFormZrGhddzd"),
        QStringLiteral("TFormZrddzd"),
        QStringLiteral("TFormcldjgjcao"),
        QStringLiteral("TFormclggfbhzb"),
        QStringLiteral("TFormcph"),
        QStringLiteral("TFormcsclhzb"),
        QStringLiteral("TFormjfkhzb"),
        QStringLiteral("TFormzchzb"),
        QStringLiteral("TFormzchzb1"),
        QStringLiteral("TKHCLHzb"),
        QStringLiteral("TKHFlmxz"),
        QStringLiteral("TKHZCmxz"),
        QStringLiteral("TKHslmxz"),
        QStringLiteral("TKHzcthmxz"),
        QStringLiteral("TKHzrghmxz"),
        QStringLiteral("TKHzrmxz"),
        QStringLiteral("TKhHzbzcth"),
        QStringLiteral("TKhHzbzrgh"),
        QStringLiteral("TinputClmc"),
        // The rent statements and their batch print.
        QStringLiteral("TFormPldy"),
        QStringLiteral("TFormZfqdC"),
        QStringLiteral("TFormZfqdCC"),
        QStringLiteral("TFormZfqdCD"),
        QStringLiteral("TFormZfqdCb"),
        QStringLiteral("TFormZfqdE"),
        QStringLiteral("TFormyZfjsmx"),
        QStringLiteral("TFormzfqdA"),
        QStringLiteral("TFormzfqdAA"),
        QStringLiteral("TFormzfqdB"),
        QStringLiteral("TFormzfqdF"),
        QStringLiteral("TFormzfqdG"),
        QStringLiteral("TFormzfqdJ"),
        QStringLiteral("TFormzfqdJJ"),
        QStringLiteral("TFormzfqdK"),
        QStringLiteral("TFormzfqdh"),
        QStringLiteral("TFormzfqdl"),
        QStringLiteral("TFromZczfQD"),
        // The navigation chart, "关于" and the backups.
        QStringLiteral("TFormDht"),
        QStringLiteral("TFormabout"),
        QStringLiteral("TFormbackup"),
        QStringLiteral("TFormbackupsingle"),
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
    if (reportWritingWindows().contains(windowClass))
        return WritingFamily::Report;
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
