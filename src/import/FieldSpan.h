#pragma once

#include <string_view>

namespace exchange {

// Where a field lies in a record, as the layouts number it: position counted
// from 1, width in bytes.
struct FieldSpan {
    int position = 1;
    int width = 0;

    // The field's bytes; whatever lies beyond the record is left out.
    std::string_view In(std::string_view record) const
    {
        const size_t start = size_t(position - 1);
        if (start >= record.size())
            return {};
        return record.substr(start, size_t(width));
    }
};

} // namespace exchange
