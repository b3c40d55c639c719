#include "platform/grid/FlexGrid.h"

#include "platform/codec/Windows1252.h"
#include "platform/grid/CellFormat.h"
#include "platform/ui/Services.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QSaveFile>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace grid {

QColor toQColor(std::uint32_t color)
{
    if (color & 0x80000000u) {
        const QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette();
        switch (color & 0xFFu) {
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 13: return pal.color(QPalette::Highlight);
        case 14: return pal.color(QPalette::HighlightedText);
        case 15: return pal.color(QPalette::Button);
        case 18: return pal.color(QPalette::ButtonText);
        default: return pal.color(QPalette::Window);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// ---------------------------------------------------------------- row storage

// A row's cells: a 4-byte head, the end offset of each cell (16 bits, or 32
// when the texts pass 65,535 characters), then the texts one after another,
// one byte a character when each fits Latin-1 (nearly every text of a price
// list), else UTF-16. Empty trailing cells are not stored, an empty cell
// costs its offset, and a row with every cell empty has no block at all.
struct FlexGrid::CellBlock {
    std::uint32_t count : 30;
    std::uint32_t wide : 1;
    std::uint32_t longOffsets : 1;

    const char* offsets() const { return reinterpret_cast<const char*>(this) + sizeof(CellBlock); }
    qsizetype end(qsizetype i) const
    {
        return longOffsets ? reinterpret_cast<const std::uint32_t*>(offsets())[i]
                           : reinterpret_cast<const std::uint16_t*>(offsets())[i];
    }
    const char* text() const { return offsets() + qsizetype(count) * (longOffsets ? 4 : 2); }
};
void FlexGrid::FreeBlock::operator()(CellBlock* block) const
{
    std::free(block);
}

QString FlexGrid::CellText::toString() const
{
    if (size == 0)
        return {};
    return wide ? QString(static_cast<const QChar*>(data), size)
                : QString::fromLatin1(static_cast<const char*>(data), size);
}

QAnyStringView FlexGrid::CellText::view() const
{
    if (wide)
        return QStringView(static_cast<const char16_t*>(data), size);
    return QLatin1String(static_cast<const char*>(data), size);
}

qsizetype FlexGrid::cellCount(const CellBlock* block)
{
    return block ? qsizetype(block->count) : 0;
}

FlexGrid::CellText FlexGrid::cellText(const CellBlock* block, qsizetype col)
{
    if (!block || col < 0 || col >= qsizetype(block->count))
        return {};
    const qsizetype from = col ? block->end(col - 1) : 0;
    const int unit = block->wide ? 2 : 1;
    return {block->text() + from * unit, block->end(col) - from, bool(block->wide)};
}

FlexGrid::Cells FlexGrid::makeCells(const CellText* texts, qsizetype count)
{
    while (count > 0 && texts[count - 1].size == 0)
        --count;
    if (count == 0)
        return {};
    if (count >= (qsizetype(1) << 30))
        throw Error(QStringLiteral("Cols: troppe colonne (%1).").arg(count));
    qsizetype total = 0;
    bool wide = false;
    for (qsizetype i = 0; i < count; ++i) {
        const CellText& t = texts[i];
        total += t.size;
        if (t.wide && !wide && !QtPrivate::isLatin1(QStringView(static_cast<const char16_t*>(t.data), t.size)))
            wide = true;
    }
    const bool longOffsets = total > 0xFFFF;
    const size_t offsetBytes = size_t(count) * (longOffsets ? 4 : 2);
    const size_t bytes = sizeof(CellBlock) + offsetBytes + size_t(total) * (wide ? 2 : 1);
    auto* block = static_cast<CellBlock*>(std::malloc(bytes));
    if (!block)
        throw std::bad_alloc();
    block->count = std::uint32_t(count);
    block->wide = wide;
    block->longOffsets = longOffsets;
    char* offsets = reinterpret_cast<char*>(block) + sizeof(CellBlock);
    char* text = offsets + offsetBytes;
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const CellText& t = texts[i];
        if (t.size == 0) {
            // nothing to copy, and an empty text may have no storage at all
        } else if (wide) {
            char16_t* to = reinterpret_cast<char16_t*>(text) + at;
            if (t.wide) {
                std::memcpy(to, t.data, size_t(t.size) * 2);
            } else {
                const auto* from = static_cast<const unsigned char*>(t.data);
                for (qsizetype k = 0; k < t.size; ++k)
                    to[k] = from[k];
            }
        } else {
            char* to = text + at;
            if (!t.wide) {
                std::memcpy(to, t.data, size_t(t.size));
            } else {
                const auto* from = static_cast<const char16_t*>(t.data);
                for (qsizetype k = 0; k < t.size; ++k)
                    to[k] = char(from[k]);
            }
        }
        at += t.size;
        if (longOffsets)
            reinterpret_cast<std::uint32_t*>(offsets)[i] = std::uint32_t(at);
        else
            reinterpret_cast<std::uint16_t*>(offsets)[i] = std::uint16_t(at);
    }
    return Cells(block);
}

void FlexGrid::truncateCells(Cells& cells, qsizetype count)
{
    if (cellCount(cells.get()) <= count)
        return;
    while (count > 0 && cellText(cells.get(), count - 1).size == 0)
        --count;
    if (count == 0) {
        cells.reset();
        return;
    }
    // The texts kept move down over the offsets that go, and the block
    // gives its tail back where it lies.
    CellBlock* block = cells.release();
    const qsizetype offsetSize = block->longOffsets ? 4 : 2;
    const qsizetype unit = block->wide ? 2 : 1;
    const qsizetype chars = block->end(count - 1);
    char* offsets = reinterpret_cast<char*>(block) + sizeof(CellBlock);
    std::memmove(offsets + count * offsetSize, offsets + qsizetype(block->count) * offsetSize, size_t(chars * unit));
    block->count = std::uint32_t(count);
    const size_t bytes = sizeof(CellBlock) + size_t(count * offsetSize + chars * unit);
    if (void* smaller = std::realloc(block, bytes))
        block = static_cast<CellBlock*>(smaller);
    cells.reset(block);
}

void FlexGrid::setCell(RowRec& rec, int col, QStringView text)
{
    const qsizetype count = cellCount(rec.cells.get());
    if (col >= count && text.isEmpty())
        return; // a cell past the stored ones already reads as empty
    CellBlock* block = rec.cells.get();
    // A stored cell whose new text fits the block's encoding and offsets is
    // rewritten where it lies (a tick set on every row costs no new block).
    if (col < count && (block->wide || QtPrivate::isLatin1(text))
        && (block->longOffsets || block->end(count - 1) - cellText(block, col).size + text.size() <= 0xFFFF)) {
        const qsizetype unit = block->wide ? 2 : 1;
        const qsizetype offsetSize = block->longOffsets ? 4 : 2;
        const qsizetype from = col ? block->end(col - 1) : 0;
        const qsizetype oldEnd = block->end(col);
        const qsizetype chars = block->end(count - 1);
        const qsizetype delta = text.size() - (oldEnd - from);
        const size_t bytes = sizeof(CellBlock) + size_t(count * offsetSize + (chars + delta) * unit);
        const auto textStart = [&] {
            return reinterpret_cast<char*>(block) + sizeof(CellBlock) + count * offsetSize;
        };
        if (delta > 0) {
            void* larger = std::realloc(block, bytes);
            if (!larger)
                throw std::bad_alloc();
            (void)rec.cells.release();
            block = static_cast<CellBlock*>(larger);
            rec.cells.reset(block);
        }
        char* base = textStart();
        std::memmove(base + (oldEnd + delta) * unit, base + oldEnd * unit, size_t((chars - oldEnd) * unit));
        if (block->wide && !text.isEmpty())
            std::memcpy(base + from * unit, text.utf16(), size_t(text.size()) * 2);
        else
            for (qsizetype k = 0; k < text.size(); ++k)
                base[from + k] = char(text[k].unicode());
        char* offsets = reinterpret_cast<char*>(block) + sizeof(CellBlock);
        for (qsizetype c = col; c < count; ++c) {
            if (block->longOffsets)
                reinterpret_cast<std::uint32_t*>(offsets)[c] += std::uint32_t(delta);
            else
                reinterpret_cast<std::uint16_t*>(offsets)[c] += std::uint16_t(delta);
        }
        if (delta < 0) {
            (void)rec.cells.release();
            if (void* smaller = std::realloc(block, bytes))
                block = static_cast<CellBlock*>(smaller);
            rec.cells.reset(block);
        }
        if (text.isEmpty() && col == count - 1)
            truncateCells(rec.cells, col);
        return;
    }
    const qsizetype cells = std::max(count, qsizetype(col) + 1);
    QVarLengthArray<CellText, 32> texts(cells);
    for (qsizetype c = 0; c < cells; ++c)
        texts[c] = cellText(block, c);
    texts[col] = {text.utf16(), text.size(), true};
    rec.cells = makeCells(texts.data(), cells);
}

template <typename T> void FlexGrid::Slots<T>::set(std::uint32_t& id, T value)
{
    if (id) {
        at(id) = std::move(value);
        return;
    }
    if (!freed.empty()) {
        id = freed.back();
        freed.pop_back();
        at(id) = std::move(value);
        return;
    }
    items.push_back(std::move(value));
    id = std::uint32_t(items.size());
}

template <typename T> void FlexGrid::Slots<T>::drop(std::uint32_t& id)
{
    if (!id)
        return;
    at(id) = T();
    freed.push_back(id);
    id = 0;
}

template <typename T> void FlexGrid::Slots<T>::clear()
{
    items = {};
    freed = {};
}

void FlexGrid::releaseRows(int from, int to)
{
    if (from <= 0 && to >= Rows()) {
        values_.clear();
        colors_.clear();
        return;
    }
    for (int r = from; r < to; ++r) {
        RowRec& rec = rows_[size_t(r)];
        values_.drop(rec.data);
        values_.drop(rec.tag);
        colors_.drop(rec.colors);
    }
}

FlexGrid::FlexGrid()
{
    cols_.resize(1);
    rows_.emplace_back();
}

FlexGrid::~FlexGrid() = default;

// ---------------------------------------------------------------- helpers

FlexGrid::RowRec& FlexGrid::rowAt(int row, const char* what)
{
    if (!validRow(row))
        throw Error(QStringLiteral("%1: la riga %2 non esiste (righe: %3).")
                        .arg(QLatin1String(what)).arg(row).arg(Rows()));
    return rows_[size_t(row)];
}

FlexGrid::ColRec& FlexGrid::colAt(int col, const char* what)
{
    if (!validCol(col))
        throw Error(QStringLiteral("%1: la colonna %2 non esiste (colonne: %3).")
                        .arg(QLatin1String(what)).arg(col).arg(Cols()));
    return cols_[size_t(col)];
}

void FlexGrid::outlineChanged()
{
    shownDirty_ = true;
    if (listener_)
        listener_->layoutChanged();
}

void FlexGrid::cellsChanged()
{
    if (listener_)
        listener_->cellsChanged();
}

// ---------------------------------------------------------------- shape

void FlexGrid::SetRows(int n)
{
    if (n < 0)
        throw Error(QStringLiteral("Rows: numero di righe non valido (%1).").arg(n));
    if (n == Rows())
        return;
    const int oldRow = row_, oldCol = col_, oldRowSel = rowSel_;
    const std::vector<int> oldSelection = selection_;
    if (n > Rows()) {
        rows_.resize(size_t(n));
    } else {
        releaseRows(n, Rows());
        rows_.resize(size_t(n));
        std::erase_if(selection_, [n](int r) { return r >= n; });
        if (row_ >= n)
            row_ = n - 1;
        if (rowSel_ >= n)
            rowSel_ = n - 1;
    }
    if (fixedRows_ > n)
        fixedRows_ = n;
    outlineChanged();
    (void)oldRowSel;
    finishSelectionChange(oldRow, oldCol, oldSelection);
}

void FlexGrid::SetCols(int n)
{
    if (n < 0)
        throw Error(QStringLiteral("Cols: numero di colonne non valido (%1).").arg(n));
    if (n == Cols())
        return;
    cols_.resize(size_t(n));
    for (RowRec& r : rows_) {
        truncateCells(r.cells, n);
        if (r.colors)
            colors_.at(r.colors).resize(size_t(n), kNoColor);
    }
    if (fixedCols_ > n)
        fixedCols_ = n;
    const int oldRow = row_, oldCol = col_;
    const std::vector<int> oldSelection = selection_;
    col_ = std::clamp(col_, 0, std::max(0, n - 1));
    colSel_ = std::clamp(colSel_, 0, std::max(0, n - 1));
    outlineChanged();
    finishSelectionChange(oldRow, oldCol, oldSelection);
}

void FlexGrid::SetFixedRows(int n)
{
    if (n < 0)
        throw Error(QStringLiteral("FixedRows: valore non valido (%1).").arg(n));
    if (n > Rows())
        SetRows(n);
    fixedRows_ = n;
    const std::vector<int> oldSelection = selection_;
    for (int r : oldSelection)
        if (r < n)
            removeFromSelection(r);
    outlineChanged();
    if (selection_ != oldSelection)
        raise(SelectionChanged);
}

void FlexGrid::SetFixedCols(int n)
{
    if (n < 0 || n > Cols())
        throw Error(QStringLiteral("FixedCols: valore non valido (%1).").arg(n));
    fixedCols_ = n;
    outlineChanged();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    if (!validRow(row) || !validCol(col))
        return {};
    return cellAt(row, col).toString();
}

QAnyStringView FlexGrid::TextView(int row, int col) const
{
    if (!validRow(row) || !validCol(col))
        return {};
    return cellAt(row, col).view();
}

void FlexGrid::SetTextMatrix(int row, int col, const QString& text)
{
    RowRec& r = rowAt(row, "TextMatrix");
    colAt(col, "TextMatrix");
    setCell(r, col, text);
    cellsChanged();
}

void FlexGrid::insertRow(int at, RowRec&& rec)
{
    rows_.insert(rows_.begin() + at, std::move(rec));
    for (int& r : selection_)
        if (r >= at)
            ++r;
    // The cursor stays on the row it was on.
    if (row_ >= at)
        ++row_;
    if (rowSel_ >= at)
        ++rowSel_;
    outlineChanged();
}

void FlexGrid::AddItem(const QString& item)
{
    AddItem(item, Rows());
}

void FlexGrid::AddItem(const QString& item, int row)
{
    if (row < 0 || row > Rows())
        throw Error(QStringLiteral("AddItem: la riga %1 non esiste (righe: %2).").arg(row).arg(Rows()));
    QVarLengthArray<CellText, 32> texts(Cols());
    qsizetype from = 0;
    for (int c = 0; c < Cols(); ++c) {
        const qsizetype tab = item.indexOf(u'\t', from);
        const qsizetype end = tab < 0 ? item.size() : tab;
        texts[c] = {item.utf16() + from, end - from, true};
        if (tab < 0)
            break;
        from = tab + 1;
    }
    RowRec rec;
    rec.cells = makeCells(texts.data(), texts.size());
    insertRow(row, std::move(rec));
}

void FlexGrid::RemoveItem(int row)
{
    rowAt(row, "RemoveItem");
    const std::vector<int> oldSelection = selection_;
    releaseRows(row, row + 1);
    rows_.erase(rows_.begin() + row);
    std::erase(selection_, row);
    for (int& r : selection_)
        if (r > row)
            --r;
    const auto shift = [&](int& r) {
        if (r > row)
            --r;
        else if (r == row)
            r = std::min(row, Rows() - 1);
    };
    const bool cursorRemoved = row_ == row;
    shift(row_);
    shift(rowSel_);
    if (fixedRows_ > Rows())
        fixedRows_ = Rows();
    outlineChanged();
    // A row removed above the cursor only renumbers it; the cursor has not moved.
    if (cursorRemoved) {
        if (listener_)
            listener_->cursorMoved();
        raise(RowChanged);
    }
    if (selection_.size() != oldSelection.size())
        raise(SelectionChanged);
}

QVariant FlexGrid::RowData(int row) const
{
    return validRow(row) && rows_[size_t(row)].data ? values_.at(rows_[size_t(row)].data) : QVariant();
}

void FlexGrid::SetRowData(int row, const QVariant& value)
{
    RowRec& rec = rowAt(row, "RowData");
    if (value.isValid())
        values_.set(rec.data, value);
    else
        values_.drop(rec.data);
}

QVariant FlexGrid::rowTag(int row) const
{
    return validRow(row) && rows_[size_t(row)].tag ? values_.at(rows_[size_t(row)].tag) : QVariant();
}

void FlexGrid::setRowTag(int row, const QVariant& value)
{
    RowRec& rec = rowAt(row, "rowTag");
    if (value.isValid())
        values_.set(rec.tag, value);
    else
        values_.drop(rec.tag);
}

int FlexGrid::pictureIndex(const QPixmap& picture)
{
    if (picture.isNull())
        return -1;
    for (size_t i = 0; i < pictures_.size(); ++i)
        if (pictures_[i].cacheKey() == picture.cacheKey())
            return int(i);
    if (pictures_.size() >= kNoPicture)
        throw Error(QStringLiteral("RowPicture: troppe immagini diverse (%1).").arg(pictures_.size()));
    pictures_.push_back(picture);
    return int(pictures_.size()) - 1;
}

QPixmap FlexGrid::RowPicture(int row) const
{
    if (!validRow(row) || rows_[size_t(row)].picture == kNoPicture)
        return QPixmap();
    return pictures_[size_t(rows_[size_t(row)].picture)];
}

void FlexGrid::SetRowPicture(int row, const QPixmap& picture)
{
    RowRec& rec = rowAt(row, "RowPicture");
    const int index = pictureIndex(picture);
    rec.picture = index < 0 ? kNoPicture : std::uint16_t(index);
    cellsChanged();
}

// ---------------------------------------------------------------- selection

void FlexGrid::clearSelection()
{
    for (int r : selection_)
        rows_[size_t(r)].selected = false;
    selection_.clear();
}

void FlexGrid::addToSelection(int row)
{
    if (row < fixedRows_ || !validRow(row) || rows_[size_t(row)].selected)
        return;
    rows_[size_t(row)].selected = true;
    selection_.push_back(row);
}

void FlexGrid::removeFromSelection(int row)
{
    if (!validRow(row) || !rows_[size_t(row)].selected)
        return;
    rows_[size_t(row)].selected = false;
    std::erase(selection_, row);
}

void FlexGrid::selectRange(int from, int to)
{
    clearSelection();
    if (from < 0)
        from = to;
    const int lo = std::max(std::min(from, to), fixedRows_);
    const int hi = std::max(from, to);
    for (int r = lo; r <= hi; ++r)
        addToSelection(r);
}

void FlexGrid::finishSelectionChange(int oldRow, int oldCol, const std::vector<int>& oldSelection)
{
    const bool moved = row_ != oldRow || col_ != oldCol;
    if (moved && listener_)
        listener_->cursorMoved();
    if (listener_)
        listener_->cellsChanged();
    if (moved)
        raise(RowChanged);
    if (selection_ != oldSelection)
        raise(SelectionChanged);
}

void FlexGrid::moveCursor(int row, int col, int rowSel, int colSel, bool keepSelection)
{
    const int oldRow = row_, oldCol = col_, oldRowSel = rowSel_, oldColSel = colSel_;
    const std::vector<int> oldSelection = selection_;
    row_ = row;
    col_ = col;
    rowSel_ = rowSel;
    colSel_ = colSel;
    if (!keepSelection)
        selectRange(row_, rowSel_);
    finishSelectionChange(oldRow, oldCol, oldSelection);
    // A range that moved without changing the set of rows still counts as a
    // new selection (the colouring of Select relies on the columns too).
    if (selection_ == oldSelection && (rowSel_ != oldRowSel || colSel_ != oldColSel)
        && row_ == oldRow && col_ == oldCol)
        raise(SelectionChanged);
}

void FlexGrid::SetRow(int row)
{
    if (!validRow(row))
        return;
    moveCursor(row, col_, row, col_);
}

void FlexGrid::SetRowSel(int row)
{
    if (!validRow(row))
        return;
    const int anchor = validRow(row_) ? row_ : row;
    const int oldRowSel = rowSel_;
    const std::vector<int> oldSelection = selection_;
    rowSel_ = row;
    selectRange(anchor, row);
    if (listener_)
        listener_->cellsChanged();
    if (selection_ != oldSelection || rowSel_ != oldRowSel)
        raise(SelectionChanged);
}

void FlexGrid::SetCol(int col)
{
    if (!validCol(col))
        return;
    moveCursor(row_, col, rowSel_, col, true);
}

void FlexGrid::SetColSel(int col)
{
    if (!validCol(col) || col == colSel_)
        return;
    colSel_ = col;
    raise(SelectionChanged);
}

void FlexGrid::Select(int row1, int col1, int row2, int col2)
{
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    if (!validRow(row1) || !validRow(row2) || !validCol(col1) || !validCol(col2))
        return;
    moveCursor(row1, col1, row2, col2);
}

bool FlexGrid::IsSelected(int row) const
{
    return validRow(row) && rows_[size_t(row)].selected;
}

int FlexGrid::SelectedRow(int i) const
{
    return i >= 0 && i < SelectedRows() ? selection_[size_t(i)] : -1;
}

// ---------------------------------------------------------------- outline

bool FlexGrid::IsSubtotal(int row) const
{
    return validRow(row) && rows_[size_t(row)].subtotal;
}

void FlexGrid::SetIsSubtotal(int row, bool node)
{
    rowAt(row, "IsSubtotal").subtotal = node;
    outlineChanged();
}

int FlexGrid::RowOutlineLevel(int row) const
{
    return validRow(row) ? rows_[size_t(row)].level : 0;
}

void FlexGrid::SetRowOutlineLevel(int row, int level)
{
    rowAt(row, "RowOutlineLevel").level = std::uint16_t(std::clamp(level, 0, 32767));
    outlineChanged();
}

int FlexGrid::IsCollapsed(int row) const
{
    return validRow(row) && rows_[size_t(row)].collapsed ? flexOutlineCollapsed : flexOutlineExpanded;
}

void FlexGrid::SetIsCollapsed(int row, int state)
{
    const bool collapse = state == flexOutlineCollapsed;
    if (rowAt(row, "IsCollapsed").collapsed == collapse)
        return;
    bool cancel = false;
    raise(BeforeCollapse, row, collapse ? int(flexOutlineCollapsed) : int(flexOutlineExpanded), cancel);
    if (cancel || !validRow(row))
        return;
    rows_[size_t(row)].collapsed = collapse;
    outlineChanged();
}

void FlexGrid::Outline(int level)
{
    bool cancel = false;
    raise(BeforeCollapse, -1, level, cancel);
    if (cancel)
        return;
    for (size_t r = size_t(fixedRows_); r < rows_.size(); ++r)
        if (rows_[r].subtotal)
            rows_[r].collapsed = rows_[r].level >= level;
    outlineChanged();
}

void FlexGrid::rebuildShown() const
{
    shown_.clear();
    shownIndex_.assign(rows_.size(), -1);
    std::vector<int> ancestors; // levels of the nodes above the current row
    bool hiding = false;
    int hideLevel = 0;
    const int n = Rows();
    for (int r = fixedRows_; r < n; ++r) {
        const RowRec& rec = rows_[size_t(r)];
        if (rec.subtotal) {
            while (!ancestors.empty() && ancestors.back() >= rec.level)
                ancestors.pop_back();
            if (hiding && rec.level <= hideLevel)
                hiding = false;
        }
        if (!hiding) {
            bool children = false;
            if (rec.subtotal && r + 1 < n) {
                const RowRec& next = rows_[size_t(r) + 1];
                children = !next.subtotal || next.level > rec.level;
            }
            shownIndex_[size_t(r)] = int(shown_.size());
            shown_.push_back({r, std::uint16_t(std::min<size_t>(ancestors.size(), 31)), children, 0});
        }
        if (rec.subtotal) {
            ancestors.push_back(rec.level);
            if (!hiding && rec.collapsed) {
                hiding = true;
                hideLevel = rec.level;
            }
        }
    }
    // Outline lines: walking upwards, remember at each depth whether a row of
    // that depth follows before the tree climbs above it.
    std::uint32_t following = 0;
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        const std::uint32_t upTo = (it->depth >= 31) ? 0xFFFFFFFFu : ((2u << it->depth) - 1);
        it->continuing = following & upTo;
        following = (following & upTo) | (1u << it->depth);
    }
    shownDirty_ = false;
}

const std::vector<FlexGrid::ShownRow>& FlexGrid::shownRows() const
{
    if (shownDirty_)
        rebuildShown();
    return shown_;
}

int FlexGrid::shownIndexOf(int row) const
{
    if (shownDirty_)
        rebuildShown();
    return validRow(row) ? shownIndex_[size_t(row)] : -1;
}

bool FlexGrid::isRowShown(int row) const
{
    if (!validRow(row))
        return false;
    return row < fixedRows_ || shownIndexOf(row) >= 0;
}

// ---------------------------------------------------------------- columns

int FlexGrid::ColWidth(int col) const
{
    if (!validCol(col))
        return 0;
    const int w = cols_[size_t(col)].width;
    return w < 0 ? defaultColWidth() : w;
}

void FlexGrid::SetColWidth(int col, int twips)
{
    colAt(col, "ColWidth").width = std::max(-1, twips);
    outlineChanged();
}

int FlexGrid::ColAlignment(int col) const
{
    return validCol(col) ? cols_[size_t(col)].alignment : int(flexAlignGeneral);
}

void FlexGrid::SetColAlignment(int col, int alignment)
{
    colAt(col, "ColAlignment").alignment = alignment;
    cellsChanged();
}

QString FlexGrid::ColFormat(int col) const
{
    return validCol(col) ? cols_[size_t(col)].format : QString();
}

void FlexGrid::SetColFormat(int col, const QString& format)
{
    colAt(col, "ColFormat").format = format;
    cellsChanged();
}

int FlexGrid::ColDataType(int col) const
{
    return validCol(col) ? cols_[size_t(col)].dataType : 0;
}

void FlexGrid::SetColDataType(int col, int type)
{
    colAt(col, "ColDataType").dataType = type;
    cellsChanged();
}

bool FlexGrid::ColHidden(int col) const
{
    return validCol(col) && cols_[size_t(col)].hidden;
}

void FlexGrid::SetColHidden(int col, bool hidden)
{
    colAt(col, "ColHidden").hidden = hidden;
    outlineChanged();
}

int FlexGrid::ColSort(int col) const
{
    return validCol(col) ? cols_[size_t(col)].sort : int(flexSortNone);
}

void FlexGrid::SetColSort(int col, int order)
{
    colAt(col, "ColSort").sort = order;
}

void FlexGrid::AutoSize(int col1, int col2, bool equal)
{
    if (col1 > col2)
        std::swap(col1, col2);
    colAt(col1, "AutoSize");
    colAt(col2, "AutoSize");
    std::function<qreal(const QString&)> measure = measure_;
    if (!measure) {
        if (qGuiApp) {
            const QFontMetricsF fm(QGuiApplication::font());
            measure = [fm](const QString& s) { return fm.horizontalAdvance(s); };
        } else {
            measure = [](const QString& s) { return qreal(s.size()) * 7; };
        }
    }
    // Shaping every text of a long list would take seconds. A Latin-1 text is
    // first estimated as the sum of its characters' advances, unrounded, each
    // character measured once; then the texts whose estimate comes near the
    // widest are measured whole, as drawing measures them. Kerning and
    // ligatures move a whole text from the sum by a pixel or so, either way:
    // the whole measure decides for the texts that can be the widest, and
    // the largest such move seen is added to the estimates of the others.

    // Advances in 64ths of a pixel, the font engine's own unit: whole
    // numbers add up faster than floating ones.
    std::array<std::int32_t, 256> advance;
    advance.fill(-1);
    const auto estimate = [&](const QString& text) {
        std::int64_t sum = 0;
        for (const QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u > 0xFF)
                return measure(text);
            if (advance[u] < 0)
                advance[u] = std::int32_t(std::ceil(measure(QString(ch)) * 64));
            sum += advance[u];
        }
        return qreal(sum) / 64;
    };
    const auto text = [&](int r, int c) { return r < fixedRows_ ? TextMatrix(r, c) : displayText(r, c); };
    constexpr int padding = 2 * cellTextMargin + 4; // the drawing margins and a little air
    constexpr size_t mostMeasuredWhole = 64;
    using Estimate = std::pair<qreal, int>; // a text's estimate, its row
    const auto wider = [](const Estimate& x, const Estimate& y) { return x.first > y.first; };
    std::vector<Estimate> widestFew; // a heap, its narrowest first
    std::vector<int> widths;
    for (int c = col1; c <= col2; ++c) {
        widestFew.clear();
        qreal others = 0; // the widest estimate left out of widestFew
        for (int r = 0; r < Rows(); ++r) {
            const qreal e = estimate(text(r, c));
            if (e <= 0)
                continue;
            if (widestFew.size() < mostMeasuredWhole) {
                widestFew.push_back({e, r});
                std::push_heap(widestFew.begin(), widestFew.end(), wider);
            } else if (e > widestFew.front().first) {
                others = std::max(others, widestFew.front().first);
                std::pop_heap(widestFew.begin(), widestFew.end(), wider);
                widestFew.back() = {e, r};
                std::push_heap(widestFew.begin(), widestFew.end(), wider);
            } else {
                others = std::max(others, e);
            }
        }
        qreal top = 0;
        for (const Estimate& x : widestFew)
            top = std::max(top, x.first);
        const qreal slack = std::max(2.0, top * 0.02);
        qreal w = 0;
        qreal moved = 0; // the most a whole text came out wider than its estimate
        for (const auto& [e, r] : widestFew) {
            if (e < top - slack) {
                others = std::max(others, e);
                continue;
            }
            const qreal exact = measure(text(r, c));
            w = std::max(w, exact);
            moved = std::max(moved, exact - e);
        }
        if (others > 0)
            w = std::max(w, others + moved);
        int px = int(std::ceil(w - 1e-3)); // the next whole pixel, a rounding speck aside
        if (cols_[size_t(c)].dataType == flexDTBoolean)
            px = std::max(px, 16);
        widths.push_back(px + padding);
    }
    const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
    const double tpp = ui::services().TwipsPerPixelX();
    for (int c = col1; c <= col2; ++c)
        cols_[size_t(c)].width = int(std::lround((equal ? widest : widths[size_t(c - col1)]) * tpp));
    outlineChanged();
}

