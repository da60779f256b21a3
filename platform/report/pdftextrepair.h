#pragma once

#include <QByteArray>

// The text of the PDF files Qt writes, made searchable and copyable again. The CJK font
// draws a radical and its ideograph ("⼯" U+2F2F and "工" U+5DE5) with one glyph, and Qt's
// map from glyphs back to characters takes the lowest code, the radical; so "工程" would be
// found as "⼯程". The repair points those glyphs at the ideographs. Every code keeps its
// length, so no offset in the file moves.
namespace pdftextrepair
{

QByteArray repair(QByteArray pdf);

} // namespace pdftextrepair
