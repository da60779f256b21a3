#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <string_view>

// Which program of the system an executable file is, and its version. The main program
// carries one mark in its program data, the text "qintra-program-mark NAME VERSION" ended by
// a NUL or a line end, and answers "NAME VERSION" when started with VersionSwitch (at once) or
// TrialSwitch (once it has started as it does for the operator). The updater
// reads the mark from the installed program and from a download, the maker's signing tool from
// the file it signs (updater/elfprogram.h finds where the program's data lies), and both ask
// the program itself before they trust it.
namespace ProgramMark
{

struct Identity {
    QString program;
    qint64 version = 0;
    bool operator==(const Identity &) const = default;
};

// The file name of the main program, which is also the name its mark bears.
inline constexpr std::string_view MainProgram = "print";

inline constexpr std::string_view Prefix = "qintra-program-mark ";

// The mark's bytes, made by the compiler so that they lie in the program file as they are.
struct Text {
    char bytes[64] = {};
};

constexpr Text make(std::string_view program, qint64 version)
{
    Text t;
    std::size_t i = 0;
    for (char c : Prefix)
        t.bytes[i++] = c;
    for (char c : program)
        t.bytes[i++] = c;
    t.bytes[i++] = ' ';
    char digits[20] = {};
    int n = 0;
    do {
        digits[n++] = char('0' + version % 10);
        version /= 10;
    } while (version > 0);
    while (n > 0)
        t.bytes[i++] = digits[--n];
    return t;
}

inline constexpr std::string_view VersionSwitch = "--version";
// The updater's trial of a new program: started so, the program makes its application on the
// offscreen platform (no display, no server), loads what it loads at every start, and answers
// as to VersionSwitch only then.
inline constexpr std::string_view TrialSwitch = "--trial-start";

// What a program started with VersionSwitch answers: its mark without the prefix.
constexpr std::string_view answer(const Text &mark)
{
    std::size_t end = Prefix.size();
    while (end < sizeof mark.bytes && mark.bytes[end] != '\0')
        ++end;
    return std::string_view(mark.bytes + Prefix.size(), end - Prefix.size());
}
// The answer expected of a program that carries the mark of `identity`.
QByteArray answerOf(const Identity &identity);

// The first well-formed mark in `bytes`.
std::optional<Identity> find(QByteArrayView bytes);

} // namespace ProgramMark
