#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

// One member of the finder family: what it shows and the statements it runs. Every text is a
// whole statement; its values are bound (see BillPickerBase for the parameters of each).
struct FinderMember {
    enum class Layout {
        Pages,       // "查询" (both groups), "高级查询" and "快速单据定位"
        GroupsOnTop, // both groups above the list, the number box below it
        // A text box (under `numberCaption`) and two date boxes above the list with "查找";
        // the first list reaches from `firstDaysBack` days before today to `firstDaysAhead`
        // days after it, "查找" from the start to the end date as shown. With a number search,
        // these lie on a page "查询" beside the page "快速单据定位".
        TextAndDates,
        // The whole list alone, read when the finder is made and again after a delete.
        WholeList,
    };
    const char *caption;
    Layout layout;
    const char *numberCaption;
    QList<std::pair<const char *, const char *>> columns; // field, caption
    const char *key;                                      // the chosen row's key
    QStringList resultFields;                             // more of the chosen row the owner reads
    QString list;
    QString number;
    QString advanced; // Pages only
    bool numberOnEnter;
    int firstDaysBack = 0;
    int firstDaysAhead = 0;
    // Every "查询" of the owner shows the first list again, not the list as it was left.
    bool firstListEveryTime = false;
    const char *okCaption = nullptr; // of the pick button; nullptr: the family's
};
