/*
 * Renders a FlexGrid in a scrolling widget and turns Qt mouse, key and drag events into the grid's
 * user* calls. The grid calls back through the listener methods, which mostly set pending flags
 * and call scheduleSync. syncGeometry then sizes the scroll bars from the shown rows and the
 * column list, applies any pending scrolls and asks for a paint. computeColumns rebuilds the
 * mutable column list before each paint and hit test, so drawing and colAt agree. While the grid's
 * Redraw is 0, syncs are only marked pending and viewport updates are off.
 */
#include "platform/grid/FlexGridView.h"

#include "platform/grid/CellFormat.h"
#include "platform/ui/Services.h"
#include "platform/ui/Twips.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOption>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace grid {

// grid_ points into owned_, so owned_ must be built first; the class declares owned_ before grid_,
// which keeps that order.
FlexGridView::FlexGridView(QWidget* parent)
    : QAbstractScrollArea(parent)
    , owned_(std::make_unique<FlexGrid>())
    , grid_(owned_.get())
{
    init();
}

// owned_ stays empty here, so the view never deletes this grid.
FlexGridView::FlexGridView(FlexGrid& shown, QWidget* parent)
    : QAbstractScrollArea(parent)
    , grid_(&shown)
{
    init();
}

FlexGridView::~FlexGridView()
{
    // Unhooks the listener, so a grid that outlives the view never calls back into a destroyed
    // object; the text measure is cleared with it.
    grid_->setListener(nullptr);
    grid_->setTextMeasure({});
}

void FlexGridView::init()
{
    // Registers before the first sync, so every later grid change reaches the listener methods
    // below.
    grid_->setListener(this);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The vertical bar counts shown rows, one step per row; the horizontal bar counts pixels.
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // The windows give column widths in twips sized for an 8-point face.
    QFont face = font();
    face.setPointSizeF(8);
    setFont(face);
    // A null event runs the font-dependent setup once: row height, indent and the grid's text
    // measure.
    changeEvent(nullptr);
    syncGeometry();
}

void FlexGridView::changeEvent(QEvent* event)
{
    // Null comes only from init, which has no event to forward.
    if (event)
        QAbstractScrollArea::changeEvent(event);
    if (!event || event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        const QFontMetrics fm = fontMetrics();
        // Example: a face 13 pixels high gives rows of max(17, 18) = 18 and an indent of max(16,
        // 16) = 16.
        rowHeight_ = std::max(fm.height() + 4, 18);
        indent_ = std::max(fm.height() + 3, 16);
        // AutoSize measures as drawing does: the widget's face, unrounded.
        grid_->setTextMeasure([fmf = QFontMetricsF(font())](const QString& s) { return fmf.horizontalAdvance(s); });
        // Row height changes the page size, and heading widths change the columns, so geometry is
        // synced again.
        scheduleSync();
    }
}

// ---------------------------------------------------------------- listener

void FlexGridView::cellsChanged()
{
    // With Redraw 0 the viewport's updates are off; redrawChanged repaints once drawing is back
    // on.
    if (grid_->Redraw() != 0)
        viewport()->update();
}

void FlexGridView::layoutChanged()
{
    const QFrame::Shape shape = grid_->BorderStyle() == 0 ? QFrame::NoFrame : QFrame::StyledPanel;
    if (frameShape() != shape)
        setFrameShape(shape);
    // Rows only down to the fixed ones means the list was cleared; the next sync returns both
    // scroll bars to 0.
    if (grid_->Rows() <= grid_->FixedRows())
        newListPending_ = true;
    scheduleSync();
}

void FlexGridView::cursorMoved()
{
    // The next sync scrolls vertically until the cursor row shows; the column is left as it is.
    scrollPending_ = true;
    scheduleSync();
}

void FlexGridView::redrawChanged()
{
    const bool on = grid_->Redraw() != 0;
    // Disabling viewport updates stops all painting. Re-enabling resyncs, because syncGeometry
    // returned early while Redraw was 0.
    viewport()->setUpdatesEnabled(on);
    if (on) {
        syncGeometry();
        viewport()->update();
    }
}

void FlexGridView::refreshNow()
{
    syncGeometry();
    // repaint rather than update paints before this call returns.
    viewport()->repaint();
}