// ---------------------------------------------------------------- sort

namespace {

// A cell as a sort key: empty, number, date or text, in that order; equal
// numbers and dates fall back to the text, so the order is total. The text is
// the cell where its row keeps it: sorting copies none.
struct SortKey {
    int kind = 0;
    double number = 0;
    QAnyStringView text;
};

// What the first character that is not blank allows: -1 none (a blank
// text), 1 a number or a date (a digit, a sign, a separator), 0 text only.
int leadingCharacter(QAnyStringView view)
{
    return view.visit([](auto v) {
        for (qsizetype i = 0; i < v.size(); ++i) {
            QChar c;
            if constexpr (std::is_same_v<decltype(v), QStringView>)
                c = v.at(i);
            else if constexpr (std::is_same_v<decltype(v), QLatin1String>)
                c = QChar(v.at(i));
            else
                return 1; // not held by the grid: let the full reading decide
            if (c.isSpace())
                continue;
            const char16_t u = c.unicode();
            return (u >= u'0' && u <= u'9') || u == u'+' || u == u'-' || u == u'.' || u == u',' ? 1 : 0;
        }
        return -1;
    });
}

SortKey makeKey(QAnyStringView view, bool dateColumn)
{
    SortKey k;
    k.text = view;
    const int lead = leadingCharacter(view);
    if (lead < 0)
        return k;
    if (lead == 0) { // neither a number nor a date, read no further
        if (!dateColumn)
            k.kind = 3;
        return k;
    }
    if (!dateColumn)
        if (const auto n = format::parseNumber(view)) {
            k.kind = 1;
            k.number = *n;
            return k;
        }
    const QString text = view.toString();
    if (text.trimmed().isEmpty())
        return k;
    if (const auto d = format::parseDate(text)) {
        k.kind = 2;
        k.number = double(d->toJulianDay());
        return k;
    }
    // In a date column, text that is no date ranks with the empty cells,
    // below every date: a descending sort keeps real dates first.
    if (!dateColumn)
        k.kind = 3;
    return k;
}

// Case folding of the Latin-1 characters, as QString's comparisons ignoring
// case fold them.
const std::array<char16_t, 256>& latin1Folded()
{
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = QChar(char16_t(i)).toCaseFolded().unicode();
        return t;
    }();
    return table;
}

