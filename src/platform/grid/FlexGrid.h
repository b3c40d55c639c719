#pragma once

#include "platform/Failure.h"
#include "platform/ado/Recordset.h"

#include <QAnyStringView>
#include <QPixmap>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QColor;
class QObject;

// The grid control every tree and list of the program is made of: a table of
// text cells with header (fixed) rows, a cursor and a selection, an outline
// (node rows with levels that can be collapsed), per-column formats and check
// boxes, sorting, and binding to a recordset.
//
// FlexGrid is the model: it knows nothing of widgets and is what tests drive.
// FlexGridView (FlexGridView.h) draws one and turns mouse and keys into the
// user* calls below.
//
// Conventions:
//  - Rows and columns count from 0; fixed rows come first.
//  - Property Foo reads with Foo() and writes with SetFoo(); per-row and
//    per-column properties take the index first: ColWidth(c) / SetColWidth(c, v).
//    Our own helpers, which the windows do not need, are lowerCamelCase.
//  - Reading a cell, row or column that does not exist gives the empty value;
//    writing to one throws grid::Error. Setting Row, RowSel, Col or Select()
//    outside the grid is ignored, so that a list without data rows stays
//    usable when a window puts its cursor on row 1.
//  - Events are std::function members, called synchronously from inside the
//    operation that raises them, programmatic or from the user. Handlers of the
//    Before* events set their bool& cancel to stop the action. Handlers may
//    change the grid (a collapse handler may remove and insert rows).
//  - Colours are 0xBBGGRR numbers; numbers with the top bit set are system
//    colours (0x8000000D is the selection highlight).
namespace grid {

class Error : public Failure
{
public:
    using Failure::Failure;
};

enum ColDataTypeSettings { flexDTDate = 7, flexDTBoolean = 11 };
enum AlignmentSettings {
    flexAlignLeftCenter = 1,
    flexAlignCenterCenter = 4,
    flexAlignRightCenter = 7,
    flexAlignGeneral = 9,
};
enum SortSettings { flexSortNone = 0, flexSortGenericAscending = 1, flexSortGenericDescending = 2, flexSortUseColSort = 10 };
enum CollapsedSettings { flexOutlineExpanded = 0, flexOutlineCollapsed = 2 };
enum AggregateSettings { flexSTSum = 2 };
enum SaveGridSettings { flexFileTabText = 4 };
enum FillStyleSettings { flexFillSingle = 0, flexFillRepeat = 1 };

constexpr std::uint32_t SystemHighlightColor = 0x8000000D;

// 0xBBGGRR (or a system colour number) as a Qt colour.
QColor toQColor(std::uint32_t color);

// What a drag carries: the text and its clipboard format (15 = a file list).
struct DragData {
    QString text;
    int format = 0;
    void SetData(const QString& value, int clipboardFormat)
    {
        text = value;
        format = clipboardFormat;
    }
};

// Mouse buttons and shift-key bits as the events report them.
enum MouseButtons { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };
enum ShiftBits { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// What changed, for the view.
class GridListener
{
public:
    virtual ~GridListener() = default;
    virtual void cellsChanged() = 0;     // texts, colours: repaint
    virtual void layoutChanged() = 0;    // rows, columns, outline: geometry and repaint
    virtual void cursorMoved() = 0;      // bring the cursor row into view
    virtual void redrawChanged() = 0;    // painting stopped or resumed
    virtual void refreshNow() = 0;       // paint at once
    virtual void startDrag(const DragData& data) = 0;
};

class FlexGrid
{
public:
    // A new grid has one header row and one column, and no cursor (Row -1).
    FlexGrid();
    ~FlexGrid();
    FlexGrid(const FlexGrid&) = delete;
    FlexGrid& operator=(const FlexGrid&) = delete;

    // ---- shape and cells
    int Rows() const { return int(rows_.size()); }
    void SetRows(int n);
    int Cols() const { return int(cols_.size()); }
    void SetCols(int n);
    int FixedRows() const { return fixedRows_; }
    void SetFixedRows(int n);
    int FixedCols() const { return fixedCols_; }
    void SetFixedCols(int n);

    QString Text() const { return TextMatrix(row_, col_); } // the cursor cell
    void SetText(const QString& text) { SetTextMatrix(row_, col_, text); }
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);
    // A cell's text where the grid holds it, without a copy: valid until the
    // row changes. Empty outside the cells.
    QAnyStringView TextView(int row, int col) const;

    // A row of the tab-separated parts of item, at the end or before row.
    void AddItem(const QString& item);
    void AddItem(const QString& item, int row);
    void RemoveItem(int row);

