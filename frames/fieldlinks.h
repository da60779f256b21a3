#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class DataSet;
class Field;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QWidget;

// Edits of a record window tied to fields of its one-row data set: each shows its field and
// writes what the operator enters into it, first putting the row in edit state through
// `beginEdit` (which may give a blank data set its row). The edits follow the data set when it
// opens, moves, posts, cancels or a field changes. A number is checked when its edit is left
// or the row is posted, not at each keystroke, so that "-" may start a negative amount; a
// refusal names the field by the caption beside its edit. An amount (a column of money of the
// row's `tables`, moneycolumn.h) shows with two decimals and its thousands grouped while the
// operator is elsewhere, and as the plain number in its edit; it is written rounded to the fen,
// as it shows.
class FieldLinks : public QObject
{
    Q_OBJECT
public:
    FieldLinks(DataSet &dataSet, const QStringList &tables, std::function<void()> beginEdit,
               QObject *parent = nullptr);

    // The edit of a field; one of money shows as an amount.
    QLineEdit *text(const QString &field, bool password = false);
    // The edit of an amount held in a field of another number type.
    QLineEdit *money(const QString &field);
    QLineEdit *display(const QString &field); // read only: lookup fields
    QDateEdit *date(const QString &field);
    // A list whose entry i stands for value `values[i]` (its index when `values` is empty).
    QComboBox *choice(const QString &field, const QStringList &items,
                      const QList<int> &values = {});
    // Gives a list made by choice() other entries, the field's value shown among them.
    void setChoices(QComboBox *box, const QStringList &items, const QList<int> &values);

    // The tables the row is read from, the first its own.
    const QStringList &tables() const { return m_tables; }
    // The row the edits show.
    const DataSet &dataSet() const { return m_dataSet; }
    // The linked edit of `field`, null when none.
    QWidget *editOf(const QString &field) const;
    void refresh();
    // Writes the numbers typed and not yet written; false when one was refused.
    bool commitTyped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Link {
        QString field;
        QWidget *widget;
        std::function<void()> show;
    };
    QLineEdit *lineEdit(const QString &field, bool password, bool money);
    QString shownIn(const QLineEdit *edit, const QString &field, bool money) const;
    bool showsMoney(const Field &field) const;
    static QString amount(const Field &field);
    bool write(QWidget *source, const QString &field, const QVariant &value);
    bool readsAsNumber(const QString &field, const QString &text) const;
    QString typedAmount(const QWidget *source, const Field &field, const QString &text) const;
    void typedNumber(QLineEdit *edit, const QString &field);
    bool commitTyped(QLineEdit *edit);

    DataSet &m_dataSet;
    QStringList m_tables; // the tables the row is read from
    std::function<void()> m_beginEdit;
    QList<Link> m_links;
    QHash<QComboBox *, std::shared_ptr<QList<int>>> m_choiceValues;
    bool m_writing = false;
    QWidget *m_source = nullptr;           // the edit being written, left as the operator has it
    QHash<QLineEdit *, QString> m_typed;   // number edits typed into and not yet written
    QHash<QLineEdit *, QVariant> m_before; // their fields' values before the typing began
    QHash<QObject *, std::function<void()>> m_lineShows; // line edits: how each is shown
    QSet<const QWidget *> m_moneyEdits;                  // edits that show their field as money
};
