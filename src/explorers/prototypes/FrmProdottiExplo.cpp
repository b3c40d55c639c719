/*
 * Sets up the Form1 product explorer: producers at level 1, each expanding into its price lists at
 * level 2, with a placeholder under each list. ArticleLevel 2 makes every row from level 2 down
 * list articles, keyed by the IdListino and date that the price-list node holds in RowData.
 */
#include "explorers/prototypes/FrmProdottiExplo.h"

#include "explorers/prototypes/PrototypeQueries.h"
#include "platform/ui/Services.h"
#include "shell/Globals.h"

FrmProdottiExplo::FrmProdottiExplo(QWidget* parent)
    : ProductExplorerTwin(QStringLiteral("Form1"), 10485, 7935, parent)
{
    Form_Load();
}

void FrmProdottiExplo::beforeLoad()
{
    // This is set before InitControls and ShowFirstLevel, which Form_Load runs after this.
    ArticleLevel = 2;
}

void FrmProdottiExplo::ShowFirstLevel()
{
    grid::FlexGrid& t = tree();
    startTree();
    const RestoreOnFailure restore([&t] { t.SetRedraw(2); });
    const prototypes::Records records = prototypes::DistinctProducers();
    if (records.empty()) {
        reportNoValues();
        // finishTree is skipped on this path, so redraw is restored here.
        t.SetRedraw(2);
        return;
    }
    for (const prototypes::Record& record : records) {
        const QString value = prototypes::Field(record, 0);
        addTreeNode(value, value, imgFile, 1);
        addPlaceholderNode(2);
    }
    finishTree();
}

void FrmProdottiExplo::ExpandRow(std::int32_t r)
{
    grid::FlexGrid& t = tree();
    const int level = t.RowOutlineLevel(r);
    const QString key = t.RowData(r).toString();
    if (level != 1)
        return;
    const prototypes::Records records = prototypes::HeaderRowsOfProducer(key);
    if (records.empty()) {
        reportNoValues();
        return;
    }
    int pos = r + 1;
    for (const prototypes::Record& record : records) {
        const QString date = prototypes::Field(record, 4);
        addTreeNode(date, prototypes::Field(record, 1) + u'|' + date, imgFile, 2, pos);
        // Each header takes two rows, a node and a placeholder: with r at 4 and two headers the
        // new rows are 5 to 8, with nodes at 5 and 7.
        addPlaceholderNode(3, pos + 1);
        pos += 2;
    }
    for (int i = r + 1; i < pos; ++i)
        if (t.IsSubtotal(i))
            t.SetIsCollapsed(i, grid::flexOutlineCollapsed);
    ui::services().SetWindowMousePointer(this, ui::vbDefault);
    t.SetRedraw(2);
    t.SetRow(r);
}

bool FrmProdottiExplo::listsHeaders() const
{
    return tree().RowOutlineLevel(tree().RowSel()) < ArticleLevel;
}

std::pair<QString, QString> FrmProdottiExplo::articleKeys() const
{
    return prototypes::KeysFromRowData(tree().RowData(tree().RowSel()).toString());
}
