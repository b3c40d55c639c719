#pragma once

class QMenu;
class QPoint;

// Pops up the main window's hidden menu mnuPopUp at a point of the screen,
// with "Rimuovi Dettagli" as its default (bold) item, and returns at once.
// The main window is made first when there is none.
QMenu* PopUpMainMenu(const QPoint& globalPos);
