/*
 * Builds the main MDI frame: its menu bar, its toolbar, and the settings and icons read at
 * construction through MDIForm_Load. Menu items and toolbar buttons run inside RunGuarded and open
 * or close windows by name through the windows registry. Opening one explorer unloads the others
 * and the import window, so at most one of them stays loaded after each command. Clearing a table
 * asks first and then runs its deletes in one transaction behind a table lock. Closing the frame
 * unloads every window and quits the application.
 */
#include "shell/Main.h"

#include "platform/ado/Error.h"
#include "platform/ado/Transaction.h"
#include "platform/ui/Services.h"
#include "shell/Globals.h"
#include "shell/Guard.h"
#include "shell/ProducerLock.h"
#include "shell/ShellWindows.h"
#include "shell/Varie.h"
#include "shell/Windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

namespace {

const QString kSection = QStringLiteral("QUIRA");

// The family view mode is a whole number; anything else counts as 0 rather
// than stopping the program at start.
std::int32_t wholeNumberOrZero(const QString& text)
{
    // Accepts an optional sign and digits, with spaces around them. For example, "12" gives 12 and
    // " -3 " gives -3, while "1.5" or an empty text gives 0. A value too large for an int, such as
    // "99999999999", fails toInt and also gives 0.
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
    if (!re.match(text).hasMatch())
        return 0;
    bool ok = false;
    const std::int32_t v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

} // namespace

Main::Main(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Main"));
    setWindowTitle(QStringLiteral("Import Files"));
    MdiArea = new QMdiArea(this);
    MdiArea->setObjectName(QStringLiteral("MDIClient"));
    MdiArea->setBackground(palette().brush(QPalette::Dark));
    MdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(MdiArea);
    // The area is handed to the registry before the shell windows are registered and before
    // anything can be loaded.
    windows::SetMdiArea(MdiArea);
    RegisterShellWindows();

    buildMenus();
    Toolbar1 = new ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    // b is captured by reference; the toolbar owns each Button through a unique_ptr, so the
    // reference stays valid while the toolbar lives.
    Toolbar1->onButtonClick = [this](ui::Toolbar::Button& b) { RunGuarded([this, &b] { Toolbar1_ButtonClick(b); }); };
    resize(1024, 720);

    // Must come after Toolbar1 is created, because it adds the buttons to it.
    MDIForm_Load();
}

Main::~Main()
{
    // Clears the registry's area only if it is still this frame's, so an area set later by another
    // frame is kept.
    if (windows::MdiArea() == MdiArea)
        windows::SetMdiArea(nullptr);
}

void Main::buildMenus()
{
    QMenuBar* bar = menuBar();
    // A null handler leaves the item unconnected; every connected item runs inside RunGuarded.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (Main::*handler)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (handler)
            connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return a;
    };

    QMenu* importMenu = bar->addMenu(QStringLiteral("Importa"));
    Import = importMenu->menuAction();
    Import->setObjectName(QStringLiteral("Import"));
    ImSconti = item(importMenu, "ImSconti", QStringLiteral("Importa Fam. Sconti"), &Main::ImSconti_Click);
    ImStatistiche = item(importMenu, "ImStatistiche", QStringLiteral("Importa Fam. Statistiche"), &Main::ImStatistiche_Click);
    ImPrezzi = item(importMenu, "ImPrezzi", QStringLiteral("Importa Listino Prodotti"), &Main::ImPrezzi_Click);
    mnuImpListini = item(importMenu, "mnuImpListini", QStringLiteral("Importa Listini..."), &Main::mnuImpListini_Click);
    // These three are kept but hidden, so Importa Listini is the only import item the user sees.
    ImSconti->setVisible(false);
    ImStatistiche->setVisible(false);
    ImPrezzi->setVisible(false);

    QMenu* viewMenu = bar->addMenu(QStringLiteral("Liste"));
    View = viewMenu->menuAction();
    View->setObjectName(QStringLiteral("View"));
    VisSconti = item(viewMenu, "VisSconti", QStringLiteral("Visualizza Famiglie Sconti..."), &Main::VisSconti_Click);
    VisStatistiche = item(viewMenu, "VisStatistiche", QStringLiteral("Visualizza Famiglie Statistiche..."), &Main::VisStatistiche_Click);
    VisProdotti = item(viewMenu, "VisProdotti", QStringLiteral("Visualizza Prodotti..."), &Main::VisProdotti_Click);