// QAnyStringView::compare, quicker on two Latin-1 texts (nearly every pair a
// price list sorts).
int compareText(QAnyStringView a, QAnyStringView b, Qt::CaseSensitivity cs)
{
    const auto latin1 = [](auto v) { return std::is_same_v<decltype(v), QLatin1String>; };
    if (!a.visit(latin1) || !b.visit(latin1))
        return QAnyStringView::compare(a, b, cs);
    const auto* x = static_cast<const unsigned char*>(a.data());
    const auto* y = static_cast<const unsigned char*>(b.data());
    const qsizetype n = std::min(a.size(), b.size());
    // Texts of a list often share a long beginning; the same bytes fold
    // alike, so they are passed over eight at a time.
    qsizetype same = 0;
    for (std::uint64_t u, w; same + 8 <= n; same += 8) {
        std::memcpy(&u, x + same, 8);
        std::memcpy(&w, y + same, 8);
        if (u != w)
            break;
    }
    if (cs == Qt::CaseInsensitive) {
        const auto& fold = latin1Folded();
        for (qsizetype i = same; i < n; ++i)
            if (fold[x[i]] != fold[y[i]])
                return fold[x[i]] < fold[y[i]] ? -1 : 1;
    } else if (const int c = n > same ? std::memcmp(x + same, y + same, size_t(n - same)) : 0) {
        return c < 0 ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareKeys(const SortKey& a, const SortKey& b)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if ((a.kind == 1 || a.kind == 2) && a.number != b.number)
        return a.number < b.number ? -1 : 1;
    if (a.kind == 3)
        if (const int c = compareText(a.text, b.text, Qt::CaseInsensitive))
            return c;
    return compareText(a.text, b.text, Qt::CaseSensitive);
}

// ---- one heading's order, without a comparison per pair of rows
//
// A list of a million rows sorted by one column compares far fewer keys than
// the general sort above would: each cell is read once into a small record
// (an integer that orders like the key, and the row's number), the records
// are put in order by their integers, digit by digit, and only records whose
// integers are equal look further. The order is exactly compareKeys's, ties
// kept in row order.

struct Ranked {
    std::uint64_t key;
    std::uint32_t index;
};

// Puts [first, last) in order of key, records of equal key keeping their
// order (the rows' order, as every caller hands them in).
void sortRanked(Ranked* first, Ranked* last, std::vector<Ranked>& buffer)
{
    const size_t n = size_t(last - first);
    if (n < 2)
        return;
    // A heading clicked again finds its rows in order, or in the reverse
    // order: turned round, and each run of equal keys turned back.
    if (std::is_sorted(first, last, [](const Ranked& a, const Ranked& b) { return a.key < b.key; }))
        return;
    if (std::adjacent_find(first, last, [](const Ranked& a, const Ranked& b) { return a.key < b.key; }) == last) {
        std::reverse(first, last);
        for (Ranked* run = first; run != last;) {
            Ranked* end = run + 1;
            while (end != last && end->key == run->key)
                ++end;
            std::reverse(run, end);
            run = end;
        }
        return;
    }
    if (n < 256) {
        std::sort(first, last, [](const Ranked& a, const Ranked& b) {
            return a.key != b.key ? a.key < b.key : a.index < b.index;
        });
        return;
    }
    // Least significant byte first; a byte every record shares is skipped.
    std::array<std::array<std::uint32_t, 256>, 8> counts{};
    for (const Ranked* r = first; r != last; ++r)
        for (int d = 0; d < 8; ++d)
            ++counts[size_t(d)][(r->key >> (8 * d)) & 0xFF];
    if (buffer.size() < n)
        buffer.resize(n);
    Ranked* from = first;
    Ranked* to = buffer.data();
    for (int d = 0; d < 8; ++d) {
        auto& count = counts[size_t(d)];
        if (count[(first->key >> (8 * d)) & 0xFF] == n)
            continue;
        std::uint32_t sum = 0;
        for (auto& c : count)
            sum += std::exchange(c, sum);
        for (const Ranked* r = from; r != from + n; ++r)
            to[count[(r->key >> (8 * d)) & 0xFF]++] = *r;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + n, first);
}

// The bits of a number as an integer in the same order (-0 and 0 alike).
std::uint64_t orderedBits(double value)
{
    value += 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits & (std::uint64_t(1) << 63) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// The folded Latin-1 characters as ranks 1.., in the order of their folded
// values, so that eight of them fit an integer; 0 stands past the text's end.
const std::array<std::uint8_t, 256>& latin1Ranks()
{
    static const std::array<std::uint8_t, 256> table = [] {
        const auto& fold = latin1Folded();
        std::vector<char16_t> values(fold.begin(), fold.end());
        std::sort(values.begin(), values.end());
        values.erase(std::unique(values.begin(), values.end()), values.end());
        Q_ASSERT(values.size() < 256);
        std::array<std::uint8_t, 256> t{};
        for (size_t i = 0; i < 256; ++i)
            t[i] = std::uint8_t(1 + (std::lower_bound(values.begin(), values.end(), fold[i]) - values.begin()));
        return t;
    }();
    return table;
}

// Whether every character of a text is Latin-1, so that it ranks by the table.
bool ranksByLatin1(QAnyStringView view)
{
    return view.visit([](auto v) {
        if constexpr (std::is_same_v<decltype(v), QLatin1String>)
            return true;
        else if constexpr (std::is_same_v<decltype(v), QStringView>)
            return QtPrivate::isLatin1(v);
        else
            return false;
    });
}

// Eight characters of a text from offset on as an integer in their order,
// the first in the top byte. Folded: their ranks, 0 past the text's end.
// Exact: seven characters as they are, 0 past the end, and in the low byte
// how many of the seven the text has, so that a text that stops before
// another with the same characters comes first.
std::uint64_t textChunk(QAnyStringView view, qsizetype offset, bool folded)
{
    const auto& rank = latin1Ranks();
    return view.visit([&](auto v) {
        std::uint64_t chunk = 0;
        const qsizetype width = folded ? 8 : 7;
        const qsizetype end = std::min(v.size(), offset + width);
        qsizetype i = offset;
        if constexpr (std::is_same_v<decltype(v), QLatin1String> || std::is_same_v<decltype(v), QStringView>) {
            for (; i < end; ++i) {
                const auto c = std::uint8_t(v.at(i).unicode());
                chunk = chunk << 8 | (folded ? rank[c] : c);
            }
        }
        chunk = i > offset ? chunk << (8 * (offset + width - i)) : 0;
        return folded ? chunk : chunk << 8 | std::uint64_t(i - offset);
    });
}

// How many characters of a and b from offset on, up to limit, are alike
// (folded or exactly).
qsizetype alikeLength(QAnyStringView a, QAnyStringView b, qsizetype offset, qsizetype limit, bool folded)
{
    // Latin-1 bytes, or UTF-16 units every one of which is Latin-1.
    struct Units {
        const char* latin1 = nullptr;
        const char16_t* utf16 = nullptr;
        std::uint8_t at(qsizetype i) const { return latin1 ? std::uint8_t(latin1[i]) : std::uint8_t(utf16[i]); }
    };
    const auto units = [](QAnyStringView view) {
        return view.visit([](auto v) {
            Units u;
            if constexpr (std::is_same_v<decltype(v), QLatin1String>)
                u.latin1 = v.data();
            else if constexpr (std::is_same_v<decltype(v), QStringView>)
                u.utf16 = v.utf16();
            return u;
        });
    };
    const Units x = units(a), y = units(b);
    if (!(x.latin1 || x.utf16) || !(y.latin1 || y.utf16))
        return 0;
    const qsizetype end = std::min({offset + limit, a.size(), b.size()});
    qsizetype i = offset;
    if (x.latin1 && y.latin1)
        for (std::uint64_t u, w; i + 8 <= end; i += 8) {
            std::memcpy(&u, x.latin1 + i, 8);
            std::memcpy(&w, y.latin1 + i, 8);
            if (u != w)
                break;
        }
    const auto& rank = latin1Ranks();
    for (; i < end; ++i) {
        const std::uint8_t c = x.at(i), d = y.at(i);
        if (c != d && (!folded || rank[c] != rank[d]))
            break;
    }
    return i - offset;
}

// Rows in [first, last) by their whole texts as compareKeys orders them
// (case folded first when folded), times direction.
void sortByTexts(Ranked* first, Ranked* last, const std::vector<QAnyStringView>& texts, int direction,
                 bool folded)
{
    std::stable_sort(first, last, [&](const Ranked& a, const Ranked& b) {
        const QAnyStringView x = texts[a.index], y = texts[b.index];
        if (folded)
            if (const int c = compareText(x, y, Qt::CaseInsensitive))
                return c * direction < 0;
        return compareText(x, y, Qt::CaseSensitive) * direction < 0;
    });
}

// Calls f on every run of records of equal key within [first, last).
template <typename F> void forEachTie(Ranked* first, Ranked* last, F&& f)
{
    while (first != last) {
        Ranked* end = first + 1;
        while (end != last && end->key == first->key)
            ++end;
        if (end - first > 1)
            f(first, end);
        first = end;
    }
}

// Asks for memory to be brought into the cache, where the compiler can.
void prefetch(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    Q_UNUSED(p);
#endif
}

// Asks for the texts of the records a little ahead of r to be brought into
// the cache: a run's texts lie all over the rows' memory, and waiting for
// each in turn is what a long list's sort would spend its time on.
void prefetchAhead(const Ranked* r, const Ranked* last, const std::vector<QAnyStringView>& texts)
{
    if (last - r > 32)
        prefetch(texts[r[32].index].data());
    if (last - r > 64)
        prefetch(&texts[r[64].index]);
}

// sortByTexts, a few characters at a time: records equal so far are put in
// order by the next few. Texts equal once folded go on by their exact
// characters.
void sortByChunks(Ranked* first, Ranked* last, const std::vector<QAnyStringView>& texts, bool descending,
                  bool folded, std::vector<Ranked>& buffer)
{
    if (last - first < 2)
        return;
    if (!std::all_of(first, last, [&](const Ranked& r) { return ranksByLatin1(texts[r.index]); })) {
        sortByTexts(first, last, texts, descending ? -1 : 1, folded);
        return;
    }
    struct Run {
        Ranked* first;
        Ranked* last;
        qsizetype offset;
        bool folded;
    };
    std::vector<Run> runs{{first, last, 0, folded}};
    while (!runs.empty()) {
        Run run = runs.back();
        runs.pop_back();
        // Characters every text of the run shares are passed over at once.
        const QAnyStringView model = texts[run.first->index];
        qsizetype alike = model.size() - run.offset;
        for (Ranked* r = run.first + 1; r != run.last && alike > 0; ++r) {
            prefetchAhead(r, run.last, texts);
            alike = alikeLength(model, texts[r->index], run.offset, alike, run.folded);
        }
        run.offset += std::max(alike, qsizetype(0));
        bool allEqual = true;
        for (Ranked* r = run.first; r != run.last; ++r) {
            prefetchAhead(r, run.last, texts);
            const std::uint64_t chunk = textChunk(texts[r->index], run.offset, run.folded);
            r->key = descending ? ~chunk : chunk;
            allEqual = allEqual && r->key == run.first->key;
        }
        if (!allEqual)
            sortRanked(run.first, run.last, buffer);
        forEachTie(run.first, run.last, [&](Ranked* a, Ranked* b) {
            // Equal texts that end within this chunk are equal to their end.
            const std::uint64_t low = (descending ? ~a->key : a->key) & 0xFF;
            if (run.folded && low == 0)
                runs.push_back({a, b, 0, false});
            else if (run.folded || low == 7)
                runs.push_back({a, b, run.offset + (run.folded ? 8 : 7), run.folded});
        });
    }
}

// The order of count rows by one column whose cells cellOf gives, ascending
// unless descending; stable. The texts are copied one after another as they
// are read: what the sort reads again then lies together, not all over the
// rows' memory.
template <typename CellOf>
std::vector<std::uint32_t> orderByOneKey(size_t count, const CellOf& cellOf, bool dateColumn, bool descending)
{
    struct Held {
        size_t offset;
        std::uint32_t size;
        bool wide;
    };
    std::vector<Held> held(count);
    std::vector<char> copies;
    std::array<std::vector<Ranked>, 4> kinds;
    for (size_t i = 0; i < count; ++i) {
        const QAnyStringView view = cellOf(i);
        const SortKey k = makeKey(view, dateColumn);
        std::uint64_t key = 0;
        if (k.kind == 1 || k.kind == 2)
            key = descending ? ~orderedBits(k.number) : orderedBits(k.number);
        kinds[size_t(k.kind)].push_back({key, std::uint32_t(i)});
        view.visit([&](auto v) {
            if constexpr (std::is_same_v<decltype(v), QLatin1String>) {
                held[i] = {copies.size(), std::uint32_t(v.size()), false};
                copies.insert(copies.end(), v.data(), v.data() + v.size());
            } else if constexpr (std::is_same_v<decltype(v), QStringView>) {
                if (copies.size() % 2)
                    copies.push_back(0);
                held[i] = {copies.size(), std::uint32_t(v.size()), true};
                const auto* bytes = reinterpret_cast<const char*>(v.utf16());
                copies.insert(copies.end(), bytes, bytes + v.size() * 2);
            }
        });
    }
    std::vector<QAnyStringView> texts(count);
    for (size_t i = 0; i < count; ++i) {
        const char* const at = copies.data() + held[i].offset;
        if (held[i].wide)
            texts[i] = QStringView(reinterpret_cast<const char16_t*>(at), held[i].size);
        else
            texts[i] = QLatin1String(at, held[i].size);
    }
    held = {};
    std::vector<Ranked> buffer;
    std::vector<std::uint32_t> order;
    order.reserve(count);
    for (int n = 0; n < 4; ++n) {
        const int kind = descending ? 3 - n : n;
        std::vector<Ranked>& rows = kinds[size_t(kind)];
        Ranked* const first = rows.data();
        Ranked* const last = first + rows.size();
        if (kind == 1 || kind == 2) {
            sortRanked(first, last, buffer);
            forEachTie(first, last,
                       [&](Ranked* a, Ranked* b) { sortByChunks(a, b, texts, descending, false, buffer); });
        } else {
            sortByChunks(first, last, texts, descending, kind == 3, buffer);
        }
        for (const Ranked& r : rows)
            order.push_back(r.index);
        rows = {};
    }
    return order;
}

} // namespace

void FlexGrid::SetSort(int how)
{
    if (how != flexSortUseColSort)
        throw Error(QStringLiteral("Sort: modo di ordinamento non gestito (%1).").arg(how));
    if (!validRow(row_) || !validRow(rowSel_))
        return;
    sortRange(std::min(row_, rowSel_), std::max(row_, rowSel_), std::min(col_, colSel_),
              std::max(col_, colSel_));
}

void FlexGrid::sortRange(int row1, int row2, int col1, int col2, bool selectionFollowsRows)
{
    row1 = std::max(row1, fixedRows_);
    if (row2 <= row1)
        return;
    std::vector<int> keyCols;
    for (int c = col1; c <= col2; ++c)
        if (validCol(c) && (cols_[size_t(c)].sort == flexSortGenericAscending
                            || cols_[size_t(c)].sort == flexSortGenericDescending))
            keyCols.push_back(c);
    if (keyCols.empty())
        return;
    const size_t count = size_t(row2 - row1 + 1);
    const size_t nk = keyCols.size();
    std::vector<std::uint32_t> order;
    if (nk == 1) {
        const int c = keyCols[0];
        order = orderByOneKey(
            count,
            [&](size_t i) {
                // The rows' cells lie all over memory: the next ones are
                // asked for while this one is read.
                if (i + 8 < count)
                    prefetch(rows_[size_t(row1) + i + 8].cells.get());
                return cellText(rows_[size_t(row1) + i].cells.get(), c).view();
            },
            cols_[size_t(c)].dataType == flexDTDate, cols_[size_t(c)].sort == flexSortGenericDescending);
    } else {
        std::vector<SortKey> keys(count * nk);
        for (size_t i = 0; i < count; ++i)
            for (size_t k = 0; k < nk; ++k) {
                const int c = keyCols[k];
                keys[i * nk + k] = makeKey(cellText(rows_[size_t(row1) + i].cells.get(), c).view(),
                                           cols_[size_t(c)].dataType == flexDTDate);
            }
        // The first key sorts with its row number; further keys are looked
        // up on a tie.
        struct Entry {
            SortKey first;
            std::uint32_t index;
        };
        std::vector<Entry> entries(count);
        for (size_t i = 0; i < count; ++i)
            entries[i] = {keys[i * nk], std::uint32_t(i)};
        std::vector<int> direction(nk);
        for (size_t k = 0; k < nk; ++k)
            direction[k] = cols_[size_t(keyCols[k])].sort == flexSortGenericDescending ? -1 : 1;
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (const int c = compareKeys(a.first, b.first) * direction[0])
                return c < 0;
            for (size_t k = 1; k < nk; ++k)
                if (const int c = compareKeys(keys[a.index * nk + k], keys[b.index * nk + k]) * direction[k])
                    return c < 0;
            return false;
        });
        order.resize(count);
        for (size_t i = 0; i < count; ++i)
            order[i] = entries[i].index;
    }
    std::vector<RowRec> moved;
    moved.reserve(count);
    if (selectionFollowsRows) {
        // The rows take their selection with them; the cursor and the
        // selection list follow them to their new numbers.
        std::vector<int> newPlace(count);
        for (size_t i = 0; i < count; ++i) {
            newPlace[order[i]] = row1 + int(i);
            moved.push_back(std::move(rows_[size_t(row1) + order[i]]));
        }
        for (size_t i = 0; i < count; ++i)
            rows_[size_t(row1) + i] = std::move(moved[i]);
        const auto follow = [&](int& r) {
            if (r >= row1 && r <= row2)
                r = newPlace[size_t(r - row1)];
        };
        for (int& r : selection_)
            follow(r);
        follow(row_);
        follow(rowSel_);
        outlineChanged();
        if (listener_)
            listener_->cursorMoved();
        return;
    }
    // The selection and the cursor stay on their row numbers; the rows move
    // with everything they hold.
    std::vector<bool> selected(count);
    for (size_t i = 0; i < count; ++i) {
        selected[i] = rows_[size_t(row1) + i].selected;
        moved.push_back(std::move(rows_[size_t(row1) + order[i]]));
    }
    for (size_t i = 0; i < count; ++i) {
        rows_[size_t(row1) + i] = std::move(moved[i]);
        rows_[size_t(row1) + i].selected = selected[i];
    }
    outlineChanged();
}

