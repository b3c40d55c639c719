/*
 * Implements the shared explorer window: it makes the tree and list grids, the two labels and the
 * splitter at fixed twip positions, and routes every grid event through guarded so that a thrown
 * failure becomes a message. It gives subclasses the helpers that build the tree (root, nodes,
 * placeholder rows marked by their tag's type) and fill the list. A list fill that yields to the
 * event loop is tracked by a generation counter: ListFill takes a new generation, and each yield
 * answers false once a newer fill began or the window was unloaded. A deletion that leaves the
 * display stale parks a rebuild in pendingRebuild_, which the next click on the tree runs.
 */
#include "explorers/pattern/ExplorerWindow.h"

#include "explorers/pattern/ExplorerLook.h"

#include "platform/Counted.h"
#include "platform/ado/Error.h"
#include "platform/grid/CellFormat.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/Services.h"
#include "platform/ui/Twips.h"
#include "shell/Guard.h"
#include "shell/Windows.h"

#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

QString StandardHeaderTooltip()
{
    return QStringLiteral("Click headers to sort columns, shift-drag selected files into NotePad or Word.");
}

ExplorerWindow::ExplorerWindow(ExplorerTexts texts, QWidget* parent)
    : QWidget(parent)
    , texts_(std::move(texts))
{
    setWindowTitle(texts_.caption);

    // The controls are children of the window, so Qt deletes them with it and the destructor can
    // stay defaulted.
    fgTree = new grid::FlexGridView(this);
    fgTree->setObjectName(QStringLiteral("fgTree"));
    fgList = new grid::FlexGridView(this);
    fgList->setObjectName(QStringLiteral("fgList"));
    lblDir = new QLabel(this);
    lblDir->setObjectName(QStringLiteral("lblDir"));
    lblDir->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDir->lower(); // a frame behind the list
    lblSelection = new QLabel(this);
    lblSelection->setObjectName(QStringLiteral("lblSelection"));
    picDrag = new QLabel(this);
    picDrag->setObjectName(QStringLiteral("picDrag"));
    picDrag->setCursor(Qt::SizeHorCursor);
    // A press on the splitter is handled in eventFilter, which starts the manual drag.
    picDrag->installEventFilter(this);

    // The tree's own pictures: a folder for the root, a page for every node.
    imgFolder = ui::pictures::Folder();
    imgFile = ui::pictures::File();

    // The splitter picDrag sits at 4050, right on the tree's right edge (50 + 4000), and is 50
    // wide; the frame starts at 4100 and the list at 4150, inside the frame.
    ui::twips::Move(fgTree, 50, 600, 4000, 5000);
    ui::twips::Move(fgList, 4150, 600, 6000, 5000);
    ui::twips::Move(lblDir, 4100, 105, 6100, 5600);
    ui::twips::Move(lblSelection, 4150, 285, 6000, 315);
    ui::twips::Move(picDrag, 4050, 0, 50, 6000);

    // Handlers are wired last, once both grids exist.
    wireCommonHandlers();
}

ExplorerWindow::~ExplorerWindow() = default;

grid::FlexGrid& ExplorerWindow::tree() const
{
    return fgTree->grid();
}

grid::FlexGrid& ExplorerWindow::list() const
{
    return fgList->grid();
}

void ExplorerWindow::guarded(const std::function<void()>& action)
{
    RunGuarded(action, windowTitle());
}