void FlexGridView::startDrag(const DragData& data)
{
    // Started after the mouse event that asked for it has been handled.
    QTimer::singleShot(0, this, [this, data] {
        // setMimeData hands the mime data to the QDrag, which is parented to this view.
        auto* mime = new QMimeData;
        mime->setText(data.text);
        if (data.format == 15) { // a list of files
            QList<QUrl> urls;
            // Format 15 text holds tab-separated paths; empty pieces are skipped and backslashes
            // become slashes before each becomes a file URL.
            for (const QString& path : data.text.split(u'\t', Qt::SkipEmptyParts))
                urls << QUrl::fromLocalFile(QString(path).replace(u'\\', u'/'));
            mime->setUrls(urls);
        }
        auto* drag = new QDrag(this);
        drag->setMimeData(mime);
        // exec runs its own event loop until the drop ends.
        drag->exec(Qt::CopyAction);
    });
}

// ---------------------------------------------------------------- geometry

void FlexGridView::scheduleSync()
{
    // While Redraw is 0 nothing is queued; the flag makes the next paint or redrawChanged do the
    // sync.
    if (grid_->Redraw() == 0) {
        syncPending_ = true;
        return;
    }
    viewport()->update();
    // Only one queued sync at a time; further changes in the same event-loop pass only add an
    // update.
    if (syncPending_)
        return;
    syncPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct syncGeometry from a resize or paint may already have cleared the flag, and then
        // the queued call does nothing.
        if (syncPending_)
            syncGeometry();
    });
}

bool FlexGridView::treeLook() const
{
    return grid_->Setting(82).toInt() != 0;
}

int FlexGridView::headerHeight() const
{
    return grid_->FixedRows() * rowHeight_;
}

int FlexGridView::pageRows() const
{
    // Whole rows that fit below the header, at least 1 so page steps never stall. Example: a
    // 200-pixel viewport, one fixed row and rows of 18 give (200 - 18) / 18 = 10.
    return std::max(1, (viewport()->height() - headerHeight()) / rowHeight_);
}

void FlexGridView::computeColumns() const
{
    // Rebuilt from scratch on each call; the method is const for paint and hit-test callers, hence
    // the mutable members.
    columns_.clear();
    int x = 0;
    for (int c = 0; c < grid_->Cols(); ++c) {
        if (grid_->ColHidden(c))
            continue;
        // Twips to pixels; a negative width clamps to 0, so such a column stays listed but takes
        // no space.
        int w = std::max(0, ui::twips::toPixelsX(grid_->ColWidth(c)));
        // Every heading reads whole: a width the window gives in twips may be
        // too narrow for the heading in this platform's face.
        if (grid_->FixedRows() > 0)
            w = std::max(w, fontMetrics().horizontalAdvance(grid_->TextMatrix(0, c)) + 12);
        // Example: widths 100 and 60 place columns at x 0 and 100, giving a content width of 160.
        columns_.push_back({c, x, w});
        x += w;
    }
    // The last column reaches the right edge, so a one-column tree fills its box.
    if (!columns_.empty() && grid_->Setting(28).toBool() && x < viewport()->width()) {
        // Example: content 160 wide in a 200-pixel viewport widens the last column by 40.
        columns_.back().width += viewport()->width() - x;
        x = viewport()->width();
    }
    contentWidth_ = x;
}

void FlexGridView::syncGeometry()
{
    // Returns with syncPending_ still set, so the sync happens once drawing is back on.
    if (grid_->Redraw() == 0)
        return;
    syncPending_ = false;
    // The vertical range is in shown rows: with 25 shown and a page of 10, the bar runs from 0 to
    // 15.
    const int shown = int(grid_->shownRows().size());
    const int page = pageRows();
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(page);
    v->setRange(0, std::max(0, shown - page));
    computeColumns();
    QScrollBar* h = horizontalScrollBar();
    h->setPageStep(viewport()->width());
    h->setRange(0, std::max(0, contentWidth_ - viewport()->width()));
    // Runs before the cursor scroll below, so a cursor already placed in the new list still brings
    // its row into view.
    if (newListPending_) {
        newListPending_ = false;
        h->setValue(0);
        v->setValue(0);
    }
    // A key move needs the row scroll too, so cellInViewPending_ also triggers it; that flag is
    // cleared in the column step below.
    if (scrollPending_ || cellInViewPending_) {
        scrollPending_ = false;
        // This is -1 when the cursor row is not among the shown rows, and then nothing scrolls.
        const int at = grid_->shownIndexOf(grid_->Row());
        if (at >= 0) {
            // The smallest scroll that shows the row. Example: page 10, top 5, cursor at shown
            // index 17 gives a new top of 17 - 10 + 1 = 8.
            if (at < v->value())
                v->setValue(at);
            else if (at >= v->value() + page)
                v->setValue(at - page + 1);
        }
    }
    if (cellInViewPending_) {
        cellInViewPending_ = false;
        // A hidden cursor column is not in columns_, so it causes no horizontal scroll.
        const auto c = std::find_if(columns_.begin(), columns_.end(),
                                    [this](const Column& k) { return k.col == grid_->Col(); });
        if (c != columns_.end()) {
            // A column wider than the view shows from its left edge.
            if (c->x < h->value() || c->width > viewport()->width())
                h->setValue(c->x);
            else if (c->x + c->width > h->value() + viewport()->width())
                h->setValue(c->x + c->width - viewport()->width());
        }
    }
    viewport()->update();
}

