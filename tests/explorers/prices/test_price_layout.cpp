// The price-list explorer's look and layout, and its opening from the main
// window.
#include "PriceExplorerFixture.h"

#include "explorers/prices/ArticleDetailPanel.h"

#include "explorers/prices/PriceExplorerRegistration.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/TabStrip.h"
#include "platform/ui/Twips.h"
#include "shell/Globals.h"
#include "shell/Main.h"
#include "shell/Windows.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>

using namespace vqtest;
namespace tw = ui::twips;

namespace {

struct Box {
    int left, top, width, height;
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << '(' << b.left << ", " << b.top << ", " << b.width << ", " << b.height << ')';
}
Box box(const QWidget* w)
{
    return {tw::Left(w), tw::Top(w), tw::Width(w), tw::Height(w)};
}

class PriceLayout : public PriceExplorerTest
{
protected:
    int familyRow = -1;

    // One producer, one price list with a family of two articles; the window
    // 1000 x 600 pixels, 15 twips each: W = 15000, H = 9000, p = 30.
    void arrange()
    {
        producer("ABC", "Alfa");
        const qlonglong id = priceList("ABC");
        family("FAM_SCONTI", "ABC", "S1", "Uno");
        for (const char* product : {"A1", "A2"}) {
            Article a;
            a.product = QString::fromLatin1(product);
            a.description = QStringLiteral("Articolo ") + a.product;
            a.discountFamily = QStringLiteral("S1");
            article(id, a);
        }
        open();
        familyRow = treeRow(QStringLiteral("Uno"));
    }
    void expectButtonRow(int top, int width)
    {
        int left = width - 1345 - 100;
        for (QPushButton* b : {w->cmdDelete, w->cmdSelectAll, w->cmdDeselectAll, w->cmdImport, w->cmdExcel}) {
            EXPECT_EQ(box(b), (Box{left, top, 1345, 395})) << b->objectName().toStdString();
            left -= 1445;
        }
    }
    bool shown(const QWidget* c) { return !c->isHidden(); }
};

TEST_P(PriceLayout, LookOfTheGridsAndLabels)
{
    arrange();
    grid::FlexGrid& t = tree();
    EXPECT_EQ(t.Cols(), 1);
    EXPECT_EQ(t.FixedRows(), 0);
    EXPECT_EQ(t.FixedCols(), 0);
    EXPECT_EQ(t.Setting(82).toInt(), 4);
    EXPECT_EQ(t.Setting(30).toInt(), 2);
    EXPECT_EQ(list().FixedRows(), 1);
    EXPECT_EQ(list().BorderStyle(), 0);
    EXPECT_EQ(w->lblDir->font().family(), "Tahoma");
    EXPECT_TRUE(w->lblDir->font().bold());
    EXPECT_EQ(w->lblDir->font().pointSize(), 10);
    EXPECT_EQ(w->lblSelection->font().pointSize(), 8);
    EXPECT_EQ(w->lblSelection->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(w->cmdSelectAll->text(), "&Seleziona tutto");
    EXPECT_EQ(w->cmdDeselectAll->text(), "&Deseleziona tutto");
    EXPECT_EQ(w->cmdDelete->text(), "&Elimina");
    EXPECT_EQ(w->cmdImport->text(), "&Importa");
    EXPECT_EQ(w->cmdExcel->text(), "Esporta E&xcel");
    ASSERT_EQ(w->TabStrip1->TabCount(), 2);
    EXPECT_EQ(w->TabStrip1->TabCaption(1), "Informazioni principali");
    EXPECT_EQ(w->TabStrip1->TabCaption(2), "Altre Informazioni");
    EXPECT_EQ(w->PictureMy->parentWidget(), w->PDettagli[0]);
    EXPECT_EQ(w->LblDescArt->parentWidget(), w->PDettagli[0]);
    EXPECT_FALSE(w->isBusy());
}

TEST_P(PriceLayout, PlainArrangementForAGivenWindowSize)
{
    arrange();
    ASSERT_EQ(tw::ScaleWidth(w.get()), 15000);
    ASSERT_EQ(tw::ScaleHeight(w.get()), 9000);
    w->UpdateLayout();
    EXPECT_EQ(box(w->fgTree), (Box{50, 600, 4000, 8300}));
    EXPECT_EQ(box(w->TxtCerca), (Box{900, 105, 3050, 315}));
    EXPECT_EQ(box(w->lblDir), (Box{4100, 105, 10850, 8185}));
    EXPECT_EQ(box(w->fgList), (Box{4130, 705, 10790, 7555}));
    EXPECT_EQ(box(w->lblSelection), (Box{4130, 390, 10790, 315}));
    EXPECT_EQ(box(w->picDrag), (Box{4050, 0, 50, 9000}));
    EXPECT_EQ(w->picDrag->cursor().shape(), Qt::SizeHorCursor);
    expectButtonRow(8390, 15000);
    EXPECT_FALSE(shown(w->TabStrip1));
    EXPECT_FALSE(shown(w->PDettagli[0]));
    EXPECT_FALSE(shown(w->PDettagli[1]));

    // Another size: the buttons stay 100 twips under the frame, right-aligned.
    w->resize(1200, 700);
    w->UpdateLayout();
    EXPECT_EQ(box(w->fgTree), (Box{50, 600, 4000, 10500 - 700}));
    EXPECT_EQ(box(w->lblDir), (Box{4100, 105, 18000 - 4150, 9800 + 420 + 60 - 595}));
    expectButtonRow(105 + 9685 + 100, 18000);

    // A dragged splitter: the tree takes the drop's X as its width.
    w->fgTree_DragDrop(nullptr, 3000, 0);
    EXPECT_EQ(tw::Width(w->fgTree), 3000);
    EXPECT_EQ(tw::Left(w->lblDir), 3100);
    EXPECT_EQ(tw::Width(w->TxtCerca), 3000 - 50 - 900);
}

TEST_P(PriceLayout, DetailArrangementWhenAnArticleIsSelected)
{
    arrange();
    select(familyRow);
    w->UpdateLayout();
    ASSERT_EQ(list().Rows(), 3);
    list().userMouseDown(1, 2, grid::vbLeftButton, 0, 10, 10);
    // The selection handler: the list shortened by the tab strip, the strip
    // under it with its width, visible.
    EXPECT_EQ(box(w->fgList), (Box{4130, 705, 10790, 7555 - 3495}));
    EXPECT_EQ(box(w->TabStrip1), (Box{4130, 705 + 4060, 10790, 3495}));
    EXPECT_TRUE(shown(w->TabStrip1));
    EXPECT_EQ(w->lblSelection->text(), "2 Articoli ");

    // The chosen page fills the strip's client area.
    EXPECT_EQ(tw::Width(w->PDettagli[0]), w->TabStrip1->ClientWidth());
    const int page = tw::Width(w->PDettagli[0]);
    ASSERT_GT(page, 7575);

    // A layout while the row stays selected keeps the panel, and places the
    // picture at the page's right edge and the description up to it.
    w->UpdateLayout();
    EXPECT_EQ(box(w->fgList), (Box{4130, 705, 10790, 4060}));
    EXPECT_EQ(box(w->TabStrip1), (Box{4130, 4765, 10790, 3495}));
    EXPECT_TRUE(shown(w->TabStrip1));
    EXPECT_EQ(tw::Left(w->PictureMy), page - 2535);
    EXPECT_EQ(tw::Top(w->PictureMy), 180);
    EXPECT_EQ(tw::Width(w->LblDescArt), page - 2535 - 2640);
    expectButtonRow(8390, 15000);

    // The window goes no narrower than a page that holds the picture flush
    // right, well clear of 5040 twips: asked for 760 pixels, it stays wider.
    w->resize(760, 600);
    w->UpdateLayout();
    ASSERT_GT(tw::Width(w->PDettagli[0]), 7575);
    EXPECT_EQ(tw::Left(w->PictureMy), tw::Width(w->PDettagli[0]) - 2535);
    EXPECT_EQ(tw::Width(w->LblDescArt), tw::Left(w->PictureMy) - 2640);
    w->resize(1000, 600);

    // "Rimuovi Dettagli": the plain list again, the panel hidden, the
    // selection kept.
    w->mnuPopUpRemoveDetail_Click();
    EXPECT_EQ(box(w->fgList), (Box{4130, 705, 10790, 7555}));
    EXPECT_FALSE(shown(w->TabStrip1));
    EXPECT_FALSE(shown(w->PDettagli[0]));
    EXPECT_EQ(list().SelectedRows(), 1);
    EXPECT_EQ(box(w->lblSelection), (Box{4130, 390, 10790, 315}));

    // Two rows selected: the label tells the selection.
    list().userMouseDown(2, 2, grid::vbLeftButton, grid::vbCtrlMask, 10, 10); // shift would drag
    EXPECT_TRUE(w->lblSelection->text().startsWith("2 Files Selected (")) << w->lblSelection->text().toStdString();
}

TEST_P(PriceLayout, AtAPriceListTheLayoutNeitherRefreshesNorShowsThePanel)
{
    arrange();
    select(treeRow(QStringLiteral("Listino nr 000001 del 01/01/2026")));
    list().userMouseDown(1, 2, grid::vbLeftButton, 0, 10, 10);
    EXPECT_TRUE(shown(w->TabStrip1)); // the selection shows it at level 2 too
    w->mnuPopUpRemoveDetail_Click();
    EXPECT_FALSE(shown(w->TabStrip1));
    w->UpdateLayout();
    EXPECT_EQ(box(w->fgList), (Box{4130, 705, 10790, 4060})); // rows selected: the panel's arrangement
    EXPECT_FALSE(shown(w->TabStrip1));                        // but not shown at level 2
}

TEST_P(PriceLayout, AHeaderRowUnderAProducerEndsAboveTheButtons)
{
    arrange();
    w->UpdateLayout();
    select(treeRow(QStringLiteral("Alfa - ABC")));
    ASSERT_EQ(list().Rows(), 2);
    list().userMouseDown(1, 1, grid::vbLeftButton, 0, 10, 10);
    EXPECT_EQ(box(w->fgList), (Box{4130, 705, 10790, 7555 - 595}));
    EXPECT_EQ(box(w->TabStrip1), (Box{4130, 705 + 6960, 10790, 3495}));
    EXPECT_FALSE(shown(w->TabStrip1)); // moved, not shown
}

TEST_P(PriceLayout, SelectionEventsDuringAFillOrOnAnEmptyRowChangeNothing)
{
    arrange();
    w->UpdateLayout();
    const Box before = box(w->fgList);
    // A selection the grid raises while a fill is under way.
    bool once = true;
    ws.ui().onDoEvents = [&] {
        if (!once)
            return;
        once = false;
        EXPECT_TRUE(w->isBusy());
        w->fgList_SelectionChanged();
        EXPECT_EQ(box(w->fgList), before);
    };
    select(familyRow);
    ws.ui().onDoEvents = nullptr;
    EXPECT_FALSE(once);
    EXPECT_FALSE(w->isBusy());
}

// Made small, the window stops at the size where its layout holds: no control
// covers another, and the detail page shows its captions, values and picture
// side by side, each value whole.
TEST_P(PriceLayout, ASmallWindowStopsWhereNothingCoversAnything)
{
    arrange();
    ws.Exec("UPDATE FAM_SCONTI SET DESCRIZIONE = 'Morsetti e accessori - sconto extra'");
    QDir().mkpath(ws.imageFolder() + "ABC");
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(ws.imageFolder() + "ABC/A1.jpg", "JPG"));
    ImageFolder = ws.imageFolder();
    w->show();
    select(familyRow);
    list().userMouseDown(1, 2, grid::vbLeftButton, 0, 10, 10);
    ASSERT_TRUE(shown(w->TabStrip1));
    ArticleDetailPages& pages = w->detailPanel().pages();
    ASSERT_EQ(pages.LabelFamSconti->text(), "S1 Morsetti e accessori - sconto extra");
    ASSERT_FALSE(w->PictureMy->pixmap().isNull());

    const auto apart = [](const std::vector<QWidget*>& controls, const QRect& within) {
        for (size_t i = 0; i < controls.size(); ++i) {
            const QRect a = controls[i]->geometry();
            EXPECT_TRUE(within.contains(a)) << controls[i]->objectName().toStdString();
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(a.intersects(controls[j]->geometry()))
                    << controls[i]->objectName().toStdString() << " over " << controls[j]->objectName().toStdString();
        }
    };
    for (const QSize asked : {QSize(800, 560), QSize(300, 200)}) {
        SCOPED_TRACE(asked.width());
        w->resize(asked);
        QApplication::processEvents();
        EXPECT_EQ(w->size(), asked.expandedTo(w->minimumSize()));
        apart({w->fgTree, w->TxtCerca, w->cmdFilter, w->cmdFilter2, w->fgList, w->lblSelection, w->TabStrip1,
               w->cmdDelete, w->cmdSelectAll, w->cmdDeselectAll, w->cmdImport, w->cmdExcel},
              w->rect());
        EXPECT_GE(w->fgList->height(), tw::toPixelsY(1200)) << "a few list rows over the panel";

        // Page 0: every caption, value and the picture apart, inside the page;
        // each value whole on its line.
        QWidget* page = w->PDettagli[0];
        ASSERT_TRUE(shown(page));
        EXPECT_EQ(tw::Left(w->PictureMy), tw::Width(page) - 2535);
        std::vector<QWidget*> onPage;
        for (QLabel* l : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            onPage.push_back(l);
            if (l == w->PictureMy)
                continue;
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
            EXPECT_GE(l->height(), l->fontMetrics().height()) << l->text().toStdString();
        }
        apart(onPage, page->rect());
    }
}

TEST_P(PriceLayout, AClickOnAHeaderSortsTheList)
{
    arrange();
    w->show();
    select(familyRow);
    w->UpdateLayout();
    QApplication::processEvents();
    QWidget* viewport = w->fgList->viewport();
    // The product code column: 600 + 600 twips in, so at about 90 pixels.
    const QPoint header(90, 3);
    ASSERT_EQ(w->fgList->rowAt(header.y()), 0);
    ASSERT_EQ(w->fgList->colAt(header.x()), 2);
    QMouseEvent press(QEvent::MouseButtonPress, header, viewport->mapToGlobal(header), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    EXPECT_EQ(w->sortColumn(), 2);
    EXPECT_EQ(column(2), QStringList({"A1", "A2"}));
    QMouseEvent again(QEvent::MouseButtonPress, header, viewport->mapToGlobal(header), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &again);
    EXPECT_TRUE(w->sortDescending());
    EXPECT_EQ(column(2), QStringList({"A2", "A1"}));
    for (int r = 1; r < 3; ++r)
        EXPECT_EQ(ws.Scalar("SELECT PRODOTTO FROM ARTICOLI_TEMP WHERE ID = ?", {qlonglong(keyAt(r)->ID)}).toString(),
                  list().TextMatrix(r, 2));
}

TEST_P(PriceLayout, ANewListStartsAtItsLeftEdge)
{
    arrange();
    w->show();
    QScrollBar* h = w->fgList->horizontalScrollBar();
    select(familyRow);
    QApplication::processEvents();
    ASSERT_GT(h->maximum(), 0) << "nine article columns are wider than this window";
    h->setValue(h->maximum());

    // The price list's articles, then the producer's header list, each from the left.
    for (const QString& node : {QStringLiteral("Listino nr 000001 del 01/01/2026"), QStringLiteral("Alfa - ABC")}) {
        select(treeRow(node));
        QApplication::processEvents();
        EXPECT_EQ(h->value(), 0) << node.toStdString();
        h->setValue(h->maximum());
    }
}

// Windows opened one after another share their pictures: pictures made anew
// for each opening would leave entries in Qt's pixmap cache.
TEST_P(PriceLayout, PicturesAreMadeOnceWhateverTheWindowsOpened)
{
    arrange();
    const qint64 folder = w->imgFolder.cacheKey();
    const qint64 file = w->imgFile.cacheKey();
    const qint64 search = w->cmdFilter->icon().cacheKey();
    const qint64 searchWithin = w->cmdFilter2->icon().cacheKey();
    EXPECT_NE(search, searchWithin);
    w.reset();
    open();
    EXPECT_EQ(w->imgFolder.cacheKey(), folder);
    EXPECT_EQ(w->imgFile.cacheKey(), file);
    EXPECT_EQ(w->cmdFilter->icon().cacheKey(), search);
    EXPECT_EQ(w->cmdFilter2->icon().cacheKey(), searchWithin);
}

// The pages lie over the tab strip, not inside it: a page left behind when a
// layout moves the strip would cover the list's rows.
TEST_P(PriceLayout, TheShownPageFollowsTheTabStripOnAResize)
{
    arrange();
    const auto onTheStrip = [&](QWidget* page) {
        return box(page) == Box{w->TabStrip1->ClientLeft(), w->TabStrip1->ClientTop(), w->TabStrip1->ClientWidth(),
                                w->TabStrip1->ClientHeight()};
    };
    for (const QString& node : {QStringLiteral("Uno"), QStringLiteral("Listino nr 000001 del 01/01/2026")}) {
        SCOPED_TRACE(node.toStdString());
        w->resize(1000, 600);
        select(treeRow(node));
        list().userMouseDown(1, 2, grid::vbLeftButton, 0, 10, 10);
        w->TabStrip1->Select(2);
        ASSERT_TRUE(onTheStrip(w->PDettagli[1]));

        w->resize(1200, 800);
        w->UpdateLayout();
        EXPECT_TRUE(shown(w->TabStrip1));
        EXPECT_EQ(tw::Top(w->TabStrip1), tw::Top(w->fgList) + tw::Height(w->fgList));
        EXPECT_TRUE(onTheStrip(w->PDettagli[1])) << box(w->PDettagli[1]);
        EXPECT_TRUE(shown(w->PDettagli[1]));
        EXPECT_FALSE(shown(w->PDettagli[0]));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceLayout, ::testing::ValuesIn(Engines()), EngineName);

// ---------------------------------------------------------------- main window

class PriceFromMain : public PriceExplorerTest
{
};

TEST_P(PriceFromMain, ToolbarAndMenuOpenTheExplorerMaximized)
{
    producer("ABC", "Alfa");
    const qlonglong id = priceList("ABC");
    family("FAM_SCONTI", "ABC", "S1", "Uno");
    Article a;
    a.product = QStringLiteral("A1");
    a.discountFamily = QStringLiteral("S1");
    article(id, a);
    Main main;
    RegisterPriceExplorer();
    windows::Register(QStringLiteral("frmImport"), [] { return new QWidget; });
    main.mnuImpListini->trigger();
    ASSERT_NE(windows::Find(QStringLiteral("frmImport")), nullptr);

    main.Toolbar1->Click(QStringLiteral("btn_2"));
    EXPECT_EQ(windows::Find(QStringLiteral("frmImport")), nullptr);
    auto* explorer = windows::Find<FrmPrezziExplo>(QStringLiteral("FrmPrezziExplo"));
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(windows::WindowState(QStringLiteral("FrmPrezziExplo")) & Qt::WindowMaximized);
    EXPECT_EQ(main.MdiArea->subWindowList().size(), 1);
    EXPECT_EQ(explorer->windowTitle(), "Listino Prodotti - Visualizzazione per famiglie di sconto");
    for (int i = 1; i <= main.Toolbar1->Count(); ++i)
        EXPECT_EQ(main.Toolbar1->Value(main.Toolbar1->ButtonAt(i)), 0);

    // The popup item "Rimuovi Dettagli" reaches the open explorer.
    int row = -1;
    for (int r = 0; r < explorer->tree().Rows(); ++r)
        if (explorer->tree().TextMatrix(r, 0) == QStringLiteral("Uno"))
            row = r;
    ASSERT_GT(row, 0);
    explorer->tree().userMouseDown(row, 0, grid::vbLeftButton, 0, 10, 10);
    explorer->list().userMouseDown(1, 2, grid::vbLeftButton, 0, 10, 10);
    EXPECT_FALSE(explorer->TabStrip1->isHidden());
    main.mnuPopUpRemoveDetail->trigger();
    EXPECT_TRUE(explorer->TabStrip1->isHidden());

    // The menu opens the same instance again without loading it anew.
    main.VisProdotti->trigger();
    EXPECT_EQ(windows::Find<FrmPrezziExplo>(QStringLiteral("FrmPrezziExplo")), explorer);
}

TEST_P(PriceFromMain, AnEmptyExplorerClosesAgainAtOnce)
{
    Main main;
    RegisterPriceExplorer();
    main.VisProdotti->trigger();
    EXPECT_EQ(windows::Find(QStringLiteral("FrmPrezziExplo")), nullptr);
    EXPECT_TRUE(main.MdiArea->subWindowList().isEmpty());
    ASSERT_EQ(ws.ui().messages.size(), 1u);
    EXPECT_EQ(ws.ui().messages[0].prompt, "Non ci sono valori");
    EXPECT_EQ(ws.ui().messages[0].title, "Listino Prodotti");
    main.Toolbar1->Click(QStringLiteral("btn_2"));
    EXPECT_EQ(windows::Find(QStringLiteral("FrmPrezziExplo")), nullptr);
    EXPECT_EQ(ws.ui().messages.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceFromMain, ::testing::ValuesIn(Engines()), EngineName);

} // namespace
