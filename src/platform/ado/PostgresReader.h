#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>

class QSqlDriver;
class QSqlError;
struct pg_conn;
struct pg_result;

namespace ado {

// A libpq result, cleared when it goes.
struct PostgresResultClear {
    void operator()(pg_result* result) const;
};
using PostgresResult = std::unique_ptr<pg_result, PostgresResultClear>;

// A query with values on PostgreSQL whose rows the server sends one at a
// time, read with libpq under Qt's driver: Qt's prepared statements wait for
// the whole result before the first row. Values travel as bound parameters
// and read back as Qt's driver reads them. Qt's driver does not know the
// session is busy, so nothing else may use it until the reader has met the
// end of its rows (finish reads what is left).
class PostgresReader
{
public:
    // Sends sql, its '?' marks bound to values in order, and waits for the
    // first row. Throws the statement's error.
    PostgresReader(pg_conn* connection, const QString& sql, const QVariantList& values);
    ~PostgresReader();
    PostgresReader(const PostgresReader&) = delete;
    PostgresReader& operator=(const PostgresReader&) = delete;

    const QStringList& columnNames() const { return names_; }
    // Makes the next row current; false once the rows have ended.
    bool next();
    QVariant value(int column) const;
    // The server's next result for this statement, for a consumer that reads
    // the rest itself: a row, or null once the rows have ended. Throws the
    // statement's error.
    pg_result* takeResult();
    // Reads and drops what the server still sends.
    void finish();

private:
    pg_conn* connection_;
    QString sql_;
    QStringList names_;
    PostgresResult current_;
    bool started_ = false; // the first row, read at open, has been made current
    bool ended_ = false;
};

// The libpq session under Qt's PostgreSQL driver; null under another driver.
pg_conn* postgresConnectionOf(const QSqlDriver* driver);

// The next row of the statement the session is reading in single-row mode;
// null once its rows have ended, when the session is left idle. Throws the
// statement's error (sql is the statement to name).
pg_result* takePostgresRow(pg_conn* connection, const QString& sql);

// sql with its '?' marks numbered $1, $2, ... as PostgreSQL takes them; marks
// inside quoted literals, quoted names and comments stay as they are.
QString numberedPlaceholders(const QString& sql);

// A statement's failure as Qt's driver words it: the result's error, or the
// session's when there is no result.
QSqlError postgresFailure(pg_conn* connection, const pg_result* result);
class Error;
Error postgresStatementError(pg_conn* connection, const pg_result* result, const QString& sql);

// One value of a PostgreSQL result as Qt's driver reads it: the same
// QVariant type, a database Null a null QVariant of the column's type.
QVariant postgresValue(const pg_result* result, int row, int column);

} // namespace ado
