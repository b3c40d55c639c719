#pragma once

#include "explorers/prices/ArticleDetail.h"

#include <cstdint>
#include <optional>

// Reads the detail of one article of ARTICOLI_TEMP by its own row key
// (IdListino and ID), with the descriptions of its discount and statistical
// family for its brand. Opens the database with OpenConnection; its values are
// bound. Throws ado::Error when the database refuses.
class ArticleDetailQuery
{
public:
    // Nothing when no such article exists (any more).
    static std::optional<ArticleDetail> Find(std::int64_t idListino, std::int64_t id);
};
