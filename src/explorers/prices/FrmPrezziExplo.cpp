#include "explorers/prices/FrmPrezziExplo.h"

#include "explorers/pattern/ExplorerLook.h"
#include "explorers/prices/ArticleDeletion.h"
#include "explorers/prices/ArticleDetailPanel.h"
#include "explorers/prices/ArticleListCommands.h"
#include "explorers/prices/ArticleListQuery.h"
#include "explorers/prices/MainPopupMenu.h"
#include "explorers/prices/PriceTreeQuery.h"
#include "platform/ado/Error.h"
#include "platform/grid/CellFormat.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Services.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/Guard.h"
#include "shell/SpreadsheetExport.h"
#include "shell/Varie.h"
#include "shell/Windows.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <cmath>
#include <optional>
#include <vector>

namespace {

const QString kCaption = QStringLiteral("Listino Prodotti");
const QString kNoValues = QStringLiteral("Non ci sono valori");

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

// The list's article layout: headings by column.
const char* const kArticleHeadings[9] = {"Sigla",           "Marca",      "Codice",
                                         "Descrizione",     "Prezzo Dettaglio", "Prezzo Grossista",
                                         "UM",              "Pezzi per confezione", "Seleziona"};
const char* const kHeaderHeadings[6] = {"Sigla",           "Descrizione listino", "Numero listino",
                                        "Data Decorrenza", "Data Variazione",     "Versione"};

// The settings both list layouts share, from setting 24 to setting 110.
// A magnifying glass, with a small tree mark for the search within a node.
QIcon searchIcon(bool withinNode)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 8.5, 8.5));
    p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    if (withinNode) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        p.drawRect(QRectF(1, 12, 4, 3.5));
        p.drawRect(QRectF(1, 12, 1.2, -4));
    }
    return QIcon(pm);
}

