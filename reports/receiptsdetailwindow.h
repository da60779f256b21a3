#pragma once

#include "reportwindow.h"

class QComboBox;

// "收、付款明细" (receiptsdetail.h): the window with its kind, method and direction boxes.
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
