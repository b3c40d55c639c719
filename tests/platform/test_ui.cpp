#include "platform/ui/DesktopServices.h"
#include "platform/ui/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(QtTranslations, StandardButtonsAndTheFileDialogReadInItalian)
{
    ASSERT_TRUE(ui::InstallQtTranslations()) << "Qt's Italian translations are not installed";
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QString::fromUtf8("&Sì"));
    EXPECT_EQ(box.button(QMessageBox::No)->text(), "&No");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Annulla");

    QFileDialog dialog;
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
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            width = box->width();
            box->accept();
        }
    });
    ui::DesktopServices().MsgBox(QStringLiteral("Non ci sono valori"), ui::vbCritical, title);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
}

} // namespace
