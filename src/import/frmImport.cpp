/*
 * Builds and runs the import window: four tab pages, three listing the exchange files of the
 * import folder (discount families, statistical families, price lists) and one showing the
 * producers table. Selecting a tab, resizing or activating the window lays out and refills the
 * shown page. InitializeList reads each file's header and answers all the database look-ups at
 * once through FolderLookups, colouring rows by whether the file is loaded. The import and delete
 * buttons act on the ticked or selected rows, then refill the list and report. The window also
 * answers the readers' Yes/No questions and lends them its progress bar.
 */
#include "import/frmImport.h"

#include "import/ExchangeFields.h"
#include "import/ExchangeFileHeader.h"
#include "import/ExchangeImporter.h"
#include "import/ImportLookups.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/RichTextBox.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/Services.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/ImportMenuAccess.h"
#include "shell/SpreadsheetExport.h"
#include "shell/Guard.h"
#include "shell/Varie.h"
#include "shell/Windows.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const QString kCaption = QStringLiteral("Importazione Listini");

// Design sizes in twips; the layout moves the controls but keeps these sizes
// where the formulas leave them.
constexpr int kDesignWidth = 12000;
constexpr int kDesignHeight = 8400;
constexpr int kButtonWidth = 1335;
constexpr int kButtonHeight = 495;
constexpr int kLegendHeight = 315;
constexpr int kCloseWidth = 1215;
constexpr int kCloseHeight = 375;
constexpr int kProgressHeight = 255;
// The least width the file list keeps beside the button column: the file's
// name and its producer.
constexpr int kListRoom = 3000;

// Makes one legend box: read-only, never focused, text centred, black text on the given background
// colour.
QLineEdit* legend(QWidget* page, const QString& text, const QColor& colour)
{
    auto* box = new QLineEdit(text, page);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignCenter);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, colour);
    pal.setColor(QPalette::Text, Qt::black);
    box->setPalette(pal);
    return box;
}

// Sums are taken in single precision and rounded to whole twips.
int twipsOf(float value)
{
    // lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    return int(std::lround(value));
}

} // namespace

// Form_Load comes last; it clears and then sets IsLoaded, which Form_Resize and Picture1_Resize
// need before they lay anything out.
frmImport::frmImport(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(kCaption);
    buildControls();
    Form_Load();
}

frmImport::~frmImport() = default;

QSize frmImport::sizeHint() const
{
    // The designed size: the main window's frame for this window takes it
    // when restored from maximized.
    return {ui::twips::toPixelsX(kDesignWidth), ui::twips::toPixelsY(kDesignHeight)};
}

// Creates every control at its design place in twips. The four pages start hidden, their resize
// events go to eventFilter, and each file list's callbacks carry the index of their page.
void frmImport::buildControls()
{
    ui::twips::Move(this, 0, 0, kDesignWidth, kDesignHeight);

    TabStrip1 = new ui::TabStrip(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    for (const char* caption : {"Famiglie di sconti", "Famiglie Statistiche", "Articoli", "Produttori"})
        TabStrip1->AddTab(QString::fromUtf8(caption));
    ui::twips::Move(TabStrip1, 100, 100, 11800, 7600);
    TabStrip1->Click = [this] { RunGuarded([this] { SelectTabPage(); }, kCaption); };

    cmdClose = new QPushButton(QStringLiteral("&Esci"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    ui::twips::Move(cmdClose, 10685, 7800, kCloseWidth, kCloseHeight);
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    for (int i = 0; i < 4; ++i) {
        auto* page = new QWidget(this);
        page->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        page->setAutoFillBackground(true);
        // The page's resize events reach eventFilter, which lays out this page's controls.
        page->installEventFilter(this);
        page->setVisible(false);
        Picture1[size_t(i)] = page;
    }

    // Only pages 0 to 2 get a file list, the two buttons, the legend and a details box; page 3
    // gets the producers grid further down.
    for (int i = 0; i < 3; ++i) {
        QWidget* page = Picture1[size_t(i)];
        auto* list = new grid::FlexGridView(page);
        list->setObjectName(QStringLiteral("fgList_%1").arg(i));
        fgList[size_t(i)] = list;
        ui::twips::Move(list, 100, 100, 9000, 4000);
        const auto index = std::int16_t(i);
        grid::FlexGrid& g = list->grid();
        // Only the tick column (5) can be edited: GuardImportColumnEdit cancels every other
        // column.
        g.BeforeEdit = [this, index](int row, int col, bool& cancel) { GuardImportColumnEdit(index, row, col, cancel); };
        g.MouseButtonEvent = [this, index](int button, int shift, float x, float y) {
            EmptyListHandler(index, button, shift, x, y);
        };
        // Row changes made while InitializeList fills this list are ignored; the fill shows the
        // details once, at its end.
        g.RowChanged = [this, index] {
            if (!filling_[size_t(index)])
                RunGuarded([this, index] { ShowProducerDetails(index); }, kCaption);
        };

        cmdImport[size_t(i)] = new QPushButton(QStringLiteral("&Importa"), page);
        ui::twips::Move(cmdImport[size_t(i)], 9300, 100, kButtonWidth, kButtonHeight);
        cmdDelete[size_t(i)] = new QPushButton(QStringLiteral("&Elimina"), page);
        ui::twips::Move(cmdDelete[size_t(i)], 9300, 700, kButtonWidth, kButtonHeight);
        txtLegend1[size_t(i)] = legend(page, QStringLiteral("Da Importare"), QColor(0xFF, 0xFF, 0xFF));
        txtLegend2[size_t(i)] = legend(page, QStringLiteral("Caricato"), QColor(0x00, 0xFF, 0x00));
        txtLegend3[size_t(i)] = legend(page, QStringLiteral("Scaduto"), QColor(0xC0, 0xC0, 0xC0));
        // The legends stack downward from 1600 twips, each 315 high with 100 between them: their
        // tops are 1600, 2015 and 2430.
        int top = 1600;
        for (QLineEdit* box : {txtLegend1[size_t(i)], txtLegend2[size_t(i)], txtLegend3[size_t(i)]}) {
            ui::twips::Move(box, 9300, top, kButtonWidth, kLegendHeight);
            top += kLegendHeight + 100;
        }
        auto* details = new ui::RichTextBox(page);
        details->setFont(QFont(QStringLiteral("Arial"), 9));
        details->setObjectName(QStringLiteral("rtbDetails_%1").arg(i));
        ui::twips::Move(details, 100, 4200, 9000, 2000);
        rtbDetails[size_t(i)] = details;

        connect(cmdImport[size_t(i)], &QPushButton::clicked, this,
                [this, index] { RunGuarded([this, index] { cmdImport_Click(index); }); });
        connect(cmdDelete[size_t(i)], &QPushButton::clicked, this,
                [this, index] { RunGuarded([this, index] { cmdDelete_Click(index); }); });
    }

    // Only the price-list page has a progress bar; Value and SetValue read and write it for the
    // reader.
    ProgressBarImport = new ui::ProgressBar(Picture1[2]);
    ProgressBarImport->setObjectName(QStringLiteral("ProgressBarImport"));
    ui::twips::Move(ProgressBarImport, 100, 6300, 9000, kProgressHeight);

    vsProduttori = new grid::FlexGridView(Picture1[3]);
    vsProduttori->setObjectName(QStringLiteral("vsProduttori"));
    ui::twips::Move(vsProduttori, 100, 100, 9000, 6000);
    cmdExcel = new QPushButton(QStringLiteral("&Esporta Excel"), Picture1[3]);
    cmdExcel->setObjectName(QStringLiteral("cmdExcel"));
    ui::twips::Move(cmdExcel, 9300, 100, kButtonWidth + 120, kButtonHeight);
    connect(cmdExcel, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdExcel_Click(); }); });
    // Runs last, since it measures the controls built above.
    holdLayoutMinimum();
}

