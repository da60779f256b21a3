/*
 * Implements a data-aware lookup widget that holds a key value, writes it into a field of one data
 * set and finds the matching record of a list data set. Two link objects follow the data source
 * and the list data set. When a data set opens or closes, its link has the fields resolved again.
 * Any other news while it is open only rereads the key or reports the list change.
 * UpdateDataFields resolves the data field and its master field, then switches lookup mode, which
 * can replace the list data set and key field name before UpdateListFields resolves the key, shown
 * and display fields. The key flows in from the master field through SetKeyValue and back out
 * through SelectKeyValue, and type-ahead builds up typed characters and locates them in the list.
 */
#include "lookupcontrol.h"

#include "clock.h"
#include "dataset.h"
#include "dataseterror.h"
#include "datasetview.h"
#include "field.h"
#include "fieldvalue.h"
#include "messages.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace
{

// The messages a form designer saw; kept in the words the programmers know.
const char *const circularLinkText = "Circular datalinks are not allowed";
const char *const lookupDefinedText = "Property already defined by lookup field";

DataSetError FieldNotFound(const QString &name)
{
    return DataSetError(QStringLiteral("Field '%1' not found").arg(name));
}

// An invalid QVariant and a valid one holding a null both count as no key.
bool IsNull(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The list data set is the data source, or follows it as a detail.
bool IsLinkedTo(const DataSet *list, const DataSet *dataSource)
{
    // Walks from the list up its chain of masters and stops at the first null master. A null data
    // source is never linked, and a list without a master is linked only when it is the data
    // source itself.
    for (const DataSet *d = list; d && dataSource; d = d->masterSource())
        if (d == dataSource)
            return true;
    return false;
}

} // namespace

// Two nulls are equal; a null and a value are not. A string only equals a string, compared as
// text, so "5" and the number 5 differ. When fieldvalue::toNumber gives a number for both, they
// compare by value, so an int 5 equals a double 5.0; otherwise QVariant's own comparison decides.
bool LookupKeysEqual(const QVariant &a, const QVariant &b)
{
    if (IsNull(a) || IsNull(b))
        return IsNull(a) && IsNull(b);
    const bool textA = a.metaType().id() == QMetaType::QString;
    const bool textB = b.metaType().id() == QMetaType::QString;
    if (textA || textB)
        return textA && textB && a.toString() == b.toString();
    const auto numberA = fieldvalue::toNumber(a);
    const auto numberB = fieldvalue::toNumber(b);
    if (numberA && numberB)
        return *numberA == *numberB;
    return a == b;
}

// ---- the links ----

// Follows one data set for the control: whether it is open, and what it shows.
class LookupLinkBase : public DataSetView
{
public:
    // Detaching here keeps the data set from notifying a view that no longer exists.
    ~LookupLinkBase() override { SetDataSet(nullptr); }

    DataSet *dataSet() const { return m_dataSet; }
    bool active() const { return m_active; }

    // Detaches from the old data set before attaching to the new one, so the view is registered
    // with one data set at most. The active flag is read fresh, so the next notification is not
    // taken as an open or close.
    void SetDataSet(DataSet *dataSet)
    {
        if (dataSet == m_dataSet)
            return;
        if (m_dataSet)
            m_dataSet->detachView(this);
        m_dataSet = dataSet;
        if (m_dataSet)
            m_dataSet->attachView(this);
        m_active = m_dataSet && m_dataSet->active();
    }

protected:
    // Whether the data set opened or closed since the link last looked; news
    // missed while its controls were disabled arrives as a reset.
    bool ActiveChanged()
    {
        const bool now = m_dataSet && m_dataSet->active();
        if (now == m_active)
            return false;
        m_active = now;
        return true;
    }
    // Used when the data set announces its destruction, so no detachView call is made on it.
    void Forget()
    {
        m_dataSet = nullptr;
        m_active = false;
    }

private:
    DataSet *m_dataSet = nullptr;
    bool m_active = false;
};

// Passes data-source news to the control. A row change only counts when it is the current record,
// because only the current record's key is shown.
class TQLDBLookupControl::TDataSourceLink : public LookupLinkBase
{
public:
    explicit TDataSourceLink(TQLDBLookupControl &control) : m_control(control) {}

    void reset() override { Changed(); }
    void currentChanged(int) override { Changed(); }
    void rowChanged(int index) override
    {
        if (dataSet() && index == dataSet()->recNo())
            Changed();
    }
    // The key is a stored field: news of lookup lists does not touch it.
    void stateChanged() override { Changed(); }
    // Forgets first, so that the control's handling finds the link inactive and rereads a null
    // key.
    void dataSetDestroyed() override
    {
        Forget();
        m_control.DataSourceDestroyed();
    }

private:
    // Opening or closing needs the fields resolved again, which also rereads the key; other news
    // while open only rereads the key; news while closed is dropped.
    void Changed()
    {
        if (ActiveChanged())
            m_control.UpdateDataFields();
        else if (active())
            m_control.DataLinkRecordChanged();
    }

    TQLDBLookupControl &m_control;
};

// Every change of the list, including inserts and removals at any row, reaches the control.
class TQLDBLookupControl::TListSourceLink : public LookupLinkBase
{
public:
    explicit TListSourceLink(TQLDBLookupControl &control) : m_control(control) {}

    void reset() override { Changed(); }
    void rowInserted(int) override { Changed(); }
    void rowRemoved(int) override { Changed(); }
    void rowChanged(int) override { Changed(); }
    void valuesChanged() override { Changed(); }
    void currentChanged(int) override { Changed(); }
    void stateChanged() override { Changed(); }
    void dataSetDestroyed() override
    {
        Forget();
        m_control.ListSourceDestroyed();
    }

private:
    // Same rule as the data-source link: an open or close resolves the list fields again; other
    // news while open goes to ListLinkDataChanged.
    void Changed()
    {
        if (ActiveChanged())
            m_control.UpdateListFields();
        else if (active())
            m_control.ListLinkDataChanged();
    }

    TQLDBLookupControl &m_control;
};

// ---- the control ----

TQLDBLookupControl::TQLDBLookupControl(QWidget *parent)
    : QWidget(parent), m_dataLink(std::make_unique<TDataSourceLink>(*this)),
      m_listLink(std::make_unique<TListSourceLink>(*this))
{
    // Arrows and characters belong to the control, not to moving between
    // the window's controls.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
}

TQLDBLookupControl::~TQLDBLookupControl()
{
    // No callbacks into a half-destroyed control.
    m_dataLink->SetDataSet(nullptr);
    m_listLink->SetDataSet(nullptr);
}

// The new data set is stored and linked before the fields are resolved, so a DataSetError
// (circular link, field not found) is thrown with the new setting already in place.
void TQLDBLookupControl::SetDataSource(DataSet *dataSet)
{
    if (dataSet == m_dataSource)
        return;
    m_dataSource = dataSet;
    m_dataLink->SetDataSet(dataSet);
    UpdateDataFields();
}

void TQLDBLookupControl::SetDataField(const QString &name)
{
    if (name == m_dataFieldName)
        return;
    m_dataFieldName = name;
    UpdateDataFields();
}

// Only read when the operator edits, in DataLinkEdit and CanModify; nothing is redrawn here.
void TQLDBLookupControl::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
}