void ExplorerWindow::wireCommonHandlers()
{
    grid::FlexGrid& l = list();
    grid::FlexGrid& t = tree();
    // The out-parameters (cancel, effects, keyCode) are captured by reference, so a handler's
    // writes reach the grid.
    l.BeforeMouseDown = [this](int button, int shift, float x, float y, bool& cancel) {
        guarded([&] { fgList_BeforeMouseDown(button, shift, x, y, cancel); });
    };
    l.OLEStartDrag = [this](grid::DragData& data, int& effects) { guarded([&] { fgList_OLEStartDrag(data, effects); }); };
    l.MouseMove = [this](int button, int shift, float x, float y) {
        guarded([&] { fgList_MouseMove(button, shift, x, y); });
    };
    l.DragDrop = [this](QObject* source, float x, float y) { guarded([&] { fgList_DragDrop(source, x, y); }); };
    t.DragDrop = [this](QObject* source, float x, float y) { guarded([&] { fgTree_DragDrop(source, x, y); }); };
    t.BeforeCollapse = [this](int row, int state, bool& cancel) {
        guarded([&] { fgTree_BeforeCollapse(row, state, cancel); });
    };
    t.DblClick = [this] { guarded([this] { fgTree_DblClick(); }); };
    // A click on the tree does nothing more than run a rebuild left pending by deleteTickedRows or
    // by a rebuild that failed again.
    t.Click = [this] {
        if (pendingRebuild_)
            guarded([this] { rebuildAfterFailedRebuild(); });
    };
    t.KeyDown = [this](int& keyCode, int shift) { guarded([&] { fgTree_KeyDown(keyCode, shift); }); };
}

void ExplorerWindow::deleteTickedRows(TickedDeletion steps)
{
    // The deletion yields; a window closed meanwhile lives until it returns.
    const windows::BusyScope hold(this);
    // A windowGone test the caller gives is kept; otherwise the window's own unload check is used.
    if (!steps.windowGone)
        steps.windowGone = [this] { return isUnloaded(); };
    // A rebuild pending from an earlier deletion is dropped; this deletion sets one again only if
    // it leaves the display stale.
    pendingRebuild_ = nullptr;
    TickedDeletionResult result;
    try {
        result = RunTickedDeletion(steps);
    } catch (const ado::Error& e) {
        // What the tree and the list show may be gone: the next click shows
        // what the database holds.
        if (e.OutcomeUnknown())
            pendingRebuild_ = steps.rebuild;
        // Any other database failure leaves nothing pending; the failure goes on to the guard
        // either way.
        throw;
    }
    // The deletion was committed but the tree or the list could not be built again.
    if (result == TickedDeletionResult::DeletedNotRebuilt)
        pendingRebuild_ = steps.rebuild;
}

void ExplorerWindow::rebuildAfterFailedRebuild()
{
    // Taken out before it runs, so nothing is pending meanwhile; a failing rebuild is put back,
    // and the next click tries it again.
    std::function<void()> rebuild = std::move(pendingRebuild_);
    pendingRebuild_ = nullptr;
    try {
        rebuild();
    } catch (...) {
        pendingRebuild_ = std::move(rebuild);
        throw;
    }
}

bool ExplorerWindow::isUnloaded() const
{
    // The registry forgets a window the moment it is unloaded; a window that
    // was never registered (a test's own instance) stays loaded.
    const QString name = objectName();
    if (name.isEmpty() || !windows::IsRegistered(name))
        return false;
    // Another window registered under this name means this one was unloaded and replaced.
    return windows::Find(name) != this;
}

bool ExplorerWindow::yieldDuringFill(int generation)
{
    // Events handled here may start a newer fill or close the window, so the fill is checked again
    // afterwards.
    ui::services().DoEvents();
    return fillIsCurrent(generation);
}

ExplorerWindow::ListFill::ListFill(ExplorerWindow& window)
    : window_(window)
    , hold_(&window)
    , generation_(window.beginFill())
    , treeRow_(window.tree().Row())
{
    // A nonzero activeFill_ makes isBusy true until this fill is left.
    window_.activeFill_ = generation_;
    ui::services().SetWindowMousePointer(&window_, ui::vbHourglass);
    grid::FlexGrid& l = window_.list();
    // The list paints its present state once before painting stops.
    l.Refresh();
    l.SetRedraw(0);
}

ExplorerWindow::ListFill::~ListFill()
{
    // Only the fill that set the mark clears it; a newer fill's mark stays.
    if (window_.activeFill_ == generation_)
        window_.activeFill_ = 0;
    // A fill that was superseded, or whose window was unloaded, restores nothing: the newer fill
    // owns painting and the pointer.
    if (!window_.fillIsCurrent(generation_))
        return;
    // A failure must not leave the list unpainted under an hourglass.
    try {
        // Nothing may leave a destructor, which also runs while a failure unwinds, so errors here
        // are dropped.
        window_.list().SetRedraw(1);
        ui::services().SetWindowMousePointer(&window_, ui::vbDefault);
    } catch (...) {
    }
}

