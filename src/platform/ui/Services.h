#pragma once

#include "platform/Failure.h"
#include "platform/ui/CoreServices.h"

#include <QPixmap>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

// The runtime services the windows rely on: message boxes, the file dialog,
// mouse pointers, starting programs, pictures, the screen's twips, and the
// headless ones (yielding, the program's own folder and name). Windows call
// them through services(); tests install FakeServices instead.
namespace ui {

// Message box style bits and answers, by the numbers the windows pass and test.
enum MsgBoxStyle {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Mouse pointer values.
enum MousePointer { vbDefault = 0, vbHourglass = 11 };

// File dialog flags used by the program.
enum FileDialogFlags { cdlOFNOverwritePrompt = 0x2, cdlOFNCreatePrompt = 0x2000 };

struct FileDialogOptions {
    int Flags = 0;
    QString DialogTitle;
    QString FileName;
    QString Filter; // "Description (*.ext)|*.ext" pairs
    QString InitDir;
};

class Error : public Failure
{
public:
    using Failure::Failure;
};

class Services : public CoreServices
{
public:
    // Returns one of MsgBoxResult. The title defaults to the application's name.
    virtual int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {}) = 0;
    // The chosen path, or nothing when the user cancelled.
    virtual std::optional<QString> ShowOpenDialog(const FileDialogOptions& options, QWidget* parent) = 0;

    virtual void SetScreenMousePointer(int pointer) = 0;
    virtual int ScreenMousePointer() const = 0;
    virtual void SetWindowMousePointer(QWidget* window, int pointer) = 0;

    // Starts a program with a normal, focused window; does not wait. Throws ui::Error.
    virtual void StartProgram(const QString& path) = 0;
    // Throws ui::Error when the file is missing or not a picture.
    virtual QPixmap LoadPicture(const QString& path) = 0;

    virtual double TwipsPerPixelX() const = 0;
    virtual double TwipsPerPixelY() const = 0;
};

// The services in use; when only headless ones were installed, or none, the
// desktop services take their place.
Services& services();

} // namespace ui
