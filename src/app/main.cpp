#include "explorers/families/FamilyExplorerRegistration.h"
#include "explorers/prices/PriceExplorerRegistration.h"
#include "explorers/prototypes/PrototypeExplorerRegistration.h"
#include "import/ImportWindowRegistration.h"
#include "platform/ado/Connection.h"
#include "platform/ui/QtTranslations.h"
#include "shell/Main.h"

#include <QApplication>
#include <QStringList>
#include <QStyle>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The exit status of a start without a display, distinct from the 0 of a
// program that ran and closed, and from the abort (134) Qt would end in.
constexpr int kNoDisplayStatus = 3;

// Without a platform named and without an X or Wayland display, Qt cannot
// open a window and aborts in English with a core dump; say why in one line
// before it tries.
bool DisplayMissing()
{
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
           && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// A display named but out of reach (the forwarded display of a closed ssh
// session, a Wayland session without Qt's Wayland support) fails only as Qt
// opens it while the application is made, in the same English abort. Qt's
// words are held back meanwhile: should it fail, one line says which
// display could not be reached and how to go on; should it open, they are
// passed on as they came.
class DisplayOpening
{
public:
    DisplayOpening() { previous() = qInstallMessageHandler(hold); }
    void opened()
    {
        qInstallMessageHandler(previous());
        for (const Held& h : held())
            previous()(h.type, QMessageLogContext(nullptr, 0, nullptr, h.category.constData()), h.text);
        held().clear();
    }

private:
    struct Held {
        QtMsgType type;
        QByteArray category;
        QString text;
    };
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static std::vector<Held>& held()
    {
        static std::vector<Held> messages;
        return messages;
    }
    static void hold(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type != QtFatalMsg) {
            held().push_back({type, QByteArray(context.category), text});
            return;
        }
        QStringList named;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            if (!qEnvironmentVariableIsEmpty(name))
                named << QStringLiteral("%1=%2").arg(QLatin1String(name), qEnvironmentVariable(name));
        const QString line = QStringLiteral("Nessun display raggiungibile (%1): impostare DISPLAY (o WAYLAND_DISPLAY) "
                                            "su un display in funzione per aprire le finestre, oppure "
                                            "QT_QPA_PLATFORM=offscreen per avviare il programma senza mostrarle.\n")
                                 .arg(named.join(QStringLiteral(", ")));
        std::fputs(line.toUtf8().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(kNoDisplayStatus);
    }
};

} // namespace

int main(int argc, char* argv[])
{
    if (DisplayMissing()) {
        std::fputs("Nessun display trovato: impostare DISPLAY (o WAYLAND_DISPLAY) per aprire le finestre, "
                   "oppure QT_QPA_PLATFORM=offscreen per avviare il programma senza mostrarle.\n",
                   stderr);
        return kNoDisplayStatus;
    }
    // An Italian program, Qt's own dialogs included, whatever the machine's
    // language.
    DisplayOpening opening;
    ui::ItalianApplication app(argc, argv);
    opening.opened();
    QApplication::setApplicationName(QStringLiteral("VukQuira"));
    // Windows without an icon of their own would show the toolkit's logo.
    QApplication::setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    RegisterImportWindows();
    RegisterPriceExplorer();
    RegisterFamilyExplorers();
    RegisterPrototypeExplorers();
    int rc = 0;
    {
        Main frame;
        // The frame takes the whole screen: the explorers' lists, laid out in
        // twips, then show every column whole on a screen 1280 pixels wide.
        frame.showMaximized();
        rc = QApplication::exec();
    }
    ado::closeAllPooledConnections();
    return rc;
}
