#include "pdftextrepair.h"

#include <QString>

namespace
{

// The CJK radicals supplement and the unified ideograph each stands for (from Unicode's
// EquivalentUnifiedIdeograph.txt; radicals whose ideograph lies outside the BMP are left).
// The Kangxi radicals need no table: each decomposes to its ideograph, but for one.
const char16_t supplement[][2] = {
    {0x2E81, 0x5382}, {0x2E82, 0x4E5B}, {0x2E83, 0x4E5A}, {0x2E84, 0x4E59}, {0x2E85, 0x4EBB},
    {0x2E86, 0x5182}, {0x2E88, 0x5200}, {0x2E89, 0x5202}, {0x2E8A, 0x535C}, {0x2E8B, 0x353E},
    {0x2E8C, 0x5C0F}, {0x2E8D, 0x5C0F}, {0x2E8E, 0x5140}, {0x2E8F, 0x5C23}, {0x2E90, 0x5C22},
    {0x2E92, 0x5DF3}, {0x2E93, 0x5E7A}, {0x2E94, 0x5F51}, {0x2E96, 0x5FC4}, {0x2E97, 0x5FC3},
    {0x2E98, 0x624C}, {0x2E99, 0x6535}, {0x2E9B, 0x65E1}, {0x2E9C, 0x65E5}, {0x2E9D, 0x6708},
    {0x2E9E, 0x6B7A}, {0x2E9F, 0x6BCD}, {0x2EA0, 0x6C11}, {0x2EA1, 0x6C35}, {0x2EA2, 0x6C3A},
    {0x2EA3, 0x706C}, {0x2EA4, 0x722B}, {0x2EA5, 0x722B}, {0x2EA6, 0x4E2C}, {0x2EA7, 0x725B},
    {0x2EA8, 0x72AD}, {0x2EA9, 0x738B}, {0x2EAB, 0x76EE}, {0x2EAC, 0x793A}, {0x2EAD, 0x793B},
    {0x2EAF, 0x7CF9}, {0x2EB0, 0x7E9F}, {0x2EB1, 0x7F53}, {0x2EB2, 0x7F52}, {0x2EB3, 0x34C1},
    {0x2EB4, 0x5197}, {0x2EB6, 0x7F8A}, {0x2EB9, 0x8002}, {0x2EBA, 0x8080}, {0x2EBB, 0x807F},
    {0x2EBC, 0x8089}, {0x2EBE, 0x8279}, {0x2EBF, 0x8279}, {0x2EC0, 0x8279}, {0x2EC1, 0x864E},
    {0x2EC2, 0x8864}, {0x2EC3, 0x8980}, {0x2EC4, 0x897F}, {0x2EC5, 0x89C1}, {0x2EC6, 0x89D2},
    {0x2EC8, 0x8BA0}, {0x2EC9, 0x8D1D}, {0x2ECB, 0x8F66}, {0x2ECC, 0x8FB6}, {0x2ECD, 0x8FB6},
    {0x2ECE, 0x8FB6}, {0x2ECF, 0x9091}, {0x2ED0, 0x9485}, {0x2ED1, 0x9577}, {0x2ED2, 0x9578},
    {0x2ED3, 0x957F}, {0x2ED4, 0x95E8}, {0x2ED6, 0x961D}, {0x2ED7, 0x96E8}, {0x2ED8, 0x9752},
    {0x2ED9, 0x97E6}, {0x2EDA, 0x9875}, {0x2EDB, 0x98CE}, {0x2EDC, 0x98DE}, {0x2EDD, 0x98DF},
    {0x2EDF, 0x98E0}, {0x2EE0, 0x9963}, {0x2EE2, 0x9A6C}, {0x2EE3, 0x9AA8}, {0x2EE4, 0x9B3C},
    {0x2EE5, 0x9C7C}, {0x2EE6, 0x9E1F}, {0x2EE7, 0x5364}, {0x2EE8, 0x9EA6}, {0x2EE9, 0x9EC4},
    {0x2EEA, 0x9EFE}, {0x2EEB, 0x6589}, {0x2EEC, 0x9F50}, {0x2EED, 0x6B6F}, {0x2EEE, 0x9F7F},
    {0x2EEF, 0x7ADC}, {0x2EF0, 0x9F99}, {0x2EF1, 0x9F9C}, {0x2EF2, 0x4E80}, {0x2EF3, 0x9F9F}};

// The one Kangxi radical that the simplified Chinese faces draw as another ideograph than the
// one it decomposes to: "⼾" is drawn as 户, not 戶.
constexpr char16_t doorRadical = 0x2F3E;
constexpr char16_t door = 0x6237;

char16_t equivalentIdeograph(char16_t code)
{
    if (code == doorRadical)
        return door;
    if (code >= 0x2F00 && code <= 0x2FD5)
        return QChar(code).decomposition().at(0).unicode();
    for (const auto &pair : supplement) {
        if (pair[0] == code)
            return pair[1];
    }
    return code;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Replaces a radical in one four-digit "<XXXX>" target at `at`, keeping its length.
void repairTarget(QByteArray &pdf, qsizetype at)
{
    if (at + 6 > pdf.size() || pdf.at(at) != '<' || pdf.at(at + 5) != '>')
        return;
    int code = 0;
    for (int i = 1; i <= 4; ++i) {
        const int digit = hexValue(pdf.at(at + i));
        if (digit < 0)
            return;
        code = code * 16 + digit;
    }
    if (code < 0x2E80 || code > 0x2FDF)
        return;
    const QByteArray replacement = QByteArray::number(int(equivalentIdeograph(char16_t(code))), 16)
                                       .toUpper()
                                       .rightJustified(4, '0');
    pdf.replace(at + 1, 4, replacement);
}

// Repairs the targets of one "beginbfrange ... endbfrange" or "beginbfchar ... endbfchar"
// section: each line starts with one (bfchar) or two (bfrange) source codes, the rest are
// targets. A range with one target counts up from it, so it is repaired only when it maps
// a single code.
void repairSection(QByteArray &pdf, qsizetype begin, qsizetype end, int sources)
{
    qsizetype line = begin;
    while (line < end) {
        qsizetype lineEnd = pdf.indexOf('\n', line);
        if (lineEnd < 0 || lineEnd > end)
            lineEnd = end;
        const QByteArray text = pdf.mid(line, lineEnd - line);
        const bool countsUp = sources == 2 && !text.contains('[') &&
                              text.mid(0, 6) != text.mid(text.indexOf('<', 1), 6);
        int token = 0;
        for (qsizetype at = line; at < lineEnd && !countsUp; ++at) {
            if (pdf.at(at) != '<')
                continue;
            if (token++ >= sources)
                repairTarget(pdf, at);
        }
        line = lineEnd + 1;
    }
}

void repairSections(QByteArray &pdf, qsizetype begin, qsizetype end, const char *open,
                    const char *close, int sources)
{
    qsizetype at = begin;
    while ((at = pdf.indexOf(open, at)) >= 0 && at < end) {
        const qsizetype sectionEnd = pdf.indexOf(close, at);
        if (sectionEnd < 0 || sectionEnd > end)
            return;
        repairSection(pdf, pdf.indexOf('\n', at) + 1, sectionEnd, sources);
        at = sectionEnd;
    }
}

} // namespace

namespace pdftextrepair
{

QByteArray repair(QByteArray pdf)
{
    qsizetype at = 0;
    while ((at = pdf.indexOf("begincmap", at)) >= 0) {
        const qsizetype end = pdf.indexOf("endcmap", at);
        if (end < 0)
            break;
        repairSections(pdf, at, end, "beginbfrange", "endbfrange", 2);
        repairSections(pdf, at, end, "beginbfchar", "endbfchar", 1);
        at = end;
    }
    return pdf;
}

} // namespace pdftextrepair