void FlexGridView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    syncGeometry();
}

// Painting reads the scroll bar values directly, so no pixels are moved; a full update redraws at
// the new offsets.
void FlexGridView::scrollContentsBy(int, int)
{
    viewport()->update();
}

int FlexGridView::rowAt(int y) const
{
    // Header rows never scroll, so y maps straight to fixed row y / rowHeight_. Below them, the
    // index is the top shown row plus whole rows down. Example: rows of 18, one fixed row, scroll
    // 5, y 40 give index 5 + 22 / 18 = 6.
    if (y < 0)
        return -1;
    if (y < headerHeight())
        return y / rowHeight_;
    const auto& shown = grid_->shownRows();
    const int i = verticalScrollBar()->value() + (y - headerHeight()) / rowHeight_;
    // A point past the last shown row gives -1.
    return i < int(shown.size()) ? shown[size_t(i)].row : -1;
}

int FlexGridView::colAt(int x) const
{
    // Recomputed so a hit test never uses a stale column list.
    computeColumns();
    const int cx = x + horizontalScrollBar()->value();
    for (const Column& c : columns_)
        if (cx >= c.x && cx < c.x + c.width)
            return c.col;
    return -1;
}

bool FlexGridView::onExpandBox(int row, int col, int x) const
{
    // Only the first grid column of a tree, below the fixed rows, carries expand boxes.
    if (!treeLook() || col != 0 || row < grid_->FixedRows())
        return false;
    const int at = grid_->shownIndexOf(row);
    if (at < 0)
        return false;
    const auto& s = grid_->shownRows()[size_t(at)];
    const int cx = x + horizontalScrollBar()->value();
    // The box zone is the row's own indent slot. Example: depth 2 and indent 16 give content x
    // from 32 to 47, where paintOutline draws the box.
    return s.hasChildren && cx >= s.depth * indent_ && cx < (s.depth + 1) * indent_;
}

// ---------------------------------------------------------------- painting

void FlexGridView::paintEvent(QPaintEvent*)
{
    // Applies a sync still pending from a queued change, so ranges and columns are current before
    // drawing.
    if (syncPending_)
        syncGeometry();
    QPainter p(viewport());
    const QColor back = toQColor(grid_->BackColor());
    const QVariant empty = grid_->Setting(24);
    // The area past the last row and column takes the colour from setting 24 when it is set, else
    // the grid's back colour.
    p.fillRect(viewport()->rect(), empty.isValid() ? toQColor(empty.toUInt()) : back);
    computeColumns();
    const int dx = horizontalScrollBar()->value();
    const int header = headerHeight();
    const int height = viewport()->height();

    p.setFont(font());
    const auto& shown = grid_->shownRows();
    int y = header;
    // Body rows start at the top shown row and stop at the viewport's bottom; columns outside the
    // horizontal view are skipped.
    for (int i = verticalScrollBar()->value(); i < int(shown.size()) && y < height; ++i, y += rowHeight_)
        for (const Column& c : columns_) {
            if (c.x + c.width - dx < 0 || c.x - dx > viewport()->width())
                continue;
            paintCell(p, c, shown[size_t(i)], y);
        }
    // Header rows sit at fixed y whatever the vertical scroll, but they shift horizontally with
    // the body.
    for (int r = 0; r < grid_->FixedRows(); ++r)
        for (const Column& c : columns_)
            if (c.x + c.width - dx >= 0 && c.x - dx <= viewport()->width())
                paintHeader(p, c, r, r * rowHeight_);
}

