#pragma once

#include "pickerdialog.h"

#include <QList>
#include <QStringList>

class Field;
class QLineEdit;
class Tdata;

// A lease date as the contract lists write it ("2012-03-01"); empty for none.
QString leaseDateText(const Field *date);
// A lease's start and end as the contract lists write them ("2012-03-01 - 2012-12-31"), and
// the length of their field.
QString leaseSpanText(const Field *start, const Field *end);
inline constexpr int LeaseSpanLength = 30;

// The single-contract picker ("合同") of the bill, statement and contract windows: contracts
// with their terms and an existing lessee, not deleted and not finally settled, lease-outs
// first, then by number; searched by customer, number, project and contact. A caller may
// restrict it once to one kind or one class, and every search keeps the restriction.
class TFormHtDialog : public PickerDialog
{
    Q_OBJECT
public:
    explicit TFormHtDialog(Tdata &data, QWidget *parent = nullptr);

    int HtBh = 0;
    QString Htbh;
    QString Khqc;
    int KhBh = 0;
    QString Khdm;
    QString Gcmc;
    QString Htlx; // "租出" or "转租"
    int Jsfs = 0;
    int SlClxt = 0;

    QLineEdit *EditKhmc = nullptr; // "客户名称"
    QLineEdit *EditHtbh = nullptr; // "合同编号"
    QLineEdit *EditGcmc = nullptr; // "工程名称"
    QLineEdit *EditLxr = nullptr;  // "联系人"
    QPushButton *btnFind = nullptr;
    QPushButton *btnRefresh = nullptr;
    Query &ADO_ht() { return query(); }

    // Only contracts of kind `htlx` (1 lease-out, 0 sublease) / of class `sbht` (1 material,
    // 2 equipment), now and after every search.
    void OpenForType(int htlx);
    void OpenForKind(int sbht);
    // "查找", or Enter in a search edit: the four texts, trimmed, as parts of the columns.
    void FindClick();
    // "刷新": the same list read again.
    void RefreshClick();

protected:
    bool takeCurrentRow() override;
    void clearResult() override;

private:
    enum class Restriction { None, Kind, Class };
    void restrict(Restriction restriction, int value);
    void openWith(const QStringList &patterns);

    Restriction m_restriction = Restriction::None;
    int m_restrictionValue = 0;
};

// The multi-select contract picker ("合同资料") of the arrears summary, the batch statements
// and the rent statistics: contracts not settled and not deleted, chosen with Ctrl, Shift and
// Ctrl+A. "选中" leaves the chosen contract numbers, in the order they were chosen, in the list
// the caller hands over (the main window's SelectedContracts).
class TFormMultiHtzl : public PickerDialog
{
    Q_OBJECT
public:
    static constexpr int Closed = 2; // the window's close box: the list is left as it was

    TFormMultiHtzl(Tdata &data, QStringList &selectedContracts, QWidget *parent = nullptr);

    QLineEdit *EditKhqc = nullptr; // "客户名称"
    QLineEdit *EditHtbh = nullptr; // "合同编号"
    QPushButton *btnFind = nullptr;
    Query &Query1() { return query(); }

    void FindClick();
    // Chooses the record at `row` as a click with `modifiers` would.
    void chooseRow(int row, Qt::KeyboardModifiers modifiers);
    void chooseAll();
    // The contract numbers chosen so far, in order.
    QStringList chosenNumbers();
    void CancelClick();
    void reject() override;

protected:
    bool takeCurrentRow() override;
    void clearResult() override {}
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openWith(const QString &htbhPattern, const QString &khqcPattern);
    qint64 keyAt(int row);

    QStringList &m_selected;
    QList<qint64> m_chosen; // ht_bh, in the order chosen
    int m_anchor = -1;
};