// The buttons keep their designed size; when a caption would not fit in it at
// the usual size, the row's captions are all written a little smaller.
void fitCaptions(const std::vector<QPushButton*>& buttons)
{
    const int room = ui::twips::toPixelsX(kButtonWidth) - 10;
    QFont font = buttons.front()->font();
    for (double size = font.pointSizeF(); size >= 6.0; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QPushButton* b : buttons)
            fits = fits && metrics.horizontalAdvance(QString(b->text()).remove(u'&')) <= room;
        if (fits)
            break;
    }
    for (QPushButton* b : buttons)
        b->setFont(font);
}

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
    : ExplorerWindow(ExplorerTexts{kCaption, QStringLiteral(" Files Selected ("), QStringLiteral(" Articoli "),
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
    cmdFilter->setIcon(searchIcon(false));
    cmdFilter->setToolTip(QStringLiteral("Filtro su tutti gli articoli"));
    ui::twips::Move(cmdFilter, 50, kSearchTop, 400, kSearchHeight);
    cmdFilter2 = new QPushButton(this);
    cmdFilter2->setObjectName(QStringLiteral("cmdFilter2"));
    cmdFilter2->setIcon(searchIcon(true));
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
    fitCaptions({cmdDelete, cmdSelectAll, cmdDeselectAll, cmdImport, cmdExcel});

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

    // The splitter stays on top of whatever it crosses.
    picDrag->raise();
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
    setWindowTitle(kCaption + (FamilyViewMode == 0 ? QStringLiteral(" - Visualizzazione per famiglie di sconto")
                                                   : QStringLiteral(" - Visualizzazione per famiglie statistiche")));
    textField_.clear();
}

void FrmPrezziExplo::ShowFirstLevel()
{
    grid::FlexGrid& t = tree();
    // Rows change under the cursor while the tree is built; the list is
    // filled by the caller once the tree stands.
    const TreeBuild building(*this);

    t.SetRows(0);
    t.AddItem(QString());
    t.SetTextMatrix(0, 0, QStringLiteral("PRODUTTORE"));
    t.SetRowPicture(0, imgFolder);
    t.SetIsSubtotal(0, true);

    const std::vector<prices::ProducerNode> producers = prices::PriceTreeQuery(FamilyViewMode).WholeTree();
    if (producers.empty()) {
        ui::services().MsgBox(kNoValues, ui::vbCritical, windowTitle());
        NoDataFlag = true;
        return;
    }
    const auto addNode = [&](const QString& text, const QString& key, int level) {
        const int row = t.Rows();
        t.AddItem(QString());
        t.SetTextMatrix(row, 0, text); // cell by cell: a text may hold a tab
        t.SetRowData(row, key);
        t.SetRowPicture(row, imgFile);
        t.SetIsSubtotal(row, true);
        t.SetRowOutlineLevel(row, level);
        return row;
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
    const prices::PriceTreeQuery query(FamilyViewMode);
    int p = r + 1;
    const int rowsBefore = t.Rows();
    const auto insertNode = [&](const QString& text, const QString& key, int nodeLevel) {
        t.AddItem(QString(), p);
        t.SetTextMatrix(p, 0, text);
        t.SetRowData(p, key);
        t.SetRowPicture(p, imgFile);
        t.SetIsSubtotal(p, true);
        t.SetRowOutlineLevel(p, nodeLevel);
        ++p;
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
    busy_ = true;
    explorerlook::ApplyTreeLook(tree(), fgTree, false);
    explorerlook::ApplyListLook(list());
    explorerlook::ApplyLabelsLook(lblDir, lblSelection, tree().BackColor(), 10);
    busy_ = false;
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
    l.SetColWidth(2, 1300);
    l.SetColWidth(3, 3200);
    l.SetColWidth(4, 1300);
    l.SetSetting(93, 0);
}

// ---------------------------------------------------------------- list fills

int FrmPrezziExplo::bindArticles(const ado::RecordsetPtr& articles)
{
    grid::FlexGrid& l = list();
    l.SetDataSource(articles);
    // Every row takes its own key from its last column before anyone can
    // see the list; then the key column goes.
    const int rows = l.Rows();
    for (int r = l.FixedRows(); r < rows; ++r)
        l.SetRowData(r, l.TextMatrix(r, prices::ArticleListQuery::KeyColumn));
    l.SetCols(9);
    applyArticleColumns();
    // The rows are the list's own now: the result goes, and its memory with it.
    l.SetDataSource(nullptr);
    articles->Close();
    return rows - l.FixedRows();
}

void FrmPrezziExplo::endFill(int count)
{
    list().SetSetting(93, 0);
    ui::services().SetWindowMousePointer(this, ui::vbDefault);
    ShowObjectCount(count);
    busy_ = false;
}

void FrmPrezziExplo::ShowNodeList()
{
    const windows::BusyScope hold(this);
    const int generation = beginFill();
    try {
        fillNodeList(generation);
    } catch (...) {
        abandonFill(generation);
        throw;
    }
}

void FrmPrezziExplo::abandonFill(int generation)
{
    // A failed fill leaves the window usable: not busy, the default pointer.
    if (!fillIsCurrent(generation))
        return;
    busy_ = false;
    ui::services().SetWindowMousePointer(this, ui::vbDefault);
}

void FrmPrezziExplo::fillNodeList(int generation)
{
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    lblDir->setText(u' ' + t.Text());
    lblSelection->setText(QString());
    busy_ = true;
    InitListColumns();
    ui::services().SetWindowMousePointer(this, ui::vbHourglass);

    const int level = t.RowOutlineLevel(t.RowSel());
    const prices::ArticleListQuery query(FamilyViewMode);
    if (level < ArticleLevel && level == 1) {
        // The producer's price-list headers, row by row.
        ListMode = 0;
        const std::vector<QStringList> headers = query.HeaderRows(producerCodeOf(t.RowSel()));
        for (const QStringList& cells : headers) {
            const int row = l.Rows();
            l.AddItem(QString());
            for (int c = 0; c < 6; ++c)
                l.SetTextMatrix(row, c, cells.value(c));
            if (l.Rows() % 25 == 0 && !yieldDuringFill(generation))
                return;
        }
        ui::services().SetWindowMousePointer(this, ui::vbDefault);
        if (!yieldDuringFill(generation))
            return;
        busy_ = false;
        return;
    }
    if (level < ArticleLevel && level != 2) {
        // The root, or a level without lists.
        endFill(0);
        return;
    }

    ListMode = 1;
    if (!yieldDuringFill(generation))
        return;
    const QString key = t.RowData(t.RowSel()).toString();
    std::optional<QString> familyCode;
    if (level >= ArticleLevel)
        familyCode = afterBar(key);
    const ado::RecordsetPtr articles = query.NodeArticles(idListinoOf(key), familyCode);
    if (articles->Eof()) {
        articles->Close();
        ui::services().SetWindowMousePointer(this, ui::vbDefault);
        if (!yieldDuringFill(generation))
            return;
        busy_ = false;
        return;
    }
    const int n = bindArticles(articles);
    endFill(n);
}

void FrmPrezziExplo::showNoValues()
{
    ui::services().MsgBox(kNoValues, ui::vbCritical, windowTitle());
}

void FrmPrezziExplo::FilterArticles(bool visible)
{
    const windows::BusyScope hold(this);
    const int generation = beginFill();
    try {
        fillSearch(visible, generation);
    } catch (...) {
        abandonFill(generation);
        throw;
    }
}

void FrmPrezziExplo::fillSearch(bool visible, int generation)
{
    grid::FlexGrid& t = tree();
    lblDir->setText(u' ' + t.Text());
    lblSelection->setText(QString());
    busy_ = true;
    InitArticleListColumns();
    ui::services().SetWindowMousePointer(this, ui::vbHourglass);

    const int level = t.RowOutlineLevel(t.RowSel());
    ListMode = 1;
    if (!yieldDuringFill(generation))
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
            ui::services().SetWindowMousePointer(this, ui::vbDefault);
            busy_ = false;
            return;
        }
        scope.idListino = idListinoOf(key);
    }
    const ado::RecordsetPtr found = prices::ArticleListQuery(FamilyViewMode).Search(typed, scope);
    if (found->Eof()) {
        showNoValues();
        found->Close();
        ui::services().SetWindowMousePointer(this, ui::vbDefault);
        busy_ = false;
        return;
    }
    const int n = bindArticles(found);
    endFill(n);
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
    if (busy_ || col < 0 || col >= l.Cols())
        return;
    sortDescending_ = col == sortColumn_ ? !sortDescending_ : false;
    sortColumn_ = col;
    l.sortByColumn(col, sortDescending_ ? grid::flexSortGenericDescending : grid::flexSortGenericAscending);
}

// ---------------------------------------------------------------- labels

void FrmPrezziExplo::ShowObjectCount(std::int32_t n)
{
    if (list().SelectedRows() >= 2)
        return;
    lblSelection->setText(QString::number(n) + QStringLiteral(" Oggetti "));
}

void FrmPrezziExplo::UpdateFileSelectionLabel()
{
    // The pattern's label, with the counts not cut at 32,767.
    grid::FlexGrid& l = list();
    const int n = l.SelectedRows();
    if (n >= 2) {
        const double sum = l.Aggregate(grid::flexSTSum, -1, 1, -1, 1);
        lblSelection->setText(QString::number(n) + texts().selectionText
                              + grid::format::apply(QString::number(sum, 'f', 2), QStringLiteral("#,##0"))
                              + QStringLiteral("k) "));
    } else {
        lblSelection->setText(QString::number(l.Rows() - 1) + texts().rowText);
    }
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
    // 2a: the tree under the search box, down to twice its left edge above the bottom.
    {
        const float left = float(tw::Left(fgTree));
        moveTwips(fgTree, left, s + 180, float(w), H - 2 * left - (s + 180));
    }
    // 2b: the search box ends twice the tree's left edge before the tree's right edge.
    moveTwips(TxtCerca, float(tw::Left(TxtCerca)), float(tw::Top(TxtCerca)),
              float(tw::Width(fgTree)) - float(tw::Left(fgTree)) - float(tw::Left(TxtCerca)), float(tw::Height(TxtCerca)));
    // 2c: the frame right of the tree, leaving room for the button row under it.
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
    const std::int16_t p = twoPixelsInTwips();
    placeFrame();
    placeListPlain(p);
    placeButtonRow();
    hideDetailPanel();
    placeTail(p);
}

void FrmPrezziExplo::fgList_SelectionChanged()
{
    if (busy_)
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
    // The deletion yields; a window closed meanwhile lives until it returns.
    const windows::BusyScope hold(this);
    bool committed = false;
    try {
        ArticleListCommands::DeleteTicked(list(), [&] {
            committed = true;
            rebuildAfterDeletion();
        });
    } catch (const ado::Error& e) {
        if (committed)
            throw;
        // The database's words alone do not tell the user that the deletion
        // was undone as a whole.
        throw ado::Error(QString::fromUtf8("Eliminazione non riuscita; nessun dato è stato eliminato:\n\n") + e.message());
    }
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