// The smallest window in which the layout holds: on every file page the
// details box starts under the last legend box of the button column, the
// list keeps room beside that column, and the four tabs read whole. Smaller,
// the details box would cover the legend. Maximized in a smaller main
// window, the window keeps this size and the main window's area scrolls.
void frmImport::holdLayoutMinimum()
{
    namespace tw = ui::twips;
    // Page 2's controls stand for all three file pages, which were built with the same sizes.
    const size_t k = 2;
    // The column as the page layout stacks it, from the import button's
    // design top down to the bottom of "Scaduto".
    const int column = tw::Top(cmdImport[k]) + tw::Height(cmdImport[k]) + 100 + tw::Height(cmdDelete[k]) + 400
                       + tw::Height(txtLegend1[k]) + 100 + tw::Height(txtLegend2[k]) + 100
                       + tw::Height(txtLegend3[k]);
    // The details box starts at 2 SH / 3 - 100 on pages 0 and 1, and at
    // (2 SH + P) / 3 - 400 on page 2 (P the progress bar); it is to start
    // 100 twips under the column, as the layout's own gaps.
    const int progress = tw::Height(ProgressBarImport);
    // At the design sizes the column ends at 2735 twips. Pages 0 and 1 then need 3 × 2935 / 2 =
    // 4402, and page 2 needs (3 × 3235 − 255) / 2 = 4725. The larger of the two, plus 15 twips,
    // gives 4740.
    const int pageHeight = std::max(3 * (column + 200) / 2, (3 * (column + 500) - progress) / 2) + 15;
    // The strip's height beyond its client area (its tab row and border) is added back.
    const int stripHeight = pageHeight + tw::Height(TabStrip1) - TabStrip1->ClientHeight();
    const int height = 100 + stripHeight + 100 + tw::Height(cmdClose) + 100;

    // The list's room beside the wider of the import and Excel buttons, with 100 twips on each
    // side: at design sizes 100 + 3000 + 1455 + 100 = 4655.
    const int pageWidth = 100 + kListRoom + std::max(tw::Width(cmdImport[k]), tw::Width(cmdExcel)) + 100;
    // The strip is never narrower than its row of tabs, so all four captions read whole.
    const int stripWidth = std::max(pageWidth + tw::Width(TabStrip1) - TabStrip1->ClientWidth(), TabStrip1->TabRowWidth());
    const int width = 100 + stripWidth + 100;
    tw::SetMinimumSize(this, width, height);
}

// Inside the MDI area the frame, not this widget, is what gets minimized.
bool frmImport::IsMinimized() const
{
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return frame->isMinimized();
    return isMinimized();
}

void frmImport::Form_Load()
{
    // IsLoaded stays false while the window is centred, so the resizes that centring causes do not
    // run the layout.
    IsLoaded = false;
    centreOnMainWindow();
    IsLoaded = true;
}

