#pragma once

#include <QMetaType>

#include <cstdint>
#include <optional>
#include <type_traits>

namespace grid {
class FlexGrid;
}

// ArticleKey: which article a row of the article list shows, kept as the
// row's RowData so that a sort moves it with the row. It names the article
// by its price list and number; the brand, product code and description the
// row shows are the guard a deletion checks, so that it only deletes the
// article as the user saw it. A Null shows as an empty cell, as an empty text
// does: the key remembers which of them was Null.
//
// Small and trivially copied, so that a list of a million rows keeps its keys
// without one allocation each.
struct ArticleKey {
    enum NullColumn : std::uint8_t {
        NullMarchio = 1,
        NullProdotto = 2,
        NullDescrizione = 4,
    };

    // Whole: SQLite numbers price lists and articles past 2^31 - 1.
    std::int64_t IdListino = 0;
    std::int64_t ID = 0;
    std::uint8_t nullColumns = 0; // NullColumn bits

    // The list columns that show the guarded values.
    static constexpr int MarchioColumn = 0;
    static constexpr int ProdottoColumn = 2;
    static constexpr int DescrizioneColumn = 3;

    // The key a list row carries; nothing for a row without one (the
    // heading, a header list's rows).
    static std::optional<ArticleKey> OfRow(const grid::FlexGrid& list, int row);

    bool operator==(const ArticleKey&) const = default;
};

static_assert(sizeof(ArticleKey) <= 24 && std::is_trivially_copyable_v<ArticleKey>,
              "a QVariant keeps an ArticleKey inline only while it stays small and trivially copied");

Q_DECLARE_METATYPE(ArticleKey)
