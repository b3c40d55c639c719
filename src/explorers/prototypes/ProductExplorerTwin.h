#pragma once

#include "explorers/prototypes/PrototypeExplorerWindow.h"

#include <QString>

#include <utility>

// What frmExplo and FrmProdottiExplo share: a tree of price-list headers over
// a list of headers or articles, and the article detail panel. Each twin gives
// its first level, its expansion, its list-mode test and its article keys.
class ProductExplorerTwin : public PrototypeExplorerWindow
{
    Q_OBJECT
public:
    ProductExplorerTwin(const QString& caption, int clientWidth, int clientHeight, QWidget* parent = nullptr);

    void InitControls() override;

    // ---- handlers
    void Form_Load();
    void fgTree_RowChanged();
    void fgList_SelectionChanged();

    // ---- procedures
    void LoadListForTreeRow();
    void InitListColumns();

protected:
    // True when the selected tree row lists header rows, false for articles.
    virtual bool listsHeaders() const = 0;
    // The two keys of the article query for the selected tree row.
    virtual std::pair<QString, QString> articleKeys() const = 0;
    // frmExplo puts the list's cursor on its first row after each fill.
    virtual bool selectsFirstListRow() const = 0;
    // FrmProdottiExplo sets ArticleLevel before anything else.
    virtual void beforeLoad() {}

    void LoadArticleDetail(bool quiet) override;

    // Starts the tree: the root "PRODOTTI" alone, painting off.
    void startTree();
    // Ends the tree: level 1 shown collapsed, the cursor on the root.
    void finishTree();
};
