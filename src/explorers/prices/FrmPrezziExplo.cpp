#include "explorers/prices/FrmPrezziExplo.h"

#include "explorers/pattern/ExplorerLook.h"
#include "explorers/prices/ArticleDeletion.h"
#include "explorers/prices/ArticleDetailPanel.h"
#include "explorers/prices/ArticleListCommands.h"
#include "explorers/prices/ArticleListQuery.h"
#include "explorers/prices/MainPopupMenu.h"
#include "explorers/prices/PriceTreeQuery.h"
#include "platform/ado/Error.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/ButtonCaptions.h"
#include "platform/ui/Pictures.h"
#include "platform/ui/Services.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/Guard.h"
#include "shell/SpreadsheetExport.h"
#include "shell/Varie.h"
#include "shell/Windows.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

const QString kCaption = QStringLiteral("Listino Prodotti");
const QString kNoValues = QStringLiteral("Non ci sono valori");
const QString kListGone = QStringLiteral("Questo listino non è più nel database: un'altra postazione lo ha sostituito "
                                         "o eliminato. L'albero viene ricostruito.");

// Design-time geometry (twips) that the layout reads but never sets.
constexpr int kSearchLeft = 900;
constexpr int kSearchTop = 105;
constexpr int kSearchWidth = 1815;
constexpr int kSearchHeight = 315;
constexpr int kButtonWidth = 1345;
constexpr int kButtonHeight = 395;
constexpr int kSelectionHeight = 315;
constexpr int kTabStripHeight = 3495;
constexpr int kPageWidth = 7635;
constexpr int kPageHeight = 2715;
constexpr int kPictureWidth = 2535;
constexpr int kPictureHeight = 2295;
constexpr int kDescriptionLeft = 2640;
constexpr int kTreeWidth = 4000;
// The least the window leaves beside and above the detail panel: room on
// page 0 for a value of the usual length (a family code and its
// description), and a few list rows over the panel.
constexpr int kValueRoom = 4200;
constexpr int kFewListRows = 1800;

// The list's article layout: headings by column.
const char* const kArticleHeadings[9] = {"Sigla",           "Marca",      "Codice",
                                         "Descrizione",     "Prezzo Dettaglio", "Prezzo Grossista",
                                         "UM",              "Pezzi per confezione", "Seleziona"};
// The list's header layout (a producer's price lists): headings by column.
const char* const kHeaderHeadings[6] = {"Sigla",           "Descrizione listino", "Numero listino",
                                        "Data Decorrenza", "Data Variazione",     "Versione"};

// The text before the first "|" of a node key, and the text after it.
QString beforeBar(const QString& key)
{
    const qsizetype bar = key.indexOf(u'|');
    return bar < 0 ? key : key.left(bar);
}

QString afterBar(const QString& key)
{
    const qsizetype bar = key.indexOf(u'|');
    return bar < 0 ? QString() : key.mid(bar + 1);
}

// An IdListino from a node key, as the number the database holds.
QVariant idListinoOf(const QString& key)
{
    const QString id = beforeBar(key);
    bool ok = false;
    const qlonglong n = id.toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

} // namespace

FrmPrezziExplo::FrmPrezziExplo(QWidget* parent)
    : ExplorerWindow(ExplorerTexts{kCaption, QStringLiteral(" Files Selected ("), {"Articolo ", "Articoli "},
                                   StandardHeaderTooltip(), false},
                     parent)
{
    buildControls();
    wireHandlers();
    // A load that fails (a database that does not open) has told the user
    // why; the main window then closes the window as it closes an empty one.
    if (!RunGuarded([this] { Form_Load(); }, kCaption))
        NoDataFlag = true;
}

FrmPrezziExplo::~FrmPrezziExplo() = default;

// ---------------------------------------------------------------- controls