void FlexGrid::sortByColumn(int col, int order)
{
    if (!validCol(col) || (order != flexSortGenericAscending && order != flexSortGenericDescending))
        return;
    const int saved = cols_[size_t(col)].sort;
    cols_[size_t(col)].sort = order;
    sortRange(fixedRows_, Rows() - 1, col, col, true);
    cols_[size_t(col)].sort = saved;
}

// ---------------------------------------------------------------- find, sum

int FlexGrid::FindRow(const QString& text, int start, int col, bool caseSensitive, bool fullMatch) const
{
    if (!validCol(col))
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int r = start < 0 ? fixedRows_ : start; r < Rows(); ++r) {
        const CellText cell = cellAt(r, col);
        if (fullMatch ? QAnyStringView::compare(cell.view(), text, cs) == 0 : (cell.wide ? QStringView(static_cast<const char16_t*>(cell.data), cell.size).startsWith(text, cs)
                                                                : QLatin1String(static_cast<const char*>(cell.data), cell.size).startsWith(text, cs)))
            return r;
    }
    return -1;
}

double FlexGrid::Aggregate(int function, int row1, int col1, int row2, int col2) const
{
    if (function != flexSTSum)
        throw Error(QStringLiteral("Aggregate: funzione non gestita (%1).").arg(function));
    std::vector<int> rows;
    if (row1 == -1 && row2 == -1) {
        rows = selection_;
    } else {
        for (int r = std::max(0, std::min(row1, row2)); r <= std::min(Rows() - 1, std::max(row1, row2)); ++r)
            rows.push_back(r);
    }
    double sum = 0;
    for (int r : rows)
        for (int c = std::max(0, std::min(col1, col2)); c <= std::min(Cols() - 1, std::max(col1, col2)); ++c)
            if (const auto v = format::parseNumber(cellAt(r, c).view()))
                sum += *v;
    return sum;
}