void frmImport::centreOnMainWindow()
{
    // The window is created before the main window takes it in: it is placed
    // once its frame there exists, since the frame is what restoring from
    // maximized brings back.
    QMdiArea* area = windows::MdiArea();
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // With an MDI area but no frame yet, the centring waits for the ParentChange event, which
    // calls this again. Once the frame is found the flag turns false, so the window is centred
    // only the first time it is framed.
    centreWhenFramed_ = area && !frame;
    if (!area || !frame)
        return;
    // The frame does not know this window's size yet: the designed size
    // and the frame's own borders and title bar.
    frame->resize(sizeHint().grownBy(frame->contentsMargins()));
    // Each offset is half the free space in twips: a 15000-twip viewport and a 12240-twip frame
    // give 1380. A frame larger than the viewport gets a negative offset.
    const float left = (float(ui::twips::fromPixelsX(area->viewport()->width())) - float(ui::twips::Width(frame))) / 2;
    const float top = (float(ui::twips::fromPixelsY(area->viewport()->height())) - float(ui::twips::Height(frame))) / 2;
    ui::twips::SetLeft(frame, twipsOf(left));
    ui::twips::SetTop(frame, twipsOf(top));
}

bool frmImport::event(QEvent* event)
{
    // The base handler runs first, so the re-parenting is complete when centreOnMainWindow looks
    // for the frame.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && centreWhenFramed_)
        centreOnMainWindow();
    return handled;
}

void frmImport::Form_Activate()
{
    SelectTabPage();
}

void frmImport::Form_Resize()
{
    // Nothing is laid out while the window is minimized or before Form_Load has finished.
    if (IsMinimized() || !IsLoaded)
        return;
    PlaceControl(this, TabStrip1, 100, 100, 200, ui::twips::Height(cmdClose) + 300, 0, 0, QStringLiteral("Standard"));
    // The close button is placed from the strip just placed, so the strip must go first. The
    // button's right edge lines up with the strip's right edge, 100 twips below it.
    PlaceControl(this, cmdClose, ui::twips::Top(TabStrip1) + ui::twips::Height(TabStrip1) + 100,
                 ui::twips::Left(TabStrip1) + ui::twips::Width(TabStrip1) - ui::twips::Width(cmdClose), 0, 0, 0, 0,
                 QStringLiteral("Standard"));
    SelectTabPage();
}

void frmImport::SelectTabPage()
{
    // SelectedIndex counts tabs from 1, so the first tab gives tIndex 0.
    tIndex = std::int16_t(TabStrip1->SelectedIndex() - 1);
    // The page is raised above the strip and moved onto its client area at every selection, so it
    // follows the strip's size.
    QWidget* page = Picture1[size_t(tIndex)];
    page->raise();
    ui::twips::Move(page, TabStrip1->ClientLeft(), TabStrip1->ClientTop(), TabStrip1->ClientWidth(),
                    TabStrip1->ClientHeight());
    // Only the selected page stays visible.
    for (int i = 0; i < int(Picture1.size()); ++i)
        Picture1[size_t(i)]->setVisible(i == TabStrip1->SelectedIndex() - 1);
    // With deferFills_ set, the refill is queued for the event loop rather than run now.
    if (deferFills_)
        scheduleFill();
    else
        fillShownPage();
}

void frmImport::fillShownPage()
{
    // Tabs 0 to 2 refill their file list; tab 3 reloads the producers grid.
    if (tIndex != 3)
        InitializeList(tIndex);
    else
        LoadProducersGrid();
}

// At most one fill is queued at a time: requests made before the timer fires collapse into one,
// which fills whatever page is shown when it runs.
void frmImport::scheduleFill()
{
    if (fillScheduled_)
        return;
    fillScheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        fillScheduled_ = false;
        // The window may have been unloaded before the timer fired; then nothing is filled.
        if (windows::IsUnloaded(this))
            return;
        // Whatever the fill has to say comes over a window already drawn.
        if (QWidget* top = window(); top->isVisible())
            top->repaint();
        RunGuarded([this] { fillShownPage(); }, kCaption);
    });
}

void frmImport::Picture1_Resize(std::int16_t Index)
{
    if (IsMinimized() || !IsLoaded || Index < 0 || Index > 3)
        return;
    QWidget* page = Picture1[size_t(Index)];
    const QString standard = QStringLiteral("Standard");
    const QString moveLeft = QStringLiteral("MoveLeft");
    // The page's inner height in twips, from which the list and details heights are taken.
    // holdLayoutMinimum derives the smallest window from these formulas, so a change here needs
    // the same change there.
    const float sh = float(ui::twips::ScaleHeight(page));
    using ui::twips::Height;
    using ui::twips::Left;
    using ui::twips::Top;
    using ui::twips::Width;

    // The producers page holds only the grid and the Excel button at its right.
    if (Index == 3) {
        PlaceControl(page, vsProduttori, 100, 100, Width(cmdExcel) + 200, 200, 0, 0, standard);
        PlaceControl(page, cmdExcel, 0, 0, 0, 0, 0, 0, moveLeft);
        return;
    }
    const size_t i = size_t(Index);
    if (Index == 2) {
        // On the price-list page the progress bar's height comes off the page first, and the bar
        // goes under the details box.
        const float rest = sh - float(Height(ProgressBarImport));
        PlaceControl(page, fgList[i], 100, 100, Width(cmdImport[i]) + 200, twipsOf(rest / 3 + 600), 0, 0, standard);
        PlaceControl(page, rtbDetails[i], Top(fgList[i]) + Height(fgList[i]) + 100, 100, 100, twipsOf(2 * rest / 3 + 600),
                     0, 0, standard);
        PlaceControl(page, ProgressBarImport, Top(rtbDetails[i]) + Height(rtbDetails[i]) + 100, 100, 100, 0, 0, 0,
                     standard);
    } else {
        PlaceControl(page, fgList[i], 100, 100, Width(cmdImport[i]) + 200, twipsOf(sh / 3 + 300), 0, 0, standard);
        PlaceControl(page, rtbDetails[i], Top(fgList[i]) + Height(fgList[i]) + 100, 100, 100, twipsOf(2 * sh / 3 + 300),
                     0, 0, standard);
    }
    // The button column then stacks from the import button: delete 100 twips under it, the first
    // legend 400 under delete, the others 100 apart, all at the import button's left.
    PlaceControl(page, cmdImport[i], 0, 0, 0, 0, 0, 0, moveLeft);
    PlaceControl(page, cmdDelete[i], Top(cmdImport[i]) + Height(cmdImport[i]) + 100, Left(cmdImport[i]), 0, 0, 0, 0,
                 standard);
    PlaceControl(page, txtLegend1[i], Top(cmdDelete[i]) + Height(cmdDelete[i]) + 400, Left(cmdImport[i]), 0, 0, 0, 0,
                 standard);
    PlaceControl(page, txtLegend2[i], Top(txtLegend1[i]) + Height(txtLegend1[i]) + 100, Left(cmdImport[i]), 0, 0, 0, 0,
                 standard);
    PlaceControl(page, txtLegend3[i], Top(txtLegend2[i]) + Height(txtLegend2[i]) + 100, Left(cmdImport[i]), 0, 0, 0, 0,
                 standard);
}

