#pragma once

#include "explorers/prices/ArticleKey.h"
#include "explorers/prices/FrmPrezziExplo.h"
#include "platform/grid/FlexGrid.h"
#include "support/Workspace.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const ArticleKey& k, std::ostream* os)
{
    *os << '{' << k.IdListino << ", " << k.ID << ", nulls " << int(k.nullColumns) << '}';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}

namespace vqtest {

// Arranges price lists, articles, families and producers directly in the
// database, and opens the price-list explorer on them.
class PriceExplorerTest : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};
    std::unique_ptr<FrmPrezziExplo> w;

    struct Article {
        QString brand = QStringLiteral("ABC");
        QString product;
        QString description;
        QString discountFamily;
        QString statisticFamily;
        QString ean = QStringLiteral("8001234567890");
        double wholesale = 1.5;
        double retail = 3;
        QString unit = QStringLiteral("PCE");
        QString qtyCarton = QStringLiteral("10");
    };

    void producer(const QString& code, const QVariant& name);
    // A price-list header; returns its IdListino.
    qlonglong priceList(const QString& producer, const QString& number = QStringLiteral("000001"),
                        const QString& date = QStringLiteral("20260101"), const QString& description = QStringLiteral("Listino"),
                        const QString& version = QStringLiteral("1"), const QString& lastChange = QStringLiteral("20260115"));
    // An article of the price list; returns its ID.
    qlonglong article(qlonglong idListino, const Article& a);
    // n plain articles "Articolo 1" ... in one statement.
    void manyArticles(qlonglong idListino, int n, const QString& discountFamily = QStringLiteral("F1"));
    void family(const QString& table, const QString& producer, const QString& code, const QVariant& description,
                const QString& brand = QString());

    // Opens the window with the family view mode vis, 1000 x 600 pixels.
    FrmPrezziExplo& open(int vis = 0);

    grid::FlexGrid& tree() { return w->tree(); }
    grid::FlexGrid& list() { return w->list(); }
    int treeRow(const QString& text);
    // Makes the tree row current, as a click does.
    void select(int row);
    void select(const QString& text) { select(treeRow(text)); }
    QStringList column(int col);
    QStringList treeTexts();
    // The key of an article whose shown columns are not Null.
    ArticleKey keyOf(qlonglong idListino, qlonglong id);
    // The key list row carries.
    std::optional<ArticleKey> keyAt(int row);
};

} // namespace vqtest