void FlexGridView::paintHeader(QPainter& p, const Column& c, int row, int y)
{
    QStyleOptionHeader opt;
    opt.initFrom(viewport());
    opt.rect = QRect(c.x - horizontalScrollBar()->value(), y, c.width, rowHeight_);
    opt.orientation = Qt::Horizontal;
    opt.section = c.col;
    opt.text = grid_->TextMatrix(row, c.col);
    const int a = grid_->ColAlignment(c.col);
    // Alignment 3 to 5 centres and 6 to 8 right-aligns; any other value aligns left, the same
    // grouping paintCell uses.
    opt.textAlignment = Qt::AlignVCenter | (a >= 3 && a <= 5 ? Qt::AlignHCenter : a >= 6 && a <= 8 ? Qt::AlignRight : Qt::AlignLeft);
    opt.position = QStyleOptionHeader::Middle;
    opt.state |= QStyle::State_Raised | QStyle::State_Horizontal;
    if (!isEnabled())
        opt.state &= ~QStyle::State_Enabled;
    style()->drawControl(QStyle::CE_Header, &opt, &p, viewport());
}

void FlexGridView::paintOutline(QPainter& p, const Column& c, const FlexGrid::ShownRow& s, int y)
{
    const int x0 = c.x - horizontalScrollBar()->value();
    const int mid = y + rowHeight_ / 2;
    QPen dotted(QColor(128, 128, 128), 1, Qt::DotLine);
    p.setPen(dotted);
    // Address comparison: only the first shown row has no line up, since nothing is drawn above
    // it.
    const bool first = grid_->shownRows().data() == &s;
    // One slot per depth level, capped at 31 because continuing is read one bit per level.
    for (int k = 0; k <= s.depth && k < 31; ++k) {
        const int cx = x0 + k * indent_ + indent_ / 2;
        // Bit k set means the branch at level k continues below this row, so its line crosses the
        // whole row.
        const bool down = s.continuing & (1u << k);
        if (k < s.depth) {
            if (down)
                p.drawLine(cx, y, cx, y + rowHeight_ - 1);
            continue;
        }
        // The row's own branch: up to its parent or previous sibling, on to
        // the next sibling, and across to its picture.
        if (!first)
            p.drawLine(cx, y, cx, mid);
        if (down)
            p.drawLine(cx, mid, cx, y + rowHeight_ - 1);
        // A horizontal stub from the branch point to the slot's right edge.
        p.drawLine(cx, mid, x0 + (k + 1) * indent_ - 1, mid);
        if (s.hasChildren) {
            // An 8-pixel box centred on the branch point, filled so the dotted lines do not show
            // through it.
            const QRect box(cx - 4, mid - 4, 8, 8);
            p.setPen(QColor(128, 128, 128));
            p.fillRect(box, toQColor(grid_->BackColor()));
            p.drawRect(box);
            p.setPen(palette().color(QPalette::Text));
            p.drawLine(cx - 2, mid, cx + 2, mid);
            // The minus stroke is drawn for every node; this vertical stroke turns it into a plus
            // when the node is collapsed.
            if (grid_->IsCollapsed(s.row) == flexOutlineCollapsed)
                p.drawLine(cx, mid - 2, cx, mid + 2);
        }
    }
}

