// The program's start on a machine whose language is not Italian (ctest runs
// this with the locale variables set to English): Qt's own dialogs speak
// Italian, their dates, sizes and file types included.
#include "platform/ui/DesktopServices.h"
#include "platform/ui/QtTranslations.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The locale setting the machine gave the test, before the program's start.
QByteArray machineLcAll;
bool machineLcAllSet = false;

TEST(ItalianStartup, TheMachinesLanguageIsEnglishYetQtsLocalesAreItalian)
{
    EXPECT_EQ(QLocale::system().language(), QLocale::Italian);
    EXPECT_EQ(QLocale().language(), QLocale::Italian);
    EXPECT_EQ(QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat), "05/03/26");

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "Annulla");
}

TEST(ItalianStartup, TheFileDialogShowsDatesSizesAndTypesInItalian)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkdir("cartella"));
    QFile file(folder.filePath("listino.xls"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(123456, 'x'));
    const QDateTime modified(QDate(2026, 3, 5), QTime(14, 7));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    // What the export's dialog shows in its detail view, row by row:
    // name, size, type, date.
    QMap<QString, QStringList> rows;
    QElapsedTimer waited;
    waited.start();
    std::function<void()> look = [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* view = dialog ? dialog->findChild<QTreeView*>() : nullptr;
        if (view) {
            const QAbstractItemModel* model = view->model();
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r) {
                QStringList cells;
                for (int c = 0; c < 4; ++c)
                    cells << model->index(r, c, root).data().toString();
                rows[cells.front()] = cells;
            }
        }
        if (dialog && (rows.size() >= 2 || waited.elapsed() > 10000))
            dialog->reject();
        else
            QTimer::singleShot(20, look);
    };
    QTimer::singleShot(0, look);
    ui::FileDialogOptions options;
    options.DialogTitle = QStringLiteral("Percorso Salvataggio Excel:");
    options.Filter = QStringLiteral("Excel Files (*.xls)|*.xls");
    options.InitDir = folder.path();
    EXPECT_FALSE(ui::DesktopServices().ShowOpenDialog(options, nullptr).has_value());

    ASSERT_TRUE(rows.contains("cartella")) << rows.keys().join(", ").toStdString();
    ASSERT_TRUE(rows.contains("listino.xls")) << rows.keys().join(", ").toStdString();
    EXPECT_EQ(rows["cartella"][2], "Cartella");
    EXPECT_EQ(rows["listino.xls"][1], "120,56 KiB");
    EXPECT_EQ(rows["listino.xls"][3], "05/03/26 14:07");
}

// A program started from this one gets the machine's language, not the
// Italian this one reads its locale in.
TEST(ItalianStartup, AProgramStartedFromItKeepsTheMachinesLanguage)
{
    QProcess env;
    env.start(QStringLiteral("/usr/bin/env"), {});
    ASSERT_TRUE(env.waitForFinished(10000));
    const QList<QByteArray> lines = env.readAllStandardOutput().split('\n');
    const auto lcAll = std::find_if(lines.begin(), lines.end(),
                                    [](const QByteArray& l) { return l.startsWith("LC_ALL="); });
    if (machineLcAllSet) {
        ASSERT_NE(lcAll, lines.end());
        EXPECT_EQ(lcAll->mid(7), machineLcAll);
    } else {
        EXPECT_EQ(lcAll, lines.end()) << lcAll->toStdString();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    machineLcAllSet = qEnvironmentVariableIsSet("LC_ALL");
    machineLcAll = qgetenv("LC_ALL");
    // As the program starts.
    ui::ItalianApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
