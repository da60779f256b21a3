#pragma once

#include <QWidget>
#include <array>

class DataSet;
class QToolButton;

// The row of buttons that walks and edits a data set: first, prior, next, last, insert,
// delete, post, cancel and refresh, each with its hint. It asks nothing before deleting:
// the window's own before-delete rule does. A refused operation shows its message.
class TDataNavigator : public QWidget
{
    Q_OBJECT

public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Post, Cancel, Refresh, ButtonCount };

    explicit TDataNavigator(QWidget *parent = nullptr);

    DataSet *GetDataSet() const { return m_dataSet; }
    void SetDataSet(DataSet *dataSet);
    QToolButton *button(Button which) const { return m_buttons[which]; }
    void click(Button which);

private:
    DataSet *m_dataSet = nullptr;
    std::array<QToolButton *, ButtonCount> m_buttons{};
};
