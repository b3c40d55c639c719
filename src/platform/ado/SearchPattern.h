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
//    character match themselves. Letter case is ignored (ILIKE), accented
//    letters included, under ICU's root collation: the database's own
//    character type (LC_CTYPE C folds A-Z only) does not decide it.
//
// Nothing is added to the text: without wildcards the whole cell must match.
// A text no database kind can take as a pattern (a NUL character, or longer
// than MaxTypedLength) is refused with an ado::Error in Italian, never
// passed on to be cut short or rejected with the statement.
namespace search {

enum class Dialect { Access, Sql };

// The dialect of an open connection (its provider: Jet is Access, SQLOLEDB is SQL).
Dialect dialectOf(const Connection& connection);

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