void frmImport::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const DeferredFills deferred(*this);
    RunGuarded([this] { Form_Resize(); }, kCaption);
}

bool frmImport::eventFilter(QObject* watched, QEvent* event)
{
    // Only resize events of the four pages are acted on. Every event still goes on to the base
    // filter, so none is eaten.
    if (event->type() == QEvent::Resize) {
        for (int i = 0; i < int(Picture1.size()); ++i)
            if (watched == Picture1[size_t(i)])
                RunGuarded([this, i] { Picture1_Resize(std::int16_t(i)); }, kCaption);
    }
    return QWidget::eventFilter(watched, event);
}

void frmImport::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Activation of the child window in the main window's MDI area.
    static const char* kHooked = "vqActivationHooked";
    if (QMdiArea* area = windows::MdiArea(); area && !property(kHooked).toBool()) {
        setProperty(kHooked, true);
        // Activation means becoming the active child: the frame losing and
        // regaining the focus (a message box closing) does not count.
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (!w)
                return;
            // lastActiveChild_ follows every activation, other windows' included, so coming back
            // to this window after another counts as activation again.
            const bool becameActive = w->widget() == this && lastActiveChild_ != w;
            lastActiveChild_ = w;
            if (becameActive) {
                const DeferredFills deferred(*this);
                RunGuarded([this] { Form_Activate(); }, kCaption);
            }
        });
    }
}

void frmImport::cmdClose_Click()
{
    // Unloads through the window registry, by the name the window was registered under.
    windows::Unload(QStringLiteral("frmImport"));
}

void frmImport::EmptyListHandler(std::int16_t, int, int, float, float)
{
}

// ---- readers

bool frmImport::AskYesNo(const QString& prompt, const QString& title)
{
    // Anything but Yes is taken as No.
    return ui::services().MsgBox(prompt, ui::vbYesNo, title) == ui::vbYes;
}

float frmImport::Value() const
{
    return ProgressBarImport->Value();
}

void frmImport::SetValue(float value)
{
    ProgressBarImport->SetValue(value);
}

ImportOutcome frmImport::ImportaFileFamStat(QString& FileName, bool& Caricato)
{
    // The window stands for each of the importer's three collaborators, and a new importer is made
    // for each file.
    return ExchangeImporter(*this, *this, *this).ImportStatisticalFamilies(FileName, Caricato);
}

ImportOutcome frmImport::ImportaFileFamSconto(QString& FileName, bool& Caricato)
{
    return ExchangeImporter(*this, *this, *this).ImportDiscountFamilies(FileName, Caricato);
}

ImportOutcome frmImport::ImportaFileArt(QString& FileName, bool& Caricato, double& SizeFile)
{
    return ExchangeImporter(*this, *this, *this).ImportPriceList(FileName, Caricato, SizeFile);
}

// ---- look-ups

QString frmImport::IsFamilyLoaded(QString& code, std::int16_t& index)
{
    // The global scope qualifier calls the free look-ups of ImportLookups, not these same-named
    // members.
    return ::IsFamilyLoaded(code, index);
}

QString frmImport::GetProducerDescription(const QString& code)
{
    return ::GetProducerDescription(code);
}

QString frmImport::GetProducerDecorrenza(const QString& code)
{
    return ::GetProducerDecorrenza(code);
}

QString frmImport::IsPriceListLoaded(QString& code, QString& number, QString& date, QString& vat)
{
    return ::IsPriceListLoaded(code, number, date, vat);
}

// ---- exchange-file lists

namespace {

// Row colours as 0xRRGGBB, matching the legends: green loaded, white to import, grey expired.
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGrey = 0xC0C0C0;

// Appends a row holding these cells, first column first; returns its index.
// Each value goes into its own cell whatever it holds: a tab in a file or
// producer name must not shift the hidden cells the commands read.
int appendRow(grid::FlexGrid& g, const QStringList& cells)
{
    // The empty item adds one row; its cells are then set one by one.
    g.AddItem(QString());
    const int row = g.Rows() - 1;
    for (int c = 0; c < cells.size(); ++c)
        g.SetTextMatrix(row, c, cells[c]);
    return row;
}

// YYYYMMDD as DD/MM/YYYY, character by character.
QString dayMonthYear(const QString& stored)
{
    // A text shorter than eight characters gives shorter parts, down to "//" for an empty one.
    return stored.mid(6, 2) + u'/' + stored.mid(4, 2) + u'/' + stored.left(4);
}

} // namespace

