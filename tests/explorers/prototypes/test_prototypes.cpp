/*
 * Drives the three prototype explorer windows against every database engine and checks what their
 * tree and list grids show. Each test seeds the prototype tables, or the workspace's own schema in
 * OwnSchema, and then builds a window. It then toggles or selects tree rows and reads grid texts,
 * labels, shared globals such as ListMode and the messages captured by the fake UI services. Tests
 * that set ws.ui().onDoEvents change the tree selection while a list is still being filled, and
 * clear the hook before asserting.
 */
#include "PrototypeDatabase.h"
#include "explorers/prototypes/FormTreeGeneric.h"
#include "explorers/prototypes/FrmProdottiExplo.h"
#include "explorers/prototypes/PrototypeExplorerRegistration.h"
#include "explorers/prototypes/PrototypeQueries.h"
#include "explorers/prototypes/frmExplo.h"
#include "platform/grid/FlexGridView.h"
#include "platform/ui/Services.h"
#include "shell/Globals.h"
#include "shell/Main.h"
#include "shell/Windows.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace vqtest;

namespace {

// Column 0 of every row, including the root in row 0, so an expected list starts with the root
// text and shows placeholders as empty strings.
QStringList treeTexts(const grid::FlexGrid& g)
{
    QStringList out;
    for (int r = 0; r < g.Rows(); ++r)
        out << g.TextMatrix(r, 0);
    return out;
}

// Every column of one row; row 0 is the list's caption row.
QStringList listRow(const grid::FlexGrid& g, int r)
{
    QStringList out;
    for (int c = 0; c < g.Cols(); ++c)
        out << g.TextMatrix(r, c);
    return out;
}

// Returns the first row at or after from whose column 0 equals text, or -1 when none does; passing
// from lets a test find a repeated text such as a date under a given producer.
int rowOf(const grid::FlexGrid& g, const QString& text, int from = 0)
{
    for (int r = from; r < g.Rows(); ++r)
        if (g.TextMatrix(r, 0) == text)
            return r;
    return -1;
}

void expand(grid::FlexGrid& g, int row)
{
    // A -1 from rowOf is reported as a failure instead of being passed to userToggleNode.
    ASSERT_GE(row, 0);
    g.userToggleNode(row);
}

class Prototypes : public ::testing::TestWithParam<Engine>
{
protected:
    // Each test gets a fresh workspace on the engine it is instantiated for.
    Workspace ws{GetParam()};

