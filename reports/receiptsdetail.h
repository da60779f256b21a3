#pragma once

#include "reportwindow.h"

class QComboBox;
class RemoteConnection;

// "收、付款明细": the customer receipts and payments of all contracts within a period,
// optionally of one kind, one payment method and one direction, with the net of money in
// less money out under the amounts.
namespace receiptsdetail
{

// The kinds of payment in the order of their codes 1 to 10.
const QStringList &kindNames();

// Every payment method, those marked deletable too, by key: their names and `sffs.bh`.
struct PaymentMethods {
    QStringList names;
    QList<int> keys;
};
PaymentMethods paymentMethods(RemoteConnection &connection);

struct Filter {
    QDate start, end;
    int kind = 0;      // `fy_lx`; 0 every kind
    int method = 0;    // `sffs.bh`; 0 every method
    int direction = 0; // `szfs` 1 money in, 2 money out; 0 both
};

BoundStatement statement(const Filter &filter);

} // namespace receiptsdetail

class TFormKHSfkmxz : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormKHSfkmxz(Tdata &data, QWidget *parent = nullptr);

    QComboBox *ComboBox1 = nullptr; // "缴费类型"
    QComboBox *ComboBox2 = nullptr; // "缴费方式"
    QComboBox *cbb1 = nullptr;      // "收支类型"

    // The footers as the grid shows them: the caption, the count and the net amount.
    QStringList FooterTexts() const;

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    void resultShown() override;

private:
    QList<int> m_methodKeys; // beside the method box's entries after "全部"
    QString m_shownKind, m_shownMethod;
};
