#pragma once

#include "explorers/prototypes/PrototypeExplorerWindow.h"

#include <QStringList>

// "Tree Generic": a two-level menu of subjects and actions over the list;
// "Visualizza" under "Prezzi" lists the price-list headers and adds each as a
// node whose selection lists its articles. The pattern's controls go by this
// window's own names.
class FormTreeGeneric : public PrototypeExplorerWindow
{
    Q_OBJECT
public:
    explicit FormTreeGeneric(QWidget* parent = nullptr);

    grid::FlexGridView*& leftTree;
    grid::FlexGridView*& rightList;
    QLabel*& lblRight;

    // ---- public procedures
    void InitControlli();
    void InitRightListCampi();
    void InitLeftTreeFirstLevel(const QStringList& Livello1, std::int16_t nArray);
    void ExpandRow(std::int32_t r, std::int16_t nArray, const QStringList& Livello2);

    // ---- handlers
    void Form_Load();
    void leftTree_BeforeCollapse(int Row, int State, bool& Cancel);
    void leftTree_RowChanged();

    // The pattern's procedures under this window's names.
    void ExpandRow(std::int32_t r) override;
    void InitControls() override { InitControlli(); }
    void ShowFirstLevel() override;

    // The pattern's count, and the selected node's text over the list.
    void ShowObjectCount(std::int32_t n) override;

private:
    void ShowRightList();
    bool layoutRefreshesDetail() const override { return false; }
    // Removes the third-level nodes already listed under row r.
    void removeChildren(int r);
};