    void SetUp() override
    {
        // Globals are reset and reloaded before the tables are rebuilt, because the tests read
        // shared globals such as ListMode and ArticleLevel.
        ResetGlobals();
        ws.LoadGlobals();
        MakePrototypeTables(ws);
    }
    // Two producers, one with an apostrophe, three price lists, articles.
    void addCatalogue()
    {
        // Lists 8 and 9 share producer D'A, so it should appear once as a producer but twice as a
        // dated header; list 8 holds two articles, lists 7 and 9 one each.
        AddPrototypeHeader(ws, "ABC", 7, "20240101");
        AddPrototypeHeader(ws, "D'A", 8, "20230615");
        AddPrototypeHeader(ws, "D'A", 9, "20240301");
        AddPrototypeArticle(ws, 7, "ABC", "A-100", "Interruttore", "12.50");
        AddPrototypeArticle(ws, 8, "DAA", "D'100", "Presa d'angolo", "3.20");
        AddPrototypeArticle(ws, 8, "DAA", "D-200", "Spina", "1.10");
        AddPrototypeArticle(ws, 9, "DAA", "D-300", "Cavo", "0.90");
    }
    // Returned by reference so that tests can clear the captured messages between steps.
    std::vector<ui::FakeServices::Message>& messages() { return ws.ui().messages; }
};

// ---------------------------------------------------------------- twins

TEST_P(Prototypes, EmptyHeaderTableReportsOnTreeAndListAndKeepsTheRootAlone)
{
    {
        // The window lives in this block so it is destroyed before the messages are cleared and
        // the second explorer is built.
        frmExplo w;
        EXPECT_EQ(treeTexts(w.tree()), QStringList{"PRODOTTI"});
        // One report comes from the tree fill and one from the list fill, both from the empty
        // header query.
        ASSERT_EQ(messages().size(), 2u);
        for (const auto& m : messages()) {
            EXPECT_EQ(m.prompt, "Non ci sono valori");
            EXPECT_EQ(m.style, ui::vbCritical);
            EXPECT_EQ(m.title, "RudiDuravaza");
        }
        // Only the four-column caption row remains, with no data rows.
        EXPECT_EQ(listRow(w.list(), 0), (QStringList{"Marca", "Tipo", "Codice", "Data Decorrenza"}));
        EXPECT_EQ(w.list().Rows(), 1);
        EXPECT_EQ(w.tree().Redraw(), 2);
    }
    messages().clear();
    FrmProdottiExplo p;
    EXPECT_EQ(treeTexts(p.tree()), QStringList{"PRODOTTI"});
    ASSERT_EQ(messages().size(), 2u);
    // The second explorer reports under its own window title.
    EXPECT_EQ(messages()[0].title, "Form1");
    EXPECT_EQ(listRow(p.list(), 0), (QStringList{"Marca", "Tipo", "Codice", "Data Decorrenza"}));
}

TEST_P(Prototypes, TwelveHeadersGiveTwentyFourListRowsAndTheCountTwelve)
{
    for (int i = 0; i < 12; ++i)
        AddPrototypeHeader(ws, QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')), 100 + i, "20240101");
    frmExplo w;
    EXPECT_TRUE(messages().empty());
    // Each header takes two list rows, its values and a blank row: 1 caption + 12 × 2 = 25; the
    // tree likewise holds the root plus a node and a placeholder for each header.
    EXPECT_EQ(w.list().Rows(), 25);
    EXPECT_EQ(listRow(w.list(), 1), (QStringList{"P00", "LISTINO", "100", "20240101"}));
    EXPECT_EQ(listRow(w.list(), 2), (QStringList{"", "", "", ""}));
    // The count label counts headers, not list rows.
    EXPECT_EQ(w.lblSelection->text(), "12 Oggetti ");
    EXPECT_EQ(ListMode, 0);
    EXPECT_EQ(w.tree().Rows(), 1 + 24);
}

TEST_P(Prototypes, FrmExploNodesSplitIntoTheirTwoKeysAndListTheirArticles)
{
    addCatalogue();
    frmExplo w;
    w.resize(900, 600);
    grid::FlexGrid& t = w.tree();
    // Node text joins producer and date with " - "; each node is followed by an empty placeholder
    // row that marks it as expandable.
    EXPECT_EQ(treeTexts(t), (QStringList{"PRODOTTI", "ABC - 20240101", "", "D'A - 20230615", "", "D'A - 20240301", ""}));
    const QStringList drives = frmExplo::DriveKeys();
    ASSERT_FALSE(drives.isEmpty());
    // A header node's row data is the first of frmExplo::DriveKeys(), which is checked to be
    // non-empty just above.
    EXPECT_EQ(t.RowData(1).toString(), drives.front());
    EXPECT_EQ(t.RowOutlineLevel(1), 1);
    EXPECT_TRUE(t.IsSubtotal(1));
    EXPECT_EQ(prototypes::KeysFromNodeText("ABC - 20240101"), (std::pair<QString, QString>{"ABC", "20240101"}));
    // Without the separator the whole text is taken as the date and the producer is empty.
    EXPECT_EQ(prototypes::KeysFromNodeText("20240101"), (std::pair<QString, QString>{"", "20240101"}));

    // Expanding a node removes its placeholder and adds nothing.
    expand(t, 1);
    EXPECT_EQ(treeTexts(t), (QStringList{"PRODOTTI", "ABC - 20240101", "D'A - 20230615", "", "D'A - 20240301", ""}));

    // Selecting a dated node switches ListMode to 1 and lists only the articles of its price list,
    // list 8 here: caption plus two articles.
    t.SetRow(rowOf(t, "D'A - 20230615"));
    EXPECT_TRUE(messages().empty()) << messages().front().prompt.toStdString();
    EXPECT_EQ(ListMode, 1);
    grid::FlexGrid& l = w.list();
    EXPECT_EQ(listRow(l, 0), (QStringList{"Check", "Marca", "Codice", "Descrizione", "Prezzo"}));
    ASSERT_EQ(l.Rows(), 3);
    EXPECT_EQ(listRow(l, 1), (QStringList{"", "DAA", "D'100", "Presa d'angolo", "3.20"}));
    // The path label shows the node text with a leading space.
    EXPECT_EQ(w.lblDir->text(), " D'A - 20230615");
    // The cursor is put on the first article, whose detail is shown; the
    // label then follows the selection.
    EXPECT_EQ(w.lblSelection->text(), "2 Files ");
    EXPECT_EQ(l.RowSel(), 1);
    EXPECT_FALSE(w.PictureDettagli->isHidden());
    // Descrizione shows the price column of the selected article, 3.20 for D'100.
    EXPECT_EQ(w.Descrizione->text(), "3.20");

    // Going back to the root restores the header listing: four columns and 1 + 3 headers × 2 = 7
    // rows.
    t.SetRow(0);
    EXPECT_EQ(ListMode, 0);
    EXPECT_EQ(l.Cols(), 4);
    EXPECT_EQ(l.Rows(), 7);
}

TEST_P(Prototypes, FrmProdottiExploExpandsProducersIntoPriceListsWithTheirArticles)
{
    addCatalogue();
    FrmProdottiExplo w;
    // This explorer sets ArticleLevel to 2, with producers at level 1 and price lists at level 2.
    EXPECT_EQ(ArticleLevel, 2);
    grid::FlexGrid& t = w.tree();
    QStringList level1 = treeTexts(t);
    // Root, two distinct producers and a placeholder under each; D'A's two headers merge into one
    // node.
    EXPECT_EQ(level1.size(), 5);
    EXPECT_TRUE(level1.contains("ABC") && level1.contains("D'A"));
    const int da = rowOf(t, "D'A");
    // A producer node's row data is the bare producer code.
    EXPECT_EQ(t.RowData(da).toString(), "D'A");
    EXPECT_EQ(t.RowOutlineLevel(da + 1), 2);
    EXPECT_TRUE(t.IsSubtotal(da + 1));

    // Expanding D'A replaces its placeholder with one collapsed level-2 node per header date, each
    // with its own level-3 placeholder.
    expand(t, da);
    EXPECT_TRUE(messages().empty());
    ASSERT_GE(t.Rows(), da + 5);
    QStringList below;
    for (int r = da + 1; r < da + 5; ++r)
        below << t.TextMatrix(r, 0);
    EXPECT_EQ(below, (QStringList{"20230615", "", "20240301", ""}));
    for (int r = da + 1; r < da + 5; r += 2) {
        EXPECT_EQ(t.RowOutlineLevel(r), 2);
        EXPECT_EQ(t.IsCollapsed(r), grid::flexOutlineCollapsed);
        EXPECT_EQ(t.RowOutlineLevel(r + 1), 3);
    }
    // Level-2 row data joins producer and date with '|', the pair of keys for the price list.
    EXPECT_EQ(t.RowData(da + 1).toString(), "D'A|20230615");

    // A level-2 node loses its placeholder and gains nothing.
    const int rows = t.Rows();
    expand(t, da + 1);
    EXPECT_EQ(t.Rows(), rows - 1);
    EXPECT_EQ(t.TextMatrix(da + 2, 0), "20240301");

    // Level 1 lists every header row; level 2 the articles of its price list.
    t.SetRow(da);
    // Any producer lists every header, not only its own: 1 caption + 3 headers × 2 = 7 rows.
    EXPECT_EQ(ListMode, 0);
    EXPECT_EQ(w.list().Rows(), 1 + 6);
    // The date node 20230615 is list 8, so its two articles follow the caption.
    t.SetRow(da + 1);
    EXPECT_EQ(ListMode, 1);
    grid::FlexGrid& l = w.list();
    ASSERT_EQ(l.Rows(), 3);
    EXPECT_EQ(listRow(l, 2), (QStringList{"", "DAA", "D-200", "Spina", "1.10"}));
    EXPECT_TRUE(messages().empty());

    // No selection: no detail panel; selecting an article shows and fills it.
    w.resize(900, 600);
    // Layout is recomputed with no article selected, so the detail panel stays hidden until Select
    // picks row 2.
    w.UpdateLayout();
    EXPECT_TRUE(w.PictureDettagli->isHidden());
    l.Select(2, 1);
    EXPECT_FALSE(w.PictureDettagli->isHidden());
    EXPECT_EQ(w.Descrizione->text(), "1.10");
    EXPECT_EQ(w.lblSelection->text(), "2 Files ");
}

TEST_P(Prototypes, AProducerWhoseListsCannotBeReadKeepsItsPlaceholderForTheNextExpansion)
{
    addCatalogue();
    FrmProdottiExplo w;
    grid::FlexGrid& t = w.tree();
    const int abc = rowOf(t, "ABC");
    ASSERT_GE(abc, 0);
    const int rows = t.Rows();
    // Renaming the header table away makes the producer's price-list query fail.
    ws.Exec("ALTER TABLE ARTICOLI_TEMP_TES RENAME TO TES_ALTROVE");
    expand(t, abc);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Form1");
    // After the failure the placeholder stays and the producer stays collapsed, so the next toggle
    // runs the query again.
    EXPECT_EQ(t.Rows(), rows);
    EXPECT_EQ(t.TextMatrix(abc + 1, 0), "");
    EXPECT_TRUE(t.IsSubtotal(abc + 1));
    EXPECT_EQ(t.RowOutlineLevel(abc + 1), 2);
    EXPECT_EQ(t.IsCollapsed(abc), grid::flexOutlineCollapsed);

    // With the table restored, the same toggle fills in the date and adds no message.
    ws.Exec("ALTER TABLE TES_ALTROVE RENAME TO ARTICOLI_TEMP_TES");
    expand(t, abc);
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_EQ(t.TextMatrix(abc + 1, 0), "20240101");
    EXPECT_EQ(t.RowData(abc + 1).toString(), "ABC|20240101");
    EXPECT_EQ(t.IsCollapsed(abc), grid::flexOutlineExpanded);
}

TEST_P(Prototypes, ANodeChosenDuringAHeaderFillOwnsTheListAndItsCount)
{
    for (int i = 0; i < 20; ++i)
        AddPrototypeHeader(ws, QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')), 100 + i, "20240101");
    // Only list 105, which belongs to producer P05, has an article.
    AddPrototypeArticle(ws, 105, "BR", "X-1", "Morsetto", "0.40");
    FrmProdottiExplo w;
    grid::FlexGrid& t = w.tree();
    // P05 is expanded first so that its dated node exists to jump to.
    expand(t, rowOf(t, "P05"));
    t.SetRow(0);
    const int node = rowOf(t, "20240101", rowOf(t, "P05"));
    bool moved = false;
    // The first DoEvents call during the next fill moves the selection to P05's dated node; moved
    // makes it fire only once.
    ws.ui().onDoEvents = [&] {
        if (!moved) {
            moved = true;
            t.SetRow(node);
        }
    };
    // Selecting P00 starts the long header listing, during which the hook fires.
    t.SetRow(rowOf(t, "P00"));
    ws.ui().onDoEvents = nullptr;
    ASSERT_TRUE(moved);
    // The later selection wins: its single article owns the list, and the label uses the singular
    // form.
    EXPECT_EQ(ListMode, 1);
    ASSERT_EQ(w.list().Rows(), 2);
    EXPECT_EQ(w.list().TextMatrix(1, 2), "X-1");
    EXPECT_EQ(w.lblSelection->text(), "1 Oggetto ");
    EXPECT_EQ(w.list().Redraw(), 1);
}

TEST_P(Prototypes, AListThatCannotBeReadIsReportedAndTheLayoutStillFollows)
{
    addCatalogue();
    FrmProdottiExplo w;
    w.resize(900, 600);
    grid::FlexGrid& t = w.tree();
    expand(t, rowOf(t, "D'A"));
    t.SetRow(rowOf(t, "20230615"));
    w.list().Select(1, 1);
    ASSERT_FALSE(w.PictureDettagli->isHidden());
    // This is the list height while the detail panel takes its share of the window.
    const int shortList = w.fgList->height();

    // Renaming the article table makes the next price-list query fail.
    ws.Exec("ALTER TABLE ARTICOLI_TEMP RENAME TO ARTICOLI_ALTROVE");
    t.SetRow(rowOf(t, "20240301"));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].title, "Form1");
    EXPECT_TRUE(w.PictureDettagli->isHidden());
    // With the panel hidden after the failure, the layout gives the list more height.
    EXPECT_GT(w.fgList->height(), shortList);
}

TEST_P(Prototypes, AProducerWithAnEmptyCodeIsANodeNotAPlaceholder)
{
    // An empty producer code gives a node whose text is as empty as a placeholder's.
    AddPrototypeHeader(ws, "", 7, "20240101");
    AddPrototypeArticle(ws, 7, "BR", "X-1", "Morsetto", "0.40");
    FrmProdottiExplo w;
    grid::FlexGrid& t = w.tree();
    ASSERT_EQ(t.Rows(), 3);
    // Closing and opening the root leaves the node and its placeholder.
    t.userToggleNode(0);
    t.userToggleNode(0);
    ASSERT_EQ(t.Rows(), 3);
    EXPECT_EQ(t.RowOutlineLevel(1), 1);
    EXPECT_EQ(t.RowOutlineLevel(2), 2);
    // The node still opens onto its price list.
    expand(t, 1);
    EXPECT_EQ(treeTexts(t), (QStringList{"PRODOTTI", "", "20240101", ""}));
    // An empty producer still yields the '|' separator in the price-list key.
    EXPECT_EQ(t.RowData(2).toString(), "|20240101");
    EXPECT_TRUE(messages().empty());
}

TEST_P(Prototypes, CountsAreWholePastSixteenBits)
{
    // 32800 is above 32767, the largest signed 16-bit value, so the row count and the label must
    // not wrap.
    const int n = 32800;
    AddPrototypeHeader(ws, "BIG", 7, "20240101");
    // A recursive CTE inserts n articles into list 7 with codes C1 to Cn in a single statement.
    ws.Exec(QStringLiteral("INSERT INTO ARTICOLI_TEMP WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < %1) SELECT 7, 'BR', 'C' || CAST(i AS VARCHAR(10)), 'C' || CAST(i AS VARCHAR(10)), "
                           "'Articolo', 'PZ', NULL, NULL, NULL, NULL, '1.00' FROM n")
                .arg(n));
    FrmProdottiExplo w;
    grid::FlexGrid& t = w.tree();
    expand(t, rowOf(t, "BIG"));
    t.SetRow(rowOf(t, "20240101"));
    EXPECT_EQ(w.list().Rows(), n + 1);
    EXPECT_EQ(w.lblSelection->text(), QStringLiteral("%1 Oggetti ").arg(n));
}

TEST_P(Prototypes, ADetailWithoutItsArticleSaysSoOnceAndKeepsTheText)
{
    addCatalogue();
    // Field3 of D-200 no longer matches its code, so the detail for that row is not found.
    ws.Exec("UPDATE ARTICOLI_TEMP SET Field3 = 'ALTRO' WHERE Field2 = 'D-200'");
    FrmProdottiExplo w;
    grid::FlexGrid& t = w.tree();
    expand(t, rowOf(t, "D'A"));
    t.SetRow(rowOf(t, "20230615"));
    w.list().Select(1, 1);
    EXPECT_EQ(w.Descrizione->text(), "3.20");
    // The missing detail produces one message and leaves the previous price in the label.
    w.list().Select(2, 1);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].prompt, "Non ci sono valori");
    EXPECT_EQ(w.Descrizione->text(), "3.20");
    // Resizing lays the panel out again without another message.
    w.resize(800, 500);
    w.resize(700, 450);
    w.UpdateLayout();
    EXPECT_EQ(messages().size(), 1u);
}

