#pragma once

#include <QAbstractButton>

// What a command does beyond the program's own windows, declared where the command is made:
// whoever presses commands in the operator's place (a test that presses every command of every
// window, declining what they open) leaves alone a command that starts another program on the
// operator's desktop, which only the operator can close.
namespace commandnature
{

enum class Nature {
    InProgram,    // works in the program's windows (the default)
    StartsProgram // starts another program ("计算器")
};

inline constexpr char property[] = "qintraCommandNature";

inline void declare(QAbstractButton &button, Nature nature)
{
    button.setProperty(property, int(nature));
}

inline Nature of(const QAbstractButton &button)
{
    return Nature(button.property(property).toInt());
}

} // namespace commandnature