// In lookup mode this reports the lookup's list, not m_listSource.
DataSet *TQLDBLookupControl::ListSource() const
{
    return m_lookupMode ? ListDataSet() : m_listSource;
}

DataSet *TQLDBLookupControl::ListDataSet() const
{
    return m_listLink->dataSet();
}

// The lookup-mode check comes before the equality test, so even setting the current value throws
// while in lookup mode.
void TQLDBLookupControl::SetListSource(DataSet *dataSet)
{
    if (m_lookupMode)
        throw DataSetError(QString::fromLatin1(lookupDefinedText));
    if (dataSet == m_listSource)
        return;
    m_listSource = dataSet;
    m_listLink->SetDataSet(dataSet);
    UpdateListFields();
}

void TQLDBLookupControl::SetKeyField(const QString &name)
{
    if (m_lookupMode)
        throw DataSetError(QString::fromLatin1(lookupDefinedText));
    if (name == m_keyFieldName)
        return;
    m_keyFieldName = name;
    UpdateListFields();
}

void TQLDBLookupControl::SetListField(const QString &names)
{
    if (names == m_listFieldName)
        return;
    m_listFieldName = names;
    UpdateListFields();
}

// While the list is inactive the index is only stored; the next UpdateListFields picks it up.
void TQLDBLookupControl::SetListFieldIndex(int index)
{
    if (index == m_listFieldIndex)
        return;
    m_listFieldIndex = index;
    // Windows set the index before or after the names; either way it counts.
    if (m_listActive)
        UpdateListFields();
}