// ---------------------------------------------------------------- generic tree

class GenericTree : public Prototypes
{
protected:
    // Created by open() rather than in SetUp, so a test can seed data before the window reads it.
    std::unique_ptr<FormTreeGeneric> w;
    void open() { w = std::make_unique<FormTreeGeneric>(); }
    grid::FlexGrid& t() { return w->tree(); }
    grid::FlexGrid& l() { return w->list(); }
    // The action row under a subject, expanding the subject first.
    int action(const QString& subject, const QString& name)
    {
        const int s = rowOf(t(), subject);
        // An empty text right below the subject is its unexpanded placeholder, so the subject is
        // toggled only then; toggling an expanded subject would collapse it.
        if (t().TextMatrix(s + 1, 0).isEmpty())
            t().userToggleNode(s);
        // The search starts after the subject, so a name shared by several subjects, such as
        // Visualizza, resolves to this subject's row.
        return rowOf(t(), name, s + 1);
    }
    // Counts the rows directly after r with a deeper outline level, which is the size of r's open
    // subtree.
    int children(int r)
    {
        int n = 0;
        for (int i = r + 1; i < t().Rows() && t().RowOutlineLevel(i) > t().RowOutlineLevel(r); ++i)
            ++n;
        return n;
    }
};

TEST_P(GenericTree, OpensWithFourCollapsedSubjectsAndExpandsThemIntoTwoActions)
{
    open();
    EXPECT_EQ(w->windowTitle(), "Tree Generic");
    // The root text keeps its leading space, and each of the four subjects is followed by its
    // placeholder.
    EXPECT_EQ(treeTexts(t()), (QStringList{" LISTINI", "Fornitori", "", "Prezzi", "", "Famiglie Statistiche", "",
                                           "Famiglie di Sconto", ""}));
    for (int r = 1; r < 9; r += 2)
        EXPECT_EQ(t().IsCollapsed(r), grid::flexOutlineCollapsed);
    EXPECT_EQ(listRow(l(), 0), (QStringList{"Data", "Tipo", "Cippa"}));
    // The list caption has three columns, and column 0 is typed as a date.
    EXPECT_EQ(l().ColDataType(0), grid::flexDTDate);

    const int prezzi = rowOf(t(), "Prezzi");
    t().userToggleNode(prezzi);
    EXPECT_EQ(t().TextMatrix(prezzi + 1, 0), "Visualizza");
    EXPECT_EQ(t().TextMatrix(prezzi + 2, 0), "Carica");
    // Action row data concatenates the action and the subject, for example Visualizza + Prezzi.
    EXPECT_EQ(t().RowData(prezzi + 1).toString(), "VisualizzaPrezzi");
    EXPECT_EQ(t().RowData(prezzi + 2).toString(), "CaricaPrezzi");
    EXPECT_EQ(t().RowOutlineLevel(prezzi + 1), 2);
    const int rows = t().Rows();
    // Toggling an action row twice leaves the row count unchanged and raises no message.
    t().userToggleNode(prezzi + 1);
    t().userToggleNode(prezzi + 1);
    EXPECT_EQ(t().Rows(), rows);
    EXPECT_TRUE(messages().empty());
}