    QVariant RowData(int row) const;
    void SetRowData(int row, const QVariant& value);
    // RowData of a row as a value of type T; nothing for a row out of range
    // or whose data is of another type.
    template <typename T> std::optional<T> RowDataAs(int row) const
    {
        if (row < 0 || row >= Rows())
            return std::nullopt;
        const QVariant data = RowData(row);
        if (data.metaType() != QMetaType::fromType<T>())
            return std::nullopt;
        return data.value<T>();
    }
    // A second value kept with the row, for the program's own use (RowData
    // holds what the windows show and read back); it moves with its row.
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant& value);
    QPixmap RowPicture(int row) const;
    void SetRowPicture(int row, const QPixmap& picture);

    // ---- cursor and selection
    // Row: the cursor row (-1 before any). Setting it makes that row the whole
    // selection. RowSel: the other end of the selected range; setting it
    // selects the rows from Row to it.
    int Row() const { return row_; }
    void SetRow(int row);
    int RowSel() const { return rowSel_; }
    void SetRowSel(int row);
    int Col() const { return col_; }
    void SetCol(int col);
    int ColSel() const { return colSel_; }
    void SetColSel(int col);
    // Cursor on (row1, col1), the selected range reaching to (row2, col2).
    void Select(int row1, int col1, int row2 = -1, int col2 = -1);

    // Selected rows, fixed rows never among them. Lists (grids with a fixed
    // row) hold several at once; SelectedRow(i) follows the order in which
    // they were selected.
    bool IsSelected(int row) const;
    int SelectedRows() const { return int(selection_.size()); }
    int SelectedRow(int i) const;

    // ---- outline
    bool IsSubtotal(int row) const;
    void SetIsSubtotal(int row, bool node);
    int RowOutlineLevel(int row) const;
    void SetRowOutlineLevel(int row, int level);
    // 0 open, 2 closed: a closed node hides the rows below it up to the next
    // node of its level or higher. Raises BeforeCollapse when the state changes.
    int IsCollapsed(int row) const;
    void SetIsCollapsed(int row, int state);
    // Opens every node above level and closes the others. Raises
    // BeforeCollapse once with row -1 and state = level.
    void Outline(int level);