bool ExplorerWindow::ListFill::paintAndYield(bool repaint)
{
    grid::FlexGrid& l = window_.list();
    if (repaint) {
        // Painting is turned on just long enough to show the rows added so far, then paused again.
        l.SetRedraw(2);
        l.Refresh();
        l.SetRedraw(0);
    }
    return window_.yieldDuringFill(generation_);
}

bool ExplorerWindow::ListFill::yield()
{
    return window_.yieldDuringFill(generation_);
}

void ExplorerWindow::ListFill::finish()
{
    window_.list().SetRedraw(1);
    ui::services().SetWindowMousePointer(&window_, ui::vbDefault);
}

void ExplorerWindow::ListFill::finishCounting(std::int32_t n)
{
    // Setting 93 is reset before painting resumes, and the count is shown only after that.
    window_.list().SetSetting(93, 0);
    finish();
    window_.ShowObjectCount(n);
}

bool ExplorerWindow::ListFill::treeRowMoved() const
{
    return window_.tree().Row() != treeRow_;
}

void ExplorerWindow::applyLook(bool redrawTreeAfterLook, int frameFontSize,
                               const std::vector<std::pair<int, QVariant>>& treeSettingsAfter41)
{
    // The look empties the tree: its cursor moves, and no list follows it.
    const TreeBuild emptying(*this);
    // fgTree is passed as the control, so the look also puts the tree 50 twips from the left edge.
    explorerlook::ApplyTreeLook(tree(), fgTree, redrawTreeAfterLook, treeSettingsAfter41);
    explorerlook::ApplyListLook(list());
    // The tree's background is read after its look is set, so the frame matches it.
    explorerlook::ApplyLabelsLook(lblDir, lblSelection, tree().BackColor(), frameFontSize);
}

void ExplorerWindow::captionSelectedNode()
{
    // The caption starts with a blank before the node's text.
    lblDir->setText(u' ' + tree().Text());
    lblSelection->setText(QString());
}

int ExplorerWindow::buttonRowWidth(std::initializer_list<const QWidget*> buttons)
{
    // Two buttons 900 and 1200 twips wide give 100 + (900 + 100) + (1200 + 100) = 2400.
    int width = 100;
    for (const QWidget* b : buttons)
        width += ui::twips::Width(b) + 100;
    return width;
}

void ExplorerWindow::captionNode(int treeRow)
{
    lblDir->setText(u' ' + tree().TextMatrix(treeRow, 0));
    lblSelection->setText(QString());
}

// ---------------------------------------------------------------- handlers

void ExplorerWindow::fgList_BeforeMouseDown(int, int Shift, float, float, bool& Cancel)
{
    // A shift-press starts a drag of the selected rows instead of the grid's own mouse handling.
    if (Shift & grid::vbShiftMask) {
        Cancel = true;
        list().OLEDrag();
    }
}

void ExplorerWindow::fgList_OLEStartDrag(grid::DragData& Data, int&)
{
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    // Each selected row's first cell is joined to the current tree row's path: for "C:\Data" with
    // "a.txt" and "b.txt" selected the text is "C:\Data\a.txt", a tab, then "C:\Data\b.txt".
    const QString prefix = t.RowData(t.Row()).toString() + u'\\';
    QString text;
    for (int i = 0; i < l.SelectedRows(); ++i) {
        if (!text.isEmpty())
            text += u'\t';
        text += prefix + l.TextMatrix(l.SelectedRow(i), 0);
    }
    Data.SetData(text, 15);
}

void ExplorerWindow::fgList_MouseMove(int Button, int, float, float)
{
    const grid::FlexGrid& l = list();
    // The tooltip shows only while no button is pressed, the mouse is over the header row and the
    // list has at least one data row; anywhere else it is cleared.
    const QString tip = (Button == 0 && l.MouseRow() == 0 && l.Rows() > 1) ? texts_.headerTooltip : QString();
    // It is set only when it changes.
    if (tip != fgList->toolTip())
        fgList->setToolTip(tip);
}

