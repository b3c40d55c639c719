#pragma once

#include "platform/Failure.h"

namespace ado {

// A failure of the database layer, carrying the database's own words.
class Error : public Failure
{
public:
    using Failure::Failure;
};

} // namespace ado