void FlexGridView::paintCell(QPainter& p, const Column& c, const FlexGrid::ShownRow& s, int y)
{
    const int row = s.row;
    QRect cell(c.x - horizontalScrollBar()->value(), y, c.width, rowHeight_);
    const bool tree = treeLook();
    const bool selected = grid_->IsSelected(row);
    const QVariant selSetting = grid_->Setting(22);
    const QColor highlight = selSetting.isValid() ? toQColor(selSetting.toUInt()) : palette().color(QPalette::Highlight);
    const auto own = grid_->cellBackColor(row, c.col);
    const QColor back = own ? toQColor(*own) : toQColor(grid_->BackColor());

    QRect content = cell.adjusted(FlexGrid::cellTextMargin, 0, -FlexGrid::cellTextMargin, 0);
    if (c.col == 0 && tree) {
        // In tree look column 0 never takes the selection fill; selection shows as a band behind
        // the text further down.
        p.fillRect(cell, back);
        paintOutline(p, c, s, y);
        // Text starts after the outline slots plus 2 pixels. Example: depth 1 with indent 16
        // starts it 34 pixels into the cell.
        content.setLeft(cell.left() + (s.depth + 1) * indent_ + 2);
    } else {
        // Outside tree look, the whole selected cell takes the highlight colour.
        p.fillRect(cell, selected && !tree ? highlight : back);
    }
    if (c.col == 0) {
        const QPixmap pic = grid_->RowPicture(row);
        if (!pic.isNull()) {
            // Pictures are at most 16 pixels square and shrink to the row height less 2.
            const int side = std::min(16, rowHeight_ - 2);
            const QRect target(content.left(), y + (rowHeight_ - side) / 2, side, side);
            p.drawPixmap(target, pic);
            content.setLeft(target.right() + 4);
        }
    }
    // Light grid lines on the right and bottom edges, left out in tree look or when setting 30 is
    // 2.
    if (!tree && grid_->Setting(30).toInt() != 2) {
        p.setPen(QColor(0xD0, 0xD0, 0xD0));
        p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
    }

    const int a = grid_->ColAlignment(c.col);
    // Boolean columns show only a check box and no text. The box centres for alignment 3 to 5 and
    // otherwise starts at the content's left.
    if (grid_->ColDataType(c.col) == flexDTBoolean) {
        QStyleOptionButton box;
        box.initFrom(viewport());
        const int side = style()->pixelMetric(QStyle::PM_IndicatorWidth, &box, viewport());
        const int left = (a >= 3 && a <= 5) ? cell.center().x() - side / 2 + 1 : content.left();
        box.rect = QRect(left, y + (rowHeight_ - side) / 2, side, side);
        box.state = QStyle::State_Enabled | (grid_->isChecked(row, c.col) ? QStyle::State_On : QStyle::State_Off);
        box.palette.setColor(QPalette::Base, Qt::white);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &p, viewport());
        return;
    }
    const QString text = grid_->displayText(row, c.col);
    Qt::Alignment align = Qt::AlignVCenter;
    if (a >= 3 && a <= 5)
        align |= Qt::AlignHCenter;
    // General alignment puts numbers on the right, as in a list; a node of
    // the outline reads from its branch whatever its text (a date, a code).
    else if ((a >= 6 && a <= 8)
             || (a == flexAlignGeneral && !(tree && c.col == 0) && format::parseNumber(grid_->TextMatrix(row, c.col))))
        align |= Qt::AlignRight;
    else
        align |= Qt::AlignLeft;
    // Text too wide for the content is cut with an ellipsis; a negative width clamps to 0.
    const QString shownText = fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, content.width()));
    QColor ink = palette().color(QPalette::Text);
    if (selected) {
        if (tree) {
            // In tree look the highlight covers only the drawn text, 2 pixels wider on each side,
            // and spans the row less one pixel at top and bottom.
            QRect band = fontMetrics().boundingRect(content, align, shownText).adjusted(-2, 0, 2, 0);
            band.setTop(y + 1);
            band.setBottom(y + rowHeight_ - 2);
            p.fillRect(band, highlight);
        }
        ink = palette().color(QPalette::HighlightedText);
    }
    p.setPen(ink);
    p.drawText(content, int(align), shownText);
}

// ---------------------------------------------------------------- input

int FlexGridView::shiftBits(Qt::KeyboardModifiers m) const
{
    // Qt modifiers map to the grid's shift, ctrl and alt mask bits, which combine by OR.
    return ((m & Qt::ShiftModifier) ? vbShiftMask : 0) | ((m & Qt::ControlModifier) ? vbCtrlMask : 0)
           | ((m & Qt::AltModifier) ? vbAltMask : 0);
}

float FlexGridView::twipsX(int px) const
{
    // Pixels to twips using the platform's current twips-per-pixel.
    return float(px * ui::services().TwipsPerPixelX());
}

float FlexGridView::twipsY(int px) const
{
    return float(px * ui::services().TwipsPerPixelY());
}

namespace {

int buttonBits(Qt::MouseButtons b)
{
    // Only left, right and middle buttons map to bits; any other button gives 0.
    return ((b & Qt::LeftButton) ? vbLeftButton : 0) | ((b & Qt::RightButton) ? vbRightButton : 0)
           | ((b & Qt::MiddleButton) ? vbMiddleButton : 0);
}

} // namespace

