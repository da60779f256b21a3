#pragma once

#include "billpicker.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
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

// The finder of a document window of the internal accounts: the owner's saved documents by
// operator and date, by number or, where the member has it, by contract, customer, project and
// contact. The owner makes it on its first "查询" and keeps it; it answers Picked (6) with the
// chosen row's key, NotPicked (7) when there is no row or its key is 0.
class AccountFinder : public BillPickerBase
{
    Q_OBJECT
public:
    AccountFinder(Tdata &data, const FinderMember &member, QWidget *parent);

    // The first list as the member's layout opens it; the text-and-dates boxes return to it.
    void Open();
    const FinderMember &member() const { return m_member; }
    // "查找" of the text-and-dates layout: the text as a part of the member's column, within
    // the dates; a start after the end is refused.
    void FindClick();
    QLineEdit *EditText = nullptr; // the text-and-dates layout's box

    // The chosen row's value of one of the member's result fields.
    QVariant chosen(const QString &field) const { return m_result.value(field); }

protected:
    bool takeCurrentRow() override;
    void clearResult() override;

private:
    void layOutTextAndDates();
    void runText(const QString &pattern, const QDate &start, const QDate &end);

    const FinderMember &m_member;
    QVariantMap m_result;
};