// Resets the list to its heading row and sets its columns: 15 for price lists, 9 for the family
// lists. Column 0 holds the file name, 4 the loaded flag, 5 the tick and 7 the producer code, and
// the last column repeats the file name. Columns 0, 3, 4 and 7 are hidden, and 6 as well on price
// lists.
void frmImport::InitFileListColumns(std::int32_t& Index)
{
    grid::FlexGrid& g = fgList[size_t(Index)]->grid();
    g.SetCols(Index == 2 ? 15 : 9);
    g.SetRows(1);
    g.SetFixedCols(0);
    g.SetFixedRows(1);
    g.SetBorderStyle(0);
    const std::pair<int, QVariant> settings[] = {
        {41, 1}, {24, g.BackColor()}, {102, g.BackColor()}, {88, true}, {61, 3}, {29, 0}, {66, 1},
        {107, 1}, {111, 5}, {30, 1}, {28, true}, {66, 1}, {110, 2},
    };
    for (const auto& [id, value] : settings)
        g.SetSetting(id, value);

    const char* headings[] = {"Name", "Produttore", "Dimensioni (k)", "Modified", "Caricato", "Importa", "Dettagli"};
    for (int c = 0; c < 7; ++c)
        g.SetTextMatrix(0, c, QString::fromLatin1(headings[c]));
    g.SetColHidden(7, true);
    int last = 8;
    if (Index != 2) {
        g.SetTextMatrix(0, 8, QStringLiteral("Nome file"));
    } else {
        const char* more[] = {"Sigla", "Numero Listino Prezzi", "Decorrenza", "Data ultima variazione", "Descrizione",
                              "Versione", "Nome File"};
        for (int c = 8; c <= 14; ++c)
            g.SetTextMatrix(0, c, QString::fromLatin1(more[c - 8]));
        g.SetColFormat(10, QStringLiteral("Medium Date"));
        g.SetColFormat(11, QStringLiteral("Medium Date"));
        // The effective date sorts as a date, so each producer's newest list
        // comes first for the expired marking.
        g.SetColDataType(10, grid::flexDTDate);
        g.SetColHidden(6, true);
        for (int c : {8, 9, 12, 13, 11, 10})
            g.SetColAlignment(c, grid::flexAlignLeftCenter);
        last = 14;
    }
    g.SetColAlignment(last, grid::flexAlignLeftCenter);
    g.SetColHidden(0, true);
    g.SetColHidden(3, true);
    // Hidden from the start, so a fill that fails halfway never shows it.
    g.SetColHidden(4, true);
    g.SetColAlignment(1, grid::flexAlignLeftCenter);
    g.SetColFormat(2, QStringLiteral("#,###.#"));
    g.SetColFormat(3, QStringLiteral("Medium Date"));
    g.SetColDataType(3, grid::flexDTDate);
    g.SetColDataType(4, grid::flexDTBoolean);
    g.SetColDataType(5, grid::flexDTBoolean);
}

// Colours columns 1 to the last of the row and leaves the selection there; column 0, which is
// hidden, keeps its colour.
void frmImport::colourRow(std::int32_t index, int row, std::uint32_t colour)
{
    grid::FlexGrid& g = fgList[size_t(index)]->grid();
    g.Select(row, 1, row, g.Cols() - 1);
    g.SetFillStyle(grid::flexFillRepeat);
    g.SetCellBackColor(colour);
}

