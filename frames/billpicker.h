#pragma once

#include "pickerdialog.h"

#include <QDate>

class QButtonGroup;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class Tdata;

// What the bill pickers share: the list of the calling window's own kind of bill, narrowed by
// operator ("本人", "全部") and date ("当天", "本月", "本年", "全部"), and the quick locate by
// number. The caller hands the SQL texts; the picker binds every value. Patterns are LIKE
// patterns with '\' as escape character, so each LIKE of a caller's text is written
// `like :param escape '\'` (SearchPattern::escapeClause()).
//
// ListSql takes three parameters, by position: the operator pattern (against the maker `kpr`),
// the start and the end date. NumberSql takes one: the number pattern. AdvancedSql, on pickers
// laid out in pages, takes by name `kssj` and `jssj` (dates) and the patterns `_htbh`,
// `_gcmc`, `_khqc`, `_lxr`; DateSql, which may stay empty, takes `kssj` and `jssj` and serves an
// advanced search with all four texts empty.
class BillPickerBase : public PickerDialog
{
    Q_OBJECT
public:
    enum class Mode { None = 0, List = 1, Search = 2 };

    QString ListSql;
    QString NumberSql;
    QString AdvancedSql;
    QString DateSql;
    int SelectedDjBh = 0;

    Query &ADO_mx() { return query(); }
    Mode mode() const { return m_mode; }

    QButtonGroup *rgOperator = nullptr; // "本人", "全部"
    QButtonGroup *rgDate = nullptr;     // "当天", "本月", "本年", "全部"
    QLineEdit *EditNumber = nullptr;    // the quick locate's number
    QPushButton *btnNumberFind = nullptr;

    // The advanced search, on pickers laid out in pages.
    QLineEdit *EditHtbh = nullptr; // "合同编号"
    QLineEdit *EditKhqc = nullptr; // "客户名称"
    QLineEdit *EditGcmc = nullptr; // "工程名称"
    QLineEdit *EditLxr = nullptr;  // "联系人"
    QDateEdit *DateStart = nullptr;
    QDateEdit *DateEnd = nullptr;
    QPushButton *btnAdvancedFind = nullptr;

    // The first opening, as every caller does it after filling the texts: the operator's own
    // bills of today, the groups' first items.
    void OpenList();
    // Puts the grid on a bill when the list holds it.
    void LocateBill(int djBh);
    // A click on an item of either group: back to the list with both groups' choices; the
    // item already applied changes nothing.
    void OperatorClick();
    void DateClick();
    // Lists what the number text finds for the edit's text; an empty edit does nothing.
    void NumberFindClick();
    // Lists what the advanced text finds within the dates; a start after the end is refused.
    void AdvancedFindClick();

    // The start and end of a date item, and the maker pattern of an operator item.
    std::pair<QDate, QDate> dateRange(int item, const QDate &today) const;
    QString operatorPattern(int item) const;

protected:
    // `allEndsToday`: "全部" lists the bills up to today rather than every date.
    BillPickerBase(Tdata &data, const QList<GridColumn> &columns, bool allEndsToday,
                   QWidget *parent);

    bool takeCurrentRow() override;
    void clearResult() override;

    QGroupBox *operatorBox() const { return m_operatorBox; }
    QGroupBox *dateBox() const { return m_dateBox; }
    // The pages "查询" (both groups), "高级查询" and "快速单据定位" (the number box under
    // `numberCaption`; Enter in it runs the number search) above the list.
    void layOutPages(const QString &numberCaption);
    // Both groups above the list, the dates first, and the number box below it.
    void layOutGroupsOnTop(const QString &numberCaption);
    // The first day of "全部" in the date group.
    void setAllStart(const QDate &start) { m_allStart = start; }
    // The list's key column: the chosen row's key goes to SelectedDjBh.
    void setKeyField(const QString &field) { m_keyField = field; }
    const QString &keyField() const { return m_keyField; }
    // Loads `sql` into the query, binds `values` by name (names the text lacks are skipped),
    // opens it and takes `mode`.
    void run(const QString &sql, const QList<std::pair<QString, QVariant>> &values, Mode mode);

private:
    void applyList();

    Tdata &m_data;
    QGroupBox *m_operatorBox = nullptr;
    QGroupBox *m_dateBox = nullptr;
    bool m_allEndsToday;
    QDate m_allStart{1900, 1, 1};
    QString m_keyField = QStringLiteral("dj_bh");
    Mode m_mode = Mode::None;
    int m_operatorItem = 0;
    int m_dateItem = 0;
};

// The bill picker of the customer bills ("选单"): the list, the advanced search by contract,
// customer, project and contact within dates, and the quick locate. Every text returns `djbh`,
// `rq`, `kpr`, `htbh`, `khmc`, `gcmc` and `dj_bh`.
class TFormSelectDjbh : public BillPickerBase
{
    Q_OBJECT
public:
    explicit TFormSelectDjbh(Tdata &data, QWidget *parent = nullptr);
};

// The bill picker of the warehouse bills, transfer and stock count ("选单"). Its texts return
// `djbh`, `rq`, `kpr`, `ckmc`, `jsr`, `bz` and `dj_bh`.
class TFormSelect_Ck_DJ : public BillPickerBase
{
    Q_OBJECT
public:
    explicit TFormSelect_Ck_DJ(Tdata &data, QWidget *parent = nullptr);
};
