#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class Field;
class TQLAggregate;
class TQLColumn;
class TQLCustomDBGrid;
class TQLDBGridColumns;

// What a footer cell shows: nothing, the sum of a field, the number of
// records, a field of the current record, or a fixed text such as "合计：".
enum TFooterValueType { fvtNon, fvtSum, fvtCount, fvtFieldValue, fvtStaticText };
// How a column shows and edits its cells: as text, through a window's own control, or as a
// check box ticked when the field holds true or "1" (shown only; a click is the window's).
enum TControlType { ctDefault, ctCustomControl, ctCheckBox };
// The text editor's button: automatic (a list for lookup fields and pick
// lists), always an ellipsis, or none.
enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

// One footer cell of a column. Alignment, colour and font follow the column's
// field and the grid's footer settings until a window sets them.
class TQLColumnFooter
{
public:
    explicit TQLColumnFooter(TQLColumn *column);
    virtual ~TQLColumnFooter();
    TQLColumnFooter(const TQLColumnFooter &) = delete;
    TQLColumnFooter &operator=(const TQLColumnFooter &) = delete;

    TQLColumn *Column() const { return m_column; }

    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    bool AlignmentStored() const { return m_alignment.has_value(); }
    QColor Color() const;
    void SetColor(const QColor &color);
    bool ColorStored() const { return m_color.has_value(); }
    QFont Font() const;
    void SetFont(const QFont &font);
    QColor FontColor() const;
    void SetFontColor(const QColor &color);
    bool FontStored() const { return m_font.has_value() || m_fontColor.has_value(); }
    // Kept for the windows' settings; the footer is drawn on one line either way.
    bool EndEllipsis() const { return m_endEllipsis; }
    void SetEndEllipsis(bool on);
    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool on);

    // The field a sum or a field value comes from; empty: the column's own.
    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    const QString &Value() const { return m_value; }
    void SetValue(const QString &value);
    TFooterValueType ValueType() const { return m_valueType; }
    void SetValueType(TFooterValueType type);
    // The number pattern of a sum ("0.000") or a count ("期数：0"); empty: the field's own
    // display format, or the plain count.
    const QString &DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &pattern);

    // The grid's aggregate behind a sum or a count, or null.
    TQLAggregate *Aggregate() const { return m_aggregate; }
    void SetAggregate(TQLAggregate *aggregate) { m_aggregate = aggregate; }

    // Forgets the alignment, colour and font set, and takes the defaults again.
    virtual void FooterChanged();
    void Assign(const TQLColumnFooter &source);

private:
    void Changed(bool relink);

    TQLColumn *m_column;
    std::optional<Qt::Alignment> m_alignment;
    std::optional<QColor> m_color;
    std::optional<QFont> m_font;
    std::optional<QColor> m_fontColor;
    bool m_endEllipsis = false;
    bool m_wordWrap = false;
    QString m_fieldName;
    QString m_value;
    QString m_displayFormat;
    TFooterValueType m_valueType = fvtNon;
    TQLAggregate *m_aggregate = nullptr;
};

// Further footers of a column, for a footer row index above 0.
class TQLColumnFooters
{
public:
    explicit TQLColumnFooters(TQLColumn *column) : m_column(column) {}
    TQLColumnFooter *Add();
    int Count() const { return int(m_items.size()); }
    TQLColumnFooter *Items(int index) const { return m_items.at(std::size_t(index)).get(); }
    void Clear();

private:
    TQLColumn *m_column;
    std::vector<std::unique_ptr<TQLColumnFooter>> m_items;
};

// One grid column: a field of the grid's data set shown under a title, with
// its footer, its editor and its tab stop. Settings left unset follow the
// field (title, width, alignment) or the grid (colour, font).
class TQLColumn
{
public:
    explicit TQLColumn(TQLDBGridColumns *collection);
    virtual ~TQLColumn();
    TQLColumn(const TQLColumn &) = delete;
    TQLColumn &operator=(const TQLColumn &) = delete;