    // ---- columns
    int ColWidth(int col) const; // twips; the default width when never set
    void SetColWidth(int col, int twips);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);
    QString ColFormat(int col) const;
    void SetColFormat(int col, const QString& format);
    int ColDataType(int col) const;
    void SetColDataType(int col, int type);
    bool ColHidden(int col) const;
    void SetColHidden(int col, bool hidden);
    int ColSort(int col) const;
    void SetColSort(int col, int order);
    // Widths (twips) at which every text of columns col1 to col2, header
    // included, is drawn whole with the view's margins; equal gives them all
    // the widest one.
    void AutoSize(int col1, int col2, bool equal = false);
    // 10: sorts the selected rows by the ColSort of the selected columns,
    // taken from left to right. Stable; a row moves with all it holds.
    void SetSort(int how);
    // A click on a sortable column header: every data row sorted by col, 1
    // ascending or 2 descending, stable. Rows move with all they hold, and
    // the cursor and the selected rows move with their rows. ColSort is left
    // as it was.
    void sortByColumn(int col, int order);

    // First row from start (the first data row when -1) whose cell in col
    // starts with text (ignoring case unless caseSensitive), or equals it when
    // fullMatch; -1 when none.
    int FindRow(const QString& text, int start = -1, int col = 0, bool caseSensitive = false,
                bool fullMatch = false) const;
    // Sum over the cells of rows row1-row2, columns col1-col2 that hold
    // numbers; rows -1 and -1 stand for the selected rows.
    double Aggregate(int function, int row1, int col1, int row2, int col2) const;

    // ---- colours and look
    int FillStyle() const { return fillStyle_; }
    void SetFillStyle(int style) { fillStyle_ = style; }
    // Colour of the cursor cell; setting it colours the cursor cell, or with
    // FillStyle 1 the whole selected range.
    std::uint32_t CellBackColor() const;
    void SetCellBackColor(std::uint32_t color);
    std::uint32_t BackColor() const { return backColor_; }
    void SetBackColor(std::uint32_t color);
    int BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(int style);

    // The numbered appearance settings: one value each, the last one given,
    // kept in the order each was first given (a list refilled again and again
    // sets the same ones each time). Those the view
    // applies: 22 selection colour; 24 colour of the area without cells;
    // 28 the last column reaches the right edge; 30 grid lines between cells
    // when 1; 82 non-zero draws the outline tree in column 0.
    void SetSetting(int id, const QVariant& value);
    QVariant Setting(int id) const;
    const std::vector<std::pair<int, QVariant>>& settingsInOrder() const { return settings_; }

    // 0 stops painting; 1 or 2 paints again.
    int Redraw() const { return redraw_; }
    void SetRedraw(int value);
    void Refresh();
    // Row and column under the mouse (-1 outside the cells); 0 on the header.
    int MouseRow() const { return mouseRow_; }
    int MouseCol() const { return mouseCol_; }

    // ---- data-bound edition
    // Shows the records of recordset: one header row of field names, one row
    // per record, values as text (Null empty, dates YYYY-MM-DD, Booleans -1/0).
    // Replaces rows, columns and their settings.
    // The records are read forward into the rows as they come: a result not
    // yet read is never held a second time.
    void SetDataSource(const ado::RecordsetPtr& recordset);
    // The same, the fields from firstDataField on kept out of the columns:
    // rowData makes each row's RowData of that record's values of them
    // (count fields), so a row's key needs no text column on the way.
    using RowDataOf = std::function<QVariant(const ado::FieldView* fields, int count)>;
    void SetDataSource(const ado::RecordsetPtr& recordset, int firstDataField, const RowDataOf& rowData);
    ado::RecordsetPtr DataSource() const { return dataSource_; }

    // ---- files and drag
    // Format 4: every row (fixed rows and columns only when fixedCells), one
    // line each ending in CR LF, cells separated by tabs, each cell as shown
    // (column format applied; a check box as its value), Windows-1252. The
    // file is replaced only once completely written. Throws grid::Error.
    void SaveGrid(const QString& file, int format, bool fixedCells) const;
    QByteArray tabText(bool fixedCells) const;
    // Raises OLEStartDrag and hands what it filled in to the view's drag.
    DragData OLEDrag();

    // ---- events
    // RowChanged: the cursor cell (Row or Col) moved. SelectionChanged: the
    // selected rows or the selected range changed. Both follow clicks, keys
    // and every setter that moves them (Row, RowSel, Col, Select, Rows that
    // cut the cursor row off, DataSource). MouseButtonEvent is the mouse-down
    // (2 = right button), Click follows the left button's release.
    // BeforeCollapse(row, state): state is 2 when the node is closing, 0 when
    // opening; row -1 for Outline(), with state = its level.
    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(int& keyCode, int shift)> KeyDown;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int button, int shift, float x, float y)> MouseButtonEvent;
    std::function<void(int button, int shift, float x, float y)> MouseMove;
    std::function<void()> SelectionChanged;
    std::function<void()> RowChanged;
    std::function<void(int button, int shift, float x, float y, bool& cancel)> BeforeMouseDown;
    std::function<void(int row, int state, bool& cancel)> BeforeCollapse;
    std::function<void(int row, int col, bool& cancel)> BeforeEdit;
    std::function<void(DragData& data, int& allowedEffects)> OLEStartDrag;
    std::function<void(QObject* source, float x, float y)> DragDrop;

    // ---- user input, as the view delivers it (tests call these too)
    // A button pressed over (row, col), or outside the cells when row is -1.
    // x and y are twips from the grid's top-left corner. False when a
    // BeforeMouseDown handler cancelled it.
    bool userMouseDown(int row, int col, int button, int shift, float x, float y);
    void userClick() { raise(Click); }
    void userDblClick() { raise(DblClick); }
    void userMouseMove(int row, int col, int button, int shift, float x, float y);
    // Key codes as the events report them (37 left, 38 up, 39 right, 40 down,
    // 33/34 page up/down, 36 home, 35 end); pageRows: rows in one page.
    void userKeyDown(int keyCode, int shift, int pageRows = 10);
    void userKeyPress(int keyAscii);
    // The check box at (row, col) clicked: BeforeEdit, then "-1" or "0".
    void userToggleCheck(int row, int col);
    // The expand box of a node clicked.
    void userToggleNode(int row);
    void userDrop(QObject* source, float x, float y);

    // ---- for the view
    // Display text of a cell: the column format applied.
    QString displayText(int row, int col) const;
    bool isChecked(int row, int col) const;
    std::optional<std::uint32_t> cellBackColor(int row, int col) const;
    // Whether a row is shown (fixed rows always; others unless a closed node hides them).
    bool isRowShown(int row) const;
    // The shown non-fixed rows in order, and each one's tree depth and lines.
    struct ShownRow {
        int row;
        std::uint16_t depth;        // nodes above it in the tree
        bool hasChildren;           // node with rows under it
        std::uint32_t continuing;   // bit k: a line runs down through depth k
    };
    const std::vector<ShownRow>& shownRows() const;
    // Position of row among shownRows(), or -1.
    int shownIndexOf(int row) const;
    bool multiSelect() const { return fixedRows_ > 0; }
    int defaultColWidth() const { return 960; }
    void setListener(GridListener* listener) { listener_ = listener; }
    // Pixels the view leaves free on each side of a cell's text.
    static constexpr int cellTextMargin = 3;
    // Text width in pixels, unrounded, for AutoSize; the view installs its
    // font's.
    void setTextMeasure(std::function<qreal(const QString&)> measure) { measure_ = std::move(measure); }

