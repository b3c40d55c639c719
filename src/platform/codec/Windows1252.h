#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

// Exchange files, settings and spreadsheet exports are single-byte Windows-1252
// text. Qt has no codec for it (Latin-1 differs in 0x80-0x9F, where the euro
// sign lives), so we carry the table ourselves.
namespace codec {

QString fromWindows1252(std::string_view bytes);
inline QString fromWindows1252(const QByteArray& bytes)
{
    return fromWindows1252(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// Characters without a Windows-1252 byte become '?', as the ANSI functions do.
QByteArray toWindows1252(const QString& text);

} // namespace codec
