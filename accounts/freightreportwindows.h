#pragma once

#include "query.h"
#include "reportwindow.h"

class QComboBox;

// "内部运费清单": the trips of one vehicle, or of every vehicle matched by a typed pattern, in a
// period.
class TFormNbyfmx : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormNbyfmx(Tdata &data, QWidget *parent = nullptr);

    // "车牌号": a plate typed (a pattern too) or picked from the fleet's plates, owners and
    // tonnages.
    QComboBox *cxLookupComboBox1 = nullptr;
    Query &ADO_nbyscl() { return m_vehicles; }

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
    std::optional<QString> ownCondition() override;

private:
    Query m_vehicles;
};

// "内部运费汇总表": per vehicle, what it earned on the material bills of a period, with its
// rewards and penalties, less its fees.
class TFormcph : public ReportWindow
{
    Q_OBJECT

public:
    explicit TFormcph(Tdata &data, QWidget *parent = nullptr);

protected:
    BoundStatement statement(const Conditions &conditions) const override;
    void handResult(Report &report) override;
};
