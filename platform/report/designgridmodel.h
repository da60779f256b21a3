#pragma once

#include <QAbstractTableModel>

class TemplateEditor;

// The designer's grid: every band's rows by the template's columns, the band named in the
// row headers, cells shown in their font, alignment and colours.
class DesignGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DesignGridModel(TemplateEditor &editor, QObject *parent = nullptr);

    // After an edit that changed rows, columns, bands or merges.
    void reload();
    void cellChanged(int row, int column);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void edited();

private:
    TemplateEditor &m_editor;
};
