// The main program as it is built, for the updater's tests, with a fault the test arms in the
// environment at one of the steps of its start that run before any server is asked: the main
// window's making (FAULTY_PRINT_AT=main-window), its menu (menu), the reading of the login
// settings (login-settings), the start of the main window's creation (form-create) or the
// reading of Config.dat in it (read-config). There it crashes on an illegal instruction
// (FAULTY_PRINT_DOES=crash) or hangs (hang): it then starts a child that hangs with it and
// writes both process ids to the file FAULTY_PRINT_PIDS, for the test to see that the
// hang was reached and that nothing of it is left. Unarmed, it is the main program.
//
// The steps are reached through the linker's --wrap of a function each calls (see
// CMakeLists.txt), so that the program's own code stays as it is shipped.
#include "appconfig.h"
#include "loginpassword.h"
#include "programstart.h"
#include "tmain.h"
#include "windowsizes.h"

#include <QMenuBar>
#include <QSaveFile>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace
{

[[gnu::used]] constexpr ProgramMark::Text programMark =
    ProgramMark::make(ProgramMark::MainProgram, 20120010);

[[noreturn]] void hang()
{
    const pid_t child = ::fork();
    if (child == 0) {
        for (;;)
            ::pause();
    }
    QSaveFile pids(QString::fromLocal8Bit(qgetenv("FAULTY_PRINT_PIDS")));
    if (pids.open(QIODevice::WriteOnly)) {
        pids.write(QByteArray::number(::getpid()) + ' ' + QByteArray::number(child) + '\n');
        pids.commit();
    }
    for (;;)
        ::pause();
}

void faultAt(std::string_view step)
{
    if (qgetenv("FAULTY_PRINT_AT") != QByteArrayView(step.data(), qsizetype(step.size())))
        return;
    if (qgetenv("FAULTY_PRINT_DOES") == "hang")
        hang();
    __builtin_trap();
}

} // namespace

extern "C" {

void __real__ZN11WindowSizesC1ERK7QString(WindowSizes *self, const QString &programFolder);
void __wrap__ZN11WindowSizesC1ERK7QString(WindowSizes *self, const QString &programFolder)
{
    faultAt("main-window");
    __real__ZN11WindowSizesC1ERK7QString(self, programFolder);
}

QMenu *__real__ZN8QMenuBar7addMenuERK7QString(QMenuBar *self, const QString &title);
QMenu *__wrap__ZN8QMenuBar7addMenuERK7QString(QMenuBar *self, const QString &title)
{
    faultAt("menu");
    return __real__ZN8QMenuBar7addMenuERK7QString(self, title);
}

LoginSettings __real__ZN13LoginSettings4readERK7QString(const QString &programFolder);
LoginSettings __wrap__ZN13LoginSettings4readERK7QString(const QString &programFolder)
{
    faultAt("login-settings");
    return __real__ZN13LoginSettings4readERK7QString(programFolder);
}

bool __real__ZN5Tmain10FormCreateEv(Tmain *self);
bool __wrap__ZN5Tmain10FormCreateEv(Tmain *self)
{
    faultAt("form-create");
    return __real__ZN5Tmain10FormCreateEv(self);
}

AppConfig __real__ZN9AppConfig10ReadConfigERK7QStringRK16CredentialCipherPS0_NS_7MissingE(
    const QString &folder, const CredentialCipher &cipher, QString *error,
    AppConfig::Missing missing);
AppConfig __wrap__ZN9AppConfig10ReadConfigERK7QStringRK16CredentialCipherPS0_NS_7MissingE(
    const QString &folder, const CredentialCipher &cipher, QString *error,
    AppConfig::Missing missing)
{
    faultAt("read-config");
    return __real__ZN9AppConfig10ReadConfigERK7QStringRK16CredentialCipherPS0_NS_7MissingE(
        folder, cipher, error, missing);
}

} // extern "C"

int main(int argc, char **argv)
{
    return ProgramStart::run(argc, argv, programMark);
}
