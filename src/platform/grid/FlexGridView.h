#pragma once

#include "platform/grid/FlexGrid.h"

#include <QAbstractScrollArea>

#include <memory>
#include <vector>

// Draws a FlexGrid and feeds it the user's mouse and keys: fixed rows as the
// header, the shown rows under it (only those in sight are painted), cell
// colours, check boxes, and in trees the outline with indentation, expand
// boxes, dotted lines and the row pictures.
//
// The view owns its grid unless given one; windows reach the grid through
// grid(). It repaints lazily: grid changes mark it dirty and one paint follows,
// and nothing is painted while the grid's Redraw is 0.
namespace grid {

class FlexGridView : public QAbstractScrollArea, private GridListener
{
    Q_OBJECT
public:
    explicit FlexGridView(QWidget* parent = nullptr);
    // Shows an existing grid; the caller keeps it alive longer than the view.
    explicit FlexGridView(FlexGrid& shown, QWidget* parent = nullptr);
    ~FlexGridView() override;

    FlexGrid& grid() { return *grid_; }
    const FlexGrid& grid() const { return *grid_; }

    int rowHeight() const { return rowHeight_; }
    // Grid row and column at a point of the viewport (-1 when none).
    int rowAt(int y) const;
    int colAt(int x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Column {
        int col;
        int x;     // in content coordinates
        int width;
    };

    void init();
    void cellsChanged() override;
    void layoutChanged() override;
    void cursorMoved() override;
    void redrawChanged() override;
    void refreshNow() override;
    void startDrag(const DragData& data) override;

    void scheduleSync();
    void syncGeometry();
    void computeColumns() const;
    int headerHeight() const;
    int pageRows() const;
    bool treeLook() const;
    bool onExpandBox(int row, int col, int x) const;
    void paintHeader(QPainter& p, const Column& c, int row, int y);
    void paintCell(QPainter& p, const Column& c, const FlexGrid::ShownRow& s, int y);
    void paintOutline(QPainter& p, const Column& c, const FlexGrid::ShownRow& s, int y);
    int shiftBits(Qt::KeyboardModifiers m) const;
    float twipsX(int px) const;
    float twipsY(int px) const;

    std::unique_ptr<FlexGrid> owned_;
    FlexGrid* grid_ = nullptr;
    int rowHeight_ = 18;
    int indent_ = 19;
    bool syncPending_ = false;
    bool scrollPending_ = false;
    // A key moved the cursor: its cell comes into view in both directions.
    bool cellInViewPending_ = false;
    // The grid was emptied down to its fixed rows: what comes next is a new
    // list, shown from its top-left corner.
    bool newListPending_ = false;
    bool pressProcessed_ = false;
    mutable std::vector<Column> columns_;
    mutable int contentWidth_ = 0;
};

} // namespace grid
