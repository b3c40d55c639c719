/*
 * Pops up the main window's menu, finding that window through the MDI area or making one when none
 * is there.
 */
#include "explorers/prices/MainPopupMenu.h"

#include "shell/Main.h"
#include "shell/Windows.h"

#include <QMdiArea>
#include <QMenu>
#include <QPointer>

namespace {

Main* mainWindow()
{
    if (QMdiArea* area = windows::MdiArea())
        if (auto* main = qobject_cast<Main*>(area->window()))
            return main;
    // The guarded pointer turns null when that window is deleted, so the next call makes another.
    static QPointer<Main> made;
    if (!made)
        made = new Main;
    return made;
}

} // namespace

QMenu* PopUpMainMenu(const QPoint& globalPos)
{
    Main* main = mainWindow();
    main->mnuPopUp->setDefaultAction(main->mnuPopUpRemoveDetail);
    main->mnuPopUp->popup(globalPos);
    return main->mnuPopUp;
}