TEST_P(GenericTree, EachCaricaAnnouncesItselfAndChangesNothingElse)
{
    open();
    // The expected prompt for each subject's Carica action, written exactly as the window shows
    // it.
    const std::pair<QString, QString> cases[] = {
        {"Fornitori", "Carica Fornitori"},
        {"Prezzi", "Carica Prezzi"},
        {"Famiglie Statistiche", "Carica Famiglie Statistiche"},
        {"Famiglie di Sconto", "Carica Famiglie di Scont0"},
    };
    for (const auto& [subject, text] : cases) {
        // Cleared for each case so that every Carica is checked for exactly one message of its
        // own.
        messages().clear();
        const int rows = l().Rows();
        t().SetRow(action(subject, "Carica"));
        ASSERT_EQ(messages().size(), 1u) << subject.toStdString();
        EXPECT_EQ(messages()[0].prompt, text);
        EXPECT_EQ(messages()[0].style, ui::vbCritical);
        EXPECT_EQ(messages()[0].title, "Tree Generic");
        EXPECT_EQ(l().Rows(), rows);
    }
}

TEST_P(GenericTree, VisualizzaListsEveryHeaderOnceAsNodesAndTheNodesListTheirArticles)
{
    addCatalogue();
    open();
    // Another subject queries nothing and keeps the list.
    t().SetRow(action("Fornitori", "Visualizza"));
    // Only the caption row is listed and the count is zero; the right label shows the action name.
    EXPECT_EQ(l().Rows(), 1);
    EXPECT_EQ(w->lblSelection->text(), "0 Oggetti ");
    EXPECT_EQ(w->lblRight->text(), "Visualizza");

    const int visualizza = action("Prezzi", "Visualizza");
    t().SetRow(visualizza);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(ListMode, 0);
    // Every header, the last one included.
    ASSERT_EQ(l().Rows(), 4);
    // Here each header takes one list row, unlike in frmExplo, so three headers give four rows;
    // the last row is list 9.
    EXPECT_EQ(listRow(l(), 3), (QStringList{"D'A", "LISTINO", "9"}));
    EXPECT_EQ(w->lblSelection->text(), "3 Oggetti ");
    // Each header also becomes a level-3 node under Visualizza, with the producer as its row data.
    ASSERT_EQ(children(visualizza), 3);
    EXPECT_EQ(t().TextMatrix(visualizza + 3, 0), "D'A - 20240301");
    EXPECT_EQ(t().RowData(visualizza + 3).toString(), "D'A");
    EXPECT_EQ(t().RowOutlineLevel(visualizza + 3), 3);
    EXPECT_EQ(l().RowSel(), 1);
    EXPECT_FALSE(w->PictureDettagli->isHidden());

    // Listed again: the list grows, the nodes stay once each.
    t().SetRow(0);
    // Listing again appends three more rows (4 + 3 = 7) but adds no duplicate nodes.
    t().SetRow(visualizza);
    EXPECT_EQ(l().Rows(), 7);
    EXPECT_EQ(children(visualizza), 3);

    // A price-list node lists its articles below the rows already shown.
    t().SetRow(rowOf(t(), "D'A - 20230615"));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(ListMode, 1);
    // The two articles of list 8 are appended after the seven rows (7 + 2 = 9), and the count
    // label counts only the new rows.
    ASSERT_EQ(l().Rows(), 9);
    EXPECT_EQ(listRow(l(), 7), (QStringList{"", "DAA", "D'100"}));
    EXPECT_EQ(w->lblSelection->text(), "2 Oggetti ");
    EXPECT_EQ(w->lblRight->text(), "D'A - 20230615");
}

