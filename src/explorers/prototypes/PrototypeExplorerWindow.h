#pragma once

#include "explorers/pattern/ExplorerWindow.h"
#include "explorers/prototypes/PrototypeQueries.h"

#include <functional>

class QFrame;
class QLineEdit;

// What the three prototype windows add to the explorer pattern: the detail
// panel PictureDettagli under the list, the pictures of the deeper tree
// levels, and one layout.
class PrototypeExplorerWindow : public ExplorerWindow
{
    Q_OBJECT
public:
    // clientWidth, clientHeight: the designed client area, in twips.
    PrototypeExplorerWindow(ExplorerTexts texts, int clientWidth, int clientHeight, QWidget* parent = nullptr);

    QFrame* PictureDettagli = nullptr;
    QLineEdit* Descrizione = nullptr;
    QLineEdit* Prezzo = nullptr;
    QLineEdit* Cippa = nullptr;
    QPixmap imgComputer;
    QPixmap imgDrive;

    void UpdateLayout() override;
    // Shows the selected article in the detail panel.
    void RefreshDetail();

protected:
    // Fills Descrizione for the selected list row; quiet: neither an empty
    // result nor a failure is reported (the layout's own refresh).
    virtual void LoadArticleDetail(bool quiet) { (void)quiet; }
    // Whether the layout refreshes the detail panel it shows.
    virtual bool layoutRefreshesDetail() const { return true; }

    // The frame right of the tree, and the list inside it with the detail
    // panel below it.
    void placeFrame();
    void placeListWithDetail();

    // "Non ci sono valori" with the window's caption as title.
    void reportNoValues();
    // Lists the records, each through add, yielding every 25 list rows; the
    // listing ends early, with the rows so far, when the user moves the
    // tree's cursor. False when a newer fill took the list over (or the
    // window was closed): the caller stops at once.
    bool listRecords(ListFill& fill, const prototypes::Records& records,
                     const std::function<void(const prototypes::Record&)>& add);

private:
    bool refreshingInLayout_ = false;
};

// Runs `undo` when the scope is left by an exception: a failed query leaves
// painting and the pointer as they were before the procedure.
class RestoreOnFailure
{
public:
    explicit RestoreOnFailure(std::function<void()> undo);
    ~RestoreOnFailure();
    RestoreOnFailure(const RestoreOnFailure&) = delete;
    RestoreOnFailure& operator=(const RestoreOnFailure&) = delete;

private:
    std::function<void()> undo_;
    int exceptions_;
};
