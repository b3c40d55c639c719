/*
 * Gives an explorer's tree grid, list grid and two labels their opening look, through the grid's
 * numbered settings and Qt font and palette calls. Each function acts only on the objects it is
 * given and keeps no state. The order of the settings is part of the look: ApplyTreeLook empties
 * the tree first, puts the caller's settings right after setting 41 and, when asked, turns
 * painting back on before the last group.
 */
#include "explorers/pattern/ExplorerLook.h"

#include "platform/grid/FlexGrid.h"
#include "platform/ui/Twips.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

#include <utility>

namespace explorerlook {

void ApplyTreeLook(grid::FlexGrid& tree, QWidget* treeControl, bool redrawAfterLook,
                   const std::vector<std::pair<int, QVariant>>& afterSetting41)
{
    // The tree is emptied to zero rows before any setting, which is why ExplorerWindow::applyLook
    // holds a TreeBuild around this call.
    tree.SetCols(1);
    tree.SetRows(0);
    tree.SetFixedCols(0);
    tree.SetFixedRows(0);
    if (treeControl)
        ui::twips::SetLeft(treeControl, 50);
    tree.SetSetting(41, 0);
    // The caller's settings are applied in the order given, between setting 41 and the two
    // background settings.
    for (const auto& [id, value] : afterSetting41)
        tree.SetSetting(id, value);
    // Settings 24 and 102 take the tree's background as it is at this point.
    tree.SetSetting(24, tree.BackColor());
    tree.SetSetting(102, tree.BackColor());
    tree.SetSetting(88, true);
    // With redrawAfterLook, the settings in rest are applied with painting already back on.
    if (redrawAfterLook)
        tree.SetRedraw(2);
    const std::pair<int, QVariant> rest[] = {{108, 0}, {82, 4}, {107, 1}, {103, false}, {30, 2}, {28, true}, {110, 2}};
    for (const auto& [id, value] : rest)
        tree.SetSetting(id, value);
}

void ApplyListLook(grid::FlexGrid& list, int cols, int setting41, int setting61)
{
    list.SetCols(cols);
    // The one row left is the header row that SetFixedRows(1) fixes below; every data row is gone.
    list.SetRows(1);
    // Widths given to the list's previous layout do not carry over.
    for (int c = 0; c < cols; ++c)
        list.SetColWidth(c, -1);
    list.SetFixedCols(0);
    list.SetFixedRows(1);
    list.SetBorderStyle(0);
    // The list's background is read once, when the array is built, before any setting in it is
    // applied.
    const std::pair<int, QVariant> settings[] = {
        {41, setting41}, {24, list.BackColor()}, {102, list.BackColor()}, {88, true}, {61, setting61}, {29, 0}, {66, 1},
        {107, 1}, {111, 5}, {30, 1}, {28, true}, {66, 1}, {110, 2},
    };
    for (const auto& [id, value] : settings)
        list.SetSetting(id, value);
}

void ApplyLabelsLook(QLabel* lblDir, QLabel* lblSelection, std::uint32_t treeBackColor, int dirFontSize)
{
    QFont dirFont(QStringLiteral("Tahoma"), dirFontSize);
    dirFont.setBold(true);
    lblDir->setFont(dirFont);
    lblDir->setAutoFillBackground(true);
    QPalette pal = lblDir->palette();
    // Autofill above makes the palette's Window colour paint, so the frame shows the tree's
    // background.
    pal.setColor(QPalette::Window, grid::toQColor(treeBackColor));
    lblDir->setPalette(pal);
    lblDir->setFrameShape(QFrame::Box);
    lblDir->setLineWidth(1);
    lblDir->setText(QString());

    lblSelection->setFont(QFont(QStringLiteral("Tahoma"), 8));
    QPalette sel = lblSelection->palette();
    sel.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0xFF));
    lblSelection->setPalette(sel);
    lblSelection->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblSelection->setAutoFillBackground(false);
    // With autofill off and a translucent background, the frame lblDir behind it shows through.
    lblSelection->setAttribute(Qt::WA_TranslucentBackground);
    lblSelection->setText(QString());
}

} // namespace explorerlook
