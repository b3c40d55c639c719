#pragma once

#include "explorers/pattern/TickedDeletion.h"
#include "platform/grid/FlexGrid.h"
#include "shell/Windows.h"

#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

class QLabel;
namespace grid {
class FlexGridView;
}

// A noun after a count, in the number that agrees with it: "1 Articolo",
// "2 Articoli". Each form holds whatever follows the count's blank.
struct CountNoun {
    const char* one;
    const char* many;
};

// What one explorer window says in its own words; everything else of the
// pattern is the same in every explorer.
struct ExplorerTexts {
    QString caption;       // window caption; also the title of "Non ci sono valori"
    QString selectionText; // between the count and the sum when rows are selected
    CountNoun rowNoun;     // after the row count otherwise
    QString headerTooltip; // over the list's header row
    // The folder listing stops painting while it fills.
    bool folderListingPausesRedraw = false;
};

// The tooltip most explorers show over the list's header.
QString StandardHeaderTooltip();

// The explorer window pattern: an outline tree fgTree on the left, a list
// fgList on the right, the splitter picDrag between them, the frame lblDir
// and the status label lblSelection over the list. The common handlers live
// here once; each window gives its texts, its tree levels, its list and its
// layout.
class ExplorerWindow : public QWidget
{
    Q_OBJECT
public:
    ExplorerWindow(ExplorerTexts texts, QWidget* parent = nullptr);
    ~ExplorerWindow() override;

    // ---- the public procedures every explorer provides
    virtual void ExpandRow(std::int32_t r) = 0;
    virtual void InitControls() = 0;
    virtual void UpdateLayout() = 0;
    virtual void ShowFirstLevel() = 0;

    // ---- controls
    grid::FlexGridView* fgTree = nullptr;
    grid::FlexGridView* fgList = nullptr;
    QLabel* picDrag = nullptr;
    QLabel* lblDir = nullptr;
    QLabel* lblSelection = nullptr;
    QPixmap imgFolder;
    QPixmap imgFile;

    grid::FlexGrid& tree() const;
    grid::FlexGrid& list() const;
    const ExplorerTexts& texts() const { return texts_; }
    // The producer code of a tree row: the one kept on the row when the
    // window built it, else read back from the row's text.
    QString producerCodeOf(int treeRow) const;

    // ---- common handlers
    void fgList_BeforeMouseDown(int Button, int Shift, float X, float Y, bool& Cancel);
    void fgList_OLEStartDrag(grid::DragData& Data, int& AllowedEffects);
    void fgList_MouseMove(int Button, int Shift, float X, float Y);
    void fgList_DragDrop(QObject* Source, float X, float Y);
    void fgTree_DragDrop(QObject* Source, float X, float Y);
    void picDrag_MouseDown(int Button, int Shift, float X, float Y);
    void fgTree_BeforeCollapse(int Row, int State, bool& Cancel);
    void fgTree_DblClick();
    void fgTree_KeyDown(int& KeyCode, int Shift);
    void Form_Resize();

    // ---- the pattern's own procedures
    // Counts are taken whole: a list may hold more than 32,767 rows.
    void UpdateFileSelectionLabel();
    // A window that shows more with the count overrides it.
    virtual void ShowObjectCount(std::int32_t n);
    void ShowFolderFiles();

    // The list's current tooltip (what the view shows over it).
    QString listToolTip() const;

    // True once the window has been unloaded (closed from outside); a handler
    // that yielded stops at once when it finds it so.
    bool isUnloaded() const;

    // True while a list fill or a reset of the list's look runs: selection
    // events the grid raises meanwhile are not the user's.
    bool isBusy() const { return activeFill_ != 0 || resettingList_ > 0; }

protected:
    // Loads a node on its first expansion, once its placeholder row has been
    // removed. Most windows fill in its children here.
    virtual void LoadCollapsedNode(int row) { ExpandRow(row); }

    // The text after the first "-" of a producer node's text (the whole text
    // when it has none), leading blanks removed: the producer code. Names may
    // hold "-" themselves, so windows that know the code keep it beside the
    // text (producerCodeOf).
    static QString CodeAfterFirstDash(const QString& nodeText);
    void keepProducerCode(int treeRow, const QString& code);
    // Adds a row that stands for children not loaded yet, before row (at the
    // end when row is -1), and returns its number. It is marked on the row
    // itself, so that no data row, whatever its text or key (an empty
    // producer code has neither), is ever taken for one.
    int addPlaceholder(int row = -1);
    // A placeholder that is itself a node row of the given level.
    int addPlaceholderNode(int level, int row = -1);
    bool isPlaceholder(int treeRow) const;
    // Empties the tree down to its root row: text, picture, a node.
    void startTreeAtRoot(const QString& rootText, const QPixmap& picture);
    // Adds a node row before row (at the end when row is -1) and returns its
    // number: its text as one cell (a text may hold a tab), its key when the
    // key is valid, its picture and its level.
    int addTreeNode(const QString& text, const QVariant& key, const QPixmap& picture, int level, int row = -1);

