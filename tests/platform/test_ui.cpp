/*
 * Checks the Italian user interface: Qt's own translations for the standard buttons and the file
 * dialog, and the message box shown by DesktopServices. That box must be wide enough for its
 * caption and must show a very long text cut by FitMessageText so it stays on the screen. Shown
 * boxes are modal, so each test first queues a zero-delay timer. The timer finds the active modal
 * widget, measures it and closes it, which lets the showing call return.
 */
#include "platform/ui/DesktopServices.h"
#include "platform/ui/MessageText.h"
#include "platform/ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, StandardButtonsAndTheFileDialogReadInItalian)
{
    // InstallQtTranslations reports whether the translation files were found. Without them every
    // later check would fail for that reason alone.
    ASSERT_TRUE(ui::InstallQtTranslations()) << "Qt's Italian translations are not installed";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("&Sì"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&No");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Annulla");

    QFileDialog dialog;
    // The label is looked for among the dialog's child widgets, so the dialog must be Qt's own,
    // not the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains("Cerca in:")) << labels.join(" | ").toStdString();
}

TEST(MessageBox, IsWideEnoughForItsTitle)
{
    // A short prompt under a long window caption: the title bar, as wide as
    // the box, must not cut the caption.
    const QString title = QStringLiteral("Famiglie Statistiche");
    QFont bold = QApplication::font();
    bold.setBold(true);
    int width = 0;
    // Runs once the box's event loop is running; accept closes the box so MsgBox returns.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            box->accept();
        }
    });
    ui::DesktopServices().MsgBox(QStringLiteral("Non ci sono valori"), ui::vbCritical, title);
    // The box must be wider than the caption in bold by at least 100 pixels.
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
}

TEST(MessageBox, AVeryLongMessageIsCutAndTheBoxStaysOnTheScreen)
{
    // A failed deletion that carried its whole batch statement.
    QString statement = "DELETE FROM ARTICOLI_TEMP WHERE ID IN (";
    // The statement grows three characters at a time to about 7800, far more than a 300 by 200
    // area can hold.
    while (statement.size() < 7800)
        statement += "?, ";
    const QString prompt = "Eliminazione non riuscita; nessun dato è stato eliminato:\n\neliminazione rifiutata\n("
                           + statement + ")";
    const QFontMetrics metrics(QApplication::font());
    const QSize room(300, 200);
    // The fitted text must keep its opening, end in a space and an ellipsis, and, wrapped at 300
    // pixels with breaks allowed anywhere, be no taller than 200. A short text comes back
    // unchanged.
    const QString fitted = ui::FitMessageText(prompt, metrics, room);
    EXPECT_TRUE(fitted.startsWith("Eliminazione non riuscita; nessun dato è stato eliminato:\n\neliminazione rifiutata"));
    EXPECT_TRUE(fitted.endsWith(" …"));
    EXPECT_LE(metrics.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | Qt::TextWrapAnywhere, fitted)
                  .height(),
              room.height());
    EXPECT_EQ(ui::FitMessageText("Operazione avvenuta con successo", metrics, room), "Operazione avvenuta con successo");

    // Shown, the box and its button lie within the screen.
    QRect box;
    QRect button;
    QRect screen;
    QTimer::singleShot(0, [&] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box = b->frameGeometry();
            const QAbstractButton* ok = b->buttons().value(0);
            // The button's offset inside the box plus the box's top-left corner gives its position
            // on the screen.
            button = QRect(ok->mapTo(b, QPoint(0, 0)) + b->geometry().topLeft(), ok->size());
            // availableGeometry leaves out reserved screen areas, so both rectangles must lie
            // within the area windows may use.
            screen = b->screen()->availableGeometry();
            b->accept();
        }
    });
    ui::DesktopServices().MsgBox(prompt, ui::vbCritical, QString());
    ASSERT_FALSE(screen.isEmpty());
    EXPECT_TRUE(screen.contains(box)) << box.width() << "x" << box.height() << " on " << screen.width() << "x"
                                      << screen.height();
    EXPECT_TRUE(screen.contains(button));
}

} // namespace
