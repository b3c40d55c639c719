/*
 * Builds and runs the options dialog that chooses between two product views, stored in the global
 * FamilyViewMode as 0 or 1. The constructor lays the controls out in twips and connects both
 * buttons through RunGuarded with the window title. It calls Form_Load last, so the radio buttons
 * show the stored value. Apply writes the choice to the settings file and unloads the dialog; Exit
 * and the close box unload it without storing anything.
 */
#include "shell/frmOptions.h"

#include "platform/ui/Services.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/Guard.h"
#include "shell/Varie.h"
#include "shell/Windows.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

frmOptions::frmOptions(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Opzioni"));
    // The size is fixed and converted from twips to pixels, so the user cannot resize the dialog.
    setFixedSize(ui::twips::toPixelsX(4740), ui::twips::toPixelsY(2010));

    Frame1 = new QGroupBox(QStringLiteral("Visualizzazione Prodotti"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ui::twips::Move(Frame1, 120, 120, 4575, 1215);
    optFamStat = new QRadioButton(QStringLiteral("Famiglia Sconto"), Frame1);
    optFamStat->setObjectName(QStringLiteral("optFamStat"));
    ui::twips::Move(optFamStat, 240, 360, 4095, 255);
    optGrMerc = new QRadioButton(QStringLiteral("Famiglie Statistiche"), Frame1);
    optGrMerc->setObjectName(QStringLiteral("optGrMerc"));
    ui::twips::Move(optGrMerc, 240, 720, 4215, 375);
    cmdApply = new QPushButton(QStringLiteral("&Applica"), this);
    cmdApply->setObjectName(QStringLiteral("cmdApply"));
    ui::twips::Move(cmdApply, 1680, 1440, 1455, 495);
    cmdExit = new QPushButton(QStringLiteral("&Esci"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    ui::twips::Move(cmdExit, 3240, 1440, 1455, 495);

    connect(cmdApply, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdApply_Click(); }, windowTitle()); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { RunGuarded([this] { cmdExit_Click(); }, windowTitle()); });
    Form_Load();
}

void frmOptions::Form_Load()
{
    // Centres the dialog on the primary screen, and leaves its default position when there is
    // none. For example, a 1920-pixel screen at x 0 and a 316-pixel dialog give x = (1920 - 316) /
    // 2 = 802.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->geometry();
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
    // Any stored value other than 0 ticks the statistical families button.
    const bool discount = FamilyViewMode == 0;
    optFamStat->setChecked(discount);
    optGrMerc->setChecked(!discount);
}

void frmOptions::cmdApply_Click()
{
    // WriteIniVis runs after the global has been set, so the old value is kept here to be put back
    // if the write fails.
    const std::int32_t previous = FamilyViewMode;
    FamilyViewMode = optFamStat->isChecked() ? 0 : 1;
    if (!WriteIniVis(QStringLiteral("QUIRA"), QStringLiteral("VIS"))) {
        // The choice was not kept: say so, and keep both the old value and
        // the dialog, so the user can try again or leave.
        FamilyViewMode = previous;
        ui::services().MsgBox(QStringLiteral("Impossibile salvare la scelta nel file delle impostazioni %1: "
                                             "la visualizzazione prodotti non è stata cambiata.")
                                  .arg(SettingsFilePath()),
                              ui::vbCritical);
        return;
    }
    ui::services().MsgBox(
        QStringLiteral("Per rendere effettive le modifiche chiudere e riaprire eventuali visualizzazioni prodotti aperte"),
        ui::vbInformation);
    // The dialog is unloaded by its object name, which windows::Load set to the registered name.
    // Deletion waits for the event loop, so this handler can still return safely.
    windows::Unload(objectName());
}

void frmOptions::cmdExit_Click()
{
    windows::Unload(objectName());
}

void frmOptions::closeEvent(QCloseEvent* event)
{
    // The close box leaves the dialog as "&Esci" does: nothing is stored, and
    // the next opening loads it afresh on the stored choice rather than on
    // a selection that was never applied.
    event->accept();
    windows::Unload(objectName());
}