    // A list fill that yields takes a new generation; it goes on after a
    // yield only while no newer fill started and the window is still loaded.
    // ListFill takes one; a handler that yields before its fill starts takes
    // its own, so that a click handled meanwhile wins.
    int beginFill() { return ++fillGeneration_; }
    bool fillIsCurrent(int generation) const { return generation == fillGeneration_ && !isUnloaded(); }
    // Yields to the event loop; false when the fill must stop.
    bool yieldDuringFill(int generation);

    // While the tree is built, or emptied for its look, its rows move under
    // the cursor; the row-change handlers leave the list alone until the
    // tree stands (a list read then would be for no producer at all).
    class TreeBuild
    {
    public:
        explicit TreeBuild(ExplorerWindow& window)
            : window_(window)
            , outer_(window.buildingTree_)
        {
            window_.buildingTree_ = true;
        }
        ~TreeBuild() { window_.buildingTree_ = outer_; }
        TreeBuild(const TreeBuild&) = delete;
        TreeBuild& operator=(const TreeBuild&) = delete;

    private:
        ExplorerWindow& window_;
        bool outer_;
    };
    bool buildingTree() const { return buildingTree_; }

    // One fill of the list that yields to the event loop. Made when the fill
    // starts: the window is busy (isBusy), the hourglass shows and the list
    // stops painting; a window closed meanwhile lives until the fill returns.
    // However the fill ends (finished, empty, failed), painting and the
    // pointer come back and the window is no longer busy, unless a newer fill
    // has taken the list over meanwhile.
    class ListFill
    {
    public:
        explicit ListFill(ExplorerWindow& window);
        ~ListFill();
        ListFill(const ListFill&) = delete;
        ListFill& operator=(const ListFill&) = delete;

        // Shows the rows so far (unless repaint is false) and yields; false
        // when a newer fill started or the window was closed meanwhile.
        bool paintAndYield(bool repaint = true);
        // Yields without painting; false as paintAndYield.
        bool yield();
        // Whether the user moved the tree's cursor since the fill began.
        bool treeRowMoved() const;
        // The rows are all there: the list paints again, the pointer is the
        // default. The window stays busy until the fill is left.
        void finish();
        // As finish, for a list that counts its rows: setting 93 is reset
        // first and the window's count (ShowObjectCount) shows n after.
        void finishCounting(std::int32_t n);

    private:
        ExplorerWindow& window_;
        windows::BusyScope hold_;
        int generation_;
        int treeRow_;
    };

    // While the list's look is reset (InitControls), the window is busy.
    class ListReset
    {
    public:
        explicit ListReset(ExplorerWindow& window)
            : window_(window)
        {
            ++window_.resettingList_;
        }
        ~ListReset() { --window_.resettingList_; }
        ListReset(const ListReset&) = delete;
        ListReset& operator=(const ListReset&) = delete;

    private:
        ExplorerWindow& window_;
    };

    // Appends a list row of these cells, the extra ones dropped: whole when
    // no value holds a tab, else cell by cell, so a tab stays in its cell.
    static void appendListRow(grid::FlexGrid& list, const QStringList& cells);

    // The look of the tree, the list and the two labels (InitControls). The
    // windows differ in whether the tree paints again after its look, in the
    // frame's point size and in settings the tree takes after its setting 41.
    void applyLook(bool redrawTreeAfterLook, int frameFontSize,
                   const std::vector<std::pair<int, QVariant>>& treeSettingsAfter41 = {});
    // A fill's first step: the frame over the list names the tree's current
    // node, and the status label waits for the fill's count.
    void captionSelectedNode();
    // The same for the tree row whose list is filled, where that is not the
    // tree's current row.
    void captionNode(int treeRow);

    // The twips a row of these buttons takes right of the tree, with the
    // 100-twip gaps the layouts leave before and between them: what a
    // window's minimum width keeps so that the buttons never cover the tree.
    static int buttonRowWidth(std::initializer_list<const QWidget*> buttons);

    // Runs a handler inside the window's guard: a failure becomes a message.
    void guarded(const std::function<void()>& action);

    // The list's "Elimina" (RunTickedDeletion). When the deletion was
    // committed but the tree or the list could not be built again, or when
    // its commit went unanswered, the next click on the tree builds them.
    void deleteTickedRows(TickedDeletion steps);

    // Places a control in twips; a negative size leaves it as it was (the
    // layout goes on with the next control). Values are single precision, as
    // the layout formulas compute them.
    static bool moveTwips(QWidget* control, float left, float top, float width, float height);
    // Two screen pixels, in twips.
    static std::int16_t twoPixelsInTwips();

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wireCommonHandlers();
    // An empty tree row before row (at the end when row is -1); its number.
    int insertTreeRow(int row);
    void rebuildAfterFailedRebuild();

    ExplorerTexts texts_;
    int fillGeneration_ = 0;
    int activeFill_ = 0; // the generation of the fill under way, 0 when none
    int resettingList_ = 0;
    bool buildingTree_ = false;
    std::function<void()> pendingRebuild_;
};
