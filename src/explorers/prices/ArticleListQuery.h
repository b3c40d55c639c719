#pragma once

#include "explorers/prices/ArticleKey.h"
#include "platform/ado/Recordset.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

// The queries behind the price-list explorer's list, without any widget: a
// producer's price-list headers, the articles of a price list or of one of its
// families, and the searches. Every value travels bound, never spliced into
// the statement.
//
// An article result has the nine columns of the article list, then what the
// article's key needs (ArticleKey) in the same row, so a key can never be
// paired with another row's article.
namespace prices {

// Where a search looks.
struct SearchScope {
    enum class Kind { AllArticles, PriceList, Family };
    Kind kind = Kind::AllArticles;
    QVariant idListino;  // PriceList and Family
    QString familyCode;  // Family
};

class ArticleListQuery
{
public:
    // Position of the key's columns in an article result (IdListino, ID and
    // the Null bits); the nine list columns come before them.
    static constexpr int KeyColumn = 9;
    static constexpr int KeyColumns = 3;

    // The key of an article from its result's key columns (count of them,
    // from KeyColumn on), as the list is bound to the result.
    static ArticleKey KeyOfFields(const ado::FieldView* fields, int count);

    // familyViewMode 1: families are statistical families; any other value: discount families.
    explicit ArticleListQuery(std::int32_t familyViewMode);

    // One row of six display texts per price list of the producer, in the
    // order the lists were loaded: producer, description, number, start date
    // and last change as DD/MM/YYYY, version.
    std::vector<QStringList> HeaderRows(const QString& producerCode) const;

    // The articles of a price list, or of the family of that price list when
    // familyCode is given; open, in the order the articles were loaded.
    ado::RecordsetPtr NodeArticles(const QVariant& idListino, const std::optional<QString>& familyCode) const;

    // Whether the price list is loaded still: a tree drawn before another
    // desk replaced or deleted the list names a list that is gone, whose
    // node shows no articles.
    bool PriceListExists(const QVariant& idListino) const;

    // The articles whose description or product code matches the typed text
    // (see ado::search for what each database kind makes of it); open.
    ado::RecordsetPtr Search(const QString& typed, const SearchScope& scope) const;

    // The statement and values of the last article query (tests, the benchmark).
    const QString& lastStatement() const { return lastSql_; }
    const QVariantList& lastValues() const { return lastValues_; }

    // The statement and values NodeArticles runs, without running it.
    QString nodeArticlesStatement(const std::optional<QString>& familyCode) const;
    static QVariantList nodeArticlesValues(const QVariant& idListino, const std::optional<QString>& familyCode);

private:
    QString familyColumn() const;
    ado::RecordsetPtr open(const QString& sql, const QVariantList& values) const;

    std::int32_t familyViewMode_;
    mutable QString lastSql_;
    mutable QVariantList lastValues_;
};

} // namespace prices