QString ExplorerWindow::listToolTip() const
{
    return fgList->toolTip();
}

void ExplorerWindow::fgList_DragDrop(QObject*, float X, float)
{
    // The new width is the tree's right edge plus X: left 50, width 4000 and a drop at X = 300
    // give 4350.
    ui::twips::SetWidth(fgTree, int(std::lround(float(ui::twips::Left(fgTree)) + float(ui::twips::Width(fgTree)) + X)));
    UpdateLayout();
}

void ExplorerWindow::fgTree_DragDrop(QObject*, float X, float)
{
    // A drop left of the tree's own edge would give it no width at all.
    if (X >= 0)
        ui::twips::SetWidth(fgTree, int(std::lround(X)));
    UpdateLayout();
}

void ExplorerWindow::picDrag_MouseDown(int Button, int, float, float)
{
    if (Button != grid::vbLeftButton)
        return;
    // The splitter is stretched to 32000 twips tall, starting 10000 above the window, and raised
    // above its siblings.
    ui::twips::SetHeight(picDrag, 32000);
    ui::twips::SetTop(picDrag, -10000);
    picDrag->raise();
}

void ExplorerWindow::fgTree_BeforeCollapse(int Row, int State, bool& Cancel)
{
    grid::FlexGrid& t = tree();
    // While the tree does not paint, no collapse or expansion loads anything.
    if (t.Redraw() == 0)
        return;
    if (Row < 0) {
        Cancel = true;
        return;
    }
    // Collapsing loads nothing; only an expansion goes on.
    if (State == grid::flexOutlineCollapsed)
        return;
    // The last row has no row below it that could be a placeholder.
    if (Row >= t.Rows() - 1)
        return;
    // Only a node whose next row is still its placeholder loads, which is its first expansion.
    if (t.IsSubtotal(Row) && isPlaceholder(Row + 1)) {
        // The placeholder's node flag and level are saved so that a failed load can put back the
        // same row.
        const bool placeholderIsNode = t.IsSubtotal(Row + 1);
        const int placeholderLevel = t.RowOutlineLevel(Row + 1);
        t.RemoveItem(Row + 1);
        try {
            LoadCollapsedNode(Row);
        } catch (...) {
            // A node whose children could not be read keeps its placeholder
            // and stays collapsed, so that a later expansion tries again.
            addPlaceholder(Row + 1);
            t.SetIsSubtotal(Row + 1, placeholderIsNode);
            t.SetRowOutlineLevel(Row + 1, placeholderLevel);
            Cancel = true;
            throw;
        }
    }
}

void ExplorerWindow::fgTree_DblClick()
{
    grid::FlexGrid& t = tree();
    const int row = t.Row();
    if (row < 0 || row >= t.Rows())
        return;
    // A double-click toggles the current row between collapsed and expanded.
    t.SetIsCollapsed(row, t.IsCollapsed(row) == grid::flexOutlineCollapsed ? grid::flexOutlineExpanded
                                                                          : grid::flexOutlineCollapsed);
}

void ExplorerWindow::fgTree_KeyDown(int& KeyCode, int)
{
    grid::FlexGrid& t = tree();
    const int row = t.Row();
    if (row < 0 || row >= t.Rows())
        return;
    // Key codes 37 and 39 collapse and expand the current row; other keys pass through unchanged.
    if (KeyCode == 37)
        t.SetIsCollapsed(row, grid::flexOutlineCollapsed);
    else if (KeyCode == 39)
        t.SetIsCollapsed(row, grid::flexOutlineExpanded);
}

void ExplorerWindow::Form_Resize()
{
    UpdateLayout();
}

void ExplorerWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The base class handles the resize first; the layout runs inside the guard.
    guarded([this] { Form_Resize(); });
}