void FrmPrezziExplo::buildControls()
{
    ui::twips::Move(this, 0, 0, 15000, 9000);
    ui::twips::SetWidth(fgTree, kTreeWidth);

    TxtCerca = new QLineEdit(this);
    TxtCerca->setObjectName(QStringLiteral("TxtCerca"));
    ui::twips::Move(TxtCerca, kSearchLeft, kSearchTop, kSearchWidth, kSearchHeight);

    cmdFilter = new QPushButton(this);
    cmdFilter->setObjectName(QStringLiteral("cmdFilter"));
    cmdFilter->setIcon(ui::pictures::Search(false));
    cmdFilter->setToolTip(QStringLiteral("Filtro su tutti gli articoli"));
    ui::twips::Move(cmdFilter, 50, kSearchTop, 400, kSearchHeight);
    cmdFilter2 = new QPushButton(this);
    cmdFilter2->setObjectName(QStringLiteral("cmdFilter2"));
    cmdFilter2->setIcon(ui::pictures::Search(true));
    cmdFilter2->setToolTip(QStringLiteral("Filtro su tutti gli articoli visibili"));
    ui::twips::Move(cmdFilter2, 475, kSearchTop, 400, kSearchHeight);

    const auto button = [this](QPushButton*& b, const char* name, const QString& caption) {
        b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        ui::twips::Move(b, 0, 0, kButtonWidth, kButtonHeight);
    };
    button(cmdDelete, "cmdDelete", QStringLiteral("&Elimina"));
    button(cmdSelectAll, "cmdSelectAll", QStringLiteral("&Seleziona tutto"));
    button(cmdDeselectAll, "cmdDeselectAll", QStringLiteral("&Deseleziona tutto"));
    button(cmdImport, "cmdImport", QStringLiteral("&Importa"));
    button(cmdExcel, "cmdExcel", QStringLiteral("Esporta E&xcel"));
    ui::FitCaptions({cmdDelete, cmdSelectAll, cmdDeselectAll, cmdImport, cmdExcel}, kButtonWidth);

    ui::twips::SetHeight(lblSelection, kSelectionHeight);

    TabStrip1 = new ui::TabStrip(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->AddTab(QStringLiteral("Informazioni principali"));
    TabStrip1->AddTab(QStringLiteral("Altre Informazioni"));
    ui::twips::Move(TabStrip1, 4150, 4000, kPageWidth, kTabStripHeight);
    TabStrip1->setVisible(false);

    for (size_t i = 0; i < PDettagli.size(); ++i) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("PDettagli_%1").arg(i));
        page->setAutoFillBackground(true);
        ui::twips::Move(page, 4200, 4400, kPageWidth, kPageHeight);
        page->setVisible(false);
        PDettagli[i] = page;
    }
    PictureMy = new QLabel(PDettagli[0]);
    PictureMy->setObjectName(QStringLiteral("PictureMy"));
    PictureMy->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::twips::Move(PictureMy, kPageWidth - kPictureWidth, 180, kPictureWidth, kPictureHeight);
    LblDescArt = new QLabel(PDettagli[0]);
    LblDescArt->setObjectName(QStringLiteral("LblDescArt"));
    LblDescArt->setWordWrap(true);
    LblDescArt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui::twips::Move(LblDescArt, kDescriptionLeft, 660, kPageWidth - kPictureWidth - kDescriptionLeft, 495);
    detail_ = std::make_unique<ArticleDetailPanel>(TabStrip1, PDettagli[0], PDettagli[1], LblDescArt, PictureMy);
    holdLayoutMinimum();

    // The splitter stays on top of whatever it crosses.
    picDrag->raise();
}

// The smallest window in which the layout holds with the tree at its design
// width: the buttons in one row right of the tree, and a few list rows over
// the detail panel, whose page 0 holds the captions, the values and the
// picture side by side. Smaller, the buttons would cover the tree, the panel
// the list, and the picture the values.
void FrmPrezziExplo::holdLayoutMinimum()
{
    namespace tw = ui::twips;
    const int margin = tw::Left(fgTree);
    const int p = twoPixelsInTwips();
    const int buttonRow = buttonRowWidth({cmdDelete, cmdSelectAll, cmdDeselectAll, cmdImport, cmdExcel});
    const int page = kDescriptionLeft + kValueRoom + 60 + kPictureWidth;
    const int panel = page + tw::Width(TabStrip1) - TabStrip1->ClientWidth() + 2 * p;
    const int width = std::max(2 * margin + kTreeWidth + buttonRow, 3 * margin + kTreeWidth + panel);

    const int searchBottom = kSearchTop + kSearchHeight;
    const int frame = 600 + p + tw::Height(TabStrip1) + kFewListRows;
    const int tree = frame - searchBottom - 60 + tw::Height(cmdDelete) + 200;
    const int height = tree + 2 * margin + searchBottom + 180;
    tw::SetMinimumSize(this, width, height);
}

