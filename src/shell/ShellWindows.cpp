/*
 * Registers each of the shell's windows under its name, with a factory that creates a new instance
 * on every call. Every window here is registered as a top-level window. The names are the keys the
 * registry looks these windows up by.
 */
#include "shell/ShellWindows.h"

#include "shell/HiddenMenuWindows.h"
#include "shell/Windows.h"
#include "shell/frmOptions.h"

void RegisterShellWindows()
{
    using windows::Kind;
    windows::Register(QStringLiteral("frmOptions"), [] { return new frmOptions; }, Kind::TopLevel);
    windows::Register(QStringLiteral("FrmNascostaXMenuFamSconti"), [] { return new FrmNascostaXMenuFamSconti; },
                      Kind::TopLevel);
    windows::Register(QStringLiteral("FrmNascostaXMenuFamStatistiche"),
                      [] { return new FrmNascostaXMenuFamStatistiche; }, Kind::TopLevel);
    windows::Register(QStringLiteral("FrmNascostaXMenuPrezzi"), [] { return new FrmNascostaXMenuPrezzi; }, Kind::TopLevel);
    windows::Register(QStringLiteral("FrmNascostaExplStatistiche"), [] { return new FrmNascostaExplStatistiche; },
                      Kind::TopLevel);
    windows::Register(QStringLiteral("FrmNascostaExplSconti"), [] { return new FrmNascostaExplSconti; }, Kind::TopLevel);
    windows::Register(QStringLiteral("FormLoading"), [] { return new FormLoading; }, Kind::TopLevel);
}