TEST_P(GenericTree, ARowPickedDuringAPauseOfTheHeaderListingLeavesEveryHeaderANode)
{
    for (int i = 0; i < 30; ++i)
        AddPrototypeHeader(ws, QStringLiteral("P%1").arg(i, 2, 10, QChar(u'0')), 100 + i, "20240101");
    open();
    const int visualizza = action("Prezzi", "Visualizza");
    const int prezzi = rowOf(t(), "Prezzi");
    bool moved = false;
    // On the first DoEvents of the listing, the hook selects the Prezzi subject row.
    ws.ui().onDoEvents = [&] {
        if (!moved) {
            moved = true;
            t().SetRow(prezzi);
        }
    };
    t().SetRow(visualizza);
    ws.ui().onDoEvents = nullptr;
    ASSERT_TRUE(moved);
    // The interrupted listing still adds all 30 headers as nodes, the last one at visualizza + 30.
    EXPECT_EQ(children(visualizza), 30);
    EXPECT_EQ(t().TextMatrix(visualizza + 30, 0), "P29 - 20240101");
    // The listing started for "Prezzi" owns the list and its labels.
    EXPECT_EQ(w->lblRight->text(), "Prezzi");
    EXPECT_EQ(l().Redraw(), 1);
    EXPECT_TRUE(messages().empty());
}