    TQLDBGridColumns *Collection() const { return m_collection; }
    TQLCustomDBGrid *Grid() const;
    int Index() const;

    const QString &FieldName() const { return m_fieldName; }
    void SetFieldName(const QString &name);
    // The column's field in the grid's data set, or null.
    Field *GetField() const;

    QString TitleCaption() const;
    void SetTitleCaption(const QString &caption);
    Qt::Alignment TitleAlignment() const { return m_titleAlignment; }
    void SetTitleAlignment(Qt::Alignment alignment);
    // Width in pixels, the grid line included; until set, from the field's
    // display width and the title.
    int Width() const;
    void SetWidth(int pixels);
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly);
    // Invalid until set: the grid's colour, or the alternate colour on odd rows.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &color);
    QFont Font() const;
    void SetFont(const QFont &font);
    QColor FontColor() const;
    void SetFontColor(const QColor &color);
    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment alignment);
    const QStringList &PickList() const { return m_pickList; }
    void SetPickList(const QStringList &items);
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TColumnButtonStyle style);

    TControlType ControlType() const { return m_controlType; }
    void SetControlType(TControlType type);
    QWidget *CustomControl() const { return m_customControl; }
    void SetCustomControl(QWidget *control);
    // A column edits through its control only when both are set.
    bool UsesCustomControl() const
    {
        return m_controlType == ctCustomControl && !m_customControl.isNull();
    }

    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop);

    TQLColumnFooter *Footer() const { return m_footer.get(); }
    TQLColumnFooters *Footers() const { return m_footers.get(); }

    // Copies the settings and the further footers.
    void Assign(const TQLColumn &source);
    bool Showing() const;
    // Something shown changed; `layout` when widths or the column set did.
    void Changed(bool layout = false);

protected:
    virtual void CreateFooter();
    virtual void CreateFooters();

private:
    friend class TQLDBGridColumns;
    friend class TQLCustomDBGrid;
    TQLDBGridColumns *m_collection;
    QString m_fieldName;
    std::optional<QString> m_title;
    Qt::Alignment m_titleAlignment = Qt::AlignLeft;
    std::optional<int> m_width;
    bool m_visible = true;
    bool m_readOnly = false;
    QColor m_color;
    std::optional<QFont> m_font;
    std::optional<QColor> m_fontColor;
    std::optional<Qt::Alignment> m_alignment;
    QStringList m_pickList;
    TColumnButtonStyle m_buttonStyle = cbsAuto;
    TControlType m_controlType = ctDefault;
    QPointer<QWidget> m_customControl;
    bool m_tabStop = true;
    std::unique_ptr<TQLColumnFooter> m_footer;
    std::unique_ptr<TQLColumnFooters> m_footers;
};

// The grid's columns, in display order.
class TQLDBGridColumns
{
public:
    explicit TQLDBGridColumns(TQLCustomDBGrid *grid) : m_grid(grid) {}
    TQLDBGridColumns(const TQLDBGridColumns &) = delete;
    TQLDBGridColumns &operator=(const TQLDBGridColumns &) = delete;

    TQLCustomDBGrid *Grid() const { return m_grid; }
    TQLColumn *Add();
    // A column for `fieldName` under `caption`, the way windows list their columns.
    TQLColumn *Add(const QString &fieldName, const QString &caption = QString(), int width = -1);
    TQLColumn *GetColumn(int index) const { return m_items.at(std::size_t(index)).get(); }
    TQLColumn *operator[](int index) const { return GetColumn(index); }
    int Count() const { return int(m_items.size()); }
    int IndexOf(const TQLColumn *column) const;
    void Delete(int index);
    void Clear();
    void Move(int from, int to);

private:
    TQLCustomDBGrid *m_grid;
    std::vector<std::unique_ptr<TQLColumn>> m_items;
};