    QMenu* optMenu = bar->addMenu(QStringLiteral("Opzioni"));
    mnuOpt = optMenu->menuAction();
    mnuOpt->setObjectName(QStringLiteral("mnuOpt"));
    mnuOptViewProd = item(optMenu, "mnuOptViewProd", QStringLiteral("Visualizzazione Prodotti..."), &Main::mnuOptViewProd_Click);
    mnuVoid0 = optMenu->addSeparator();
    mnuVoid0->setObjectName(QStringLiteral("mnuVoid0"));
    mnuOptUpdateListini = item(optMenu, "mnuOptUpdateListini", QStringLiteral("Aggiornamento Situazione Listini da sito Quira..."), &Main::mnuOptUpdateListini_Click);
    mnuOptLoadListini = item(optMenu, "mnuOptLoadListini", QStringLiteral("Caricamento file listini..."), &Main::mnuOptLoadListini_Click);
    mnuVoid1 = optMenu->addSeparator();
    mnuVoid1->setObjectName(QStringLiteral("mnuVoid1"));
    QMenu* clearMenu = optMenu->addMenu(QStringLiteral("Pulizia Tabelle"));
    mnuOptClearTable = clearMenu->menuAction();
    mnuOptClearTable->setObjectName(QStringLiteral("mnuOptClearTable"));
    mnuOptClearFamSconto = item(clearMenu, "mnuOptClearFamSconto", QStringLiteral("Pulizia Tabella Famiglia di Sconto"), &Main::mnuOptClearFamSconto_Click);
    mnuOptClearFamStat = item(clearMenu, "mnuOptClearFamStat", QStringLiteral("Pulizia Tabella Famiglia Statistiche"), &Main::mnuOptClearFamStat_Click);
    mnuOptClearArt = item(clearMenu, "mnuOptClearArt", QStringLiteral("Pulizia Tabella Articoli"), &Main::mnuOptClearArt_Click);

    mnuExit = bar->addAction(QStringLiteral("&Esci"));
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    // Not guarded: close() runs closeEvent, which does the unload.
    connect(mnuExit, &QAction::triggered, this, [this] { mnuExit_Click(); });

    // Never in the menu bar: the price-list explorer pops it up.
    mnuPopUp = new QMenu(QStringLiteral("Popup"), this);
    mnuPopUp->setObjectName(QStringLiteral("mnuPopUp"));
    mnuPopUpRemoveDetail = item(mnuPopUp, "mnuPopUpRemoveDetail", QStringLiteral("Rimuovi Dettagli"), &Main::mnuPopUpRemoveDetail_Click);
    mnuPopUp->setDefaultAction(mnuPopUpRemoveDetail);
}

