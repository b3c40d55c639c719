/*
 * Gives tests a Services that answers from scripts and records each call it gets.
 * FakeServicesScope installs it for one block and puts the previous services back afterwards.
 * Message boxes and file dialogs take the front of their answer queues and fall back to defaults.
 * Pictures, and program starts when startForReal is set, go through a real DesktopServices.
 */
#include "platform/ui/FakeServices.h"

#include "platform/ui/DesktopServices.h"

#include <QCoreApplication>

namespace ui {

int FakeServices::MsgBox(const QString& prompt, int style, const QString& title)
{
    // The message is recorded before the hook runs, so onMessage already sees it.
    messages.push_back({prompt, style, title});
    if (onMessage)
        onMessage();
    if (!answers.empty()) {
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return (style & 0x7) == vbOKOnly ? vbOK : defaultAnswer;
}

std::optional<QString> FakeServices::ShowOpenDialog(const FileDialogOptions& options, QWidget*)
{
    fileDialogs.push_back(options);
    if (fileAnswers.empty())
        return std::nullopt;
    std::optional<QString> answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

void FakeServices::SetScreenMousePointer(int pointer)
{
    screenPointer_ = pointer;
    screenPointers.push_back(pointer);
}

void FakeServices::SetWindowMousePointer(QWidget* window, int pointer)
{
    windowPointers.emplace_back(window, pointer);
}

void FakeServices::DoEvents()
{
    ++doEventsCount;
    if (onDoEvents)
        onDoEvents();
}

void FakeServices::StartProgram(const QString& path)
{
    startedPrograms << path;
    if (startForReal)
        DesktopServices().StartProgram(path);
}

QPixmap FakeServices::LoadPicture(const QString& path)
{
    return DesktopServices().LoadPicture(path);
}

QStringList FakeServices::prompts() const
{
    QStringList out;
    for (const Message& m : messages)
        out << m.prompt;
    return out;
}

FakeServicesScope::FakeServicesScope()
{
    auto fake = std::make_unique<FakeServices>();
    fake->appPath = QCoreApplication::applicationDirPath();
    fake_ = fake.get();
    // fake_ is a raw pointer kept for operator* and operator->, while the services slot owns the
    // fake. The destructor's setServices returns the fake, which is then dropped.
    previous_ = setServices(std::move(fake));
}

FakeServicesScope::~FakeServicesScope()
{
    setServices(std::move(previous_));
}

} // namespace ui