void FlexGridView::mousePressEvent(QMouseEvent* event)
{
    // Takes focus, so later keys reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    // Synced first, so rowAt and colAt see current scroll ranges and columns.
    if (syncPending_)
        syncGeometry();
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    const int col = colAt(pos.x());
    if (event->button() == Qt::LeftButton && onExpandBox(row, col, pos.x())) {
        // A press on an expand box toggles the node and is never a click, so the release sends no
        // userClick.
        pressProcessed_ = false;
        grid_->userToggleNode(row);
        return;
    }
    // The event reports the position relative to the whole control.
    const QPoint inControl = viewport()->mapTo(this, pos);
    // The grid's answer decides whether the matching left release becomes a userClick.
    pressProcessed_ = grid_->userMouseDown(row, col, buttonBits(event->button()), shiftBits(event->modifiers()),
                                           twipsX(inControl.x()), twipsY(inControl.y()));
}

void FlexGridView::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressProcessed_ && event->button() == Qt::LeftButton)
        grid_->userClick();
    pressProcessed_ = false;
}

void FlexGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int row = rowAt(pos.y());
    const int col = colAt(pos.x());
    // A double click on an expand box toggles the node again, for any button, and is not reported
    // as a double click.
    if (onExpandBox(row, col, pos.x())) {
        grid_->userToggleNode(row);
        return;
    }
    if (event->button() == Qt::LeftButton)
        grid_->userDblClick();
}

void FlexGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QPoint inControl = viewport()->mapTo(this, pos);
    // Sent on every move, with or without buttons held, since mouse tracking is on; buttons()
    // gives every held button.
    grid_->userMouseMove(rowAt(pos.y()), colAt(pos.x()), buttonBits(event->buttons()),
                         shiftBits(event->modifiers()), twipsX(inControl.x()), twipsY(inControl.y()));
}

void FlexGridView::keyPressEvent(QKeyEvent* event)
{
    // Code 0 means the key has no code, though it may still send a character below.
    int code = 0;
    switch (event->key()) {
    case Qt::Key_Left: code = 37; break;
    case Qt::Key_Up: code = 38; break;
    case Qt::Key_Right: code = 39; break;
    case Qt::Key_Down: code = 40; break;
    case Qt::Key_PageUp: code = 33; break;
    case Qt::Key_PageDown: code = 34; break;
    case Qt::Key_End: code = 35; break;
    case Qt::Key_Home: code = 36; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: code = 13; break;
    case Qt::Key_Escape: code = 27; break;
    case Qt::Key_Delete: code = 46; break;
    case Qt::Key_Insert: code = 45; break;
    case Qt::Key_Backspace: code = 8; break;
    case Qt::Key_Tab: code = 9; break;
    default:
        if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F12)
            code = 112 + (event->key() - Qt::Key_F1);
        else if (event->key() >= 0x20 && event->key() <= 0x5A)
            code = event->key();
    }
    if (code) {
        // The page size lets the grid know how many rows a page key covers.
        grid_->userKeyDown(code, shiftBits(event->modifiers()), pageRows());
        // A move by key brings the cursor's cell into view, across as well as
        // down: the user follows the cell the keys move, not only its row.
        if (code >= 33 && code <= 40) {
            cellInViewPending_ = true;
            scheduleSync();
        }
    }
    const QString text = event->text();
    // A character goes on when printable, or when it is a carriage return or backspace; so one key
    // may send both a code and a character.
    if (!text.isEmpty() && (text[0].unicode() >= 0x20 || text[0] == u'\r' || text[0] == u'\b'))
        grid_->userKeyPress(text[0].unicode());
    // Always accepted, so no key reaches the scroll area's own handling or the parent.
    event->accept();
}

void FlexGridView::dragEnterEvent(QDragEnterEvent* event)
{
    // Every drag is accepted; the grid decides what a drop means.
    event->acceptProposedAction();
}

void FlexGridView::dragMoveEvent(QDragMoveEvent* event)
{
    event->acceptProposedAction();
}

void FlexGridView::dropEvent(QDropEvent* event)
{
    // Drop positions reach the grid in control twips, like mouse positions.
    const QPoint inControl = viewport()->mapTo(this, event->position().toPoint());
    event->acceptProposedAction();
    grid_->userDrop(event->source(), twipsX(inControl.x()), twipsY(inControl.y()));
}

} // namespace grid