// ---------------------------------------------------------------- own schema

class OwnSchema : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};
    void SetUp() override
    {
        ResetGlobals();
        ws.LoadGlobals();
        // Without MakePrototypeTables the workspace keeps its own header table, with named columns
        // in place of the Field columns; one header is inserted by column name.
        ws.Exec("INSERT INTO ARTICOLI_TEMP_TES (PRODUTTORE, N_LISTINO, DECORRENZA, DESCRIZIONE) VALUES (?, ?, ?, ?)",
                {"ABC", "000001", "20240101", "LISTINO"});
    }
    // The prompt texts of every message shown so far.
    QStringList prompts() { return ws.ui().prompts(); }
};

bool namesAColumn(const QString& message, const QString& column)
{
    // Case-insensitive because an engine may report an identifier in a different case; PostgreSQL,
    // for example, folds unquoted names to lowercase.
    return message.contains(column, Qt::CaseInsensitive);
}

TEST_P(OwnSchema, ProducersExplorerSaysOnceWhichColumnIsMissingAndStillListsHeaders)
{
    FrmProdottiExplo w;
    // A single prompt for the failing producer query, naming the missing Field2 column.
    ASSERT_EQ(prompts().size(), 1) << prompts().join('|').toStdString();
    EXPECT_TRUE(namesAColumn(prompts()[0], "Field2")) << prompts()[0].toStdString();
    EXPECT_EQ(treeTexts(w.tree()), QStringList{"PRODOTTI"});
    EXPECT_EQ(w.tree().Redraw(), 2);
    // Headers are still listed: the caption plus one header over two rows.
    EXPECT_EQ(w.list().Rows(), 3);
    EXPECT_EQ(w.list().Redraw(), 1);
}

