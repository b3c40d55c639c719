/*
 * Implements the whole Services interface on Qt Widgets. MsgBox turns the style number's icon bits
 * and button bits into a QMessageBox, keeps the box within the screen through
 * ScreenBoundMessageBox, and turns the clicked button back into a MsgBoxResult. ShowOpenDialog
 * uses MsgBox for its overwrite and create questions. SetScreenMousePointer keeps at most one
 * override cursor of its own, which MsgBox covers with an arrow while a box is up. Failures to
 * start a program or to read a picture are thrown as ui::Error with an Italian message.
 */
#include "platform/ui/DesktopServices.h"

#include "platform/ui/MessageText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QImageReader>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace ui {
namespace {

// A message box never larger than the screen it shows on: its text is cut to
// fit before it shows, and should the box still come out larger (a long
// caption, large buttons), it is held to the screen with its buttons in reach.
class ScreenBoundMessageBox : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

    // Uses the available area of the screen the widget is on, or of the primary screen when there
    // is no widget; when there is no screen at all, an 800 x 600 rectangle at the origin is used.
    static QRect screenArea(const QWidget* near)
    {
        const QScreen* screen = near ? near->screen() : QGuiApplication::primaryScreen();
        return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    }

    // The room is measured against the parent's screen. On a 1920 x 1080 area it is min(960, 500)
    // - 80 = 420 pixels wide and 1080 - 220 = 860 pixels high.
    void setBoundedText(const QString& prompt)
    {
        const QRect area = screenArea(parentWidget());
        // Room for the text beside the icon, above the buttons and under the
        // title bar; the box wraps text at half the screen's width at most.
        const QSize room(std::min(area.width() / 2, 500) - 80, area.height() - 220);
        // Plain text means the characters that FitMessageText measured and cut are shown as they
        // are, and none of them is read as markup.
        setTextFormat(Qt::PlainText);
        setText(FitMessageText(prompt, QFontMetrics(font()), room));
    }

protected:
    // Runs after the base class has laid the box out, so width() and height() are final. The box
    // is first shrunk to the area less the window frame's border, and then its frame is moved
    // inside the area.
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        const QRect area = screenArea(this);
        const QSize frameExtra = frameGeometry().size() - size();
        const QSize most = area.size() - frameExtra;
        if (width() > most.width() || height() > most.height())
            setFixedSize(std::min(width(), most.width()), std::min(height(), most.height()));
        QRect frame = frameGeometry();
        // The upper bound is kept no smaller than the lower one, as std::clamp requires. For
        // example, a frame 600 wide at left 1500, on an area from 0 to 1919, gets an upper bound
        // of 1320 and moves to 1320.
        frame.moveLeft(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
        move(frame.topLeft());
    }
};

} // namespace

int DesktopServices::MsgBox(const QString& prompt, int style, const QString& title)
{
    ScreenBoundMessageBox box(QApplication::activeWindow());
    box.setBoundedText(prompt);
    box.setWindowTitle(title.isEmpty() ? QCoreApplication::applicationName() : title);
    // Bits 0x70 pick the icon and bits 0x7 pick the buttons. For example, vbYesNo | vbExclamation
    // is 52, which gives 48 (a Warning icon) and 4 (Yes and No buttons).
    switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int result;
    };
    std::vector<Choice> choices;
    switch (style & 0x7) {
    case vbOKCancel: choices = {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}}; break;
    case vbAbortRetryIgnore:
        choices = {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
        break;
    case vbYesNoCancel:
        choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
        break;
    case vbYesNo: choices = {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}}; break;
    case vbRetryCancel: choices = {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}; break;
    default: choices = {{QMessageBox::Ok, vbOK}}; break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice& c : choices)
        buttons |= c.button;
    box.setStandardButtons(buttons);
    // The title bar is only as wide as the box: a short prompt under a long
    // caption would show the caption cut. Room for the caption in bold, the
    // window icon and the title-bar buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        QFont bold = box.font();
        bold.setBold(true);
        const int needed = QFontMetrics(bold).horizontalAdvance(box.windowTitle()) + 120;
        // Adds an empty row spanning every column, as wide as the caption needs; this widens the
        // grid and so widens the box.
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    // The wait pointer must not hide the question from the user.
    const bool waiting = QApplication::overrideCursor() != nullptr;
    if (waiting)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto clicked = static_cast<QMessageBox::StandardButton>(box.exec());
    if (waiting)
        QApplication::restoreOverrideCursor();
    for (const Choice& c : choices)
        if (c.button == clicked)
            return c.result;
    // Closed with Escape or the close box: the cancelling answer.
    return choices.size() > 1 ? choices.back().result : vbOK;
}