// ---- resolving the fields ----

void TQLDBLookupControl::CheckNotCircular() const
{
    // Checked only once the list is open. It throws when the list is the data source or has it as
    // a master anywhere above, for example list → master A → data source.
    if (m_listLink->active() && IsLinkedTo(ListDataSet(), m_dataSource))
        throw DataSetError(QString::fromLatin1(circularLinkText));
}

// A throw leaves both fields null but skips the lookup-mode switch and the key reread.
void TQLDBLookupControl::UpdateDataFields()
{
    m_dataField = nullptr;
    m_masterField = nullptr;
    if (m_dataLink->active() && !m_dataFieldName.isEmpty()) {
        CheckNotCircular();
        m_dataField = m_dataSource->findField(m_dataFieldName);
        if (!m_dataField)
            throw FieldNotFound(m_dataFieldName);
        if (m_dataField->isLookup()) {
            // The lookup's key field names are joined with ';', so keys A and B are looked up
            // under "A;B".
            const QString keys = m_dataField->lookup().keyFields.join(u';');
            m_masterField = m_dataSource->findField(keys);
            if (!m_masterField) {
                m_dataField = nullptr;
                throw FieldNotFound(keys);
            }
        } else {
            // A plain field holds the key itself.
            m_masterField = m_dataField;
        }
    }
    // Lookup mode is settled, and the list resolved, before the key is reread, so KeyValueChanged
    // sees the matching list.
    SetLookupMode(m_dataField && m_dataField->isLookup());
    DataLinkRecordChanged();
}

// Entering needs m_dataField set, because the list and key name come from its lookup. The list is
// resolved again only when the mode, list or key name differ, so choosing the same lookup field
// again does nothing. Leaving also clears m_listSource, so a list set before lookup mode is not
// restored.
void TQLDBLookupControl::SetLookupMode(bool on)
{
    if (on) {
        const Field::Lookup &lookup = m_dataField->lookup();
        const QString keyField = lookup.listKeyFields.join(u';');
        const bool changed =
            !m_lookupMode || ListDataSet() != lookup.list || m_keyFieldName != keyField;
        m_lookupMode = true;
        if (!changed)
            return;
        m_keyFieldName = keyField;
        m_listLink->SetDataSet(lookup.list);
        UpdateListFields();
    } else if (m_lookupMode) {
        // The lookup's list and key were never the window's own settings.
        m_lookupMode = false;
        m_keyFieldName.clear();
        m_listSource = nullptr;
        m_listLink->SetDataSet(nullptr);
        m_masterField = m_dataField;
        UpdateListFields();
    }
}

