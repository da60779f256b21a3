#pragma once

#include <QFlags>

// The commands a report preview offers. The shared report holds one set; the bill windows
// preview with the set that has no "print" (printing the current page stays).
enum class PreviewButton : unsigned {
    Open = 0x1,
    Save = 0x2,
    PageSetup = 0x4,
    ApplyEdit = 0x8,
    ExportSpreadsheet = 0x10,
    Print = 0x20,
    PrintCurrentPage = 0x40,
    Cancel = 0x80,
    PageSize = 0x100,
    ZoomIn = 0x200,
    ZoomOut = 0x400,
    First = 0x800,
    Prior = 0x1000,
    Next = 0x2000,
    Last = 0x4000,
};
Q_DECLARE_FLAGS(PreviewButtons, PreviewButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(PreviewButtons)

namespace previewbuttons
{

constexpr PreviewButtons all()
{
    return PreviewButtons::fromInt(0x7FFF);
}

constexpr PreviewButtons withoutPrint()
{
    return all() & ~PreviewButtons(PreviewButton::Print);
}

} // namespace previewbuttons
