#pragma once

#include "fieldtypes.h"
#include "gridcolumn.h"
#include "statementengine.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class RemoteConnection;
struct CompanySettings;

// A field of the window table `MemZfd`: its name, type and, for a text, its size in GBK
// bytes (a longer text is cut) or, for a number, its decimal places; what a figure stands for,
// which alone gives its format.
struct TableField {
    QString name;
    FieldType type = FieldType::Text;
    int size = 20; // or scale
    Figure figure = Figure::None;
};

// An engine as a statement window drives it: the frame's calls on `engine`, and the few
// inputs and outputs only some methods have (empty where the engine has none).
struct StatementEngineParts {
    std::unique_ptr<StatementEngine> engine;
    std::function<QString()> summary;             // the summary text under the grid
    std::function<void(int)> deductExcessReturns; // "多还材料倒扣租费", 1 on
    std::function<void(int)> minLeaseDays;        // 0: no minimum
    // Columns the window adds when it is created, after its fixed ones, each with a footer
    // summing it: their fields and captions.
    std::function<QList<std::pair<TableField, QString>>()> addedColumns;
};

using EngineFactory =
    std::function<StatementEngineParts(RemoteConnection &, const CompanySettings &)>;

// A band is a caption over a run of the grid's columns; a plain grid has one band without
// caption.
struct GridBand {
    QString caption;
    QList<GridColumn> columns;
};

// A footer under a column: the sum of a field of the table, shown as the field shows its
// figures, or without a field the number of rows; either after its label ("期数：").
struct GridFooter {
    QString column; // the field of the column it stands under
    QString sumField;
    QString label = {};
};

// What "打印" does around the engine's preview.
enum class PrintVariant {
    Plain,            // an error goes to the program's general error handling
    ErrorInBox,       // an error's text is shown in a plain message box
    DisabledMeanwhile // "打印" is disabled while the preview runs, enabled again after
};

// A command that opens the window (its id in the menu table, which holds its caption), with
// the caption it gives the window and whether it shows the minimum lease days box (the two
// commands of one window configure it).
struct StatementCommand {
    QString id;
    QString windowCaption;
    bool minLeaseDaysShown = false;
};

// One statement window: everything that sets it apart from the others. The windows have no
// code of their own; this row is the whole of their difference.
struct StatementWindowSpec {
    QString windowClass;
    QList<StatementCommand> commands;
    EngineFactory engine;
    bool banded = false;
    QList<GridBand> bands;
    QList<GridFooter> footers;
    QList<TableField> fields;
    QString sortField; // rows shown sorted by this field (ascending), else in the engine's order
    QString remark;    // a red note beside the buttons
    QString gridNote;  // a note above the grid
    bool minLeaseDays = false;    // the box "最小出租天数"
    bool deductExcessBox = false; // the check box "多还材料倒扣租费"
    PrintVariant print = PrintVariant::Plain;
    QString runCaption = QStringLiteral("结算");
    QString startCaption = QStringLiteral("开始时间");
    QString endCaption = QStringLiteral("结束时间");
    bool wholeMonth = false; // the period starts as the current month, else to today
    // The grid printer's report that prints the grid when the engine's template is missing;
    // empty: the missing template is reported.
    QString gridPrintName;
};

// The statement windows, in the order of their menu commands.
const QList<StatementWindowSpec> &statementWindows();
// The row of a window class, null when there is none.
const StatementWindowSpec *statementWindow(const QString &windowClass);