// Starts from an inactive, empty list, so an early return or a throw leaves no stale fields. The
// results are stored only after every name has resolved.
void TQLDBLookupControl::UpdateListFields()
{
    m_listActive = false;
    m_keyField = nullptr;
    m_displayField = nullptr;
    m_listFields.clear();
    DataSet *list = ListDataSet();
    if (!m_listLink->active() || m_keyFieldName.isEmpty())
        return;
    CheckNotCircular();
    Field *key = list->findField(m_keyFieldName);
    if (!key)
        throw FieldNotFound(m_keyFieldName);
    QList<Field *> fields;
    // Empty names are skipped, so "Name;;Code" gives two fields and "" gives none.
    for (const QString &name : m_listFieldName.split(u';', Qt::SkipEmptyParts)) {
        Field *f = list->findField(name);
        if (!f)
            throw FieldNotFound(objectName());
        fields.append(f);
    }
    Field *display = nullptr;
    // In lookup mode the lookup's result field is always shown, first unless already listed, and
    // ListFieldIndex is not used.
    if (m_lookupMode) {
        const QString resultName = m_dataField->lookup().resultField;
        display = list->findField(resultName);
        if (!display)
            throw FieldNotFound(resultName);
        if (!fields.contains(display))
            fields.prepend(display);
    } else {
        // With no list fields the key itself is shown. An out-of-range index falls back to the
        // first field, so index 3 or -1 with two fields gives the first.
        if (fields.isEmpty())
            fields.append(key);
        display = fields.value(m_listFieldIndex, fields.first());
    }
    m_keyField = key;
    m_listFields = fields;
    m_displayField = display;
    m_listActive = true;
}

// Leaving lookup mode drops the list the lookup supplied. The key reread then yields null, because
// the data link has already forgotten its data set.
void TQLDBLookupControl::DataSourceDestroyed()
{
    m_dataSource = nullptr;
    m_dataField = nullptr;
    m_masterField = nullptr;
    SetLookupMode(false);
    DataLinkRecordChanged();
}

// KeyValueChanged is called although the key is unchanged, so overrides can react to the list
// being gone; lookup mode is left as it is.
void TQLDBLookupControl::ListSourceDestroyed()
{
    m_listSource = nullptr;
    m_listActive = false;
    m_keyField = nullptr;
    m_displayField = nullptr;
    m_listFields.clear();
    KeyValueChanged();
}

// ---- the key ----

void TQLDBLookupControl::DataLinkRecordChanged()
{
    // The key is null when there is no master field or the data source is closed.
    const bool readable = m_masterField && m_dataLink->active();
    SetKeyValue(readable ? m_masterField->value() : QVariant());
}

void TQLDBLookupControl::SetKeyValue(const QVariant &value)
{
    // A key equal by LookupKeysEqual is not stored, so KeyValueChanged fires only on a real
    // change; 5 replaced by 5.0 keeps the stored 5.
    if (LookupKeysEqual(m_keyValue, value))
        return;
    m_keyValue = value;
    KeyValueChanged();
}

// Puts the master field's data set into edit only from Browse; other states are left alone. The
// result is whether it is editing afterwards. A read-only control or an unmodifiable data set
// gives false without touching it.
bool TQLDBLookupControl::DataLinkEdit()
{
    DataSet *ds = m_masterField ? m_masterField->dataSet() : nullptr;
    if (!ds || m_readOnly || !ds->canModify())
        return false;
    if (ds->state() == DataSetState::Browse)
        ds->edit();
    return ds->editing();
}

void TQLDBLookupControl::SelectKeyValue(const QVariant &value)
{
    if (m_masterField) {
        if (DataLinkEdit())
            m_masterField->setValue(IsNull(value) ? QVariant() : value);
    } else {
        // Without a data field the key lives only in the control.
        SetKeyValue(value);
    }
    update();
    // OnClick runs even when the edit was refused.
    if (OnClick)
        OnClick(*this);
}

