#pragma once

#include "explorers/prices/ArticleDetailPages.h"

#include <QString>

class QLabel;
class QWidget;
namespace grid {
class FlexGrid;
}
namespace ui {
class TabStrip;
}

// The price-list explorer's detail panel: the tab strip, its two pages and
// what they show of the list's selected article. The window owns the
// controls and places the strip; the panel fills them.
class ArticleDetailPanel
{
public:
    ArticleDetailPanel(ui::TabStrip* tabStrip, QWidget* page0, QWidget* page1, QLabel* lblDescArt,
                       QLabel* pictureMy);

    // ShowArticleDetail: the article whose key the list's RowSel row carries.
    // When there is none (the heading row, a header list, an article deleted
    // meanwhile) "Non ci sono valori" is said under the window's caption and
    // the panel keeps what it showed. A database failure is thrown.
    void ShowArticle(const grid::FlexGrid& list, const QString& caption);

    // ShowSelectedTabPage: the chosen tab's page over the strip's whole
    // client area, the other page hidden.
    void ShowSelectedTabPage();

    ArticleDetailPages& pages() { return *pages_; }

private:
    ui::TabStrip* tabStrip_;
    QWidget* pageWidgets_[2];
    ArticleDetailPages* pages_;
};
