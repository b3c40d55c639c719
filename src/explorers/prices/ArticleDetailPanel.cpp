/*
 * Turns the list's selected row into a shown article and switches between the two detail pages.
 * ShowArticle reads the key stored on the selected row, looks the article up once, and hands the
 * result to the pages. ShowSelectedTabPage lays the chosen page over the strip's client area and
 * hides the other one.
 */
#include "explorers/prices/ArticleDetailPanel.h"

#include "explorers/prices/ArticleDetailQuery.h"
#include "explorers/prices/ArticleKey.h"
#include "platform/grid/FlexGrid.h"
#include "platform/ui/Services.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"

#include <QFrame>

ArticleDetailPanel::ArticleDetailPanel(ui::TabStrip* tabStrip, QWidget* page0, QWidget* page1, QLabel* lblDescArt,
                                       QLabel* pictureMy)
    : tabStrip_(tabStrip)
    , pageWidgets_{page0, page1}
    , pages_(new ArticleDetailPages(page0, page1, lblDescArt, pictureMy))
{
}

void ArticleDetailPanel::ShowArticle(const grid::FlexGrid& list, const QString& caption)
{
    // The key is on the article's own row, so it is right after any sort.
    std::optional<ArticleDetail> article;
    // A row without a key and a key whose article no longer exists both leave article empty.
    if (const std::optional<ArticleKey> key = ArticleKey::OfRow(list, list.RowSel()))
        article = ArticleDetailQuery::Find(key->IdListino, key->ID);
    if (!article) {
        ui::services().MsgBox(QStringLiteral("Non ci sono valori"), ui::vbCritical, caption);
        return;
    }
    pages_->Show(*article, ImageFolder);
}

void ArticleDetailPanel::ShowSelectedTabPage()
{
    const int i = tabStrip_->SelectedIndex();
    // Tab index 1 shows page 0 and index 2 shows page 1; any other index leaves both pages as they
    // are.
    if (i < 1 || i > 2)
        return;
    QWidget* page = pageWidgets_[i - 1];
    // The pages are siblings of the strip, not its children, so raise keeps the chosen one drawn
    // above it.
    page->raise();
    if (auto* frame = qobject_cast<QFrame*>(page))
        frame->setFrameShape(QFrame::NoFrame);
    ui::twips::Move(page, tabStrip_->ClientLeft(), tabStrip_->ClientTop(), tabStrip_->ClientWidth(),
                    tabStrip_->ClientHeight());
    for (int j = 0; j < 2; ++j)
        pageWidgets_[j]->setVisible(j == i - 1);
}