bool ExplorerWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picDrag && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // Any button other than the left or right one counts as the middle button.
        const int button = me->button() == Qt::LeftButton ? grid::vbLeftButton
                           : me->button() == Qt::RightButton ? grid::vbRightButton
                                                               : grid::vbMiddleButton;
        const int shift = (me->modifiers() & Qt::ShiftModifier ? grid::vbShiftMask : 0)
                          | (me->modifiers() & Qt::ControlModifier ? grid::vbCtrlMask : 0)
                          | (me->modifiers() & Qt::AltModifier ? grid::vbAltMask : 0);
        guarded([&] {
            // The press position is converted from pixels to twips, the unit the handlers use.
            picDrag_MouseDown(button, shift, float(ui::twips::fromPixelsX(int(me->position().x()))),
                              float(ui::twips::fromPixelsY(int(me->position().y()))));
        });
        if (button == grid::vbLeftButton) {
            // The manual drag: the grids take the drop and set the tree's width.
            auto* drag = new QDrag(picDrag);
            drag->setMimeData(new QMimeData);
            drag->exec(Qt::MoveAction);
        }
        // The press is consumed, so the label itself does nothing more with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- labels

void ExplorerWindow::UpdateFileSelectionLabel()
{
    grid::FlexGrid& l = list();
    const int n = l.SelectedRows();
    if (n >= 2) {
        // The selected rows' column 1 (the size in k that ShowFolderFiles puts there) is summed,
        // turned into text with two decimals and then given the pattern "#,##0".
        const double sum = l.Aggregate(grid::flexSTSum, -1, 1, -1, 1);
        lblSelection->setText(QString::number(n) + texts_.selectionText
                              + grid::format::apply(QString::number(sum, 'f', 2), QStringLiteral("#,##0"))
                              + QStringLiteral("k) "));
    } else {
        // Rows() - 1 leaves out the header row.
        lblSelection->setText(Counted(l.Rows() - 1, texts_.rowNoun.one, texts_.rowNoun.many));
    }
}

void ExplorerWindow::ShowObjectCount(std::int32_t n)
{
    // With two or more rows selected the selection's text stays.
    if (list().SelectedRows() >= 2)
        return;
    lblSelection->setText(Counted(n, "Oggetto ", "Oggetti "));
}

QString ExplorerWindow::CodeAfterFirstDash(const QString& nodeText)
{
    // Without a dash indexOf gives -1 and mid(0) keeps the whole text; "Acme - ACM" gives " ACM",
    // then "ACM" once the blanks are removed.
    const qsizetype dash = nodeText.indexOf(u'-');
    QString code = nodeText.mid(dash + 1);
    qsizetype i = 0;
    while (i < code.size() && code.at(i) == u' ')
        ++i;
    return code.mid(i);
}

QString ExplorerWindow::producerCodeOf(int treeRow) const
{
    const grid::FlexGrid& t = tree();
    if (treeRow < 0 || treeRow >= t.Rows())
        return {};
    // A code kept by keepProducerCode wins over the row's text.
    const QVariant kept = t.rowTag(treeRow);
    if (kept.isValid())
        return kept.toString();
    // A row the window did not key (the root): its text.
    return CodeAfterFirstDash(t.TextMatrix(treeRow, 0));
}

void ExplorerWindow::keepProducerCode(int treeRow, const QString& code)
{
    tree().setRowTag(treeRow, code);
}

void ExplorerWindow::appendListRow(grid::FlexGrid& list, const QStringList& cells)
{
    // Without a tab in any value the row goes in whole, its cells made once.
    if (cells.size() <= list.Cols()
        && std::none_of(cells.begin(), cells.end(), [](const QString& s) { return s.contains(u'\t'); })) {
        list.AddItem(cells.join(u'\t'));
        return;
    }
    list.AddItem(QString());
    // AddItem appended it, so the new row is the last one.
    const int r = list.Rows() - 1;
    for (int c = 0; c < cells.size() && c < list.Cols(); ++c)
        list.SetTextMatrix(r, c, cells.at(c));
}

namespace explorer_detail {
// The mark of a placeholder row: a type no data row's tag ever holds.
struct PlaceholderMark {
};
} // namespace explorer_detail

