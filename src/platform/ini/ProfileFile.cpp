/*
 * Reads and writes single keys of INI-style settings files by splitting the bytes into lines that
 * keep their own line ends. Each line is decoded on its own, as UTF-8 when valid or else as
 * Windows-1252, and classed as a section header or a key=value entry, matched without regard to
 * case. The writer changes or inserts a single line and rejoins all others untouched, then saves
 * through QSaveFile.
 */
#include "platform/ini/ProfileFile.h"

#include "platform/codec/Windows1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>
#include <vector>

namespace ini {
namespace {

// A settings file we did not write may be UTF-8 or ANSI; take UTF-8 when the
// bytes are valid UTF-8, else Windows-1252.
QString decode(const QByteArray& bytes)
{
    // Stateless, so each line decodes alone; hasError then reports invalid UTF-8 in just that
    // line.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return codec::fromWindows1252(bytes);
}

// Keeping each line's own ending lets a rewrite reproduce untouched lines byte for byte.
struct Line {
    QByteArray raw;    // without its line end
    QByteArray ending; // "\r\n", "\n" or empty for the last line
};

std::vector<Line> splitLines(const QByteArray& data)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        // A final newline yields no empty last line: "a\r\nb" gives "a" with CRLF and "b" with no
        // ending, while "a\n" gives only "a".
        qsizetype nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.push_back({data.mid(start), {}});
            break;
        }
        qsizetype end = nl;
        QByteArray ending = "\n";
        // Only a \r right before the \n counts as part of the ending; a \r anywhere else stays in
        // the line.
        if (end > start && data.at(end - 1) == '\r') {
            --end;
            ending = "\r\n";
        }
        lines.push_back({data.mid(start, end - start), ending});
        start = nl + 1;
    }
    return lines;
}

std::optional<QString> sectionName(const QString& line)
{
    // A header without its closing bracket still names a section: "[Main" gives Main.
    const QString t = line.trimmed();
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return t.mid(1).trimmed();
    return t.mid(1, close - 1).trimmed();
}

struct KeyValue {
    QString key;
    QString value;
};

std::optional<KeyValue> keyValue(const QString& line)
{
    const QString t = line.trimmed();
    // Blank lines, ; comments and lines with no = are not entries.
    if (t.isEmpty() || t.startsWith(u';'))
        return std::nullopt;
    const qsizetype eq = t.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    KeyValue kv{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
    // Example: key = "x y" gives the value x y; a lone quote character is kept, since it needs two
    // matching ends.
    if (kv.value.size() >= 2) {
        const QChar q = kv.value.front();
        if ((q == u'"' || q == u'\'') && kv.value.back() == q)
            kv.value = kv.value.mid(1, kv.value.size() - 2);
    }
    return kv;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString readProfileString(const QString& file, const QString& section, const QString& key,
                          const QString& defaultValue, int bufferSize)
{
    QString result = defaultValue;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        const std::vector<Line> lines = splitLines(f.readAll());
        bool inSection = false;
        bool found = false;
        for (const Line& line : lines) {
            const QString text = decode(line.raw);
            if (auto name = sectionName(text)) {
                if (found)
                    break;
                // Each header resets the match, so a later repeat of the section is searched as
                // well.
                inSection = sameName(*name, section);
                continue;
            }
            if (!inSection)
                continue;
            if (auto kv = keyValue(text); kv && sameName(kv->key, key)) {
                result = kv->value;
                found = true;
                break;
            }
        }
    }
    // Example: bufferSize 5 keeps at most 4 characters, and this also trims the default; 0 or less
    // keeps everything.
    if (bufferSize > 0 && result.size() > bufferSize - 1)
        result.truncate(bufferSize - 1);
    return result;
}

bool writeProfileString(const QString& file, const QString& section, const QString& key,
                        const QString& value)
{
    QByteArray data;
    {
        QFile f(file);
        // A missing file reads as empty and gets created; an existing one that cannot be read
        // fails.
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            return false;
        if (f.isOpen())
            data = f.readAll();
    }
    std::vector<Line> lines = splitLines(data);

    // Follow the file's own line ends; a new file gets the Windows ones.
    QByteArray eol = "\r\n";
    for (const Line& l : lines)
        if (!l.ending.isEmpty()) {
            eol = l.ending;
            break;
        }

    // The new line is encoded as Windows-1252 whatever encoding the rest of the file uses.
    const QByteArray newLine = codec::toWindows1252(key) + '=' + codec::toWindows1252(value);
    qsizetype sectionAt = -1;
    qsizetype lastEntry = -1;
    bool done = false;
    for (qsizetype i = 0; i < qsizetype(lines.size()) && !done; ++i) {
        const QString text = decode(lines[i].raw);
        if (auto name = sectionName(text)) {
            // Only the first section with that name is edited; the next header ends the scan.
            if (sectionAt >= 0)
                break;
            if (sameName(*name, section)) {
                sectionAt = i;
                // lastEntry starts at the header, so a key added to an empty section lands right
                // under it.
                lastEntry = i;
            }
            continue;
        }
        if (sectionAt < 0)
            continue;
        if (auto kv = keyValue(text)) {
            lastEntry = i;
            if (sameName(kv->key, key)) {
                lines[i].raw = newLine;
                done = true;
            }
        } else if (!text.trimmed().isEmpty()) {
            // Comment lines count as content, but blank lines do not, so a new key goes before the
            // gap to the next section.
            lastEntry = i;
        }
    }
    if (!done) {
        if (sectionAt < 0) {
            // Ends an unterminated last line before new lines are appended.
            if (!lines.empty() && lines.back().ending.isEmpty())
                lines.back().ending = eol;
            lines.push_back({'[' + codec::toWindows1252(section) + ']', eol});
            lines.push_back({newLine, eol});
        } else {
            if (lines[lastEntry].ending.isEmpty())
                lines[lastEntry].ending = eol;
            // The new key goes directly after the section's last non-blank line.
            lines.insert(lines.begin() + lastEntry + 1, Line{newLine, eol});
        }
    }

    QByteArray out;
    for (const Line& l : lines)
        out += l.raw + l.ending;
    QSaveFile save(file);
    // A folder that takes no new file still lets its writable settings file
    // be rewritten in place.
    save.setDirectWriteFallback(true);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    save.write(out);
    // commit replaces the file only once every byte has been written, and returns false on
    // failure.
    return save.commit();
}

} // namespace ini
