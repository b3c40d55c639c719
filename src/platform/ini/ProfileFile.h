#pragma once

#include <QString>

// Reads and writes INI files the way the Windows profile functions do:
// sections and keys match without regard to letter case, blanks around keys
// and values do not count, a value in matching quotes loses them, and a write
// touches only the one line it changes (or adds).
namespace ini {

// Returns the value, or defaultValue when the file, section or key is missing.
// At most bufferSize - 1 characters are returned, as with a buffer of that size.
QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue, int bufferSize);

// Sets key=value in section, creating the file, section or key when missing;
// every other line stays byte for byte as it was. Returns false when the file
// cannot be written.
bool writeProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value);

} // namespace ini
