#pragma once

#include "explorers/prototypes/ProductExplorerTwin.h"

// "Form1": producers on the first level, their price lists on the second;
// rows from ArticleLevel down list their price list's articles.
class FrmProdottiExplo : public ProductExplorerTwin
{
    Q_OBJECT
public:
    explicit FrmProdottiExplo(QWidget* parent = nullptr);

    void ExpandRow(std::int32_t r) override;
    void ShowFirstLevel() override;

protected:
    bool listsHeaders() const override;
    std::pair<QString, QString> articleKeys() const override;
    bool selectsFirstListRow() const override { return false; }
    void beforeLoad() override;
};
