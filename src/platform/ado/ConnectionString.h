#pragma once

#include <QString>

namespace ado {

// What a provider string asks for. The Jet providers stand for a SQLite file,
// SQLOLEDB for a PostgreSQL catalogue reached with libpq's defaults wherever
// the string leaves host, user or password empty.
struct ConnectionTarget {
    enum class Engine { Sqlite, Postgres };
    Engine engine = Engine::Sqlite;
    QString database; // file path (SQLite) or catalogue name (PostgreSQL)
    QString host;
    QString user;
    QString password;
};

// Throws ado::Error for an empty string or an unknown provider.
ConnectionTarget parseConnectionString(const QString& connectionString);

} // namespace ado
