#pragma once

#include <QString>
#include <stdexcept>

namespace ado {

// A failure of the database layer, carrying the database's own words.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace ado
