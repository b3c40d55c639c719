#include "explorers/prototypes/frmExplo.h"

#include "explorers/prototypes/PrototypeQueries.h"

#include <QDir>
#include <QFileInfo>

frmExplo::frmExplo(QWidget* parent)
    : ProductExplorerTwin(QStringLiteral("RudiDuravaza"), 9840, 6525, parent)
{
    Form_Load();
}

QStringList frmExplo::DriveKeys()
{
    QStringList keys;
    for (const QFileInfo& drive : QDir::drives()) {
        const QString root = drive.absoluteFilePath();
        if (root.size() >= 2 && root.at(1) == u':')
            keys << root.left(1) + u':';
        else
            keys << root;
    }
    return keys;
}

void frmExplo::ShowFirstLevel()
{
    grid::FlexGrid& t = tree();
    startTree();
    const RestoreOnFailure restore([&t] { t.SetRedraw(2); });
    const prototypes::Records records = prototypes::HeaderRows();
    if (records.empty()) {
        reportNoValues();
        t.SetRedraw(2);
        return;
    }
    // Beyond the last drive the nodes have no key: only the drag text reads it.
    const QStringList drives = DriveKeys();
    for (std::size_t i = 0; i < records.size(); ++i) {
        addTreeNode(prototypes::HeaderNodeText(records[i]),
                    i < std::size_t(drives.size()) ? drives.at(qsizetype(i)) : QString(), imgFile, 1);
        addPlaceholder();
    }
    finishTree();
}

void frmExplo::ExpandRow(std::int32_t)
{
}

bool frmExplo::listsHeaders() const
{
    // No current row counts as the root: the tree then holds the root alone.
    return tree().RowSel() <= 0;
}

std::pair<QString, QString> frmExplo::articleKeys() const
{
    return prototypes::KeysFromNodeText(tree().TextMatrix(tree().RowSel(), 0));
}
