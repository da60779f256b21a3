#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>

class DataSet;
class Field;

// The key a lookup control holds: null (an invalid or null QVariant) when none.
// Numbers of any type compare by value; values that cannot be compared count
// as different.
bool LookupKeysEqual(const QVariant &a, const QVariant &b);

// The base of the data-aware lookup controls. It keeps a key value, writes it
// into a field of one data set (the data source) and shows the record of
// another data set (the list source) whose key field holds that key.
//
// When the data field is a lookup field of its data set, the control is in
// lookup mode: the key is written into the lookup's key field, and the list
// data set, its key field and the shown field come from the lookup.
//
// Both data sets are followed as they open, close, move and change; a data
// set that is destroyed is forgotten. Settings that contradict each other
// are refused with a DataSetError.
class TQLDBLookupControl : public QWidget
{
    Q_OBJECT

public:
    explicit TQLDBLookupControl(QWidget *parent = nullptr);
    ~TQLDBLookupControl() override;

    // ---- what the control edits
    DataSet *DataSource() const { return m_dataSource; }
    void SetDataSource(DataSet *dataSet);
    QString DataField() const { return m_dataFieldName; }
    void SetDataField(const QString &name);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);

    // ---- where the choices come from
    // The list data set as set; in lookup mode the lookup's list (read only).
    DataSet *ListSource() const;
    void SetListSource(DataSet *dataSet);
    QString KeyField() const { return m_keyFieldName; }
    void SetKeyField(const QString &name);
    // Names of the fields shown, separated by ";".
    QString ListField() const { return m_listFieldName; }
    void SetListField(const QString &names);
    int ListFieldIndex() const { return m_listFieldIndex; }
    void SetListFieldIndex(int index);

    // ---- the key
    QVariant KeyValue() const { return m_keyValue; }
    // Shows the record of `value` without writing the data field.
    void SetKeyValue(const QVariant &value);
    // Takes `value` as the operator's choice: written into the data field
    // (in lookup mode its key field) when there is one, else only shown.
    virtual void SelectKeyValue(const QVariant &value);

    // ---- as resolved
    Field *GetDataField() const { return m_dataField; }
    Field *MasterField() const { return m_masterField; }
    Field *GetKeyField() const { return m_keyField; }
    Field *DisplayField() const { return m_displayField; }
    const QList<Field *> &ListFields() const { return m_listFields; }
    bool ListActive() const { return m_listActive; }
    bool LookupMode() const { return m_lookupMode; }
    bool HasFocus() const { return m_hasFocus; }
    QString TypedText() const { return m_typedText; }

    // The operator changed the key (after SelectKeyValue).
    std::function<void(TQLDBLookupControl &)> OnClick;

protected:
    virtual bool CanModify() const;
    // Border height and width together (both sides) and one line of text.
    virtual int GetBorderSize() const;
    virtual int GetTextHeight() const;
    virtual void KeyValueChanged();
    virtual void ListLinkDataChanged();
    // Moves the list data set to the record of the key; false when there is
    // none (errors count as not found).
    virtual bool LocateKey();
    // Type-ahead: finds the entry whose shown text starts with what was typed.
    virtual void ProcessSearchKey(QChar key);
    virtual void UpdateDataFields();
    virtual void UpdateListFields();
    // The data set the list read was destroyed; the list is inactive now.
    virtual void ListSourceDestroyed();

    // The data set the list reads: the list source, or in lookup mode the
    // lookup's list.
    DataSet *ListDataSet() const;
    void SetTypedText(const QString &text) { m_typedText = text; }
    // Runs an operator's action: a refusal of the data set is shown in a
    // message box instead of leaving the event handler.
    bool Guarded(const std::function<void()> &action);

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void SetHasFocus(bool focused);

private:
    class TDataSourceLink;
    class TListSourceLink;
    friend class TDataSourceLink;
    friend class TListSourceLink;

    void DataLinkRecordChanged();
    void DataSourceDestroyed();
    void SetLookupMode(bool on);
    void CheckNotCircular() const;
    bool DataLinkEdit();

    std::unique_ptr<TDataSourceLink> m_dataLink;
    std::unique_ptr<TListSourceLink> m_listLink;
    DataSet *m_dataSource = nullptr;
    DataSet *m_listSource = nullptr;
    QString m_dataFieldName;
    QString m_keyFieldName;
    QString m_listFieldName;
    int m_listFieldIndex = 0;
    bool m_readOnly = false;

    Field *m_dataField = nullptr;
    Field *m_masterField = nullptr;
    Field *m_keyField = nullptr;
    Field *m_displayField = nullptr;
    QList<Field *> m_listFields;
    bool m_listActive = false;
    bool m_lookupMode = false;
    bool m_hasFocus = false;

    QVariant m_keyValue;
    QString m_typedText;
    qint64 m_lastTypedAt = 0; // ms since the epoch, by the program's clock
};
