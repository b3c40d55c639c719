/*
 * Builds hidden windows that carry popup menus and runs the import command behind those menus. The
 * import layer registers an ImportWindowAccess once. Importa_Click reads the ticked rows of the
 * import window's current list through it and imports each file. Each outcome is gathered in an
 * ImportRun, which shows one summary message at the end. The list is then re-read, and a failure
 * to re-read it is reported after the summary rather than in place of it.
 */
#include "shell/HiddenMenuWindows.h"

#include "platform/grid/FlexGrid.h"
#include "platform/ui/Services.h"
#include "shell/Guard.h"
#include "shell/Varie.h"
#include "shell/Windows.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

#include <optional>

namespace importmenu {
namespace {

std::optional<ImportWindowAccess>& access()
{
    // A function-local static is built on first use, so registering and looking up share one
    // instance whatever the order of static setup.
    static std::optional<ImportWindowAccess> a;
    return a;
}

} // namespace

void SetImportWindowAccess(ImportWindowAccess a)
{
    // A second registration replaces the first.
    access() = std::move(a);
}

const ImportWindowAccess* ImportWindowAccessOrNull()
{
    return access() ? &*access() : nullptr;
}

void ImportRun::Add(const FileImport& outcome, const QString& fileName)
{
    switch (outcome.result) {
    // Failures and files in doubt keep their message, imports keep their file name, and declined
    // files are recorded nowhere, so they affect neither the success test nor the text.
    case FileImport::Result::Failed: failures_ << outcome.message; break;
    case FileImport::Result::InDoubt: inDoubt_ << outcome.message; break;
    case FileImport::Result::Imported: imported_ << fileName; break;
    case FileImport::Result::Declined: break;
    }
}

void ImportRun::Report(const QString& listFailure) const
{
    // A run where nothing was ticked, or every file was declined, still counts as a success.
    if (failures_.isEmpty() && inDoubt_.isEmpty()) {
        ui::services().MsgBox(QStringLiteral("Operazione terminata con successo"), ui::vbInformation);
    } else {
        QString text;
        // Example: two failures with messages A and B give "2 file non sono stati importati:", a
        // blank line, then A and B separated by a blank line.
        if (!failures_.isEmpty())
            text = (failures_.size() == 1
                        ? QStringLiteral("Un file non è stato importato:\n\n")
                        : QStringLiteral("%1 file non sono stati importati:\n\n").arg(failures_.size()))
                   + failures_.join(QStringLiteral("\n\n"));
        if (!inDoubt_.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + inDoubt_.join(QStringLiteral("\n\n"));
        // One imported file is named on its own; several are joined as "a", "b" inside one pair of
        // quotes.
        if (imported_.size() == 1)
            text += QStringLiteral("\n\nIl file \"%1\" è stato importato correttamente.").arg(imported_.front());
        else if (!imported_.isEmpty())
            text += QStringLiteral("\n\nGli altri file sono stati importati correttamente: \"%1\".")
                        .arg(imported_.join(QStringLiteral("\", \"")));
        ui::services().MsgBox(text, ui::vbCritical);
    }
    // Runs on both branches after the run's own box, so a list failure is always the second
    // message.
    ReportListNotRefreshed(listFailure);
}

void ReportListNotRefreshed(const QString& failure)
{
    // An empty text means the list was re-read, so nothing is shown.
    if (failure.isEmpty())
        return;
    ui::services().MsgBox(QStringLiteral("L'elenco dei file non è stato aggiornato:\n\n%1").arg(failure),
                          ui::vbCritical);
}

} // namespace importmenu

namespace {

const QString kCaption = QStringLiteral("Form1");

QMenu* topMenu(QWidget* owner, const char* name)
{
    auto* menu = new QMenu(QString::fromLatin1(name), owner);
    menu->setObjectName(QString::fromLatin1(name));
    return menu;
}

QAction* menuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

} // namespace

HiddenImportMenuWindow::HiddenImportMenuWindow(importmenu::FileKind kind, const QString& itemCaption, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
{
    setWindowTitle(kCaption);
    ImportaBase = topMenu(this, "ImportaBase");
    Importa = menuItem(ImportaBase, "Importa", itemCaption);
    // Wrapped in RunGuarded, so an exception thrown during the import is shown to the user and the
    // program keeps running.
    connect(Importa, &QAction::triggered, this, [this] { RunGuarded([this] { Importa_Click(); }); });
}

void HiddenImportMenuWindow::Importa_Click()
{
    // Without a registration, or when the import window cannot be loaded, the user is told and
    // nothing is imported.
    const importmenu::ImportWindowAccess* access = importmenu::ImportWindowAccessOrNull();
    QWidget* importWindow = access ? windows::Load(QStringLiteral("frmImport")) : nullptr;
    if (!importWindow) {
        ui::services().MsgBox(QStringLiteral("La finestra di importazione non è disponibile."), ui::vbCritical);
        return;
    }
    const windows::BusyScope busy(importWindow);
    // The tab is read once, so the same list is imported and then refreshed.
    const int tab = access->currentTab(importWindow);
    grid::FlexGrid* list = access->list(importWindow, tab);
    importmenu::ImportRun run;
    QString refreshFailure;
    if (list) {
        // Row 0 is skipped and rows 1 to Rows()-1 are read. Example: with Rows() at 4, rows 1 to 3
        // are read, and if the list shrinks to 2 rows during the run, the second test stops the
        // loop after row 1.
        const int n = list->Rows() - 1;
        for (int r = 1; r <= n && r < list->Rows(); ++r) {
            if (!CellIsTrue(list->TextMatrix(r, access->tickColumn)))
                continue;
            const bool loaded = CellIsTrue(list->TextMatrix(r, access->loadedColumn));
            const QString fileName = list->TextMatrix(r, access->fileNameColumn);
            const double size = list->TextMatrix(r, access->sizeColumn).toDouble();
            run.Add(access->importFile(importWindow, kind_, fileName, loaded, size), fileName);
        }
        // A refresh failure is caught and kept so that the summary of files already imported is
        // still shown; Report shows the failure after it.
        try {
            access->initializeList(importWindow, tab);
        } catch (...) {
            refreshFailure = CurrentExceptionText();
        }
    }
    run.Report(refreshFailure);
    // Unloads this hidden window by its own object name once the report is done; the early return
    // above leaves the window loaded.
    windows::Unload(objectName());
}

FrmNascostaXMenuFamSconti::FrmNascostaXMenuFamSconti(QWidget* parent)
    : HiddenImportMenuWindow(importmenu::FileKind::DiscountFamilies, QStringLiteral("Importa Famiglie di Sconto"), parent)
{
}

FrmNascostaXMenuFamStatistiche::FrmNascostaXMenuFamStatistiche(QWidget* parent)
    : HiddenImportMenuWindow(importmenu::FileKind::StatisticalFamilies, QStringLiteral("Importa Famiglia Statistiche"),
                             parent)
{
}

FrmNascostaXMenuPrezzi::FrmNascostaXMenuPrezzi(QWidget* parent)
    : HiddenImportMenuWindow(importmenu::FileKind::PriceList, QStringLiteral("Importa Listino Prezzi"), parent)
{
    // Added to the same popup as Importa but hidden at once; its trigger is not wrapped in
    // RunGuarded.
    Elimina = menuItem(ImportaBase, "Elimina", QStringLiteral("Elimiina Listino Prezzi"));
    Elimina->setVisible(false);
    connect(Elimina, &QAction::triggered, this, [this] { Elimina_Click(); });
}

FrmNascostaExplStatistiche::FrmNascostaExplStatistiche(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(kCaption);
    PubblicaBase = topMenu(this, "PubblicaBase");
    PublStatistiche = menuItem(PubblicaBase, "PublStatistiche", QStringLiteral("Pubblica Famiglia Statistiche"));
    DelStatistiche = menuItem(PubblicaBase, "DelStatistiche", QStringLiteral("Rimuovi Famiglia Statistiche"));
}

FrmNascostaExplSconti::FrmNascostaExplSconti(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(kCaption);
    PubblicaBase = topMenu(this, "PubblicaBase");
    PubSconti = menuItem(PubblicaBase, "PubSconti", QStringLiteral("Pubblica Famiglia di Sconti"));
    DelSconti = menuItem(PubblicaBase, "DelSconti", QStringLiteral("Rimuovi Famiglia di Sconti"));
}

FormLoading::FormLoading(QWidget* parent)
    : QWidget(parent)
{
    setWindowTitle(kCaption);
}
