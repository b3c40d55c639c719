#pragma once

#include <QString>

namespace ado {

class Connection;

// What the user types into a search box, as a condition on a column, in the
// words each database kind's users know. The one place that tells the kinds
// apart for searching:
//
//  - Access kinds (ACCESS, ACCESS2000: the SQLite file). '*' stands for any
//    run of characters (none included) and '?' for exactly one character;
//    '%', '_', '[', ']', '#', the backslash and every other character match
//    themselves. Letter case is ignored, accented letters included. SQLite's
//    LIKE ignores the case of A-Z only, so a text with other letters that
//    have two cases is matched with GLOB, each such letter written as the
//    class of its cases ("*città*" becomes "*[cC][iI][tT][tT][àÀ]*").
//  - SQL kind (PostgreSQL). The text is a LIKE pattern: '%' stands for any
//    run of characters and '_' for exactly one; a backslash makes the next
//    character match itself ("\%" a percent sign, "\\" a backslash), and a
//    backslash at the very end matches itself. '*', '?' and every other
//    character match themselves. Letter case is ignored, accented letters
//    included: with ILIKE where the database's character type is a UTF-8
//    one, which folds every letter; where it folds A-Z only (C, POSIX),
//    both sides are lowered under ICU's root collation instead, which costs
//    more per row.
//
// Nothing is added to the text: without wildcards the whole cell must match.
// A text no database kind can take as a pattern (a NUL character, or longer
// than MaxTypedLength) is refused with an ado::Error in Italian, never
// passed on to be cut short or rejected with the statement.
namespace search {

enum class Dialect { Access, Sql, SqlAsciiCase };

// The dialect of an open connection (its provider: Jet is Access, SQLOLEDB is
// SQL; SqlAsciiCase a SQL database whose character type folds A-Z only).
Dialect dialectOf(Connection& connection);

// A condition on one column with one '?' mark, and the value to bind to it.
struct Condition {
    QString sql;
    QString value;
};

// The longest search text taken. SQLite refuses a LIKE or GLOB pattern over
// 50,000 bytes, and on the Access kind a letter becomes a class of its cases
// (up to eleven bytes); no cell searched is longer than a few dozen
// characters, so a longer text could never match anyway.
inline constexpr int MaxTypedLength = 1000;

// The condition that column matches what the user typed; throws ado::Error
// for a text that cannot be searched.
Condition matches(Dialect dialect, const QString& column, const QString& typed);

} // namespace search
} // namespace ado