void FrmPrezziExplo::wireHandlers()
{
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    t.RowChanged = [this] {
        if (!buildingTree())
            guarded([this] { fgTree_RowChanged(); });
    };
    l.SelectionChanged = [this] { guarded([this] { fgList_SelectionChanged(); }); };
    l.BeforeEdit = [this](int row, int col, bool& cancel) { guarded([&] { fgList_BeforeEdit(row, col, cancel); }); };
    l.Click = [this] { guarded([this] { ResetTypeAhead(); }); };
    l.KeyPress = [this](int& keyAscii) { guarded([&] { TypeAheadSearch(keyAscii); }); };
    l.MouseButtonEvent = [this](int button, int shift, float x, float y) {
        guarded([&] { ShowListPopupMenu(button, shift, x, y); });
    };
    fgList->viewport()->installEventFilter(this);

    const auto click = [this](QPushButton* b, void (FrmPrezziExplo::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    click(cmdFilter, &FrmPrezziExplo::cmdFilter_Click);
    click(cmdFilter2, &FrmPrezziExplo::cmdFilter2_Click);
    click(cmdDelete, &FrmPrezziExplo::cmdDelete_Click);
    click(cmdSelectAll, &FrmPrezziExplo::cmdSelectAll_Click);
    click(cmdDeselectAll, &FrmPrezziExplo::cmdDeselectAll_Click);
    click(cmdExcel, &FrmPrezziExplo::cmdExcel_Click);
    // cmdImport has no handler.
    TabStrip1->Click = [this] { guarded([this] { ShowSelectedTabPage(); }); };
}

bool FrmPrezziExplo::eventFilter(QObject* watched, QEvent* event)
{
    if (fgList && watched == fgList->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && me->modifiers() == Qt::NoModifier) {
            const QPoint pos = me->position().toPoint();
            const int row = fgList->rowAt(pos.y());
            if (row >= 0 && row < list().FixedRows()) {
                const int col = fgList->colAt(pos.x());
                guarded([this, col] { fgList_HeaderClick(col); });
            }
        }
        return false; // the grid still sees the press
    }
    return ExplorerWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- load and tree

void FrmPrezziExplo::Form_Load()
{
    ImageFolder = GetIni(QStringLiteral("QUIRA"), QStringLiteral("PATHIMG"));
    // A new view mode chosen in "Opzioni" meanwhile waits for the window to
    // be opened again: the caption, the tree and the lists must agree.
    viewMode_ = FamilyViewMode;
    NoDataFlag = false;
    ArticleLevel = 4;
    InitControls();
    ShowFirstLevel();
    if (!NoDataFlag) {
        ShowNodeList();
        ListMode = 0;
    }
    grid::FlexGrid& t = tree();
    for (int r = 1; r < t.Rows(); ++r)
        t.SetIsCollapsed(r, grid::flexOutlineCollapsed);
    setWindowTitle(kCaption + (viewMode_ == 0 ? QStringLiteral(" - Visualizzazione per famiglie di sconto")
                                                   : QStringLiteral(" - Visualizzazione per famiglie statistiche")));
}

void FrmPrezziExplo::ShowFirstLevel()
{
    grid::FlexGrid& t = tree();
    // Rows change under the cursor while the tree is built; the list is
    // filled by the caller once the tree stands.
    const TreeBuild building(*this);

    startTreeAtRoot(QStringLiteral("PRODUTTORE"), imgFolder);

    const std::vector<prices::ProducerNode> producers = prices::PriceTreeQuery(viewMode_).WholeTree();
    if (producers.empty()) {
        ui::services().MsgBox(kNoValues, ui::vbCritical, windowTitle());
        NoDataFlag = true;
        return;
    }
    const auto addNode = [&](const QString& text, const QString& key, int level) {
        return addTreeNode(text, key, imgFile, level);
    };
    for (const prices::ProducerNode& producer : producers) {
        const QString text = prices::ProducerNodeText(producer.name, producer.code);
        const int row = addNode(text, text, 1);
        keepProducerCode(row, producer.code);
        for (const prices::PriceListNode& priceList : producer.priceLists) {
            addNode(prices::PriceListNodeText(priceList.number, priceList.date), prices::PriceListNodeKey(priceList), 2);
            for (const prices::FamilyNode& family : priceList.families)
                addNode(family.description, prices::FamilyNodeKey(priceList.idListino, family.code), 4);
        }
    }
    t.Outline(1);
    t.SetRow(0);
}

void FrmPrezziExplo::ExpandRow(std::int32_t r)
{
    grid::FlexGrid& t = tree();
    if (r < 0 || r >= t.Rows())
        return;
    const int level = t.RowOutlineLevel(r);
    const prices::PriceTreeQuery query(viewMode_);
    int p = r + 1;
    const int rowsBefore = t.Rows();
    const auto insertNode = [&](const QString& text, const QString& key, int nodeLevel) {
        addTreeNode(text, key, imgFile, nodeLevel, p++);
    };
    if (level == 1) {
        for (const prices::PriceListNode& priceList : query.PriceListsOf(producerCodeOf(r))) {
            insertNode(prices::PriceListNodeText(priceList.number, priceList.date), prices::PriceListNodeKey(priceList), 2);
            for (const prices::FamilyNode& family : priceList.families)
                insertNode(family.description, prices::FamilyNodeKey(priceList.idListino, family.code), 4);
        }
    } else {
        const QString key = t.RowData(r).toString();
        const QVariant id = idListinoOf(key);
        for (const prices::FamilyNode& family : query.FamiliesOf(id))
            insertNode(family.description, prices::FamilyNodeKey(id, family.code), 4);
    }
    const int added = t.Rows() - rowsBefore;
    if (added == 0)
        return;
    for (int row = r + 1; row < r + 1 + added; ++row)
        if (t.IsSubtotal(row))
            t.SetIsCollapsed(row, grid::flexOutlineCollapsed);
    ui::services().SetWindowMousePointer(this, ui::vbDefault);
    t.SetRow(r);
}

void FrmPrezziExplo::fgTree_RowChanged()
{
    ShowNodeList();
    if (!isUnloaded())
        UpdateLayout();
}

void FrmPrezziExplo::LoadCollapsedNode(int)
{
    ShowNodeList();
    if (!isUnloaded())
        UpdateLayout();
}

// ---------------------------------------------------------------- look

void FrmPrezziExplo::InitControls()
{
    const ListReset resetting(*this);
    applyLook(false, 10);
}

void FrmPrezziExplo::InitListColumns()
{
    const grid::FlexGrid& t = tree();
    const int level = t.RowOutlineLevel(t.RowSel());
    if (level < 4 && level <= 1) {
        grid::FlexGrid& l = list();
        explorerlook::ApplyListLook(l, 6, 0, 0);
        for (int c = 0; c < 6; ++c)
            l.SetTextMatrix(0, c, QString::fromUtf8(kHeaderHeadings[c]));
        for (int c = 0; c < 3; ++c)
            l.SetColAlignment(c, grid::flexAlignLeftCenter);
        for (int c = 3; c < 6; ++c)
            l.SetColAlignment(c, grid::flexAlignCenterCenter);
        l.SetColFormat(3, QStringLiteral("Medium Date"));
        l.SetColFormat(4, QStringLiteral("Medium Date"));
        l.SetColFormat(5, QStringLiteral("000"));
        l.SetColWidth(1, 2000);
        l.SetColWidth(2, 2000);
        l.SetSetting(93, 0);
        sortColumn_ = -1;
        return;
    }
    InitArticleListColumns();
}

void FrmPrezziExplo::InitArticleListColumns()
{
    explorerlook::ApplyListLook(list(), 9, 1, 0);
    applyArticleColumns();
    sortColumn_ = -1;
}

void FrmPrezziExplo::applyArticleColumns()
{
    grid::FlexGrid& l = list();
    for (int c : {0, 1, 2, 3, 5, 4, 6, 7, 8})
        l.SetTextMatrix(0, c, QString::fromUtf8(kArticleHeadings[c]));
    for (int c = 0; c < 4; ++c)
        l.SetColAlignment(c, grid::flexAlignLeftCenter);
    l.SetColAlignment(8, grid::flexAlignCenterCenter);
    l.SetColDataType(8, grid::flexDTBoolean);
    l.SetColFormat(4, QStringLiteral("#,###.##"));
    l.SetColFormat(5, QStringLiteral("#,###.##"));
    l.SetColFormat(7, QStringLiteral("#,###"));
    l.SetColWidth(0, 600);
    l.SetColWidth(1, 600);
    // A product code runs to 16 characters, more than 1300 twips hold in
    // this platform's face: the column widens to the longest code listed.
    l.AutoSize(2, 2);
    l.SetColWidth(2, std::max(1300, l.ColWidth(2)));
    l.SetColWidth(3, 3200);
    l.SetColWidth(4, 1300);
    l.SetSetting(93, 0);
}

// ---------------------------------------------------------------- list fills

int FrmPrezziExplo::bindArticles(const ado::RecordsetPtr& articles)
{
    grid::FlexGrid& l = list();
    // Every row takes its own key from the result's key columns as it is
    // read; those columns are never shown.
    try {
        l.SetDataSource(articles, prices::ArticleListQuery::KeyColumn, [](const ado::FieldView* fields, int count) {
            return QVariant::fromValue(prices::ArticleListQuery::KeyOfFields(fields, count));
        });
    } catch (...) {
        // A result cut short leaves the list as any failed fill does: its
        // headings alone, no count.
        l.SetDataSource(nullptr);
        InitArticleListColumns();
        throw;
    }
    const int rows = l.Rows();
    applyArticleColumns();
    // The rows are the list's own now: the result goes, and its memory with it.
    l.SetDataSource(nullptr);
    articles->Close();
    return rows - l.FixedRows();
}

void FrmPrezziExplo::ShowNodeList()
{
    // The message is modal: a window closed meanwhile lives until it returns.
    const windows::BusyScope hold(this);
    if (fillNodeList() == NodeListFill::ListGone) {
        // Another desk replaced or deleted the list after the tree was drawn.
        ui::services().MsgBox(kListGone, ui::vbExclamation, windowTitle());
        rebuildAfterDeletion();
    }
}

FrmPrezziExplo::NodeListFill FrmPrezziExplo::fillNodeList()
{
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    captionSelectedNode();
    ListFill fill(*this);
    InitListColumns();
    forgetShownArticle();

    const int level = t.RowOutlineLevel(t.RowSel());
    const prices::ArticleListQuery query(viewMode_);
    if (level < ArticleLevel && level == 1) {
        // The producer's price-list headers, row by row; no keys, no count.
        ListMode = 0;
        const std::vector<QStringList> headers = query.HeaderRows(producerCodeOf(t.RowSel()));
        for (const QStringList& cells : headers) {
            appendListRow(l, cells);
            if (l.Rows() % 25 == 0 && !fill.paintAndYield())
                return NodeListFill::Done;
        }
        fill.finish();
        fill.yield();
        return NodeListFill::Done;
    }
    if (level < ArticleLevel && level != 2) {
        // The root, or a level without lists.
        fill.finishCounting(0);
        return NodeListFill::Done;
    }

    ListMode = 1;
    if (!fill.yield())
        return NodeListFill::Done;
    const QString key = t.RowData(t.RowSel()).toString();
    std::optional<QString> familyCode;
    if (level >= ArticleLevel)
        familyCode = afterBar(key);
    const ado::RecordsetPtr articles = query.NodeArticles(idListinoOf(key), familyCode);
    if (articles->Eof()) {
        articles->Close();
        if (!query.PriceListExists(idListinoOf(key)))
            return NodeListFill::ListGone;
        // An empty list shows its headings, no message and no count.
        fill.finish();
        fill.yield();
        return NodeListFill::Done;
    }
    fill.finishCounting(bindArticles(articles));
    return NodeListFill::Done;
}

void FrmPrezziExplo::showNoValues()
{
    ui::services().MsgBox(kNoValues, ui::vbCritical, windowTitle());
}

void FrmPrezziExplo::FilterArticles(bool visible)
{
    captionSelectedNode();
    ListFill fill(*this);
    InitArticleListColumns();
    forgetShownArticle();

    const grid::FlexGrid& t = tree();
    const int level = t.RowOutlineLevel(t.RowSel());
    ListMode = 1;
    if (!fill.yield())
        return;
    const QString typed = TxtCerca->text();

    prices::SearchScope scope;
    if (visible) {
        const QString key = t.RowData(t.RowSel()).toString();
        if (level == 2) {
            scope.kind = prices::SearchScope::Kind::PriceList;
        } else if (level >= ArticleLevel && key.contains(u'|')) {
            scope.kind = prices::SearchScope::Kind::Family;
            scope.familyCode = afterBar(key);
        } else {
            // The root or a producer: no node of articles to search in.
            showNoValues();
            return;
        }
        scope.idListino = idListinoOf(key);
    }
    const ado::RecordsetPtr found = prices::ArticleListQuery(viewMode_).Search(typed, scope);
    if (found->Eof()) {
        showNoValues();
        found->Close();
        return;
    }
    fill.finishCounting(bindArticles(found));
}

void FrmPrezziExplo::runFilter(bool visible)
{
    const windows::BusyScope hold(this);
    // The search counts as begun from the click: a tree click handled during
    // the yield before it is the newer action, and the search gives way.
    const int generation = beginFill();
    ui::services().SetScreenMousePointer(ui::vbHourglass);
    ui::services().DoEvents();
    if (!fillIsCurrent(generation)) {
        ui::services().SetScreenMousePointer(ui::vbDefault);
        return;
    }
    FilterArticles(visible);
    ui::services().SetScreenMousePointer(ui::vbDefault);
    ui::services().DoEvents();
}

void FrmPrezziExplo::cmdFilter_Click()
{
    runFilter(false);
}

void FrmPrezziExplo::cmdFilter2_Click()
{
    runFilter(true);
}

void FrmPrezziExplo::fgList_HeaderClick(int col)
{
    grid::FlexGrid& l = list();
    if (isBusy() || col < 0 || col >= l.Cols())
        return;
    sortDescending_ = col == sortColumn_ ? !sortDescending_ : false;
    sortColumn_ = col;
    l.sortByColumn(col, sortDescending_ ? grid::flexSortGenericDescending : grid::flexSortGenericAscending);
}

// ---------------------------------------------------------------- layout

void FrmPrezziExplo::placeFrame()
{
    namespace tw = ui::twips;
    const float W = float(tw::ScaleWidth(this));
    const float H = float(tw::ScaleHeight(this));
    const float T = float(tw::Top(TxtCerca));
    const float h = float(tw::Height(TxtCerca));
    const float s = T + h;
    const auto w = std::int16_t(std::lround(float(tw::Width(fgTree))));
    // The tree under the search box, down to twice its left edge above the bottom.
    {
        const float left = float(tw::Left(fgTree));
        moveTwips(fgTree, left, s + 180, float(w), H - 2 * left - (s + 180));
    }
    // The search box ends twice the tree's left edge before the tree's right edge.
    moveTwips(TxtCerca, float(tw::Left(TxtCerca)), float(tw::Top(TxtCerca)),
              float(tw::Width(fgTree)) - float(tw::Left(fgTree)) - float(tw::Left(TxtCerca)), float(tw::Height(TxtCerca)));
    // The frame right of the tree, leaving room for the button row under it.
    const float treeLeft = float(tw::Left(fgTree));
    const float treeWidth = float(tw::Width(fgTree));
    moveTwips(lblDir, 2 * treeLeft + treeWidth, T, W - treeWidth - 3 * treeLeft,
              float(tw::Height(fgTree)) + s + 60 - (float(tw::Height(cmdDelete)) + 200));
}

void FrmPrezziExplo::placeListWithPanel(std::int16_t p)
{
    namespace tw = ui::twips;
    moveTwips(fgList, float(tw::Left(lblDir)) + p, float(tw::Top(lblDir)) + 600, float(tw::Width(lblDir)) - 2 * p,
              float(tw::Height(lblDir)) - 600 - p - float(tw::Height(TabStrip1)));
}

void FrmPrezziExplo::placeListPlain(std::int16_t p)
{
    namespace tw = ui::twips;
    moveTwips(fgList, float(tw::Left(lblDir)) + p, float(tw::Top(lblDir)) + 600, float(tw::Width(lblDir)) - 2 * p,
              float(tw::Height(lblDir)) - 600 - p);
}

void FrmPrezziExplo::placeButtonRow()
{
    namespace tw = ui::twips;
    const int top = tw::Top(lblDir) + tw::Height(lblDir) + 100;
    const int W = tw::ScaleWidth(this);
    QPushButton* previous = nullptr;
    for (QPushButton* b : {cmdDelete, cmdSelectAll, cmdDeselectAll, cmdImport, cmdExcel}) {
        const int left = previous ? tw::Left(previous) - tw::Width(previous) - 100 : W - tw::Width(b) - 100;
        tw::Move(b, left, top, tw::Width(b), tw::Height(b));
        previous = b;
    }
}

void FrmPrezziExplo::placeTabStripUnderList()
{
    namespace tw = ui::twips;
    moveTwips(TabStrip1, float(tw::Left(fgList)), float(tw::Top(fgList)) + float(tw::Height(fgList)),
              float(tw::Width(fgList)), float(tw::Height(TabStrip1)));
}

void FrmPrezziExplo::placePictureAndDescription()
{
    namespace tw = ui::twips;
    auto x = std::int16_t(std::lround(float(tw::Width(PDettagli[0])) - float(tw::Width(PictureMy))));
    if (x < 5040)
        x = 5040;
    tw::Move(PictureMy, x, 180, tw::Width(PictureMy), tw::Height(PictureMy));
    moveTwips(LblDescArt, float(tw::Left(LblDescArt)), float(tw::Top(LblDescArt)),
              float(tw::Left(PictureMy)) - float(tw::Left(LblDescArt)), float(tw::Height(LblDescArt)));
}

void FrmPrezziExplo::keepPageOnTabStrip()
{
    // The pages lie over the strip, not inside it: a strip that moves while
    // it shows takes its page along, else the page would cover the list.
    if (!TabStrip1->isHidden())
        ShowSelectedTabPage();
}

void FrmPrezziExplo::hideDetailPanel()
{
    TabStrip1->setVisible(false);
    PDettagli[0]->setVisible(false);
    PDettagli[1]->setVisible(false);
}

void FrmPrezziExplo::placeTail(std::int16_t p)
{
    namespace tw = ui::twips;
    moveTwips(lblSelection, float(tw::Left(fgList)), float(tw::Top(fgList)) - float(tw::Height(lblSelection)),
              float(tw::Width(fgList)), float(tw::Height(lblSelection)));
    moveTwips(picDrag, float(tw::Left(fgList)) - float(tw::Left(fgTree)) - p, 0, float(tw::Left(fgTree)),
              float(tw::ScaleHeight(this)));
    picDrag->setCursor(Qt::SizeHorCursor);
    picDrag->setAutoFillBackground(false);
    QPalette pal = picDrag->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Window));
    picDrag->setPalette(pal);
    picDrag->raise();
}

