/*
 * Shows a TemplateEditor's template as an editable Qt table. Row and column counts, texts,
 * resolved styles and band kinds are read from the editor on every call, so the model keeps no
 * state of its own. The owner must call reload() after structural edits and cellChanged() after a
 * single-cell edit made elsewhere. Edits made in the view go to the editor through setData(),
 * which then emits edited().
 */
#include "designgridmodel.h"

#include "reportfonts.h"
#include "templateeditor.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace
{

// A light tint per kind of band, so the bands stand apart in the grid.
QColor bandTint(BandKind kind)
{
    // Each enumerator returns directly, and the white after the switch covers a value outside the
    // enum.
    switch (kind) {
    case BandKind::Title:
        return QColor(0xFFF4E0);
    case BandKind::PageHeader:
        return QColor(0xE8F0FF);
    case BandKind::GroupHeader:
        return QColor(0xEAF7EA);
    case BandKind::Detail:
        return QColor(0xFFFFFF);
    case BandKind::GroupFooter:
        return QColor(0xEAF7EA);
    case BandKind::Summary:
        return QColor(0xFFF0F0);
    case BandKind::PageFooter:
        return QColor(0xE8F0FF);
    }
    return Qt::white;
}

// Column letters counted bijectively in base 26, as in spreadsheets: column 0 gives n=1 and "A",
// column 25 gives "Z", and column 26 gives n=27, which yields "A" and then n=1 yields "A" again,
// so "AA".
QString columnName(int column)
{
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

} // namespace

DesignGridModel::DesignGridModel(TemplateEditor &editor, QObject *parent)
    : QAbstractTableModel(parent), m_editor(editor)
{
}

void DesignGridModel::reload()
{
    // Nothing is held between these two calls, because the data lives in the editor. The reset
    // only makes views requery counts, texts and spans.
    beginResetModel();
    endResetModel();
}

void DesignGridModel::cellChanged(int row, int column)
{
    emit dataChanged(index(row, column), index(row, column));
}

int DesignGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_editor.rowCount();
}

int DesignGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_editor.columnCount();
}

QVariant DesignGridModel::data(const QModelIndex &index, int role) const
{
    // A cell hidden under a merged neighbour answers no role at all, so it shows no text and no
    // tint.
    if (!index.isValid() || m_editor.isCovered(index.row(), index.column()))
        return {};
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_editor.cellText(row, column);
    case Qt::FontRole: {
        CellStyle style = m_editor.resolvedStyle(row, column);
        style.size = std::clamp(style.size, 8.0, 16.0); // the grid is for editing, not a page
        return reportfonts::font(style);
    }
    case Qt::TextAlignmentRole:
        return int(m_editor.resolvedStyle(row, column).align);
    case Qt::ForegroundRole:
        return QBrush(m_editor.resolvedStyle(row, column).color);
    case Qt::BackgroundRole: {
        const QColor fill = m_editor.resolvedStyle(row, column).fill;
        // A cell without a fill of its own takes the tint of the band its row belongs to.
        const BandKind kind = m_editor.band(m_editor.rowRef(row).band).kind;
        return QBrush(fill.isValid() ? fill : bandTint(kind));
    }
    case Qt::ToolTipRole:
        return m_editor.cellText(row, column);
    default:
        return {};
    }
}

bool DesignGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The edit goes straight to the editor. dataChanged repaints the cell, and edited() lets
    // listeners respond to a change made from the grid.
    m_editor.setCellText(index.row(), index.column(), value.toString());
    emit dataChanged(index, index);
    emit edited();
    return true;
}

Qt::ItemFlags DesignGridModel::flags(const QModelIndex &index) const
{
    // Every cell is offered for editing, with the base flags kept.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant DesignGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return QStringLiteral("%1 (%2)")
            .arg(columnName(section))
            .arg(m_editor.reportTemplate().columns.at(section));
    const TemplateEditor::RowRef ref = m_editor.rowRef(section);
    const Band &band = m_editor.band(ref.band);
    QString name = bandkind::caption(band.kind);
    if (band.kind == BandKind::Detail)
        name += QStringLiteral("(%1)").arg(band.dataSet);
    // Rows are numbered within their band starting from 1: the second row of a detail band shows
    // its caption, then its data set in parentheses, then " 2".
    return QStringLiteral("%1 %2").arg(name).arg(ref.row + 1);
}
