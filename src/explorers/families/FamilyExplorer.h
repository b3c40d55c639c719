#pragma once

#include "explorers/families/FamilyQueries.h"
#include "explorers/pattern/ExplorerWindow.h"

#include <QString>

#include <cstdint>
#include <vector>

class QPushButton;

// What sets the two family explorers apart; everything else they share.
struct FamilyWindowTraits {
    ExplorerTexts texts;
    QString table;                     // FAM_SCONTI or FAM_STATISTICHE
    bool trimProducerName = false;     // the node shows the name without trailing blanks
    bool startOnFirstProducer = false; // the tree opens on the first producer rather than the root
    bool listSetting93 = false;        // the list's setting 93 is reset with its columns
    bool highlightAfterRowChange = false;
};

// A family explorer: the producers that have families in the window's table
// on the left, the families of the chosen producer on the right with a tick
// column, and buttons to tick, delete and export them.
class FamilyExplorer : public ExplorerWindow
{
    Q_OBJECT
public:
    explicit FamilyExplorer(FamilyWindowTraits traits, QWidget* parent = nullptr);
    ~FamilyExplorer() override;

    QPushButton* cmdSelectAll = nullptr;
    QPushButton* cmdDeselectAll = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdExcel = nullptr;
    QPushButton* cmdImport = nullptr;

    // ---- public procedures of the pattern
    void ExpandRow(std::int32_t r) override;
    void InitControls() override;
    void UpdateLayout() override;
    void ShowFirstLevel() override;

    // ---- handlers
    void Form_Load();
    void fgTree_RowChanged();
    void fgList_SelectionChanged() {}
    void fgList_BeforeEdit(int Row, int Col, bool& Cancel);
    void cmdSelectAll_Click();
    void cmdDeselectAll_Click();
    void cmdDelete_Click();
    void cmdExcel_Click();
    // Only the statistical window has a popup; the discount window ignores the click.
    virtual void ShowFamilyPopupMenu(int Button, int Shift, float X, float Y);

    const families::FamilyQueries& queries() const { return queries_; }

    // Set when the window's load starts, never cleared: the tree's row
    // changes are followed from then on.
    bool IsLoaded = false;

protected:
    void ShowFamilies();
    void InitFamilyListColumns();
    void RunArticleLookup();
    void LookupArticleField();
    // What a window's layout adds while list rows are selected.
    virtual void layoutWhileRowsSelected() {}

    const FamilyWindowTraits traits_;

private:
    void wireFamilyHandlers();
    void reportListFailure(const QString& producer, const QString& reason);
    // ShowFamilies; a list that cannot be read is reported here, or, when
    // the caller says what failed itself (a rebuild after a deletion),
    // thrown to it.
    void showFamilies(bool reportFailure);

    families::FamilyQueries queries_;
};

class FrmFamScontiExplo : public FamilyExplorer
{
    Q_OBJECT
public:
    explicit FrmFamScontiExplo(QWidget* parent = nullptr);
};

class FrmFamStatisticheExplo : public FamilyExplorer
{
    Q_OBJECT
public:
    explicit FrmFamStatisticheExplo(QWidget* parent = nullptr);
    void ShowFamilyPopupMenu(int Button, int Shift, float X, float Y) override;

protected:
    void layoutWhileRowsSelected() override;
};