void FrmPrezziExplo::UpdateLayout()
{
    if (!TabStrip1)
        return; // not built yet
    const std::int16_t p = twoPixelsInTwips();
    placeFrame();
    if (list().SelectedRows() > 0) {
        placeListWithPanel(p);
        placeButtonRow();
        placeTabStripUnderList();
        placePictureAndDescription();
        const grid::FlexGrid& t = tree();
        if (t.RowOutlineLevel(t.RowSel()) == 4) {
            // The layout goes on whatever the detail's lookup meets.
            try {
                RefreshArticleDetail();
            } catch (...) {
            }
            TabStrip1->setVisible(true);
        }
        keepPageOnTabStrip();
    } else {
        placeListPlain(p);
        placeButtonRow();
        hideDetailPanel();
    }
    placeTail(p);
}

void FrmPrezziExplo::mnuPopUpRemoveDetail_Click()
{
    layoutWithoutPanel();
}

void FrmPrezziExplo::layoutWithoutPanel()
{
    const std::int16_t p = twoPixelsInTwips();
    placeFrame();
    placeListPlain(p);
    placeButtonRow();
    hideDetailPanel();
    placeTail(p);
}

void FrmPrezziExplo::forgetShownArticle()
{
    // The rows the panel stood for are gone, and none of the new ones is
    // selected yet: it shows nothing until one is, and the list has the
    // frame's whole height meanwhile.
    detail_->pages().Clear();
    layoutWithoutPanel();
}

