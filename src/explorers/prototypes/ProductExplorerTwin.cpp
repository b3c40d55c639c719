/*
 * Provides the common part of two-level product explorers: a tree on the left and a list of
 * price-list headers or articles on the right. A subclass decides through listsHeaders and
 * articleKeys what the selected row lists. Through beforeLoad, ShowFirstLevel and
 * selectsFirstListRow it also decides how the window starts and behaves. Changing the tree row
 * rebuilds the columns and refills the list. Changing the list selection in article mode places
 * and refreshes the detail panel.
 */
#include "explorers/prototypes/ProductExplorerTwin.h"

#include "explorers/pattern/ExplorerLook.h"
#include "explorers/prototypes/PrototypeQueries.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Services.h"
#include "shell/Globals.h"
#include "shell/Windows.h"

#include <QLabel>
#include <QLineEdit>


namespace {

ExplorerTexts twinTexts(const QString& caption)
{
    ExplorerTexts t;
    t.caption = caption;
    t.selectionText = QStringLiteral(" Files Selected (");
    t.rowNoun = {"File ", "Files "};
    t.headerTooltip = StandardHeaderTooltip();
    t.folderListingPausesRedraw = true;
    return t;
}

} // namespace

ProductExplorerTwin::ProductExplorerTwin(const QString& caption, int clientWidth, int clientHeight, QWidget* parent)
    : PrototypeExplorerWindow(twinTexts(caption), clientWidth, clientHeight, parent)
{
    // Subclass constructors run after this one, so virtual calls reach them only from Form_Load,
    // which the subclass calls from its own constructor, as FrmProdottiExplo does.
    tree().RowChanged = [this] { guarded([this] { fgTree_RowChanged(); }); };
    list().SelectionChanged = [this] { guarded([this] { fgList_SelectionChanged(); }); };
}

void ProductExplorerTwin::Form_Load()
{
    // beforeLoad comes first so that subclass settings, such as ArticleLevel, hold for the first
    // tree and list.
    beforeLoad();
    InitControls();
    // Each step reports its own failure; the window opens whatever happened.
    guarded([this] { ShowFirstLevel(); });
    guarded([this] { LoadListForTreeRow(); });
    // ListMode is 0 after loading, whatever the first list got, so a list selection does not open
    // the detail panel until a tree row change sets ListMode again.
    ListMode = 0;
}

void ProductExplorerTwin::InitControls()
{
    applyLook(true, 14, {{2, QVariant(float(12))}, {3, true}});
}

void ProductExplorerTwin::startTree()
{
    grid::FlexGrid& t = tree();
    t.SetRedraw(0);
    startTreeAtRoot(QStringLiteral("PRODOTTI"), imgFolder);
}

void ProductExplorerTwin::finishTree()
{
    grid::FlexGrid& t = tree();
    t.Outline(1);
    t.SetRow(0);
    t.SetRedraw(2);
}

// ---------------------------------------------------------------- list

void ProductExplorerTwin::InitListColumns()
{
    grid::FlexGrid& l = list();
    const bool headers = listsHeaders();
    explorerlook::ApplyListLook(l, headers ? 4 : 5, headers ? 0 : 1);
    // Header mode widens the "Tipo" column; article mode formats "Prezzo" with thousands grouping
    // and sets widths for the first four columns only.
    if (headers) {
        const QStringList titles{"Marca", "Tipo", "Codice", "Data Decorrenza"};
        for (int c = 0; c < titles.size(); ++c)
            l.SetTextMatrix(0, c, titles.at(c));
        for (int c = 0; c <= 3; ++c)
            l.SetColAlignment(c, grid::flexAlignCenterCenter);
        l.SetColWidth(1, 2000);
    } else {
        const QStringList titles{"Check", "Marca", "Codice", "Descrizione", "Prezzo"};
        for (int c = 0; c < titles.size(); ++c)
            l.SetTextMatrix(0, c, titles.at(c));
        for (int c = 1; c <= 4; ++c)
            l.SetColAlignment(c, grid::flexAlignCenterCenter);
        l.SetColFormat(4, QStringLiteral("#,###.##"));
        const int widths[] = {600, 600, 1300, 3200};
        for (int c = 0; c < 4; ++c)
            l.SetColWidth(c, widths[c]);
    }
    l.SetSetting(93, 0);
}

void ProductExplorerTwin::LoadListForTreeRow()
{
    grid::FlexGrid& l = list();
    captionSelectedNode();
    InitListColumns();
    ListFill fill(*this);

    const bool headers = listsHeaders();
    prototypes::Records records;
    if (headers) {
        ListMode = 0;
        records = prototypes::HeaderRows();
    } else {
        ListMode = 1;
        const auto [a, b] = articleKeys();
        records = prototypes::ArticleRows(a, b);
    }
    if (records.empty()) {
        reportNoValues();
        return;
    }

    // n counts records, not list rows: header mode adds an empty row after each record, so three
    // headers fill six rows.
    const auto n = std::int32_t(records.size());
    const bool listed = listRecords(fill, records, [&l, headers](const prototypes::Record& record) {
        if (headers) {
            appendListRow(l, prototypes::HeaderListCells(record));
            l.AddItem(QString());
        } else {
            appendListRow(l, prototypes::ArticleListCells(record));
        }
    });
    // A newer fill owns the list and its labels from here on.
    if (!listed)
        return;
    fill.finishCounting(n);
}

// ---------------------------------------------------------------- handlers

void ProductExplorerTwin::fgTree_RowChanged()
{
    // A list that cannot be read is reported; the selection and the layout
    // still follow, so the panel of the previous list does not stay over it.
    guarded([this] { LoadListForTreeRow(); });
    if (selectsFirstListRow())
        list().Select(1, 1);
    UpdateLayout();
}

void ProductExplorerTwin::fgList_SelectionChanged()
{
    // The detail panel shows only for articles; the selection label is updated in either mode.
    if (ListMode == 1) {
        placeFrame();
        placeListWithDetail();
        RefreshDetail();
        PictureDettagli->show();
        PictureDettagli->raise();
    }
    UpdateFileSelectionLabel();
}

void ProductExplorerTwin::LoadArticleDetail(bool quiet)
{
    const grid::FlexGrid& l = list();
    // With no data row selected there is no article to show.
    if (l.RowSel() < l.FixedRows() || l.RowSel() >= l.Rows())
        return;
    // The article is looked up by its Codice column, and its description is field 10 of the first
    // matching record.
    const QString code = l.TextMatrix(l.RowSel(), 2);
    prototypes::Records records;
    // With quiet set, a failed lookup and an empty result both end silently; otherwise the failure
    // goes up to the caller and an empty result is reported.
    try {
        records = prototypes::ArticlesWithCode(code);
    } catch (...) {
        if (quiet)
            return;
        throw;
    }
    if (records.empty()) {
        if (!quiet)
            reportNoValues();
        return;
    }
    Descrizione->setText(prototypes::Field(records.front(), 10));
}