QStringList Main::MenuCaptions() const
{
    QStringList out;
    // Only visible top-level entries are listed; the popup menu is not in the bar, so it is never
    // listed.
    for (QAction* a : menuBar()->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

std::span<const Main::ToolbarIcon> Main::ToolbarIcons()
{
    // The keys are the ImageList keys named by the toolbar's button definitions; each file name is
    // appended to ImageFolder.
    static constexpr ToolbarIcon icons[] = {
        {"imm_import", "export txt.ico"},
        {"imm_Art", "assetviewoptions.ico"},
        {"imm_FamSconti", "bondasset.ico"},
        {"imm_FamStat", "equityasset.ico"},
        {"imm_opt", "setting.ico"},
    };
    return icons;
}

void Main::MDIForm_Load()
{
    // A missing settings file only warns, and the values below are read anyway.
    if (!QFileInfo::exists(SettingsFilePath()))
        ui::services().MsgBox(QStringLiteral("File di impostazioni non trovato: \"%1\".").arg(SettingsFilePath()),
                              ui::vbExclamation);

    DbFolder = GetIni(kSection, QStringLiteral("PATHDB"));
    DbFileName = GetIni(kSection, QStringLiteral("NOMEDB"));
    FileNameSetting = GetIni(kSection, QStringLiteral("NOMEFILE"));
    DiscountFileNameSetting = GetIni(kSection, QStringLiteral("NOMEFILESCONTI"));
    StatisticFileNameSetting = GetIni(kSection, QStringLiteral("NOMEFILESTATISTICHE"));
    ImageFolder = GetIni(kSection, QStringLiteral("PATHIMG"));
    ImportFolder = GetIni(kSection, QStringLiteral("PATHFILE"));
    FamilyViewMode = wholeNumberOrZero(GetIni(kSection, QStringLiteral("VIS")));

    // A missing icon leaves its button without a picture; the user is told
    // once, here, which ones and where they were looked for.
    QString iconFolder;
    QStringList missingIcons;
    QStringList unreadableIcons;
    for (const auto& [key, file] : ToolbarIcons()) {
        // Plain concatenation, which relies on PATHIMG ending with the separator.
        const QString path = ImageFolder + QString::fromLatin1(file);
        QPixmap picture;
        try {
            picture = ui::services().LoadPicture(path);
        } catch (const ui::Error& e) {
            const QFileInfo info(path);
            // Each failure overwrites iconFolder, so the folder reported is the one from the last
            // failed path.
            iconFolder = info.absolutePath();
            if (info.exists())
                unreadableIcons << e.message(); // names the file and why
            else
                missingIcons << info.fileName();
        }
        // The key is added even when the picture is null, so every key is present and Add leaves
        // that button without an icon.
        ImageList1.Add(QString::fromLatin1(key), picture);
    }
    reportIconsNotLoaded(iconFolder, missingIcons, unreadableIcons);

    // Must be set before the Add calls below, because Add looks up icons only at that moment.
    Toolbar1->SetImageList(&ImageList1);
    struct ButtonDef {
        const char* key;
        int style;
        const char* image;
        const char* tip;
    };
    const ButtonDef buttons[] = {
        {"btn_4", ui::Toolbar::tbrDefault, "imm_import", "Importazione Listini"},
        {"btn_3", ui::Toolbar::tbrSeparator, "", ""},
        {"btn_0", ui::Toolbar::tbrDefault, "imm_FamSconti", "Famiglie di sconti"},
        {"btn_1", ui::Toolbar::tbrDefault, "imm_FamStat", "Famiglie Statistiche"},
        {"btn_2", ui::Toolbar::tbrDefault, "imm_Art", "Articoli"},
        {"btn_7", ui::Toolbar::tbrSeparator, "", ""},
        {"btn_8", ui::Toolbar::tbrDefault, "imm_opt", "Opzioni"},
    };
    for (const ButtonDef& d : buttons) {
        ui::Toolbar::Button& b = Toolbar1->Add(QString::fromLatin1(d.key), d.style, QString::fromLatin1(d.image));
        if (d.style != ui::Toolbar::tbrSeparator) {
            Toolbar1->SetToolTip(b, QString::fromUtf8(d.tip));
            // The description is a copy of the tooltip just set.
            Toolbar1->SetDescription(b, b.ToolTipText);
        }
    }
    // Hides the last button: with the seven definitions above, Count() is 7, and ButtonAt(7) is
    // btn_8, the options button.
    Toolbar1->SetVisible(Toolbar1->ButtonAt(Toolbar1->Count()), false);
    MakeToolbarFlat(Toolbar1);
}

void Main::reportIconsNotLoaded(const QString& folder, const QStringList& missing, const QStringList& unreadable)
{
    // Nothing is shown when every icon loaded.
    if (missing.isEmpty() && unreadable.isEmpty())
        return;
    QStringList parts;
    if (!missing.isEmpty())
        parts << QStringLiteral("Icone della barra degli strumenti non trovate nella cartella \"%1\" "
                                "(impostazione PATHIMG):\n%2")
                     .arg(folder, missing.join(u'\n'));
    if (!unreadable.isEmpty())
        parts << QStringLiteral("Icone della barra degli strumenti non leggibili:\n") + unreadable.join(u'\n');
    parts << QStringLiteral("I pulsanti restano senza immagine.");
    ui::services().MsgBox(parts.join(QStringLiteral("\n\n")), ui::vbExclamation);
}

void Main::MakeToolbarFlat(ui::Toolbar* toolbar)
{
    // Inverts the flat style: the toolbar is made without it, so it ends flat.
    toolbar->SetFlat(!toolbar->Flat());
}

void Main::closeEvent(QCloseEvent* event)
{
    MDIForm_Unload();
    event->accept();
}

void Main::MDIForm_Unload()
{
    // Runs only once; a second close event returns here without unloading again.
    if (unloading_)
        return;
    unloading_ = true;
    // Every open window goes with the frame; none of their code runs.
    windows::UnloadAll();
    QApplication::quit();
}

void Main::unpressAll()
{
    // ButtonAt counts from 1; SetValue leaves separators alone.
    for (int i = 1; i <= Toolbar1->Count(); ++i)
        Toolbar1->SetValue(Toolbar1->ButtonAt(i), 0);
}

void Main::openExplorer(const QString& name, const QStringList& closeFirst)
{
    for (const QString& other : closeFirst)
        windows::Unload(other);
    // An unregistered name shows nothing, but the buttons are still released and the NoDataFlag
    // check still runs.
    if (windows::IsRegistered(name)) {
        windows::Show(name);
        windows::SetWindowState(name, Qt::WindowMaximized);
    }
    unpressAll();
    // An explorer that sets NoDataFlag while opening is unloaded straight away; the flag is not
    // cleared here.
    if (NoDataFlag)
        windows::Unload(name);
}

void Main::Toolbar1_ButtonClick(ui::Toolbar::Button& button)
{
    // The action has already toggled its own check state, so the buttons are reset first. Each key
    // handled below releases its button again before its command runs, so after a click on one of
    // those keys no button stays pressed.
    unpressAll();
    Toolbar1->SetValue(button, 1);
    const QString key = button.Key;
    if (key == QLatin1String("btn_0")) {
        Toolbar1->SetValue(button, 0);
        openExplorer(QStringLiteral("FrmFamScontiExplo"),
                     {QStringLiteral("FrmFamStatisticheExplo"), QStringLiteral("FrmPrezziExplo"), QStringLiteral("frmImport")});
    } else if (key == QLatin1String("btn_1")) {
        Toolbar1->SetValue(button, 0);
        openExplorer(QStringLiteral("FrmFamStatisticheExplo"),
                     {QStringLiteral("FrmFamScontiExplo"), QStringLiteral("FrmPrezziExplo"), QStringLiteral("frmImport")});
    } else if (key == QLatin1String("btn_2")) {
        Toolbar1->SetValue(button, 0);
        openExplorer(QStringLiteral("FrmPrezziExplo"),
                     {QStringLiteral("FrmFamScontiExplo"), QStringLiteral("FrmFamStatisticheExplo"), QStringLiteral("frmImport")});
    } else if (key == QLatin1String("btn_4")) {
        Toolbar1->SetValue(button, 0);
        mnuImpListini_Click();
    } else if (key == QLatin1String("btn_8")) {
        Toolbar1->SetValue(button, 0);
        mnuOptViewProd_Click();
    }
}

void Main::mnuImpListini_Click()
{
    // The import window and the explorers are never left loaded together.
    windows::Unload(QStringLiteral("FrmFamScontiExplo"));
    windows::Unload(QStringLiteral("FrmPrezziExplo"));
    windows::Unload(QStringLiteral("FrmFamStatisticheExplo"));
    const QString name = QStringLiteral("frmImport");
    // A null result from Load means the window is not available, and nothing else is done.
    if (!windows::Load(name))
        return;
    windows::SetWindowState(name, Qt::WindowMinimized);
    windows::Show(name);
    windows::SetWindowState(name, Qt::WindowMaximized);
}

void Main::VisSconti_Click()
{
    openExplorer(QStringLiteral("FrmFamScontiExplo"),
                 {QStringLiteral("FrmFamStatisticheExplo"), QStringLiteral("FrmPrezziExplo"), QStringLiteral("frmImport")});
}

void Main::VisStatistiche_Click()
{
    openExplorer(QStringLiteral("FrmFamStatisticheExplo"),
                 {QStringLiteral("FrmFamScontiExplo"), QStringLiteral("FrmPrezziExplo"), QStringLiteral("frmImport")});
}

void Main::VisProdotti_Click()
{
    openExplorer(QStringLiteral("FrmPrezziExplo"),
                 {QStringLiteral("FrmFamScontiExplo"), QStringLiteral("FrmFamStatisticheExplo"), QStringLiteral("frmImport")});
}

void Main::mnuOptViewProd_Click()
{
    windows::Show(QStringLiteral("frmOptions"));
}

void Main::startSibling(const QString& fileName)
{
    // Starts a program that sits in the application's folder, joined with '/'.
    ui::services().StartProgram(ui::services().AppPath() + QLatin1Char('/') + fileName);
}

void Main::mnuOptUpdateListini_Click()
{
    startSibling(QStringLiteral("Arvedo.exe"));
}

void Main::mnuOptLoadListini_Click()
{
    startSibling(QStringLiteral("Brunvik.exe"));
}

void Main::clearTables(const QString& question, const QString& table, const QStringList& statements)
{
    // Any answer but Yes, including closing the box, cancels the clear before any connection is
    // opened.
    if (ui::services().MsgBox(question, ui::vbYesNo) != ui::vbYes)
        return;
    // All the statements of one clear succeed together or not at all, and
    // no import or deletion of another desk runs while they do: each
    // statement sees the rows as of its own start, so an import committed
    // between the two would keep its articles and lose its header.
    ado::Transaction transaction;
    try {
        OpenConnection(DbLocation());
        transaction.Begin(DbConnection);
        // Locks only the table passed in: for the articles that is ARTICOLI_TEMP, while both
        // ARTICOLI_TEMP and ARTICOLI_TEMP_TES are emptied.
        LockTableForClearing(DbConnection, table);
        for (const QString& sql : statements) {
            OpenConnection(DbLocation());
            DbConnection->Execute(sql, {}, -1);
        }
        // The success box below is shown only after this commit returns.
        transaction.Commit();
    } catch (const ado::Error& e) {
        // A commit whose answer never came may have emptied the tables.
        if (e.OutcomeUnknown())
            throw ado::Error(QString::fromUtf8("Non si sa se la pulizia sia stata eseguita:\n\n") + e.message()
                             + QString::fromUtf8("\n\nRiaprire l'elenco per vedere che cosa contiene ora il database."))
                .SetOutcomeUnknown(true);
        // Any other ado::Error is rethrown with the "nothing deleted" wording; exceptions of other
        // types pass through unchanged to RunGuarded.
        throw ado::Error(QString::fromUtf8("Pulizia non eseguita; nessun dato è stato eliminato:\n\n") + e.message());
    }
    ui::services().MsgBox(QStringLiteral("Operazione terminata con successo"), ui::vbInformation);
}

void Main::mnuOptClearArt_Click()
{
    // The statements run in list order, the articles first and then their header table, inside one
    // transaction.
    clearTables(QStringLiteral("ATTENZIONE: Si è veramente sicuri di volere eliminare tutti i dati relativi agli articoli ?"),
                QStringLiteral("ARTICOLI_TEMP"),
                {QStringLiteral("DELETE FROM ARTICOLI_TEMP"), QStringLiteral("DELETE FROM ARTICOLI_TEMP_TES")});
}

void Main::mnuOptClearFamSconto_Click()
{
    clearTables(QStringLiteral("ATTENZIONE: Si è veramente sicuri di volere eliminare tutti i dati relativi alle famiglie di sconto ?"),
                QStringLiteral("FAM_SCONTI"), {QStringLiteral("DELETE FROM FAM_SCONTI")});
}

void Main::mnuOptClearFamStat_Click()
{
    clearTables(QStringLiteral("ATTENZIONE: Si è veramente sicuri di volere eliminare tutti i dati relativi alle famiglie statistiche ?"),
                QStringLiteral("FAM_STATISTICHE"), {QStringLiteral("DELETE FROM FAM_STATISTICHE")});
}

void Main::mnuExit_Click()
{
    close();
}

void Main::mnuPopUpRemoveDetail_Click()
{
    // The call is by method name; if the explorer is not loaded, nothing happens, and if it has no
    // such invokable method, invokeMethod returns false and nothing runs.
    if (QWidget* explorer = windows::Find(QStringLiteral("FrmPrezziExplo")))
        QMetaObject::invokeMethod(explorer, "mnuPopUpRemoveDetail_Click");
}

void Main::ImSconti_Click()
{
    // Only closes the explorers and releases the buttons; it does not open the import window.
    windows::Unload(QStringLiteral("FrmFamScontiExplo"));
    windows::Unload(QStringLiteral("FrmFamStatisticheExplo"));
    windows::Unload(QStringLiteral("FrmPrezziExplo"));
    unpressAll();
}

void Main::ImStatistiche_Click()
{
    // Does exactly what ImSconti_Click does, as ImPrezzi_Click below also does.
    ImSconti_Click();
}

void Main::ImPrezzi_Click()
{
    ImSconti_Click();
}

void Main::ShowTreeGeneric()
{
    windows::Show(QStringLiteral("FormTreeGeneric"));
}

void Main::ShowExplo()
{
    windows::Show(QStringLiteral("frmExplo"));
}
