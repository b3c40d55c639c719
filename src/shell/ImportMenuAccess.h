#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
namespace grid {
class FlexGrid;
}

// How the hidden import menus reach the import window. The shell may not
// know the import window's class, so the import layer hands over, when it
// registers its window, the few members those menus use and where its file
// list keeps the cells they read.
namespace importmenu {

enum class FileKind { DiscountFamilies, StatisticalFamilies, PriceList };

// How the import of one file ended, as the menus say it: message is why it
// failed, or why it is not known whether it loaded (its commit went
// unanswered).
struct FileImport {
    enum class Result { Imported, Declined, Failed, InDoubt };
    Result result = Result::Imported;
    QString message;
};

// The files of one run of imports, each counted as it ends, and what the
// run says at its end.
class ImportRun
{
public:
    void Add(const FileImport& outcome, const QString& fileName);
    // Success when no file failed or is in doubt; otherwise the failed files
    // with their reasons, the files in doubt, then the files that did load,
    // so that none of them is taken for lost. What was imported stays
    // imported: it is said first, and only then listFailure, when the file
    // list could not be read again after the run.
    void Report(const QString& listFailure) const;

private:
    QStringList failures_;
    QStringList inDoubt_;
    QStringList imported_;
};

// What is said, after a command's own outcome, when the file list could not
// be read again; nothing when failure is empty.
void ReportListNotRefreshed(const QString& failure);

struct ImportWindowAccess {
    // Columns of the import window's file lists.
    int fileNameColumn = 0;
    int sizeColumn = 0;
    int loadedColumn = 0;
    int tickColumn = 0;
    // The index of the window's current tab (tIndex).
    std::function<int(QWidget* importWindow)> currentTab;
    // The file list of a tab; nullptr for a tab without one.
    std::function<grid::FlexGrid*(QWidget* importWindow, int tab)> list;
    // Imports one file of the import folder.
    std::function<FileImport(QWidget* importWindow, FileKind kind, const QString& fileName, bool loaded, double size)>
        importFile;
    // Lists the tab's files again (InitializeList).
    std::function<void(QWidget* importWindow, int tab)> initializeList;
};

void SetImportWindowAccess(ImportWindowAccess access);
// nullptr until the import layer registered its window.
const ImportWindowAccess* ImportWindowAccessOrNull();

} // namespace importmenu