TEST_P(OwnSchema, HeaderExplorerReportsTheArticleQueryOnceAndKeepsWorking)
{
    frmExplo w;
    // Building the window raises nothing, because its header query works on this schema.
    ASSERT_TRUE(prompts().isEmpty()) << prompts().join('|').toStdString();
    EXPECT_EQ(w.tree().TextMatrix(1, 0), "ABC - 20240101");
    // Selecting the node runs the article query against the Field columns, and that query fails
    // once.
    w.tree().SetRow(1);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(namesAColumn(prompts()[0], "Field")) << prompts()[0].toStdString();
    EXPECT_EQ(w.list().Rows(), 1);
    EXPECT_EQ(w.list().Redraw(), 1);
    w.resize(700, 500);
    w.UpdateLayout();
    w.tree().SetRow(0);
    // Relaying out and reselecting bring no second prompt, and the root listing still shows the
    // header's two rows.
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_EQ(w.list().Rows(), 3);
}

TEST_P(OwnSchema, GenericTreeListsHeadersAndReportsTheArticleQueryOnce)
{
    FormTreeGeneric w;
    grid::FlexGrid& t = w.tree();
    const int prezzi = rowOf(t, "Prezzi");
    t.userToggleNode(prezzi);
    // Visualizza lists the single header without any prompt: caption plus one row.
    t.SetRow(prezzi + 1);
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join('|').toStdString();
    EXPECT_EQ(w.list().Rows(), 2);
    t.SetRow(prezzi + 2); // the price-list node listed under "Visualizza"
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_TRUE(namesAColumn(prompts()[0], "Field")) << prompts()[0].toStdString();
    EXPECT_EQ(w.list().Redraw(), 1);
    EXPECT_EQ(t.Redraw(), 2);
}

// ---------------------------------------------------------------- registry

TEST_P(OwnSchema, TheRegistryShowsThePrototypesAsTopLevelWindowsByName)
{
    // The test starts and ends with an empty registry, so other tests see no windows left
    // registered.
    windows::ResetRegistry();
    RegisterPrototypeExplorers();
    for (const char* name : {"frmExplo", "FrmProdottiExplo", "FormTreeGeneric"}) {
        QWidget* shown = windows::Show(QString::fromLatin1(name));
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_TRUE(shown->isWindow()) << name;
        EXPECT_TRUE(shown->isVisible()) << name;
        // Load returns the same window that Show opened, so each name maps to one instance.
        EXPECT_EQ(windows::Load(QString::fromLatin1(name)), shown);
    }
    windows::ResetRegistry();
}

// Each suite runs once per engine from Engines(), with test names taken from EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, Prototypes, ::testing::ValuesIn(Engines()), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, GenericTree, ::testing::ValuesIn(Engines()), EngineName);
INSTANTIATE_TEST_SUITE_P(Engines, OwnSchema, ::testing::ValuesIn(Engines()), EngineName);

} // namespace
