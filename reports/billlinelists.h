/*
 * Declares the report window for one BillLineList, which it holds by reference, so the list has to
 * outlive the window.
 */
#pragma once

#include "billlinelistqueries.h"
#include "reportwindow.h"

#include <QList>

class BillLineListWindow : public ReportWindow
{
    Q_OBJECT

public:
    BillLineListWindow(Tdata &data, const BillLineList &list, QWidget *parent = nullptr);

    const BillLineList &list() const { return m_list; }

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    void resultShown() override;

private:
    const BillLineList &m_list;
};
