/*
 * Shows, in one window, the producers found in a family table as a tree and the chosen producer's
 * families as a list with a tick column. The constructor sizes the window and its buttons in twips
 * and sets the smallest size at which the layout still holds. Form_Load builds the tree through
 * ShowFirstLevel and then fills the list through showFamilies, each reading through queries_.
 * Later row changes in the tree refill the list, and deletion rebuilds both. The two derived
 * windows differ only in their traits, except that the statistical one adds a popup menu and an
 * article look-up during layout.
 */
#include "explorers/families/FamilyExplorer.h"

#include "explorers/pattern/ExplorerLook.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/ButtonCaptions.h"
#include "platform/ui/Services.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/Guard.h"
#include "shell/HiddenMenuWindows.h"
#include "shell/SpreadsheetExport.h"
#include "shell/Windows.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace {

const QString kNoValues = QStringLiteral("Non ci sono valori");
constexpr int kButtonWidth = 1345;
constexpr int kButtonHeight = 395;
constexpr std::uint32_t kSystemHighlight = 0x8000000D;

// Only trailing blanks go, so "AB  " becomes "AB" while " AB" keeps its leading blank.
QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return s.left(n);
}

// A tick cell counts when it holds a number other than 0 (or "True").
bool isTicked(const QString& cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return false;
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    // "-1", which cmdSelectAll writes, counts as ticked; "0.4" rounds to 0 and does not; text that
    // is not a number, such as "abc", does not either.
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::lround(v) != 0;
}

// A value as its cell shows it: a Null is an empty cell.
QString shown(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

} // namespace

FamilyExplorer::FamilyExplorer(FamilyWindowTraits traits, QWidget* parent)
    : ExplorerWindow(traits.texts, parent)
    , traits_(std::move(traits))
    , queries_(traits_.table)
{
    // The opening size is 12000 by 8000 twips; UpdateLayout places the controls later.
    ui::twips::Move(this, 0, 0, 12000, 8000);
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        ui::twips::Move(b, 0, 0, kButtonWidth, kButtonHeight);
        return b;
    };
    cmdDelete = button("cmdDelete", QStringLiteral("&Elimina"));
    cmdSelectAll = button("cmdSelectAll", QStringLiteral("&Seleziona tutto"));
    cmdDeselectAll = button("cmdDeselectAll", QStringLiteral("&Deseleziona tutto"));
    cmdImport = button("cmdImport", QStringLiteral("&Importa"));
    cmdExcel = button("cmdExcel", QStringLiteral("Esporta E&xcel"));
    ui::FitCaptions({cmdDelete, cmdSelectAll, cmdDeselectAll, cmdImport, cmdExcel}, kButtonWidth);
    // The smallest window in which the layout holds: the buttons in one row
    // right of the tree at its design width, under a list of a few rows.
    // Smaller, the buttons would cover the tree.
    {
        using namespace ui::twips;
        const int L = Left(fgTree);
        const int buttonRow = buttonRowWidth({cmdDelete, cmdSelectAll, cmdDeselectAll, cmdImport, cmdExcel});
        const int fewListRows = 1200;
        // These terms mirror UpdateLayout: 600 is the list's offset below lblDir, two pixels are
        // the list's inset, and the button row sits 200 twips under the list; 1200 twips are left
        // for the list rows.
        ui::twips::SetMinimumSize(this, 2 * L + Width(fgTree) + buttonRow,
                                  2 * L + 600 + twoPixelsInTwips() + fewListRows + Height(cmdDelete) + 200);
    }
    wireFamilyHandlers();
}

FamilyExplorer::~FamilyExplorer() = default;