// ---------------------------------------------------------------- colours, look

std::uint32_t FlexGrid::CellBackColor() const
{
    return cellBackColor(row_, col_).value_or(backColor_);
}

void FlexGrid::SetCellBackColor(std::uint32_t color)
{
    int r1 = row_, r2 = row_, c1 = col_, c2 = col_;
    if (fillStyle_ == flexFillRepeat) {
        r1 = std::min(row_, rowSel_);
        r2 = std::max(row_, rowSel_);
        c1 = std::min(col_, colSel_);
        c2 = std::max(col_, colSel_);
    }
    rowAt(r1, "CellBackColor");
    rowAt(r2, "CellBackColor");
    colAt(c1, "CellBackColor");
    colAt(c2, "CellBackColor");
    for (int r = r1; r <= r2; ++r) {
        RowRec& rec = rows_[size_t(r)];
        if (!rec.colors)
            colors_.set(rec.colors, std::vector<std::uint32_t>(cols_.size(), kNoColor));
        std::vector<std::uint32_t>& colors = colors_.at(rec.colors);
        for (int c = c1; c <= c2; ++c)
            colors[size_t(c)] = color;
    }
    cellsChanged();
}

std::optional<std::uint32_t> FlexGrid::cellBackColor(int row, int col) const
{
    if (!validRow(row) || !validCol(col))
        return std::nullopt;
    const RowRec& rec = rows_[size_t(row)];
    if (!rec.colors || colors_.at(rec.colors)[size_t(col)] == kNoColor)
        return std::nullopt;
    return colors_.at(rec.colors)[size_t(col)];
}