bool TQLDBLookupControl::LocateKey()
{
    DataSet *list = ListDataSet();
    if (IsNull(m_keyValue) || !list || !list->active() || m_keyFieldName.isEmpty())
        return false;
    try {
        // A compound key name such as "A;B" takes its values from the key only when the key holds
        // a QVariantList; any other key is passed as one value.
        const bool several =
            m_keyFieldName.contains(u';') && m_keyValue.metaType().id() == QMetaType::QVariantList;
        return list->locate(m_keyFieldName,
                            several ? m_keyValue.toList() : QVariantList{m_keyValue});
    } catch (const DataSetError &) {
        return false;
    }
}

// With no data source the control may always choose, because only its own key changes. With one,
// it needs a writable master field in a modifiable data set.
bool TQLDBLookupControl::CanModify() const
{
    if (!m_listActive || m_readOnly)
        return false;
    if (!m_dataSource)
        return true;
    return m_masterField && !m_masterField->readOnly() && m_masterField->dataSet()->canModify();
}

int TQLDBLookupControl::GetBorderSize() const
{
    return 4;
}

int TQLDBLookupControl::GetTextHeight() const
{
    return fontMetrics().height();
}

// Empty hooks that overrides use to react to a new key or to list data changing while open.
void TQLDBLookupControl::KeyValueChanged() {}

void TQLDBLookupControl::ListLinkDataChanged() {}

// An error with an empty message is dropped without a message box; other exception types pass
// through.
bool TQLDBLookupControl::Guarded(const std::function<void()> &action)
{
    try {
        action();
        return true;
    } catch (const DataSetError &e) {
        if (!e.message().isEmpty())
            Messages::error(this, e.message());
        return false;
    }
}

// ---- type-ahead ----

void TQLDBLookupControl::ProcessSearchKey(QChar key)
{
    // Type-ahead works only when the display field is a Text field of kind Data.
    if (!m_displayField || m_displayField->type() != FieldType::Text ||
        m_displayField->kind() != FieldKind::Data)
        return;
    // Backspace and Escape clear the typed text rather than editing it.
    if (key == u'\b' || key == u'\x1b') {
        m_typedText.clear();
        return;
    }
    // Other control characters are ignored, as is typing while the control may not change the key.
    if (key < u' ' || !CanModify())
        return;
    // A pause between two keys starts a new word.
    const qint64 now = Clock::now().toMSecsSinceEpoch();
    // A gap of more than 2000 ms starts over: typing "a", pausing 3 s, then "b" searches for "b",
    // not "ab".
    if (now - m_lastTypedAt > 2000)
        m_typedText.clear();
    m_lastTypedAt = now;
    // At 32 characters, further keys are ignored.
    if (m_typedText.size() >= 32)
        return;
    const QString text = m_typedText + key;
    DataSet *list = ListDataSet();
    try {
        // On a hit the list's current record is the match, so its key field's value is selected.
        // On a miss the typed text stays as it was, and the key is dropped.
        if (list->locate(m_displayField->name(), {text}, {true, true})) {
            SelectKeyValue(m_keyField->value());
            m_typedText = text;
        }
    } catch (const DataSetError &) {
        m_typedText = text;
    }
}

// Printable characters are used by type-ahead and accepted. Backspace and Escape reset the search
// but still go on to QWidget, so the parent can also handle them.
void TQLDBLookupControl::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text.size() == 1 && (text[0] >= u' ' || text[0] == u'\b' || text[0] == u'\x1b')) {
        const QChar key = text[0];
        Guarded([&] { ProcessSearchKey(key); });
        if (key >= u' ') {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Gaining focus starts a fresh search; losing it keeps the text.
void TQLDBLookupControl::SetHasFocus(bool focused)
{
    if (focused)
        m_typedText.clear();
    m_hasFocus = focused;
    update();
}

void TQLDBLookupControl::focusInEvent(QFocusEvent *event)
{
    SetHasFocus(true);
    QWidget::focusInEvent(event);
}

void TQLDBLookupControl::focusOutEvent(QFocusEvent *event)
{
    SetHasFocus(false);
    QWidget::focusOutEvent(event);
}
