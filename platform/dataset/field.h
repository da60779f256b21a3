#pragma once

#include "decimal.h"
#include "fieldtypes.h"
#include "figure.h"
#include "listeners.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Column;
class DataSet;

// One field of a data set: what it holds, how windows show it, and typed access
// to its value in the data set's current record (or the record a view or a filter
// is reading). Null stays apart from 0 and from empty text: isNull() tells them
// apart while the as...() readers give 0, empty text, an invalid date or false.
class Field
{
public:
    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    // How a lookup field finds its value: the record of `list` whose `listKeyFields`
    // equal this record's `keyFields` gives `resultField`.
    struct Lookup {
        QStringList keyFields;
        DataSet *list = nullptr;
        QStringList listKeyFields;
        QString resultField;
    };

    DataSet *dataSet() const { return m_owner; }
    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    int index() const { return m_index; }
    int scale() const { return m_scale; } // decimal places of a Decimal field
    int size() const { return m_size; }   // longest text in GBK bytes; 0 = no limit
    // What the operator is told of a text longer than `maxBytes` GBK bytes for the field
    // captioned `caption`: every box, grid and record window says it in these words.
    static QString tooLongMessage(const QString &caption, int maxBytes);
    const Lookup &lookup() const { return m_lookup; }

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString &label) { m_label = label; }
    int displayWidth() const;
    void setDisplayWidth(int characters) { m_displayWidth = characters; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    bool currency() const { return m_currency; }
    void setCurrency(bool currency) { m_currency = currency; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool required() const { return m_required; }
    void setRequired(bool required) { m_required = required; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment; }
    // What the field's figure stands for, as its column declares it (figure.h).
    Figure figure() const { return m_figure; }
    void setFigure(Figure figure) { m_figure = figure; }
    // Whether this is a text field holding the text of a figure of its kind (not a day).
    bool holdsFigureText() const;
    // The figure such a text holds; none for another field, or a text that is no number.
    std::optional<Decimal> figureOfText() const;
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Texts of true and false, "是;否" for example.
    QString booleanTexts() const { return m_booleanTexts; }
    void setBooleanTexts(const QString &texts) { m_booleanTexts = texts; }

    bool isNull() const;
    QVariant value() const;
    QVariant oldValue() const; // the stored value while the record is being edited
    qint64 asInteger() const;
    Decimal asDecimal() const;
    Money asMoney() const;
    double asFloat() const;
    QString asString() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    // Text of the value without copying it where the data set holds it as text;
    // otherwise the text is put into `holder`. Valid until the data set changes.
    QStringView textView(QString &holder) const;

    QString displayText() const; // under shownFormat()
    // The pattern displayText() shows the value in: its figure's kind's (figureformat.h) where
    // it holds one; else the display format, else the currency's or money's own; empty where it
    // shows the value's general text.
    QString shownFormat() const;
    // A number of this field as its cells show it (`value` rounded as displayText() rounds
    // it): what a total of the shown figures adds up.
    Decimal shownNumber(const Decimal &value) const;
    QString editText() const; // what an editor starts from

    // Writers need the data set in edit or insert state, except for calculated
    // fields while the data set asks for their values.
    void setValue(const QVariant &value);
    void clear() { setValue(QVariant()); }
    void setInteger(qint64 value) { setValue(QVariant::fromValue(value)); }
    void setDecimal(const Decimal &value) { setValue(QVariant::fromValue(value)); }
    void setMoney(Money value) { setValue(QVariant::fromValue(value)); }
    void setFloat(double value) { setValue(QVariant::fromValue(value)); }
    void setString(const QString &value) { setValue(QVariant::fromValue(value)); }
    void setDate(const QDate &value) { setValue(value.isValid() ? QVariant(value) : QVariant()); }
    void setDateTime(const QDateTime &value);
    void setBoolean(bool value) { setValue(QVariant::fromValue(value)); }
    void setText(const QString &text); // as typed into an editor

    // The value is about to change to the second argument; throw to refuse it.
    Listeners<Field &, const QVariant &> validating;
    // The value changed.
    Listeners<Field &> changed;

private:
    friend class DataSet;
    Field(DataSet *owner, const QString &name, FieldType type, FieldKind kind, int scaleOrSize);

    const Column *directColumn(int &position) const;
    bool holdsNumber() const;
    QVariant converted(const QVariant &value) const;
    // The conversion's result; its refusal rethrown with this field's name.
    template <typename Conversion> QVariant namingField(Conversion conversion) const;

    DataSet *m_owner;
    QString m_name;
    FieldType m_type;
    FieldKind m_kind;
    int m_scale = 0;
    int m_size = 0;
    int m_index = -1;
    int m_slot = -1;       // the column of a data field, the calculated value of the others
    bool m_defined = true; // made by the program rather than from a query's columns
    Lookup m_lookup;
    QString m_label;
    int m_displayWidth = 0;
    QString m_displayFormat;
    bool m_currency = false;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    Qt::Alignment m_alignment;
    Figure m_figure = Figure::None;
    int m_tag = 0;
    QString m_booleanTexts = QStringLiteral("True;False");
};