void FrmPrezziExplo::fgList_SelectionChanged()
{
    if (isBusy())
        return;
    grid::FlexGrid& l = list();
    if (l.TextMatrix(l.RowSel(), 0).isEmpty())
        return;
    const std::int16_t p = twoPixelsInTwips();
    placeFrame();
    const grid::FlexGrid& t = tree();
    const int level = t.RowOutlineLevel(t.RowSel());
    const bool articles = level == 4 || level == 2;
    if (articles)
        RefreshArticleDetail();
    if (articles) {
        placeListWithPanel(p);
        placeButtonRow();
    } else {
        namespace tw = ui::twips;
        moveTwips(fgList, float(tw::Left(lblDir)) + p, float(tw::Top(lblDir)) + 600, float(tw::Width(lblDir)) - 2 * p,
                  float(tw::Height(lblDir)) - 600 - p - (float(tw::Height(cmdDelete)) + 200));
        placeButtonRow();
    }
    placeTabStripUnderList();
    if (articles) {
        TabStrip1->setVisible(true);
        ShowSelectedTabPage();
    } else {
        keepPageOnTabStrip();
    }
    UpdateFileSelectionLabel();
}

// ---------------------------------------------------------------- ticks, deletion, list events

void FrmPrezziExplo::cmdDelete_Click()
{
    deleteTickedRows(ArticleListCommands::TickedDeletionOf(list(), [this] { rebuildAfterDeletion(); }));
}

