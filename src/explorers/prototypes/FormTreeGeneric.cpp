/*
 * Builds the Tree Generic explorer on the shared prototype window: a root, four subject nodes each
 * followed by a placeholder, and under a subject two action nodes whose keys join the action and
 * subject texts. Changing the tree row refills the list through ShowRightList, which picks its
 * content by the row's outline level and key. Listing the price headers also inserts them as
 * third-level nodes, and selecting one of those lists its articles. The Carica action nodes only
 * show a message naming the action.
 */
#include "explorers/prototypes/FormTreeGeneric.h"

#include "explorers/prototypes/PrototypeQueries.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Services.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

#include <QLabel>

#include <utility>


namespace {

const QStringList kSubjects{"Fornitori", "Prezzi", "Famiglie Statistiche", "Famiglie di Sconto"};
const QStringList kActions{"Visualizza", "Carica"};

ExplorerTexts genericTexts()
{
    ExplorerTexts t;
    t.caption = QStringLiteral("Tree Generic");
    t.selectionText = QStringLiteral(" Files Selected (");
    t.rowNoun = {"File ", "Files "};
    t.headerTooltip = StandardHeaderTooltip();
    return t;
}

} // namespace

// leftTree, rightList and lblRight are references bound to the base's fgTree, fgList and lblDir,
// so they reach the same widgets and follow any change of those pointers.
FormTreeGeneric::FormTreeGeneric(QWidget* parent)
    : PrototypeExplorerWindow(genericTexts(), 8745, 7185, parent)
    , leftTree(fgTree)
    , rightList(fgList)
    , lblRight(lblDir)
{
    leftTree->setObjectName(QStringLiteral("leftTree"));
    rightList->setObjectName(QStringLiteral("rightList"));
    lblRight->setObjectName(QStringLiteral("lblRight"));

    // Only the collapse and the row change are handled here: the list and the
    // splitter have no handlers, so the splitter cannot be dragged.
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    t.DblClick = nullptr;
    t.KeyDown = nullptr;
    t.DragDrop = nullptr;
    l.BeforeMouseDown = nullptr;
    l.OLEStartDrag = nullptr;
    l.MouseMove = nullptr;
    l.DragDrop = nullptr;
    // picDrag no longer passes its events to this window.
    picDrag->removeEventFilter(this);
    t.BeforeCollapse = [this](int row, int state, bool& cancel) {
        guarded([&] { leftTree_BeforeCollapse(row, state, cancel); });
    };
    t.RowChanged = [this] { guarded([this] { leftTree_RowChanged(); }); };

    Form_Load();
}

// Runs the controls, then the columns, then the subject level, then the list for row 0. Row 0 is
// the root, whose level matches neither branch of ShowRightList, so the first listing ends with a
// count of 0.
void FormTreeGeneric::Form_Load()
{
    InitControlli();
    InitRightListCampi();
    InitLeftTreeFirstLevel(kSubjects, 3);
    guarded([this] { ShowRightList(); });
}

void FormTreeGeneric::InitControlli()
{
    applyLook(true, 14);
}

void FormTreeGeneric::InitRightListCampi()
{
    grid::FlexGrid& l = list();
    const QStringList titles{"Data", "Tipo", "Cippa"};
    // Titles go only to columns the list has, at most three; the first column is then set to hold
    // dates in the "Medium Date" format.
    for (int c = 0; c < 3 && c < l.Cols(); ++c) {
        l.SetTextMatrix(0, c, titles.at(c));
        l.SetColAlignment(c, grid::flexAlignCenterCenter);
    }
    l.SetColFormat(0, QStringLiteral("Medium Date"));
    l.SetColDataType(0, grid::flexDTDate);
}

void FormTreeGeneric::InitLeftTreeFirstLevel(const QStringList& Livello1, std::int16_t nArray)
{
    grid::FlexGrid& t = tree();
    t.SetRedraw(0);
    startTreeAtRoot(QStringLiteral(" LISTINI"), imgFolder);
    // nArray is the last index, not a count: 3 with the four subjects adds all four, each followed
    // by a level-2 placeholder row.
    for (int i = 0; i <= nArray && i < Livello1.size(); ++i) {
        addTreeNode(Livello1.at(i), QVariant(), imgDrive, 1);
        addPlaceholderNode(2);
    }
    t.Outline(1);
    t.SetRow(0);
    t.SetRedraw(2);
}

void FormTreeGeneric::ShowFirstLevel()
{
    InitLeftTreeFirstLevel(kSubjects, 3);
}

void FormTreeGeneric::ExpandRow(std::int32_t r)
{
    // 1 is the last index, so both entries of kActions are added.
    ExpandRow(r, 1, kActions);
}