int ExplorerWindow::insertTreeRow(int row)
{
    grid::FlexGrid& t = tree();
    // A row out of range, -1 included, appends at the end.
    if (row < 0 || row >= t.Rows()) {
        t.AddItem(QString());
        return t.Rows() - 1;
    }
    t.AddItem(QString(), row);
    return row;
}

int ExplorerWindow::addPlaceholder(int row)
{
    grid::FlexGrid& t = tree();
    row = insertTreeRow(row);
    // The row is recognised later by its tag's type alone, whatever its text.
    t.setRowTag(row, QVariant::fromValue(explorer_detail::PlaceholderMark{}));
    return row;
}

int ExplorerWindow::addPlaceholderNode(int level, int row)
{
    grid::FlexGrid& t = tree();
    row = addPlaceholder(row);
    t.SetIsSubtotal(row, true);
    t.SetRowOutlineLevel(row, level);
    return row;
}

void ExplorerWindow::startTreeAtRoot(const QString& rootText, const QPixmap& picture)
{
    grid::FlexGrid& t = tree();
    // SetRows(0) drops every row, the old root included.
    t.SetRows(0);
    t.AddItem(QString());
    t.SetTextMatrix(0, 0, rootText);
    t.SetRowPicture(0, picture);
    t.SetIsSubtotal(0, true);
}

int ExplorerWindow::addTreeNode(const QString& text, const QVariant& key, const QPixmap& picture, int level, int row)
{
    grid::FlexGrid& t = tree();
    row = insertTreeRow(row);
    t.SetTextMatrix(row, 0, text);
    // With an invalid key the row's data is not set.
    if (key.isValid())
        t.SetRowData(row, key);
    t.SetRowPicture(row, picture);
    t.SetIsSubtotal(row, true);
    t.SetRowOutlineLevel(row, level);
    return row;
}

bool ExplorerWindow::isPlaceholder(int treeRow) const
{
    // Only the type of the tag is compared, never its value.
    return tree().rowTag(treeRow).metaType() == QMetaType::fromType<explorer_detail::PlaceholderMark>();
}

void ExplorerWindow::ShowFolderFiles()
{
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    captionSelectedNode();
    // The list is emptied to its header before the path is checked, so a node without a path shows
    // an empty list.
    l.SetRows(1);
    const QString path = t.RowData(t.Row()).toString();
    // A row with no path as its data leaves only the caption.
    if (path.isEmpty())
        return;
    const QDir folder(path + QDir::separator());
    if (!folder.exists() || !folder.isReadable()) {
        lblSelection->setText(QStringLiteral("Cannot read ") + path);
        return;
    }
    ListFill fill(*this);
    const bool pause = texts_.folderListingPausesRedraw;
    // Without the pause the list paints while it fills.
    if (!pause)
        l.SetRedraw(1);
    const QFileInfoList entries = folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        appendListRow(l, {entry.fileName(), QString::number(double(entry.size()) / 1024.0),
                          QLocale().toString(entry.lastModified(), QLocale::ShortFormat)});
        // Rows() counts the header, so the first yield comes after 24 files, the next after 49.
        if (l.Rows() % 25 == 0) {
            // A fill that must stop returns at once; ListFill's destructor then restores nothing,
            // since a newer fill or the closing owns the window.
            if (!fill.paintAndYield(pause))
                return;
        }
        // The user chose another node: the fill stops, and the rows so far are shown as finished.
        if (fill.treeRowMoved())
            break;
    }
    fill.finish();
    UpdateFileSelectionLabel();
}

// ---------------------------------------------------------------- layout

bool ExplorerWindow::moveTwips(QWidget* control, float left, float top, float width, float height)
{
    // !(width >= 0) also turns away a NaN; on false the control keeps its place.
    if (!control || !(width >= 0) || !(height >= 0) || !std::isfinite(left) || !std::isfinite(top))
        return false;
    ui::twips::Move(control, int(std::lround(left)), int(std::lround(top)), int(std::lround(width)),
                    int(std::lround(height)));
    return true;
}

std::int16_t ExplorerWindow::twoPixelsInTwips()
{
    // At 15 twips a pixel, two pixels give 30.
    return std::int16_t(std::lround(2 * ui::services().TwipsPerPixelX()));
}
