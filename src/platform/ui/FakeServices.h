#pragma once

#include "platform/ui/Services.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace ui {

// Test double: answers from a script, records what the program showed.
class FakeServices : public Services
{
public:
    struct Message {
        QString prompt;
        int style = 0;
        QString title;
    };

    // Answers to the next message boxes, in order. When the script is empty an
    // OK-only box answers vbOK and any other box answers defaultAnswer.
    std::deque<int> answers;
    int defaultAnswer = vbNo;
    std::vector<Message> messages;
    std::function<void()> onMessage; // runs inside MsgBox, as a box is shown

    // Answers to the next file dialogs; nullopt cancels. Empty script cancels.
    std::deque<std::optional<QString>> fileAnswers;
    std::vector<FileDialogOptions> fileDialogs;

    std::vector<int> screenPointers;
    std::vector<std::pair<QWidget*, int>> windowPointers;
    int doEventsCount = 0;
    std::function<void()> onDoEvents; // runs inside DoEvents, for re-entry tests

    QStringList startedPrograms;
    bool startForReal = false; // start through DesktopServices after recording

    QString appPath;
    QString exeName = QStringLiteral("VukQuira");
    double twipsPerPixel = 15.0;

    int MsgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> ShowOpenDialog(const FileDialogOptions& options, QWidget* parent) override;
    void SetScreenMousePointer(int pointer) override;
    int ScreenMousePointer() const override { return screenPointer_; }
    void SetWindowMousePointer(QWidget* window, int pointer) override;
    void DoEvents() override;
    void StartProgram(const QString& path) override;
    QPixmap LoadPicture(const QString& path) override;
    double TwipsPerPixelX() const override { return twipsPerPixel; }
    double TwipsPerPixelY() const override { return twipsPerPixel; }
    QString AppPath() const override { return appPath; }
    QString ExeName() const override { return exeName; }

    QStringList prompts() const;

private:
    int screenPointer_ = vbDefault;
};

// Installs a FakeServices for the lifetime of the guard and restores the
// previous services afterwards.
class FakeServicesScope
{
public:
    FakeServicesScope();
    ~FakeServicesScope();
    FakeServices& operator*() { return *fake_; }
    FakeServices* operator->() { return fake_; }

private:
    FakeServices* fake_;
    std::unique_ptr<CoreServices> previous_;
};

} // namespace ui