void FrmPrezziExplo::rebuildAfterDeletion()
{
    if (isUnloaded())
        return;
    InitControls();
    ShowFirstLevel();
    // The rebuilt tree starts as the window's load leaves it: the root
    // current, every node under it closed.
    grid::FlexGrid& t = tree();
    for (int r = 1; r < t.Rows(); ++r)
        t.SetIsCollapsed(r, grid::flexOutlineCollapsed);
    ShowNodeList();
}

void FrmPrezziExplo::cmdSelectAll_Click()
{
    ArticleListCommands::SetAllTicks(list(), true);
}

void FrmPrezziExplo::cmdDeselectAll_Click()
{
    ArticleListCommands::SetAllTicks(list(), false);
}

void FrmPrezziExplo::cmdExcel_Click()
{
    ExportGridToSpreadsheet(list(), this);
}

void FrmPrezziExplo::fgList_BeforeEdit(int, int Col, bool& Cancel)
{
    if (Col != ArticleDeletion::TickColumn && Col != ArticleDeletion::TickColumn + 1)
        Cancel = true;
}

void FrmPrezziExplo::ResetTypeAhead()
{
    typeAhead_.Reset();
}

void FrmPrezziExplo::TypeAheadSearch(int& KeyAscii)
{
    typeAhead_.KeyPress(list(), KeyAscii);
}

void FrmPrezziExplo::ShowListPopupMenu(int Button, int, float X, float Y)
{
    if (Button != grid::vbRightButton)
        return;
    // X and Y are twips from the list's own top-left corner.
    PopUpMainMenu(fgList->mapToGlobal(QPoint(ui::twips::toPixelsX(X), ui::twips::toPixelsY(Y))));
}

// ---------------------------------------------------------------- detail panel

void FrmPrezziExplo::RefreshArticleDetail()
{
    ShowArticleDetail();
}

void FrmPrezziExplo::ShowArticleDetail()
{
    detail_->ShowArticle(list(), windowTitle());
}

void FrmPrezziExplo::ShowSelectedTabPage()
{
    detail_->ShowSelectedTabPage();
    // The fitted page is wider or narrower than before: the picture keeps to
    // its right edge and the description runs up to it, as after a layout.
    placePictureAndDescription();
}
