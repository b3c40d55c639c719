#pragma once

#include <QString>
#include <QStringList>

// Makes databases from the schema scripts of db/.
namespace testkit {

QString SchemaDir();
// The statements of a script, comments dropped, split at ';' line ends.
QStringList SchemaStatements(const QString& scriptPath);

// Creates a new SQLite database file from db/sqlite.sql. Returns an error text,
// empty on success.
QString CreateSqliteDatabase(const QString& path);

// Creates a PostgreSQL database `name` (through libpq's defaults: PGHOST...)
// from db/postgres.sql, dropping any database of that name first. options
// follow CREATE DATABASE name (for instance a template and a locale).
QString CreatePostgresDatabase(const QString& name, const QString& options = {});
QString DropPostgresDatabase(const QString& name);
// True when a PostgreSQL server answers with libpq's defaults.
bool PostgresReachable();

// Runs statements on a database opened through connectionName's settings.
QString RunStatements(const QString& driver, const QString& database, const QStringList& statements);

} // namespace testkit
