/*
 * Tests ExportGridToSpreadsheet, which asks for a target through the file dialog and writes a
 * FlexGrid as tab-separated rows ending in CRLF. A SQLite Workspace provides the faked user
 * interface. fileAnswers queues the dialog's replies, fileDialogs records the options each dialog
 * got, and messages records every message box. Each test starts from a three-column grid holding
 * only its header row, with the last column typed as boolean.
 */
#include "platform/grid/FlexGrid.h"
#include "shell/SpreadsheetExport.h"
#include "support/FolderWithoutNewFiles.h"
#include "support/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

// Gives a marker instead of empty bytes when the file is absent, so a missing file and an empty
// one fail differently.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class Export : public ::testing::Test
{
protected:
    Workspace ws{Engine::Sqlite, false};
    grid::FlexGrid list;

    void SetUp() override
    {
        list.SetCols(3);
        list.SetRows(1);
        list.SetTextMatrix(0, 0, "Marca");
        list.SetTextMatrix(0, 1, "Famiglia");
        list.SetTextMatrix(0, 2, "Seleziona");
        // Rows later put -1 and 0 in this boolean column, and the export must write them
        // unchanged.
        list.SetColDataType(2, grid::flexDTBoolean);
    }
    const std::vector<ui::FakeServices::Message>& messages() { return ws.ui().messages; }
};

TEST_F(Export, AsksWhereWithTheDialogSetUpAndCancelEndsSilently)
{
    ws.ui().appPath = ws.root() + "/Prog/App";
    // A nullopt answer is a cancelled dialog: the export returns false and shows no message.
    ws.ui().fileAnswers.push_back(std::nullopt);
    EXPECT_FALSE(ExportGridToSpreadsheet(list, nullptr));

    ASSERT_EQ(ws.ui().fileDialogs.size(), 1u);
    const ui::FileDialogOptions& d = ws.ui().fileDialogs[0];
    EXPECT_EQ(d.Flags, 0x2002);
    EXPECT_EQ(d.DialogTitle, "Percorso Salvataggio Excel:");
    EXPECT_EQ(d.FileName, "");
    EXPECT_EQ(d.Filter, "Excel Files (*.xls)|*.xls");
    // InitDir is the program's folder with its last part dropped and the trailing slash kept:
    // appPath root/Prog/App gives root/Prog/.
    EXPECT_EQ(d.InitDir, ws.root() + "/Prog/") << "the parent of the program's folder";
    EXPECT_TRUE(messages().empty());

    // An empty name, from a dialog closed without one, is treated like a cancel.
    ws.ui().fileAnswers.push_back(QString()); // closed without a name
    EXPECT_FALSE(ExportGridToSpreadsheet(list, nullptr));
    EXPECT_TRUE(messages().empty());
}

TEST_F(Export, WritesTheGridReplacingAnOldFileAndReportsSuccess)
{
    // AddItem takes one row as tab-separated cells.
    list.AddItem("ABC\tCavi\t-1");
    list.AddItem("ABC\tPrese\t0");
    const QString target = ws.root() + "/listino.xls";
    // The 500-byte old file is longer than the new content, so any tail left over would show in
    // the comparison.
    writeFile(target, QByteArray(500, 'z'));
    ws.ui().fileAnswers.push_back(target);

    EXPECT_TRUE(ExportGridToSpreadsheet(list, nullptr));
    EXPECT_EQ(readAll(target), "Marca\tFamiglia\tSeleziona\r\nABC\tCavi\t-1\r\nABC\tPrese\t0\r\n");
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].prompt, "Operazione terminata con successo");
    EXPECT_EQ(messages()[0].style, ui::vbOKOnly);
    EXPECT_EQ(messages()[0].title, "");
    // The old file is replaced without leaving another file whose name contains listino, hidden
    // ones included.
    EXPECT_EQ(QDir(ws.root()).entryList({"*listino*"}, QDir::Files | QDir::Hidden), QStringList({"listino.xls"}))
        << "no temporary file left behind";
}

TEST_F(Export, AnExistingFileInAFolderThatTakesNoNewFileIsWrittenInPlace)
{
    list.AddItem("ABC\tCavi\t-1");
    const QString folder = ws.root() + "/sola lettura";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/listino.xls";
    writeFile(target, QByteArray(500, 'z'));
    ws.ui().fileAnswers.push_back(target);
    {
        // While the guard lives, no file can be created in the folder, so the export must write
        // the existing file itself.
        const FolderWithoutNewFiles readOnly(ws.root(), folder);
        EXPECT_TRUE(ExportGridToSpreadsheet(list, nullptr));
    }
    EXPECT_EQ(readAll(target), "Marca\tFamiglia\tSeleziona\r\nABC\tCavi\t-1\r\n");
    EXPECT_EQ(ws.ui().prompts(), QStringList({"Operazione terminata con successo"}));
}

TEST_F(Export, HeaderOnlyGridAndANameWithoutExtension)
{
    const QString target = ws.root() + "/esporta";
    ws.ui().fileAnswers.push_back(target);
    EXPECT_TRUE(ExportGridToSpreadsheet(list, nullptr));
    EXPECT_EQ(readAll(target), "Marca\tFamiglia\tSeleziona\r\n");
    // A name without an extension is used as given; no .xls is added.
    EXPECT_FALSE(QFileInfo::exists(target + ".xls"));
}

TEST_F(Export, AnUnwritableTargetIsReportedAndNothingIsClaimed)
{
    list.AddItem("ABC\tCavi\t-1");
    const QString folder = ws.root() + "/gia una cartella.xls";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString missing = ws.root() + "/manca/listino.xls";
    // Two failures: the chosen name is a folder, and the chosen file's folder does not exist. Each
    // must give exactly one critical message that starts "Impossibile salvare il file" and names
    // the path with native separators.
    for (const QString& target : {folder, missing}) {
        ws.ui().messages.clear();
        ws.ui().fileAnswers.push_back(target);
        EXPECT_FALSE(ExportGridToSpreadsheet(list, nullptr));
        ASSERT_EQ(messages().size(), 1u) << target.toStdString();
        EXPECT_EQ(messages()[0].style, ui::vbCritical);
        EXPECT_TRUE(messages()[0].prompt.contains(QDir::toNativeSeparators(target))) << messages()[0].prompt.toStdString();
        EXPECT_TRUE(messages()[0].prompt.startsWith("Impossibile salvare il file"));
    }
    // The folder is left as it was, and the missing folder is not created.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
