/*
 * Builds the detail panel and the layout shared by the prototype explorers, and leaves filling the
 * panel to LoadArticleDetail in subclasses. UpdateLayout places the tree and the frame beside it.
 * When list rows are selected, it shrinks the list to make room for the panel under it; otherwise
 * the list takes the whole frame and the panel is hidden. listRecords feeds query results into the
 * list and yields between batches. RestoreOnFailure puts painting back when a procedure leaves by
 * an exception.
 */
#include "explorers/prototypes/PrototypeExplorerWindow.h"

#include "platform/grid/FlexGridView.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/Services.h"
#include "platform/ui/Twips.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <exception>

RestoreOnFailure::RestoreOnFailure(std::function<void()> undo)
    : undo_(std::move(undo))
    , exceptions_(std::uncaught_exceptions())
{
}

RestoreOnFailure::~RestoreOnFailure()
{
    // Only a rise in the count means this scope is being unwound. An exception from undo is
    // swallowed, because a destructor that throws during unwinding calls std::terminate.
    if (std::uncaught_exceptions() > exceptions_ && undo_) {
        try {
            undo_();
        } catch (...) {
        }
    }
}

PrototypeExplorerWindow::PrototypeExplorerWindow(ExplorerTexts texts, int clientWidth, int clientHeight,
                                                 QWidget* parent)
    : ExplorerWindow(std::move(texts), parent)
{
    // The panel and its fields are placed in twips. The panel stays hidden until UpdateLayout
    // finds a selected list row.
    PictureDettagli = new QFrame(this);
    PictureDettagli->setObjectName(QStringLiteral("PictureDettagli"));
    PictureDettagli->setFrameShape(QFrame::Box);
    PictureDettagli->setAutoFillBackground(true);
    Descrizione = new QLineEdit(PictureDettagli);
    Descrizione->setObjectName(QStringLiteral("Descrizione"));
    Prezzo = new QLineEdit(PictureDettagli);
    Prezzo->setObjectName(QStringLiteral("Prezzo"));
    Cippa = new QLineEdit(PictureDettagli);
    Cippa->setObjectName(QStringLiteral("Cippa"));
    ui::twips::Move(Descrizione, 120, 120, 7000, 315);
    ui::twips::Move(Prezzo, 120, 555, 1800, 315);
    ui::twips::Move(Cippa, 2040, 555, 1800, 315);
    ui::twips::Move(PictureDettagli, 2400, 5000, 6000, 1455);
    PictureDettagli->hide();

    imgComputer = ui::pictures::Computer();
    imgDrive = ui::pictures::Drive();

    // placeFrame reads the tree's width back from here, and the tree's left offset serves as the
    // margin.
    ui::twips::SetWidth(fgTree, 2340);
    ui::twips::SetHeight(lblSelection, 315);
    // The designed client area is given in twips and converted to pixels for the widget size.
    resize(ui::twips::toPixelsX(clientWidth), ui::twips::toPixelsY(clientHeight));
}

void PrototypeExplorerWindow::RefreshDetail()
{
    // The refresh is quiet only while UpdateLayout runs it; any other call reports empty results
    // and failures.
    LoadArticleDetail(refreshingInLayout_);
}

void PrototypeExplorerWindow::reportNoValues()
{
    ui::services().MsgBox(QStringLiteral("Non ci sono valori"), ui::vbCritical, windowTitle());
}

bool PrototypeExplorerWindow::listRecords(ListFill& fill, const prototypes::Records& records,
                                          const std::function<void(const prototypes::Record&)>& add)
{
    const grid::FlexGrid& l = list();
    for (const prototypes::Record& record : records) {
        add(record);
        // The check runs after each add. For example, when an add brings the list to 25 or 50
        // rows, the window repaints and yields. A false from paintAndYield ends the listing with
        // false, so the caller stops at once.
        if (l.Rows() % 25 == 0 && !fill.paintAndYield())
            return false;
        // Moving the tree's cursor ends the loop but still returns true, so the rows already added
        // stay.
        if (fill.treeRowMoved())
            break;
    }
    return true;
}

