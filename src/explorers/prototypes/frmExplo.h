#pragma once

#include "explorers/prototypes/ProductExplorerTwin.h"

#include <QStringList>

// "RudiDuravaza": one tree node per price-list header, with no children; the
// root lists the headers, a node lists its price list's articles.
class frmExplo : public ProductExplorerTwin
{
    Q_OBJECT
public:
    explicit frmExplo(QWidget* parent = nullptr);

    void ExpandRow(std::int32_t r) override;
    void ShowFirstLevel() override;

    // The keys of the level-1 rows, in order: this platform's drive or volume
    // roots ("C:" where the platform has drive letters, else the root path).
    static QStringList DriveKeys();

protected:
    bool listsHeaders() const override;
    std::pair<QString, QString> articleKeys() const override;
    bool selectsFirstListRow() const override { return true; }
};