void FamilyExplorer::wireFamilyHandlers()
{
    // The tree's handlers and the buttons run inside guarded; the two list handlers are called
    // directly.
    tree().RowChanged = [this] { guarded([this] { fgTree_RowChanged(); }); };
    tree().MouseButtonEvent = [this](int button, int shift, float x, float y) {
        guarded([&] { ShowFamilyPopupMenu(button, shift, x, y); });
    };
    list().SelectionChanged = [this] { fgList_SelectionChanged(); };
    list().BeforeEdit = [this](int row, int col, bool& cancel) { fgList_BeforeEdit(row, col, cancel); };
    connect(cmdSelectAll, &QPushButton::clicked, this, [this] { guarded([this] { cmdSelectAll_Click(); }); });
    connect(cmdDeselectAll, &QPushButton::clicked, this, [this] { guarded([this] { cmdDeselectAll_Click(); }); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { guarded([this] { cmdDelete_Click(); }); });
    connect(cmdExcel, &QPushButton::clicked, this, [this] { guarded([this] { cmdExcel_Click(); }); });
}

// ---------------------------------------------------------------- look

void FamilyExplorer::InitControls()
{
    applyLook(true, 14);
}

void FamilyExplorer::InitFamilyListColumns()
{
    grid::FlexGrid& l = list();
    explorerlook::ApplyListLook(l, 4);
    const QString headers[] = {QStringLiteral("Marca"), QStringLiteral("Famiglia"), QStringLiteral("Descrizione"),
                               QStringLiteral("Seleziona")};
    for (int c = 0; c < 4; ++c)
        l.SetTextMatrix(0, c, headers[c]);
    // The tick column holds numbers: cmdSelectAll writes "-1", cmdDeselectAll writes "0", and
    // isTicked reads them back.
    l.SetColDataType(3, grid::flexDTBoolean);
    for (int c = 0; c < 3; ++c)
        l.SetColAlignment(c, 1);
    l.SetColAlignment(3, 4);
    l.SetColWidth(1, 2000);
    l.SetColWidth(2, 2000);
    if (traits_.listSetting93)
        l.SetSetting(93, 0);
}

// ---------------------------------------------------------------- load and tree

void FamilyExplorer::Form_Load()
{
    // IsLoaded is set before the tree is built, so fgTree_RowChanged follows the build's row
    // changes from the start. NoDataFlag is reset, so that only this load's ShowFirstLevel decides
    // whether the list is read at all.
    NoDataFlag = false;
    IsLoaded = true;
    ArticleLevel = 2;
    InitControls();
    ShowFirstLevel();
    if (NoDataFlag)
        return;
    // The first producer is row 1, so it exists only when the tree has the root plus at least one
    // node.
    if (traits_.startOnFirstProducer && tree().Rows() >= 2)
        tree().SetRowSel(1);
    ShowFamilies();
    ListMode = 0;
}

void FamilyExplorer::ShowFirstLevel()
{
    grid::FlexGrid& t = tree();
    const TreeBuild building(*this);

    t.SetRedraw(0);
    startTreeAtRoot(QStringLiteral("PRODUTTORE"), imgFolder);

    std::vector<families::ProducerEntry> producers;
    try {
        producers = queries_.Producers();
    } catch (...) {
        // The redraw turned off above is turned back on before the failure reaches the caller, so
        // the tree is not left unpainted.
        t.SetRedraw(2);
        throw;
    }
    // With no producers the user is told, and NoDataFlag stops Form_Load before it fills the list.
    if (producers.empty()) {
        ui::services().MsgBox(kNoValues, ui::vbCritical, texts().caption);
        t.SetRedraw(2);
        NoDataFlag = true;
        return;
    }
    for (const families::ProducerEntry& p : producers) {
        const QString code = trimmedRight(p.code);
        // A producer without a name shows its code twice. For name "Alfa " and code "AL  ", the
        // node reads "Alfa  - AL", or "Alfa - AL" when trimProducerName is set.
        QString name = p.name.isNull() ? code : p.name.toString();
        if (traits_.trimProducerName)
            name = trimmedRight(name);
        const QString text = name + QStringLiteral(" - ") + code;
        // The code is kept untrimmed, because Families compares it with SIGLA_PRODUTTORE exactly
        // as that value was read.
        keepProducerCode(addTreeNode(text, text, imgFile, 2), p.code);
    }
    t.Outline(1);
    if (traits_.startOnFirstProducer) {
        t.SetRow(t.Rows() >= 2 ? 1 : 0);
        t.SetRowSel(1);
    } else {
        t.SetRow(0);
    }
    t.SetRedraw(2);
}

void FamilyExplorer::ExpandRow(std::int32_t)
{
    // The family tree never holds a placeholder row, so nothing is ever
    // expanded here.
}

// ---------------------------------------------------------------- list

void FamilyExplorer::reportListFailure(const QString& producer, const QString& reason)
{
    ui::services().MsgBox(QStringLiteral("Impossibile leggere le famiglie del produttore %1:\n\n%2").arg(producer, reason),
                          ui::vbCritical, texts().caption);
}

void FamilyExplorer::ShowFamilies()
{
    showFamilies(true);
}

void FamilyExplorer::showFamilies(bool reportFailure)
{
    grid::FlexGrid& t = tree();
    grid::FlexGrid& l = list();
    // When nothing or the root is selected and producers exist, the list moves to the first
    // producer.
    if (t.RowSel() <= 0 && t.Rows() > 1)
        t.SetRowSel(1);
    // The list is that of RowSel, which a rebuild moves off the root while
    // the current row stays there: the caption names the listed producer.
    captionNode(t.RowSel());
    InitFamilyListColumns();
    ListFill fill(*this);
    ListMode = 1;

    // A tree without producers (the table is empty) has no list to read:
    // the list keeps its headings alone.
    if (t.RowSel() <= 0 || t.RowSel() >= t.Rows())
        return;
    const QString code = producerCodeOf(t.RowSel());
    std::vector<families::FamilyEntry> rows;
    try {
        rows = queries_.Families(code);
    } catch (...) {
        // In a rebuild after a deletion, the failure goes to the caller, which reports it after
        // the deletion itself.
        if (!reportFailure)
            throw;
        reportListFailure(trimmedRight(code), CurrentExceptionText());
        return;
    }
    if (rows.empty())
        return;
    const auto n = std::int32_t(rows.size());
    QElapsedTimer sinceRepaint;
    for (const families::FamilyEntry& f : rows) {
        appendListRow(l, {shown(f.key.MARCA_PRODUTTORE), shown(f.key.CODICE), shown(f.DESCRIZIONE)});
        // The whole key is stored with the row; cmdDelete reads it back through
        // FamilyRowKey::OfRow.
        l.SetRowData(l.Rows() - 1, QVariant::fromValue(f.key));
        // Rows() counts the heading, so the first check comes with 24 families listed.
        if (l.Rows() % 25 == 0) {
            // Progress is painted at most ten times a second: a repaint costs
            // more than the 25 rows it shows.
            const bool repaint = !sinceRepaint.isValid() || sinceRepaint.elapsed() >= 100;
            if (repaint)
                sinceRepaint.restart();
            // A newer fill (another producer chosen meanwhile) has the list now.
            if (!fill.paintAndYield(repaint))
                return;
        }
        // Unlike the return above, a break still ends the fill normally: setting 93, finish and
        // the column auto-size all run.
        if (fill.treeRowMoved())
            break;
    }
    l.SetSetting(93, 0);
    fill.finish();
    l.AutoSize(0, 3, false);
    ShowObjectCount(n);
}

void FamilyExplorer::fgTree_RowChanged()
{
    if (!IsLoaded)
        return;
    // During a tree build the list is not refilled here; Form_Load and the deletion's rebuild fill
    // it themselves afterwards.
    if (!buildingTree()) {
        ShowFamilies();
        UpdateLayout();
    }
    if (traits_.highlightAfterRowChange)
        tree().SetSetting(22, QVariant::fromValue(kSystemHighlight));
}

// ---------------------------------------------------------------- ticks and deletion

void FamilyExplorer::fgList_BeforeEdit(int, int Col, bool& Cancel)
{
    // Edits are cancelled in every column except 3 (the tick) and 4, so the text columns 0 to 2
    // stay read-only.
    if (Col != 3 && Col != 4)
        Cancel = true;
}

void FamilyExplorer::cmdSelectAll_Click()
{
    grid::FlexGrid& l = list();
    const int rows = l.Rows();
    // Row 0 is the heading and is skipped.
    for (int r = 1; r < rows; ++r)
        l.SetTextMatrix(r, 3, QStringLiteral("-1"));
}

void FamilyExplorer::cmdDeselectAll_Click()
{
    grid::FlexGrid& l = list();
    const int rows = l.Rows();
    for (int r = 1; r < rows; ++r)
        l.SetTextMatrix(r, 3, QStringLiteral("0"));
    cmdSelectAll->setFocus();
}

void FamilyExplorer::cmdDelete_Click()
{
    // What was ticked when the user asked is what goes.
    auto ticked = std::make_shared<std::vector<families::FamilyRowKey>>();
    TickedDeletion steps;
    steps.takeTicked = [this, ticked] {
        const grid::FlexGrid& l = list();
        ticked->clear();
        for (int r = 1; r < l.Rows(); ++r)
            if (isTicked(l.TextMatrix(r, 3)))
                if (const auto key = families::FamilyRowKey::OfRow(l, r))
                    ticked->push_back(*key);
        return qsizetype(ticked->size());
    };
    steps.deleteTaken = [this, ticked] { queries_.DeleteFamilies(*ticked); };
    // The tree is rebuilt before the list, because showFamilies reads the producer code from the
    // tree's selected row.
    steps.rebuild = [this] {
        InitControls();
        ShowFirstLevel();
        // A list that cannot be read is said after the deletion is.
        showFamilies(false);
    };
    deleteTickedRows(std::move(steps));
}

void FamilyExplorer::cmdExcel_Click()
{
    ExportGridToSpreadsheet(list(), this);
}

// The discount window keeps this empty body and ignores the click.
void FamilyExplorer::ShowFamilyPopupMenu(int, int, float, float)
{
}

// ---------------------------------------------------------------- look-up

void FamilyExplorer::RunArticleLookup()
{
    LookupArticleField();
}

void FamilyExplorer::LookupArticleField()
{
    grid::FlexGrid& l = list();
    // Column 2 holds the family's description.
    const QString text = l.TextMatrix(l.RowSel(), 2);
    bool found = false;
    // A false return means the look-up could not run at all, and nothing is shown; "found" counts
    // only when the query ran.
    if (!families::FamilyQueries::LookupArticleDescription(text, found))
        return; // the database has no such column: nothing to look up
    if (!found)
        ui::services().MsgBox(kNoValues, ui::vbCritical, texts().caption);
}

// ---------------------------------------------------------------- layout

void FamilyExplorer::UpdateLayout()
{
    using namespace ui::twips;
    const float SW = float(ScaleWidth(this));
    const float SH = float(ScaleHeight(this));
    const std::int16_t m = twoPixelsInTwips();
    const float L = float(Left(fgTree));
    // nearbyint rounds a half to the even neighbour: 2999.5 becomes 3000 and 3000.5 becomes 3000.
    const float W = std::nearbyint(float(Width(fgTree))); // halves to even

    moveTwips(fgTree, L, L, W, SH - 2 * L);
    // For L = 120, W = 3000 and SW = 12000, lblDir starts at 3240 and is 8640 wide, so the right
    // margin equals L.
    moveTwips(lblDir, 2 * L + W, float(Top(fgTree)), SW - W - 3 * L,
              float(Height(fgTree)) - (float(Height(cmdDelete)) + 200));
    moveTwips(fgList, float(Left(lblDir)) + m, float(Top(lblDir)) + 600, float(Width(lblDir)) - 2 * m,
              float(Height(lblDir)) - 600 - m);
    const float buttonsTop = float(Top(lblDir)) + float(Height(lblDir)) + 100;
    // With buttons 1345 wide and SW = 12000, cmdDelete starts at 10555, and cmdSelectAll at 10555
    // - 1345 - 100 = 9110. With equal widths, each button stands 100 twips left of the one before.
    moveTwips(cmdDelete, SW - (float(Width(cmdDelete)) + 100), buttonsTop, float(Width(cmdDelete)),
              float(Height(cmdDelete)));
    QPushButton* previous = cmdDelete;
    for (QPushButton* b : {cmdSelectAll, cmdDeselectAll, cmdImport, cmdExcel}) {
        moveTwips(b, float(Left(previous)) - float(Width(previous)) - 100, buttonsTop, float(Width(b)), float(Height(b)));
        previous = b;
    }
    if (list().SelectedRows() > 0) {
        // The look-up's own failures never stop the layout.
        try {
            layoutWhileRowsSelected();
        } catch (...) {
        }
    }
    moveTwips(lblSelection, float(Left(fgList)), float(Top(fgList)) - float(Height(lblSelection)), float(Width(fgList)),
              float(Height(lblSelection)));
    // The drag strip is L wide and spans the full height, just left of the list. It gets a
    // horizontal-resize cursor and the window's own background colour.
    moveTwips(picDrag, float(Left(fgList)) - L - m, 0, L, SH);
    picDrag->setCursor(Qt::SizeHorCursor);
    picDrag->setAutoFillBackground(false);
    QPalette pal = picDrag->palette();
    pal.setColor(QPalette::Window, palette().color(QPalette::Window));
    picDrag->setPalette(pal);
}

// ---------------------------------------------------------------- the two windows

namespace {

FamilyWindowTraits discountTraits()
{
    FamilyWindowTraits t;
    t.texts.caption = QStringLiteral("Famiglie di Sconti");
    t.texts.selectionText = QStringLiteral(" Files Selected (");
    t.texts.rowNoun = {"Articolo ", "Articoli "};
    t.texts.headerTooltip = StandardHeaderTooltip();
    t.texts.folderListingPausesRedraw = true;
    t.table = QStringLiteral("FAM_SCONTI");
    t.startOnFirstProducer = true;
    t.listSetting93 = true;
    t.highlightAfterRowChange = true;
    return t;
}

FamilyWindowTraits statisticalTraits()
{
    FamilyWindowTraits t;
    t.texts.caption = QStringLiteral("Famiglie Statistiche");
    t.texts.selectionText = QStringLiteral("  Selected (");
    t.texts.rowNoun = {"Articolo", "Articoli"};
    t.texts.headerTooltip = QStringLiteral("Click headers to sort columns, shift-drag selected  into NotePad or Word.");
    t.table = QStringLiteral("FAM_STATISTICHE");
    t.trimProducerName = true;
    return t;
}

} // namespace

FrmFamScontiExplo::FrmFamScontiExplo(QWidget* parent)
    : FamilyExplorer(discountTraits(), parent)
{
    // Form_Load runs in the derived constructor, so by the time it runs, virtual calls such as
    // layoutWhileRowsSelected reach this class's overrides.
    Form_Load();
}

FrmFamStatisticheExplo::FrmFamStatisticheExplo(QWidget* parent)
    : FamilyExplorer(statisticalTraits(), parent)
{
    Form_Load();
}

void FrmFamStatisticheExplo::layoutWhileRowsSelected()
{
    RunArticleLookup();
}

void FrmFamStatisticheExplo::ShowFamilyPopupMenu(int Button, int, float, float)
{
    grid::FlexGrid& t = tree();
    // Only a right click on a level-2 node opens the menu; ShowFirstLevel adds the producers at
    // that level.
    if (Button != grid::vbRightButton || t.RowSel() < 0 || t.RowSel() >= t.Rows() || t.RowOutlineLevel(t.RowSel()) != 2)
        return;
    SelectedStatFamily = t.RowData(t.RowSel()).toString();
    // If the loaded window is not of the expected class, or has no PubblicaBase menu, nothing
    // opens.
    auto* menus = qobject_cast<FrmNascostaExplStatistiche*>(windows::Load(QStringLiteral("FrmNascostaExplStatistiche")));
    if (menus && menus->PubblicaBase)
        menus->PubblicaBase->popup(QCursor::pos());
}