// Refills one file list from the import folder; an index outside 0..2 does nothing. A fill that
// yields and then finds a newer fill of the same list stops, leaving the list to the newer one.
void frmImport::InitializeList(std::int32_t iIndex)
{
    if (iIndex < 0 || iIndex > 2)
        return;
    const windows::BusyScope busy(this); // the fill yields; the window may be closed meanwhile
    const size_t k = size_t(iIndex);
    const int generation = ++fillGeneration_[k];
    grid::FlexGrid& g = fgList[k]->grid();
    ui::services().SetWindowMousePointer(this, ui::vbHourglass);
    filling_[k] = true;
    // However the fill ends (a look-up failing included), the pointer goes
    // back to the default.
    struct EndOfFill {
        frmImport* w;
        size_t k;
        int generation;
        // The count of exceptions in flight at the start tells the destructor whether it runs
        // because a new one was thrown.
        int failuresBefore = std::uncaught_exceptions();
        ~EndOfFill()
        {
            // Only the newest fill clears filling_ and the box: an older fill ending must not
            // unmark a fill still under way.
            if (w->fillGeneration_[k] == generation) {
                w->filling_[k] = false;
                // A list that could not be filled has no row whose producer
                // the box could show.
                if (std::uncaught_exceptions() > failuresBefore)
                    w->rtbDetails[k]->SetText(QString());
            }
            ui::services().SetWindowMousePointer(w, ui::vbDefault);
        }
    } endOfFill{this, k, generation};

    std::int32_t index = iIndex;
    InitFileListColumns(index);

    // The folder is listed once; the pattern ignores letter case.
    QStringList names;
    const QDir folder(ImportFolder);
    // An empty, missing or unreadable folder leaves the list empty.
    if (!ImportFolder.isEmpty() && folder.exists() && folder.isReadable()) {
        names = folder.entryList({QStringLiteral("*.txt")}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        // A readable folder clears the mark, so a later failure of the same folder is reported
        // again.
        unreadableFolderReported_.clear();
    } else if (unreadableFolderReported_ != ImportFolder) {
        // Said once per folder, not at every refill; the list stays empty.
        unreadableFolderReported_ = ImportFolder;
        // The pointer returns to the default before the message box. The modal box runs the event
        // loop, so a newer fill may start meanwhile, and then this one stops.
        ui::services().SetWindowMousePointer(this, ui::vbDefault);
        ui::services().MsgBox(QStringLiteral("Impossibile leggere la cartella dei file da importare \"%1\".")
                                  .arg(ImportFolder),
                              ui::vbExclamation);
        if (fillGeneration_[k] != generation)
            return;
    }

    const bool priceLists = iIndex == 2;
    const int recordLength = priceLists ? exchange::kPriceListRecordLength : exchange::kFamilyRecordLength;
    const exchange::ExchangeKind wanted = exchange::KindOfTab(iIndex);
    // The files of the tab's kind first, then the look-ups for all of them at
    // once: a list costs the same few statements whatever the number of files.
    struct Listed {
        QString name;
        exchange::ExchangeFileHeader header;
    };
    std::vector<Listed> listed;
    QStringList producers;
    for (const QString& name : names) {
        // A file that cannot be opened, or too short for a header, is left out.
        auto header = exchange::ExchangeFileHeader::ReadFile(ImportFolder + name, recordLength);
        // The stored header must reach the record length less its two line-end bytes, so a file
        // whose header lacks only its CR LF is still listed.
        if (header && header->kind == wanted && header->headerStoredLength >= recordLength - 2) {
            producers << (priceLists ? header->PriceList().producer : header->FirstFamily().producer);
            listed.push_back({name, std::move(*header)});
        }
    }
    // One FolderLookups answers the names and loaded states for every file listed.
    const FolderLookups lookups(std::int16_t(iIndex), producers);

    int r = 0;
    for (const Listed& file : listed) {
        const QString& name = file.name;
        const QString path = ImportFolder + name;
        const QFileInfo info(path);
        // Size in kilobytes, to 15 significant digits: 2560 bytes show as 2.5.
        const QString size = QString::number(double(info.size()) / 1024.0, 'g', 15);
        const QString modified = info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!priceLists) {
            const QString code = file.header.FirstFamily().producer;
            const bool loaded = lookups.FamilyLoaded(code);
            QString desc = lookups.ProducerDescription(code);
            // A producer without a name in PRODUTTORI shows the file's name instead.
            if (desc.isEmpty())
                desc = name;
            // Columns 4 and 5 start as 0 (not loaded, not ticked); column 4 of a loaded file
            // becomes True.
            r = appendRow(g, {name, desc, size, modified, QStringLiteral("0"), QStringLiteral("0"),
                              QStringLiteral("Sigla: ") + code + QStringLiteral(" Versione: ")
                                  + file.header.Family().version});
            if (loaded)
                g.SetTextMatrix(r, 4, QStringLiteral("True"));
            colourRow(iIndex, r, loaded ? kGreen : kWhite);
            g.SetTextMatrix(r, 7, code);
            g.SetTextMatrix(r, 8, name);
            // The row data keeps the full path, which cmdDelete_Click removes.
            g.SetRowData(r, path);
        } else {
            const exchange::PriceListHeaderRecord h = file.header.PriceList();
            using PL = exchange::PriceListHeaderRecord;
            const QString& code = h.producer;
            QString desc = lookups.ProducerDescription(code);
            if (desc.isEmpty())
                desc = name;
            // Price-list rows get only the first four cells here; column 4 is set only when the
            // list is loaded.
            r = appendRow(g, {name, desc, size, modified});
            const QString& number = h.number;
            const QString& date = h.effectiveDate;
            const bool loaded = lookups.PriceListLoaded(code, number, date, h.vat);
            if (loaded)
                g.SetTextMatrix(r, 4, QStringLiteral("True"));
            colourRow(iIndex, r, loaded ? kGreen : kWhite);
            const std::string_view rec = file.header.header;
            g.SetTextMatrix(r, 6, QStringLiteral("Marca ") + code + QStringLiteral(" - listino nr ") + number
                                      + QStringLiteral(" - decorrenza ") + date);
            g.SetTextMatrix(r, 7, code);
            // Columns 8 to 13 show the header's fields as stored, without trimming. Column 8, the
            // raw producer, is what the sort and the expired marking compare.
            g.SetTextMatrix(r, 8, exchange::RawField(rec, PL::Producer));
            g.SetTextMatrix(r, 9, exchange::RawField(rec, PL::Number));
            g.SetTextMatrix(r, 10, dayMonthYear(exchange::RawField(rec, PL::EffectiveDate)));
            g.SetTextMatrix(r, 11, dayMonthYear(exchange::RawField(rec, PL::LastChange)));
            g.SetTextMatrix(r, 12, exchange::RawField(rec, PL::Description));
            g.SetTextMatrix(r, 13, exchange::RawField(rec, PL::Version));
            g.SetTextMatrix(r, 14, name);
            g.SetRowData(r, path);
        }
        // The row count includes the heading row, so the fill yields after 24, 49, 74 files and so
        // on.
        if (g.Rows() % 25 == 0) {
            // The window closed meanwhile, or a newer fill of this list ran
            // and left it complete.
            if (!busy.Yield() || fillGeneration_[k] != generation)
                return;
        }
    }

    if (priceLists) {
        // Price lists sort by producer ascending, then by effective date descending, so each
        // producer's newest list comes first.
        g.SetColSort(8, grid::flexSortGenericAscending);
        g.SetColSort(10, grid::flexSortGenericDescending);
        // The selection covers only the data rows, which are sorted. With no file, r is 0 and
        // nothing is selected or sorted.
        if (r > 0)
            g.Select(1, 1, r, 13);
    } else {
        // Family lists sort on the loaded column, descending.
        g.SetColSort(4, grid::flexSortGenericDescending);
        if (r > 0)
            g.Select(1, 1, r, 7);
    }
    if (r > 0)
        g.SetSort(grid::flexSortUseColSort);

    if (priceLists) {
        QString prev;
        // After the sort, a row is grey when its raw producer equals the row above, so each of a
        // producer's lists except its newest is grey. For producers A, A, B, only the second A
        // turns grey.
        for (int i = 1; i < g.Rows(); ++i) {
            if (i > 1 && g.TextMatrix(i, 8) == prev)
                colourRow(iIndex, i, kGrey);
            prev = g.TextMatrix(i, 8);
        }
    }

    g.SetColHidden(4, true);
    g.AutoSize(0, g.Cols() - 1);
    // The cursor row's details are shown once, below, not also by the row
    // change.
    g.SetRow(1);
    // Cleared here as well as by EndOfFill, so row changes are handled again from now on.
    filling_[k] = false;
    ShowProducerDetails(std::int16_t(iIndex));
}

