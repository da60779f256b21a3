/*
 * Declares the report window for one AssetList, which it holds by reference, so the list has to
 * outlive the window.
 */
#pragma once

#include "assetlistqueries.h"
#include "reportwindow.h"

#include <QList>

class AssetListWindow : public ReportWindow
{
    Q_OBJECT

public:
    AssetListWindow(Tdata &data, const AssetList &list, QWidget *parent = nullptr);

    const AssetList &list() const { return m_list; }

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    void resultShown() override;

private:
    const AssetList &m_list;
};
