/*
 * Converts between Windows-1252 bytes and QString, one UTF-16 unit for each byte and one byte for
 * each unit. Bytes below 0x80 and from 0xA0 keep their own value; only 0x80-0x9F goes through
 * kHigh, whose zero entries let those bytes come back as the same-numbered C1 control, so reading
 * and writing round-trip.
 */
#include "platform/codec/Windows1252.h"

#include <array>

namespace codec {
namespace {

// 0x80-0x9F; 0 marks the five bytes the code page leaves undefined, which we
// pass through as the C1 control of the same number so nothing is lost.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

QString fromWindows1252(std::string_view bytes)
{
    // Sized to the byte count, since every byte yields exactly one character.
    QString out(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    for (unsigned char c : bytes) {
        char16_t u = c;
        if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0)
            u = kHigh[c - 0x80];
        *dst++ = QChar(u);
    }
    return out;
}

QByteArray toWindows1252(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char* dst = out.data();
    for (QChar qc : text) {
        const char16_t u = qc.unicode();
        unsigned char b = '?';
        // Below 0x80 and U+00A0-U+00FF are the same number as a byte, as in Latin-1.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = static_cast<unsigned char>(u);
        } else if (u >= 0x80 && u <= 0x9F) {
            // A C1 control with a zero entry is its own byte; one whose byte means another
            // character stays '?'.
            if (kHigh[u - 0x80] == 0)
                b = static_cast<unsigned char>(u);
        } else {
            // A linear search of the 32 entries; a character found nowhere keeps '?'.
            for (int i = 0; i < 32; ++i)
                if (kHigh[i] == u) {
                    b = static_cast<unsigned char>(0x80 + i);
                    break;
                }
        }
        *dst++ = static_cast<char>(b);
    }
    return out;
}

} // namespace codec