// ---- commands

void frmImport::cmdImport_Click(std::int16_t Index)
{
    // Imports each ticked row's file in row order and collects the outcomes in an ImportRun, then
    // refills the list and reports.
    const windows::BusyScope busy(this);
    ui::services().SetScreenMousePointer(ui::vbHourglass);
    ui::services().DoEvents();
    grid::FlexGrid& g = fgList[size_t(Index)]->grid();
    const int n = g.Rows() - 1;
    importmenu::ImportRun run;
    // The loop also checks the current row count, since a yield during an import may shrink the
    // list.
    for (int r = 1; r <= n && r < g.Rows(); ++r) {
        // Closed during a yield (the program is ending): no further file is
        // imported; each one done is whole.
        if (busy.WindowUnloaded())
            break;
        // Only rows whose tick column reads true are imported.
        if (!CellIsTrue(g.TextMatrix(r, 5)))
            continue;
        bool caricato = CellIsTrue(g.TextMatrix(r, 4));
        QString fileName = g.TextMatrix(r, 0);
        ImportOutcome outcome;
        if (Index == 0) {
            outcome = ImportaFileFamSconto(fileName, caricato);
        } else if (Index == 1) {
            outcome = ImportaFileFamStat(fileName, caricato);
        } else {
            // The price-list reader gets the size as the list shows it, in kilobytes.
            double size = g.TextMatrix(r, 2).toDouble();
            outcome = ImportaFileArt(fileName, caricato, size);
        }
        run.Add(RunOutcome(outcome), fileName);
    }
    // The refill runs before the report, so the report can also tell of a refill that failed.
    const QString refreshFailure = refreshListAfterCommand(Index, busy.WindowUnloaded());
    ui::services().SetScreenMousePointer(ui::vbDefault);
    ui::services().DoEvents();
    // A window closed meanwhile gets no report.
    if (busy.WindowUnloaded())
        return;
    run.Report(refreshFailure);
}

// Turns a failing refill into its message rather than letting it escape, so the command can still
// report what it did. A window that is gone is not refilled.
QString frmImport::refreshListAfterCommand(std::int16_t Index, bool windowGone)
{
    if (windowGone)
        return {};
    try {
        InitializeList(Index);
    } catch (...) {
        return CurrentExceptionText();
    }
    return {};
}

void frmImport::cmdDelete_Click(std::int16_t Index)
{
    if (ui::services().MsgBox(QStringLiteral("Si è proprio sicuri di volere eliminare i file selezionati ?"), ui::vbYesNo)
        != ui::vbYes)
        return;
    const windows::BusyScope busy(this);
    ui::services().SetScreenMousePointer(ui::vbHourglass);
    ui::services().DoEvents();
    grid::FlexGrid& g = fgList[size_t(Index)]->grid();
    const int n = g.Rows() - 1;
    QStringList failures;
    for (int r = 1; r <= n; ++r) {
        if (busy.WindowUnloaded())
            break; // closed during a yield: no further file is deleted
        // Deletes the rows selected in the grid, not the ticked ones.
        if (!g.IsSelected(r))
            continue;
        const QString path = g.RowData(r).toString();
        const QFileInfo info(path);
        // A path missing from disk is skipped, except a dangling symbolic link, which is still
        // removed.
        if (path.isEmpty() || !(info.exists() || info.isSymLink()))
            continue; // gone meanwhile
        QFile file(path);
        // A folder is never removed but listed as a failure, as is any file that QFile::remove
        // could not delete.
        if (info.isDir() || !file.remove())
            failures << QStringLiteral("%1: %2").arg(path, info.isDir() ? QStringLiteral("è una cartella") : file.errorString());
    }
    const QString refreshFailure = refreshListAfterCommand(Index, busy.WindowUnloaded());
    if (busy.WindowUnloaded()) {
        // Nothing more to say over a window that is gone.
    } else if (failures.isEmpty()) {
        ui::services().MsgBox(QStringLiteral("Operazione avvenuta con successo"), ui::vbInformation);
    } else {
        ui::services().MsgBox(QStringLiteral("Impossibile eliminare i file seguenti:\n\n") + failures.join(u'\n'),
                              ui::vbCritical);
    }
    // A refill that failed is reported after the delete message.
    if (!busy.WindowUnloaded())
        importmenu::ReportListNotRefreshed(refreshFailure);
    ui::services().SetScreenMousePointer(ui::vbDefault);
    ui::services().DoEvents();
}