// Reads the string as description|pattern pairs: "Excel Files|*.xls;*.xlsx" becomes "Excel Files
// (*.xls *.xlsx)", and the pairs are joined with ";;". A description that already holds "(" is
// kept as it is, and a last part without a partner is dropped.
QString toQtNameFilter(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        QString description = parts[i];
        if (!description.contains(u'('))
            description += QStringLiteral(" (%1)").arg(patterns);
        filters << description;
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> DesktopServices::ShowOpenDialog(const FileDialogOptions& options, QWidget* parent)
{
    QFileDialog dialog(parent, options.DialogTitle, options.InitDir, toQtNameFilter(options.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The file may not exist yet: it is the name the export will write.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!options.FileName.isEmpty())
        dialog.selectFile(options.FileName);
    // Each declined question loops back and shows the same dialog again; cancelling the dialog
    // ends the loop with nullopt.
    while (dialog.exec() == QDialog::Accepted) {
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty() || files.front().isEmpty())
            return std::nullopt;
        const QString chosen = files.front();
        const QFileInfo info(chosen);
        // An existing file is asked about only under cdlOFNOverwritePrompt, and a missing file
        // only under cdlOFNCreatePrompt. With neither flag, the path is returned at once.
        if (info.exists() && (options.Flags & cdlOFNOverwritePrompt)) {
            if (MsgBox(QStringLiteral("%1 esiste già.\nSostituirlo?").arg(info.fileName()),
                       vbYesNo | vbExclamation, options.DialogTitle) != vbYes)
                continue;
        } else if (!info.exists() && (options.Flags & cdlOFNCreatePrompt)) {
            if (MsgBox(QStringLiteral("%1 non esiste.\nCrearlo?").arg(info.fileName()),
                       vbYesNo | vbQuestion, options.DialogTitle) != vbYes)
                continue;
        }
        return chosen;
    }
    return std::nullopt;
}

void DesktopServices::SetScreenMousePointer(int pointer)
{
    // Setting the same value twice does nothing. Any other change first removes this object's own
    // override cursor. It then pushes a wait cursor for vbHourglass or an arrow for any other
    // value except vbDefault, which pushes nothing.
    if (pointer == screenPointer_)
        return;
    if (screenPointer_ != vbDefault)
        QApplication::restoreOverrideCursor();
    screenPointer_ = pointer;
    if (pointer == vbHourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (pointer != vbDefault)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
}

void DesktopServices::SetWindowMousePointer(QWidget* window, int pointer)
{
    if (!window)
        return;
    if (pointer == vbHourglass)
        window->setCursor(Qt::WaitCursor);
    else
        window->unsetCursor();
}

void DesktopServices::DoEvents()
{
    QCoreApplication::processEvents();
}

void DesktopServices::StartProgram(const QString& path)
{
    const QFileInfo info(path);
    // The checks run in turn so that the message can tell a missing file from one that cannot run.
    if (!info.exists())
        throw Error(QStringLiteral("Impossibile avviare il programma \"%1\": file non trovato.").arg(path));
    if (!info.isFile() || !info.isExecutable())
        throw Error(QStringLiteral("Impossibile avviare il programma \"%1\": il file non è eseguibile.").arg(path));
    QProcess process;
    process.setProgram(path);
    process.setWorkingDirectory(info.absolutePath());
    if (!process.startDetached())
        throw Error(QStringLiteral("Impossibile avviare il programma \"%1\": %2").arg(path, process.errorString()));
}

QPixmap DesktopServices::LoadPicture(const QString& path)
{
    if (!QFileInfo::exists(path))
        throw Error(QStringLiteral("File non trovato: \"%1\".").arg(path));
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        throw Error(QStringLiteral("Immagine non valida \"%1\": %2").arg(path, reader.errorString()));
    return QPixmap::fromImage(image);
}

double DesktopServices::TwipsPerPixelX() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // There are 1440 twips per inch, so at 96 logical dots per inch a pixel is 15 twips, and at
    // 120 it is 12. A missing screen or a non-positive reading counts as 96.
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

double DesktopServices::TwipsPerPixelY() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return 1440.0 / (dpi > 0 ? dpi : 96.0);
}

QString DesktopServices::AppPath() const
{
    return QCoreApplication::applicationDirPath();
}

QString DesktopServices::ExeName() const
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

} // namespace ui
