#pragma once

#include <QString>

// "1 riga", "2 righe": a count and the words that agree with it, in the same
// number.
inline QString Counted(qint64 n, const char* one, const char* many)
{
    return QString::number(n) + u' ' + QString::fromUtf8(n == 1 ? one : many);
}
