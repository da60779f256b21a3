#pragma once

#include "figure.h"
#include "reportdata.h"
#include "reporttemplate.h"
#include "templateeditor.h"

#include <QDialog>
#include <QTimer>
#include <functional>

class DesignGridModel;
class PageSetupWidget;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLabel;
class QPlainTextEdit;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class ReportPageView;

// The administrator's template designer: the bands' rows of cells in a grid with merges,
// the cell, band and page properties beside it, the fields of the current data sets and
// variables to drop into a cell, and a live preview filled from them. The file changes
// only on "保存", whole or not at all; closing without saving leaves it as it was.
class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const QString &fileName, const ReportTemplate &report, const ReportData &data,
                   QWidget *parent = nullptr);

    bool wasSaved() const { return m_saved; }
    ReportTemplate savedTemplate() const { return m_savedTemplate; }

    TemplateEditor &editor() { return m_editor; }
    QTableView *grid() const { return m_grid; }
    ReportPageView *preview() const { return m_preview; }
    QString widthWarning() const;
    // Where the template names what the report's data does not provide ("第 3 行第 2 列字段
    // “fyx”"), shown below the grid while it does, and asked about on saving.
    QStringList unknownFields() const;
    // Writes the template; refused, with a message, when a cell's text cannot be read back.
    bool save();
    // Brings the grid and the preview up to date after edits made through editor().
    void refresh();
    // The kind of figure a cell shows alone, as the report's data declares it: its kind
    // gives its format whatever the cell says, and the cell's format box shows the kind's.
    // None for a cell of text, of several parts, of a day, or of a field without a kind.
    Figure kindOf(int row, int column) const;
    // The format the cell panel shows for the current cell.
    QString shownFormat() const;
    // "恢复自带格式": the layout the program ships for this number, to be saved over the
    // site's; offered only for a number the program ships.
    bool restoreShipped();

public slots:
    void reject() override;

private:
    QString shippedFile() const;
    QWidget *buildCellPanel();
    QWidget *buildBandPanel();
    QWidget *buildFieldPanel();
    QWidget *buildPreviewPanel();
    void buildToolBar(QLayout *layout);

    void currentChanged();
    void showCurrentBand();
    void textEdited();
    void formatEdited();
    void bandDataEdited();
    void applyStyle(const std::function<void(StyleSpec &)> &change);
    void insertField(QTreeWidgetItem *item);
    void fillFields();

    void insertRow();
    void removeRow();
    void insertColumn();
    void removeColumn();
    void mergeCells();
    void unmergeCells();
    void addBand();
    void removeBand();

    void structureChanged();
    void contentChanged();
    void updatePreview();
    void updateTitle();

    QString m_fileName;
    const ReportData &m_data;
    TemplateEditor m_editor;
    ReportTemplate m_savedTemplate;
    bool m_saved = false;
    bool m_updating = false;

    DesignGridModel *m_model;
    QTableView *m_grid;
    QLabel *m_status;
    QLabel *m_widthWarning; // the columns are wider than the page
    QLabel *m_fieldWarning; // the template names fields the report does not provide
    // cell
    QPlainTextEdit *m_text;
    QComboBox *m_format;
    QFontComboBox *m_font;
    QDoubleSpinBox *m_size;
    QCheckBox *m_bold;
    QCheckBox *m_italic;
    QCheckBox *m_underline;
    QCheckBox *m_wrap;
    QCheckBox *m_shrink;
    QComboBox *m_align;
    QComboBox *m_valign;
    QList<QCheckBox *> m_borders; // left, top, right, bottom
    QDoubleSpinBox *m_rowHeight;
    QDoubleSpinBox *m_columnWidth;
    // band
    QLabel *m_bandName;
    QComboBox *m_dataSet;
    QComboBox *m_groupField;
    QComboBox *m_newBandKind;
    PageSetupWidget *m_page;
    QTreeWidget *m_fields;
    // preview
    ReportPageView *m_preview;
    QLabel *m_previewPage;
    QTimer m_previewTimer;
};