void FlexGrid::SetBackColor(std::uint32_t color)
{
    backColor_ = color;
    cellsChanged();
}

void FlexGrid::SetBorderStyle(int style)
{
    borderStyle_ = style;
    outlineChanged();
}

void FlexGrid::SetSetting(int id, const QVariant& value)
{
    const auto it = std::find_if(settings_.begin(), settings_.end(), [id](const auto& s) { return s.first == id; });
    if (it == settings_.end()) {
        settings_.emplace_back(id, value);
    } else {
        if (it->second == value)
            return; // the same value again draws nothing new
        it->second = value;
    }
    outlineChanged();
}

QVariant FlexGrid::Setting(int id) const
{
    for (const auto& [key, value] : settings_)
        if (key == id)
            return value;
    return {};
}

void FlexGrid::SetRedraw(int value)
{
    if (value == redraw_)
        return;
    redraw_ = value;
    if (listener_)
        listener_->redrawChanged();
}

void FlexGrid::Refresh()
{
    if (listener_ && redraw_ != 0)
        listener_->refreshNow();
}

// ---------------------------------------------------------------- binding

namespace {

// Shortest text that reads back as the same number; much faster than the
// locale-aware conversions over a whole price list.
using NumberText = std::array<char, 32>;
template <typename N> qsizetype numberText(NumberText& buf, N n)
{
    return std::to_chars(buf.data(), buf.data() + buf.size(), n).ptr - buf.data();
}

QString valueText(const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case QMetaType::Double: {
        NumberText buf;
        return QString::fromLatin1(buf.data(), numberText(buf, v.toDouble()));
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

} // namespace

void FlexGrid::SetDataSource(const ado::RecordsetPtr& recordset)
{
    SetDataSource(recordset, -1, nullptr);
}

void FlexGrid::SetDataSource(const ado::RecordsetPtr& recordset, int firstDataField, const RowDataOf& rowData)
{
    dataSource_ = recordset;
    if (!recordset)
        return;
    const QStringList names = recordset->FieldNames();
    const int fields = int(names.size());
    const int shown = firstDataField >= 0 && rowData ? std::min(firstDataField, fields) : fields;

    const int oldRow = row_, oldCol = col_;
    const std::vector<int> oldSelection = selection_;
    clearSelection();
    releaseRows(0, Rows());
    rows_.clear();
    cols_.assign(size_t(shown), ColRec{});
    QVarLengthArray<CellText, 32> texts(shown);
    for (int c = 0; c < shown; ++c)
        texts[c] = {names[c].utf16(), names[c].size(), true};
    RowRec header;
    header.cells = makeCells(texts.data(), shown);
    rows_.push_back(std::move(header));
    // Scratch for the texts that are not the database's own bytes.
    std::vector<QString> scratch(static_cast<size_t>(shown));
    std::vector<NumberText> numbers(static_cast<size_t>(shown));
    // A result that fails part-way leaves the header row alone: the rows
    // before the failure are no list.
    const auto settle = [&] {
        rows_.shrink_to_fit();
        fixedRows_ = 1;
        fixedCols_ = 0;
        row_ = rowSel_ = -1;
        col_ = colSel_ = 0;
        outlineChanged();
        finishSelectionChange(oldRow, oldCol, oldSelection);
    };
    const auto addRecord = [&](const ado::FieldView* record) {
        for (int c = 0; c < shown; ++c) {
            const ado::FieldView& f = record[c];
            CellText& t = texts[c];
            switch (f.kind) {
            case ado::FieldView::Kind::Null:
                t = {};
                break;
            case ado::FieldView::Kind::Integer:
            case ado::FieldView::Kind::Real: {
                NumberText& buf = numbers[size_t(c)];
                t = {buf.data(), f.kind == ado::FieldView::Kind::Integer ? numberText(buf, f.integer) : numberText(buf, f.real),
                     false};
                break;
            }
            case ado::FieldView::Kind::Utf8:
                if (QtPrivate::isAscii(QLatin1String(f.utf8, f.size))) {
                    t = {f.utf8, f.size, false};
                    break;
                }
                scratch[size_t(c)] = QString::fromUtf8(f.utf8, f.size);
                t = {scratch[size_t(c)].utf16(), scratch[size_t(c)].size(), true};
                break;
            case ado::FieldView::Kind::Variant:
                scratch[size_t(c)] = valueText(*f.variant);
                t = {scratch[size_t(c)].utf16(), scratch[size_t(c)].size(), true};
                break;
            }
        }
        RowRec rec;
        rec.cells = makeCells(texts.data(), shown);
        if (shown < fields)
            if (QVariant data = rowData(record + shown, fields - shown); data.isValid())
                values_.set(rec.data, std::move(data));
        rows_.push_back(std::move(rec));
    };
    try {
        recordset->forEachRecord(addRecord);
    } catch (...) {
        releaseRows(1, Rows());
        rows_.resize(1);
        settle();
        throw;
    }
    settle();
}

// ---------------------------------------------------------------- files, drag

QByteArray FlexGrid::tabText(bool fixedCells) const
{
    QString out;
    const int firstRow = fixedCells ? 0 : fixedRows_;
    const int firstCol = fixedCells ? 0 : fixedCols_;
    for (int r = firstRow; r < Rows(); ++r) {
        for (int c = firstCol; c < Cols(); ++c) {
            if (c > firstCol)
                out += u'\t';
            // Each cell as the grid shows it (its column format applied), so a
            // spreadsheet set up like the screen reads numbers as they are
            // shown; a check box column keeps its value, as it shows no text.
            QString cell = cols_[size_t(c)].dataType == flexDTBoolean ? cellAt(r, c).toString() : displayText(r, c);
            // A tab or line break inside a cell would shift the spreadsheet's columns.
            for (QChar& ch : cell)
                if (ch == u'\t' || ch == u'\r' || ch == u'\n')
                    ch = u' ';
            out += cell;
        }
        out += QLatin1String("\r\n");
    }
    return codec::toWindows1252(out);
}

void FlexGrid::SaveGrid(const QString& file, int format, bool fixedCells) const
{
    if (format != flexFileTabText)
        throw Error(QStringLiteral("SaveGrid: formato non gestito (%1).").arg(format));
    const QFileInfo info(file);
    const auto fail = [&](const QString& reason) {
        return Error(QStringLiteral("Impossibile salvare il file \"%1\": %2.")
                         .arg(QDir::toNativeSeparators(file), reason));
    };
    if (info.isDir())
        throw fail(QStringLiteral("esiste una cartella con questo nome"));
    if (!info.absoluteDir().exists())
        throw fail(QStringLiteral("la cartella \"%1\" non esiste")
                       .arg(QDir::toNativeSeparators(info.absolutePath())));
    if (info.exists() && !info.isWritable())
        throw fail(QStringLiteral("il file esistente è protetto dalla scrittura o in uso"));

    QSaveFile out(file);
    // In a folder that takes no new file, an existing writable file is
    // written in place.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        throw fail(QStringLiteral("non si può scrivere nella cartella (%1)").arg(out.errorString()));
    const QByteArray bytes = tabText(fixedCells);
    if (out.write(bytes) != bytes.size() || !out.commit())
        throw fail(QStringLiteral("scrittura non riuscita (%1)").arg(out.errorString()));
}

DragData FlexGrid::OLEDrag()
{
    DragData data;
    int effects = 1; // copy
    raise(OLEStartDrag, data, effects);
    if (listener_ && !data.text.isEmpty())
        listener_->startDrag(data);
    return data;
}

// ---------------------------------------------------------------- user input

bool FlexGrid::userMouseDown(int row, int col, int button, int shift, float x, float y)
{
    bool cancel = false;
    raise(BeforeMouseDown, button, shift, x, y, cancel);
    if (cancel)
        return false;
    if (button == vbLeftButton && row >= fixedRows_ && validRow(row) && validCol(col)) {
        const int oldRow = row_, oldCol = col_;
        const std::vector<int> oldSelection = selection_;
        if (multiSelect() && (shift & vbCtrlMask)) {
            if (rows_[size_t(row)].selected)
                removeFromSelection(row);
            else
                addToSelection(row);
            row_ = rowSel_ = row;
            col_ = colSel_ = col;
        } else if (multiSelect() && (shift & vbShiftMask) && row_ >= fixedRows_) {
            rowSel_ = row;
            colSel_ = col;
            selectRange(row_, row);
        } else {
            row_ = rowSel_ = row;
            col_ = colSel_ = col;
            selectRange(row, row);
        }
        finishSelectionChange(oldRow, oldCol, oldSelection);
        if (shift == 0 && cols_[size_t(col)].dataType == flexDTBoolean)
            userToggleCheck(row, col);
    }
    raise(MouseButtonEvent, button, shift, x, y);
    return true;
}

void FlexGrid::userMouseMove(int row, int col, int button, int shift, float x, float y)
{
    mouseRow_ = row;
    mouseCol_ = col;
    raise(MouseMove, button, shift, x, y);
}

void FlexGrid::userKeyDown(int keyCode, int shift, int pageRows)
{
    raise(KeyDown, keyCode, shift);
    if (keyCode != 0)
        moveByKey(keyCode, shift, std::max(1, pageRows));
}

void FlexGrid::userKeyPress(int keyAscii)
{
    raise(KeyPress, keyAscii);
}

void FlexGrid::moveByKey(int keyCode, int shift, int pageRows)
{
    enum { PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38, Right = 39, Down = 40 };
    if (keyCode == Left || keyCode == Right) {
        const int step = keyCode == Left ? -1 : 1;
        for (int c = col_ + step; validCol(c); c += step)
            if (!cols_[size_t(c)].hidden) {
                SetCol(c);
                break;
            }
        return;
    }
    const auto& shown = shownRows();
    if (shown.empty())
        return;
    const int last = int(shown.size()) - 1;
    const int from = (multiSelect() && (shift & vbShiftMask)) ? rowSel_ : row_;
    int at = shownIndexOf(from);
    if (at < 0) { // before the data rows, or hidden under a closed node
        at = -1;
        for (int i = 0; i <= last && shown[size_t(i)].row < from; ++i)
            at = i;
    }
    int target;
    switch (keyCode) {
    case Up: target = at - 1; break;
    case Down: target = at + 1; break;
    case PageUp: target = at - pageRows; break;
    case PageDown: target = at + pageRows; break;
    case Home: target = 0; break;
    case End: target = last; break;
    default: return;
    }
    const int row = shown[size_t(std::clamp(target, 0, last))].row;
    if (multiSelect() && (shift & vbShiftMask) && validRow(row_) && row_ >= fixedRows_)
        SetRowSel(row);
    else
        SetRow(row);
}

void FlexGrid::userToggleCheck(int row, int col)
{
    if (!validRow(row) || row < fixedRows_ || !validCol(col) || cols_[size_t(col)].dataType != flexDTBoolean)
        return;
    bool cancel = false;
    raise(BeforeEdit, row, col, cancel);
    if (cancel || !validRow(row) || !validCol(col))
        return;
    setCell(rows_[size_t(row)], col, isChecked(row, col) ? u"0" : u"-1");
    cellsChanged();
}

void FlexGrid::userToggleNode(int row)
{
    if (!IsSubtotal(row))
        return;
    SetIsCollapsed(row, IsCollapsed(row) == flexOutlineCollapsed ? flexOutlineExpanded : flexOutlineCollapsed);
}

void FlexGrid::userDrop(QObject* source, float x, float y)
{
    raise(DragDrop, source, x, y);
}

// ---------------------------------------------------------------- display

QString FlexGrid::displayText(int row, int col) const
{
    if (!validRow(row) || !validCol(col))
        return {};
    const QString text = cellAt(row, col).toString();
    if (row < fixedRows_)
        return text;
    const ColRec& c = cols_[size_t(col)];
    if (c.dataType == flexDTBoolean)
        return {};
    return format::apply(text, c.format);
}

bool FlexGrid::isChecked(int row, int col) const
{
    const QString t = TextMatrix(row, col).trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    const auto n = format::parseNumber(t);
    return n && *n != 0;
}

} // namespace grid