private:
    // A row's cells, their texts one after another in one block (see
    // FlexGrid.cpp); null when every cell of the row is empty.
    struct CellBlock;
    struct FreeBlock {
        void operator()(CellBlock* block) const;
    };
    using Cells = std::unique_ptr<CellBlock, FreeBlock>;
    // One cell's text where its block holds it: Latin-1 or UTF-16.
    struct CellText {
        const void* data = nullptr;
        qsizetype size = 0;
        bool wide = false;
        QString toString() const;
        QAnyStringView view() const;
    };
    // Values kept only for the rows that have one; a row holds the number of
    // its slot (0: none), which moves with the row.
    template <typename T> struct Slots {
        std::vector<T> items;
        std::vector<std::uint32_t> freed;
        void set(std::uint32_t& id, T value);
        void drop(std::uint32_t& id);
        const T& at(std::uint32_t id) const { return items[id - 1]; }
        T& at(std::uint32_t id) { return items[id - 1]; }
        void clear();
    };
    static constexpr std::uint16_t kNoPicture = 0x1FFF;
    // 24 bytes and the cells' own block: what a million-row list is made of.
    struct RowRec {
        Cells cells;
        std::uint32_t data = 0;   // slot in values_
        std::uint32_t tag = 0;    // slot in values_
        std::uint32_t colors = 0; // slot in colors_: one colour per column (kNoColor: none)
        std::uint16_t level = 0;
        std::uint16_t picture : 13 = kNoPicture;
        std::uint16_t subtotal : 1 = 0;
        std::uint16_t collapsed : 1 = 0;
        std::uint16_t selected : 1 = 0;
    };
    struct ColRec {
        int width = -1;
        int alignment = flexAlignGeneral;
        QString format;
        int dataType = 0;
        bool hidden = false;
        int sort = flexSortNone;
    };
    static constexpr std::uint32_t kNoColor = 0xFFFFFFFFu;

    static CellText cellText(const CellBlock* block, qsizetype col);
    static qsizetype cellCount(const CellBlock* block);
    static Cells makeCells(const CellText* texts, qsizetype count);
    // Keeps the first count cells, in the same block.
    static void truncateCells(Cells& cells, qsizetype count);
    CellText cellAt(int row, int col) const { return cellText(rows_[size_t(row)].cells.get(), col); }
    void setCell(RowRec& rec, int col, QStringView text);
    // Frees what rows from..to-1 keep outside themselves, before they go.
    void releaseRows(int from, int to);
    RowRec& rowAt(int row, const char* what);
    ColRec& colAt(int col, const char* what);
    bool validRow(int row) const { return row >= 0 && row < Rows(); }
    bool validCol(int col) const { return col >= 0 && col < Cols(); }
    void insertRow(int at, RowRec&& rec);
    void clearSelection();
    void selectRange(int from, int to);
    void addToSelection(int row);
    void removeFromSelection(int row);
    // Applies a cursor/selection change and raises RowChanged and SelectionChanged.
    void moveCursor(int row, int col, int rowSel, int colSel, bool keepSelection = false);
    void finishSelectionChange(int oldRow, int oldCol, const std::vector<int>& oldSelection);
    void sortRange(int row1, int row2, int col1, int col2, bool selectionFollowsRows = false);
    void outlineChanged();
    void cellsChanged();
    void rebuildShown() const;
    int pictureIndex(const QPixmap& picture);
    void moveByKey(int keyCode, int shift, int pageRows);
    template <typename F, typename... A> void raise(const F& f, A&&... args)
    {
        if (f)
            f(std::forward<A>(args)...);
    }

    std::vector<RowRec> rows_;
    std::vector<ColRec> cols_;
    int fixedRows_ = 1;
    int fixedCols_ = 0;
    int row_ = -1;
    int col_ = 0;
    int rowSel_ = -1;
    int colSel_ = 0;
    std::vector<int> selection_; // selected rows, in selection order
    int fillStyle_ = flexFillSingle;
    std::uint32_t backColor_ = 0xFFFFFF;
    int borderStyle_ = 1;
    int redraw_ = 1;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    std::vector<std::pair<int, QVariant>> settings_;
    std::vector<QPixmap> pictures_;
    Slots<QVariant> values_;
    Slots<std::vector<std::uint32_t>> colors_;
    ado::RecordsetPtr dataSource_;
    GridListener* listener_ = nullptr;
    std::function<qreal(const QString&)> measure_;

    mutable bool shownDirty_ = true;
    mutable std::vector<ShownRow> shown_;
    mutable std::vector<int> shownIndex_;
};

} // namespace grid
