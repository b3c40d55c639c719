#pragma once

#include <QString>

#include <stdexcept>

// A failure of a platform layer, carrying the words to show the user (the
// database's, the system's or our own). Each layer names its own kind.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString& message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};