// ---------------------------------------------------------------- layout

void PrototypeExplorerWindow::placeFrame()
{
    // Example: with edge 60, tree width 2340 and scale width 9840, lblDir starts at 2460 and is
    // 9840 − 2340 − 180 = 7320 wide.
    const float edge = float(ui::twips::Left(fgTree));
    const float treeWidth = float(ui::twips::Width(fgTree));
    moveTwips(fgTree, edge, edge, treeWidth, float(ui::twips::ScaleHeight(this)) - 2 * edge);
    moveTwips(lblDir, treeWidth + 2 * edge, float(ui::twips::Top(fgTree)),
              float(ui::twips::ScaleWidth(this)) - treeWidth - 3 * edge, float(ui::twips::Height(fgTree)));
}

void PrototypeExplorerWindow::placeListWithDetail()
{
    const float m = twoPixelsInTwips();
    const float frameLeft = float(ui::twips::Left(lblDir));
    const float frameTop = float(ui::twips::Top(lblDir));
    const float frameWidth = float(ui::twips::Width(lblDir));
    const float frameHeight = float(ui::twips::Height(lblDir));
    // The top 600 twips of the frame are left for lblSelection above the list. The list gets the
    // rest, minus the panel's current height.
    moveTwips(fgList, frameLeft + m, frameTop + 600, frameWidth - 2 * m,
              frameHeight - 600 - m - float(ui::twips::Height(PictureDettagli)));
    const float listHeight = float(ui::twips::Height(fgList));
    // The panel sits right under the list, and its height is the tree's height less the list's,
    // 600 and m, so its bottom lines up with the tree's.
    moveTwips(PictureDettagli, float(ui::twips::Left(fgList)) + m, float(ui::twips::Top(fgList)) + listHeight,
              float(ui::twips::Width(fgList)) - 2 * m,
              float(ui::twips::Height(fgTree)) - listHeight - 600 - m);
}

void PrototypeExplorerWindow::UpdateLayout()
{
    placeFrame();
    const float m = twoPixelsInTwips();
    // The whole layout depends on whether at least one list row is selected.
    if (list().SelectedRows() >= 1) {
        placeListWithDetail();
        if (layoutRefreshesDetail()) {
            // A resize never raises a message: the layout's own refresh is quiet.
            refreshingInLayout_ = true;
            // Any exception from the refresh is swallowed, so the layout always finishes and the
            // flag is always reset.
            try {
                RefreshDetail();
            } catch (...) {
            }
            refreshingInLayout_ = false;
        }
        PictureDettagli->show();
        // raise keeps the panel drawn above the list, which it borders.
        PictureDettagli->raise();
    } else {
        moveTwips(fgList, float(ui::twips::Left(lblDir)) + m, float(ui::twips::Top(lblDir)) + 600,
                  float(ui::twips::Width(lblDir)) - 2 * m, float(ui::twips::Height(lblDir)) - 600 - m);
        PictureDettagli->hide();
    }
    // lblSelection fills the band just above the list, inside the 600 twips left at the top of the
    // frame.
    moveTwips(lblSelection, float(ui::twips::Left(fgList)),
              float(ui::twips::Top(fgList)) - float(ui::twips::Height(lblSelection)), float(ui::twips::Width(fgList)),
              float(ui::twips::Height(lblSelection)));
    const float edge = float(ui::twips::Left(fgTree));
    // picDrag covers the strip left of the list for the full client height and serves as the
    // horizontal resize handle.
    moveTwips(picDrag, float(ui::twips::Left(fgList)) - edge - m, 0, edge, float(ui::twips::ScaleHeight(this)));
    picDrag->setCursor(Qt::SizeHorCursor);
    picDrag->setAutoFillBackground(false);
}