void frmImport::cmdExcel_Click()
{
    ExportGridToSpreadsheet(vsProduttori->grid(), this);
}

void frmImport::GuardImportColumnEdit(std::int16_t, int, int Col, bool& Cancel)
{
    // Cancels the edit of every column but 5, the tick.
    if (Col != 5)
        Cancel = true;
}

// ---- producer tab and details

void frmImport::LoadProducersGrid()
{
    // Keeps the producers recordset open in DbRecordset as the grid's data source.
    OpenConnection(DbLocation());
    DbRecordset = std::make_shared<ado::Recordset>();
    DbRecordset->ActiveConnection = DbConnection;
    DbRecordset->Source = QStringLiteral("SELECT * FROM QProduttori2");
    DbRecordset->CursorType = ado::adOpenDynamic;
    DbRecordset->LockType = ado::adLockOptimistic;
    DbRecordset->Open();
    grid::FlexGrid& g = vsProduttori->grid();
    g.SetDataSource(DbRecordset);
    // Columns 5 to 8 show dates.
    for (int c = 5; c <= 8; ++c)
        g.SetColFormat(c, QStringLiteral("Medium Date"));
    g.AutoSize(1, g.Cols() - 1, false);
    const int rows = g.Rows();
    for (int i = 1; i < rows; ++i) {
        g.Select(i, 1, i, g.Cols() - 1);
        g.SetFillStyle(grid::flexFillRepeat);
        // Each row is green, unless column 9 reads S (white) or else column 10 reads A (0x80FFFF).
        std::uint32_t colour = kGreen;
        if (g.TextMatrix(i, 9) == QLatin1String("S"))
            colour = kWhite;
        else if (g.TextMatrix(i, 10) == QLatin1String("A"))
            colour = 0x80FFFF;
        g.SetCellBackColor(colour);
    }
}

// Shows the PRODUTTORI row of the cursor row's producer code (column 7), with the code bound as a
// parameter. With several matching rows only the last is shown; with none the box is emptied.
void frmImport::ShowProducerDetails(std::int16_t Index)
{
    if (Index < 0 || Index > 2)
        return;
    ui::RichTextBox* box = rtbDetails[size_t(Index)];
    const grid::FlexGrid& g = fgList[size_t(Index)]->grid();
    const QString code = g.TextMatrix(g.Row(), 7);
    QString result;
    try {
        auto details = std::make_shared<ado::Recordset>();
        OpenConnection(DbLocation());
        details->ActiveConnection = DbConnection;
        details->Source = QStringLiteral("SELECT * From PRODUTTORI Where PRODUTTORI.Produttore = ?");
        details->Parameters = {code};
        details->Open();

        // Values as the database gives them; dates in the Italian form. The
        // date columns come as dates from PostgreSQL and as their text from
        // SQLite: both read DD/MM/YYYY.
        auto text = [&](const char* field) {
            const QVariant v = details->Fields(QString::fromLatin1(field)).Value();
            return v.isNull() ? QString() : v.toString();
        };
        auto date = [&](const char* field) { return ShownDate(details->Fields(QString::fromLatin1(field)).Value()); };
        const QString crlf = QStringLiteral("\r\n");
        while (!details->Eof()) {
            result = QStringLiteral("DATI DA SITO QUIRA") + crlf;
            // Only the producer code is trimmed of trailing blanks.
            result += QStringLiteral("PRODUTTORE: ") + exchange::TrimTrailingBlanks(text("Produttore")) + u' '
                      + text("DESC_PRODUTTORE") + crlf;
            result += QStringLiteral("SIGLA: ") + text("sigla") + crlf;
            result += QStringLiteral("MARCHI: ") + text("MARCHI") + crlf;
            result += QStringLiteral("SITO: ") + text("SITO") + crlf;
            result += QStringLiteral("ULTIMO LISTINO CERTIFICATO: ") + text("ULTIMOLISTINO") + crlf;
            result += QStringLiteral("DECORRENZA: ") + date("decorrenza") + crlf;
            result += QStringLiteral("DOCUMENTI: ") + text("documenti") + crlf;
            result += QStringLiteral("DATA ULTIMO LISTINO: ") + date("DATAULTLISTINO") + crlf;
            result += QStringLiteral("DATA ULTIMA DECORRENZA: ") + date("DATAULTDECORRENZA") + crlf;
            result += QStringLiteral("REFERENTE: ") + text("REFERENTE") + crlf;
            details->MoveNext();
        }
        details->Close();
    } catch (...) {
        // The box never keeps the producer of the row the user left beside
        // this row's file.
        box->SetText(QString());
        // The error still goes on to the caller.
        throw;
    }
    box->SetText(result);
}

importmenu::FileImport RunOutcome(const ImportOutcome& outcome)
{
    using Result = importmenu::FileImport::Result;
    // Each of the four outcomes maps to the menu's like-named result, with its message.
    const Result result = outcome.Failed()     ? Result::Failed
                          : outcome.InDoubt()  ? Result::InDoubt
                          : outcome.Declined() ? Result::Declined
                                               : Result::Imported;
    return importmenu::FileImport{result, outcome.message};
}
