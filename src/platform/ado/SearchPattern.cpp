#include "platform/ado/SearchPattern.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QVariant>

namespace ado::search {
namespace {

// A letter outside A-Z whose case SQLite's LIKE would not ignore.
bool hasOtherCasedLetter(const QString& typed)
{
    for (const QChar c : typed)
        if (c.unicode() > 0x7F && c.toLower() != c.toUpper())
            return true;
    return false;
}

// SQLite's LIKE with '\' as its escape character: the Access wildcards become
// LIKE's, and LIKE's own become plain characters.
QString accessLike(const QString& typed)
{
    QString out;
    out.reserve(typed.size() + 8);
    for (const QChar c : typed) {
        switch (c.unicode()) {
        case u'*': out += u'%'; break;
        case u'?': out += u'_'; break;
        case u'%':
        case u'_':
        case u'\\':
            out += u'\\';
            out += c;
            break;
        default: out += c; break;
        }
    }
    return out;
}

// SQLite's GLOB is case-sensitive and knows '*', '?' and classes: the Access
// wildcards stay, a letter becomes the class of its cases, and '[' (GLOB's
// only other special character) a class of itself.
QString accessGlob(const QString& typed)
{
    QString out;
    out.reserve(typed.size() * 4);
    for (const QChar c : typed) {
        if (c == u'[') {
            out += QStringLiteral("[[]");
            continue;
        }
        const QChar lower = c.toLower();
        const QChar upper = c.toUpper();
        if (lower == upper || c.isSurrogate()) {
            out += c;
            continue;
        }
        out += u'[';
        out += lower;
        out += upper;
        if (c != lower && c != upper) // a title-case letter
            out += c;
        out += u']';
    }
    return out;
}

// PostgreSQL's LIKE as typed; a lone backslash at the end, which the server
// would refuse, stands for itself.
QString sqlLike(const QString& typed)
{
    QString out = typed;
    qsizetype trailing = 0;
    for (qsizetype i = out.size() - 1; i >= 0 && out.at(i) == u'\\'; --i)
        ++trailing;
    if (trailing % 2 == 1)
        out += u'\\';
    return out;
}

// A text that no database kind takes as a pattern: SQLite ends the pattern at
// a NUL and PostgreSQL refuses the value.
void requireSearchable(const QString& typed)
{
    if (typed.contains(QChar(u'\0')))
        throw Error(QStringLiteral("Il testo da cercare contiene un carattere nullo, che non si può cercare: "
                                   "toglierlo e ripetere la ricerca."));
    if (typed.size() > MaxTypedLength)
        throw Error(QStringLiteral("Il testo da cercare è troppo lungo (%1 caratteri): se ne possono cercare al "
                                   "massimo %2.")
                        .arg(typed.size())
                        .arg(MaxTypedLength));
}

} // namespace

Dialect dialectOf(Connection& connection)
{
    if (!connection.IsPostgres())
        return Dialect::Access;
    // Before PostgreSQL 15 every database's provider is libc ('c'); the
    // column that names it came with ICU databases.
    const QVariantList ctype = connection.SessionFact(
        connection.ServerVersion() >= 150000
            ? QStringLiteral("SELECT datctype, datlocprovider FROM pg_database WHERE datname = current_database()")
            : QStringLiteral("SELECT datctype, 'c' FROM pg_database WHERE datname = current_database()"));
    if (ctype.size() < 2)
        return Dialect::SqlAsciiCase;
    const QString name = ctype.at(0).toString().toLower();
    const bool icu = ctype.at(1).toString() == QLatin1String("i");
    return icu || name.contains(QLatin1String("utf-8")) || name.contains(QLatin1String("utf8")) ? Dialect::Sql
                                                                                               : Dialect::SqlAsciiCase;
}

Condition matches(Dialect dialect, const QString& column, const QString& typed)
{
    requireSearchable(typed);
    if (dialect == Dialect::Sql)
        return {column + QStringLiteral(" ILIKE ?"), sqlLike(typed)};
    if (dialect == Dialect::SqlAsciiCase)
        // Both sides lowered by ICU's root collation, whatever the database's
        // character type: accented capitals too. (ILIKE under the same
        // collation gives the same rows at twice the cost per row.)
        return {QStringLiteral("lower(") + column
                    + QStringLiteral(" COLLATE \"und-x-icu\") LIKE lower(CAST(? AS TEXT) COLLATE \"und-x-icu\")"),
                sqlLike(typed)};
    if (hasOtherCasedLetter(typed))
        return {column + QStringLiteral(" GLOB ?"), accessGlob(typed)};
    return {column + QStringLiteral(" LIKE ? ESCAPE '\\'"), accessLike(typed)};
}

} // namespace ado::search
