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
    static std::optional<ImportWindowAccess> a;
    return a;
}

} // namespace

void SetImportWindowAccess(ImportWindowAccess a)
{
    access() = std::move(a);
}

const ImportWindowAccess* ImportWindowAccessOrNull()
{
    return access() ? &*access() : nullptr;
}

QString ImportRunSummary(const QStringList& failures, const QStringList& inDoubt, const QStringList& imported)
{
    QString text;
    if (!failures.isEmpty())
        text = (failures.size() == 1 ? QStringLiteral("Un file non è stato importato:\n\n")
                                     : QStringLiteral("%1 file non sono stati importati:\n\n").arg(failures.size()))
               + failures.join(QStringLiteral("\n\n"));
    if (!inDoubt.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + inDoubt.join(QStringLiteral("\n\n"));
    if (imported.size() == 1)
        text += QStringLiteral("\n\nIl file \"%1\" è stato importato correttamente.").arg(imported.front());
    else if (!imported.isEmpty())
        text += QStringLiteral("\n\nGli altri file sono stati importati correttamente: \"%1\".")
                    .arg(imported.join(QStringLiteral("\", \"")));
    return text;
}

QString ListNotRefreshedMessage(const QString& failure)
{
    return QStringLiteral("L'elenco dei file non è stato aggiornato:\n\n%1").arg(failure);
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
    connect(Importa, &QAction::triggered, this, [this] { RunGuarded([this] { Importa_Click(); }); });
}

void HiddenImportMenuWindow::Importa_Click()
{
    const importmenu::ImportWindowAccess* access = importmenu::ImportWindowAccessOrNull();
    QWidget* importWindow = access ? windows::Load(QStringLiteral("frmImport")) : nullptr;
    if (!importWindow) {
        ui::services().MsgBox(QStringLiteral("La finestra di importazione non è disponibile."), ui::vbCritical);
        return;
    }
    const windows::BusyScope busy(importWindow);
    const int tab = access->currentTab(importWindow);
    grid::FlexGrid* list = access->list(importWindow, tab);
    QStringList failures;
    QStringList inDoubt;
    QStringList imported;
    QString refreshFailure;
    if (list) {
        const int n = list->Rows() - 1;
        for (int r = 1; r <= n && r < list->Rows(); ++r) {
            if (!CellIsTrue(list->TextMatrix(r, access->tickColumn)))
                continue;
            const bool loaded = CellIsTrue(list->TextMatrix(r, access->loadedColumn));
            const QString fileName = list->TextMatrix(r, access->fileNameColumn);
            const double size = list->TextMatrix(r, access->sizeColumn).toDouble();
            const importmenu::FileImport outcome = access->importFile(importWindow, kind_, fileName, loaded, size);
            switch (outcome.result) {
            case importmenu::FileImport::Result::Failed: failures << outcome.message; break;
            case importmenu::FileImport::Result::InDoubt: inDoubt << outcome.message; break;
            case importmenu::FileImport::Result::Imported: imported << fileName; break;
            case importmenu::FileImport::Result::Declined: break;
            }
        }
        // What was imported stays imported: it is said first, whatever the
        // list.
        try {
            access->initializeList(importWindow, tab);
        } catch (...) {
            refreshFailure = CurrentExceptionText();
        }
    }
    if (failures.isEmpty() && inDoubt.isEmpty())
        ui::services().MsgBox(QStringLiteral("Operazione terminata con successo"), ui::vbInformation);
    else
        ui::services().MsgBox(importmenu::ImportRunSummary(failures, inDoubt, imported), ui::vbCritical);
    if (!refreshFailure.isEmpty())
        ui::services().MsgBox(importmenu::ListNotRefreshedMessage(refreshFailure), ui::vbCritical);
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
