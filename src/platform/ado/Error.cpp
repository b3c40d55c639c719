/*
 * Keeps the message both as runtime_error's text and as a QString.
 */
#include "platform/ado/Error.h"

namespace ado {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString())
    , message_(message)
{
}

} // namespace ado
