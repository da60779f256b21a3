/*
 * Builds the frame that picker dialogs share: a search area, a read-only grid over the dialog's
 * query with insert and delete masked off, and pick and cancel buttons that never take Enter. Pick
 * and reject end the dialog. Pick ends with Picked only when takeCurrentRow succeeds on an open,
 * non-empty query; otherwise the result is cleared and it ends with NotPicked. Subclasses add
 * search rows, call followRows to tie the pick button to the rows, and run statements through
 * guarded, so a failure shows a message without closing the dialog.
 */
#include "pickerdialog.h"

#include "grid.h"
#include "gridcolumnsetup.h"
#include "gridfit.h"
#include "messages.h"
#include "remoteconnection.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

PickerDialog::PickerDialog(RemoteConnection &connection, const QString &caption,
                           const QString &okCaption, const QList<GridColumn> &columns,
                           QWidget *parent)
    : QDialog(parent), m_query(&connection)
{
    setWindowTitle(caption);
    resize(900, 480);
    m_query.setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    m_searchArea = new QVBoxLayout;
    layout->addLayout(m_searchArea);

    m_grid = new TQLDBGrid;
    m_grid->SetReadOnly(true);
    m_grid->SetOptionsEx((m_grid->OptionsEx() & ~(dgAllowDelete | dgAllowInsert)) | dgAutoWidth);
    m_grid->SetDataSet(&m_query);
    addGridColumns(*m_grid, columns);
    // Names, addresses and numbers differ in length from company to company: each list read
    // sizes the columns to what it holds.
    KeepColumnsFitted(*m_grid);
    // The filter watches the viewport rather than the grid, because a scroll area's mouse events
    // arrive at its viewport.
    m_grid->viewport()->installEventFilter(this);
    layout->addWidget(m_grid, 1);

    auto *buttons = m_buttons = new QHBoxLayout;
    m_ok = new QPushButton(okCaption);
    m_cancel = new QPushButton(QStringLiteral("取消"));
    // Enter belongs to the search edits; a pick is always a deliberate click.
    for (QPushButton *button : {m_ok, m_cancel})
        button->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &PickerDialog::Pick);
    connect(m_cancel, &QPushButton::clicked, this, &PickerDialog::reject);
}

void PickerDialog::Pick()
{
    // The query is checked before takeCurrentRow, so a subclass never reads a row of a closed or
    // empty list.
    if (m_query.active() && !m_query.isEmpty() && takeCurrentRow()) {
        done(Picked);
        return;
    }
    clearResult();
    done(NotPicked);
}

void PickerDialog::Reload()
{
    guarded([this] {
        // Closing first forces open to run the statement again instead of keeping the rows already
        // read.
        m_query.close();
        m_query.open();
    });
}

QLineEdit *PickerDialog::addSearchRow(const QString &caption, QPushButton *button)
{
    auto *row = new QHBoxLayout;
    auto *edit = new QLineEdit;
    button->setAutoDefault(false);
    row->addWidget(new QLabel(caption));
    row->addWidget(edit, 1);
    row->addWidget(button);
    m_searchArea->addLayout(row);
    // The button is not auto-default, so Enter in this edit clicks only this button and never
    // reaches the pick button.
    connect(edit, &QLineEdit::returnPressed, button, &QPushButton::click);
    return edit;
}

void PickerDialog::reject()
{
    clearResult();
    done(NotPicked);
}

void PickerDialog::followRows()
{
    m_query.events().afterOpen.add([this](DataSet &set) { m_ok->setEnabled(!set.isEmpty()); });
    m_query.events().afterClose.add([this](DataSet &) { m_ok->setEnabled(false); });
}

bool PickerDialog::guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const std::exception &e) {
        Messages::error(this, QString::fromStdString(e.what()));
        return false;
    }
}

// A double click anywhere in the grid picks, on the empty rows below the records too (nothing
// is picked there).
bool PickerDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Pick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