void FormTreeGeneric::ExpandRow(std::int32_t r, std::int16_t nArray, const QStringList& Livello2)
{
    grid::FlexGrid& t = tree();
    // Run-time errors are ignored here: a row that cannot be added is skipped.
    try {
        const int level = t.RowOutlineLevel(r);
        int pos = r + 1;
        for (int i = 0; i <= nArray && i < Livello2.size(); ++i)
            addTreeNode(Livello2.at(i), Livello2.at(i) + t.TextMatrix(r, 0), imgFile, level + 1, pos++);
    } catch (const grid::Error&) {
    }
    // Redraw and row are set even when an addition failed.
    t.SetRedraw(2);
    t.SetRow(r);
}

void FormTreeGeneric::leftTree_BeforeCollapse(int Row, int State, bool& Cancel)
{
    // Collapsing is left to the base's fgTree_BeforeCollapse.
    fgTree_BeforeCollapse(Row, State, Cancel);
}

void FormTreeGeneric::leftTree_RowChanged()
{
    // A list that cannot be read is reported; the row's other steps follow.
    guarded([this] { ShowRightList(); });
    const grid::FlexGrid& t = tree();
    const QString key = t.RowData(t.RowSel()).toString();
    const int level = t.RowOutlineLevel(t.RowSel());
    if (level == 2 && key == QLatin1String("VisualizzaPrezzi"))
        list().Select(1, 1);
    UpdateLayout();
    // Rows of levels other than 2 stop here; among level-2 rows only the Carica keys show a
    // message.
    if (level != 2)
        return;
    static const std::pair<const char*, const char*> messages[] = {
        {"CaricaPrezzi", "Carica Prezzi"},
        {"CaricaFornitori", "Carica Fornitori"},
        {"CaricaFamiglie Statistiche", "Carica Famiglie Statistiche"},
        {"CaricaFamiglie di Sconto", "Carica Famiglie di Scont0"},
    };
    // Keys join action and subject with no space, as in "CaricaFamiglie di Sconto"; the Visualizza
    // keys match no entry.
    for (const auto& [k, text] : messages)
        if (key == QLatin1String(k))
            ui::services().MsgBox(QString::fromUtf8(text), ui::vbCritical, windowTitle());
}

void FormTreeGeneric::removeChildren(int r)
{
    grid::FlexGrid& t = tree();
    const int level = t.RowOutlineLevel(r);
    // Stops at the first row that is not deeper than r or is not a node row, so only the run of
    // nodes right after r is removed; with r as the last row nothing is removed.
    while (r + 1 < t.Rows() && t.RowOutlineLevel(r + 1) > level && t.IsSubtotal(r + 1))
        t.RemoveItem(r + 1);
}

void FormTreeGeneric::ShowRightList()
{
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    captionSelectedNode();
    InitRightListCampi();
    ListFill fill(*this);
    // The listing adds tree nodes too: a failure must not leave the tree unpainted.
    const RestoreOnFailure restore([&t] { t.SetRedraw(2); });

    const int r = t.RowSel();
    const QString key = t.RowData(r).toString();
    const int level = t.RowOutlineLevel(r);
    std::int32_t n = 0;

    // ListMode 0 marks a header listing; the level-3 branch sets 1 for articles.
    if (level == 2 && key == QLatin1String("VisualizzaPrezzi")) {
        ListMode = 0;
        const prototypes::Records records = prototypes::HeaderRows();
        if (records.empty()) {
            reportNoValues();
            return;
        }
        n = std::int32_t(records.size());
        // Every header becomes a node before the first pause: a row picked
        // during a pause starts its own listing, which owns the list from
        // then on, but the tree keeps every price list. A repeated listing
        // replaces the nodes instead of adding them again.
        removeChildren(r);
        int pos = r + 1;
        for (const prototypes::Record& record : records)
            addTreeNode(prototypes::HeaderNodeText(record), prototypes::Field(record, 1), imgComputer, level + 1, pos++);
        t.SetRedraw(2);
        for (const prototypes::Record& record : records) {
            appendListRow(l, prototypes::HeaderListCells(record));
            // Pauses every 25 list rows, fixed rows counted; when paintAndYield returns false a
            // newer fill owns the list, and this one stops without counting.
            if (l.Rows() % 25 == 0 && !fill.paintAndYield())
                return;
        }
    } else if (level == 3) {
        ListMode = 1;
        // Third-level nodes carry their keys in the node text, split by KeysFromNodeText, not in
        // RowData.
        const auto [a, b] = prototypes::KeysFromNodeText(t.TextMatrix(t.RowSel(), 0));
        const prototypes::Records records = prototypes::ArticleRows(a, b);
        if (records.empty()) {
            reportNoValues();
            return;
        }
        n = std::int32_t(records.size());
        if (!listRecords(fill, records,
                         [&l](const prototypes::Record& record) { appendListRow(l, prototypes::ArticleListCells(record)); }))
            return;
    }
    // Rows of other levels reach here with n still 0.
    fill.finishCounting(n);
}

void FormTreeGeneric::ShowObjectCount(std::int32_t n)
{
    // With two or more rows selected, neither the count nor the node label is updated.
    if (list().SelectedRows() >= 2)
        return;
    ExplorerWindow::ShowObjectCount(n);
    lblRight->setText(tree().TextMatrix(tree().RowSel(), 0));
}
