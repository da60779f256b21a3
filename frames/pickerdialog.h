#pragma once

#include "gridcolumn.h"
#include "query.h"

#include <QDialog>
#include <QList>
#include <functional>
#include <utility>

class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class RemoteConnection;
class TQLDBGrid;

// The frame every picker shares: a grid over one query of the connection, a pick and a cancel
// button. The picker answers through its result fields and the modal result: Picked (6) when
// the current row gives a record, NotPicked (7) otherwise, with the results cleared then. The
// grid only shows: it neither edits, inserts nor deletes, so a picker can never remove the
// record it lists.
class PickerDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int Picked = 6;
    static constexpr int NotPicked = 7;

    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }
    TQLDBGrid *grid() const { return m_grid; }
    Query &query() { return m_query; }

    // Reads the list again with its text and parameters, after its table changed.
    void Reload();

    // The pick button and a double click on the grid.
    void Pick();
    // "取消", Escape and the window frame: nothing picked.
    void reject() override;

protected:
    // `fieldsAndCaptions`: the grid's columns in order.
    PickerDialog(RemoteConnection &connection, const QString &caption, const QString &okCaption,
                 const QList<GridColumn> &columns, QWidget *parent);

    // Sets the results from the current row; false when the row gives no record.
    virtual bool takeCurrentRow() = 0;
    virtual void clearResult() = 0;

    // Where a picker puts its search fields, above the grid.
    QVBoxLayout *searchArea() const { return m_searchArea; }
    // A row "caption, edit, button" above the grid; Enter in the edit presses the button.
    QLineEdit *addSearchRow(const QString &caption, QPushButton *button);
    // The row of the pick and cancel buttons, for further commands.
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // The pick button is usable only while the list holds a record.
    void followRows();
    // Runs `action`, showing a failing statement's text; the dialog stays open.
    bool guarded(const std::function<void()> &action);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Query m_query;
    QVBoxLayout *m_searchArea = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    TQLDBGrid *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};
