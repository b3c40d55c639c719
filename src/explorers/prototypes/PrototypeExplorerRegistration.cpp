/*
 * Registers the three prototype explorer windows with the shell under their class names, each as a
 * top-level kind whose factory builds a new window whenever it is called.
 */
#include "explorers/prototypes/PrototypeExplorerRegistration.h"

#include "explorers/prototypes/FormTreeGeneric.h"
#include "explorers/prototypes/FrmProdottiExplo.h"
#include "explorers/prototypes/frmExplo.h"
#include "shell/Windows.h"

void RegisterPrototypeExplorers()
{
    using windows::Kind;
    windows::Register(QStringLiteral("frmExplo"), [] { return new frmExplo; }, Kind::TopLevel);
    windows::Register(QStringLiteral("FrmProdottiExplo"), [] { return new FrmProdottiExplo; }, Kind::TopLevel);
    windows::Register(QStringLiteral("FormTreeGeneric"), [] { return new FormTreeGeneric; }, Kind::TopLevel);
}
