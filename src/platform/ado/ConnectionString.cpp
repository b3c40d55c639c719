/*
 * Turns an ADO-style connection string into a ConnectionTarget: it splits the string into
 * key=value pieces, picks the engine from the provider, and takes the database (for PostgreSQL
 * also host, user and password) from the matching keys, throwing ado::Error when the string is
 * blank, the provider is unknown or no database is named.
 */
#include "platform/ado/ConnectionString.h"

#include "platform/ado/Error.h"

#include <QMap>
#include <QStringList>

namespace ado {

ConnectionTarget parseConnectionString(const QString& connectionString)
{
    if (connectionString.trimmed().isEmpty())
        throw Error(QStringLiteral(
            "Stringa di connessione vuota: il valore \"Connection\" della sezione QUIRA del file "
            "di impostazioni deve essere ACCESS, ACCESS2000 o SQL."));

    QMap<QString, QString> parts;
    for (const QString& piece : connectionString.split(u';')) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0)
            continue;
        // Keys are trimmed and lowercased, so " Data Source" matches "data source"; values keep
        // their spaces, and a repeated key keeps its last value.
        parts.insert(piece.left(eq).trimmed().toLower(), piece.mid(eq + 1));
    }

    const QString provider = parts.value(QStringLiteral("provider")).trimmed();
    ConnectionTarget target;
    // Any Jet version, such as Microsoft.Jet.OLEDB.4.0, selects SQLite.
    if (provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB."), Qt::CaseInsensitive)) {
        target.engine = ConnectionTarget::Engine::Sqlite;
        target.database = parts.value(QStringLiteral("data source"));
    } else if (provider.compare(QLatin1String("SQLOLEDB.1"), Qt::CaseInsensitive) == 0
               || provider.compare(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive) == 0) {
        target.engine = ConnectionTarget::Engine::Postgres;
        target.database = parts.value(QStringLiteral("initial catalog"));
        target.host = parts.value(QStringLiteral("network address"));
        target.user = parts.value(QStringLiteral("user id"));
        target.password = parts.value(QStringLiteral("password"));
    } else {
        throw Error(QStringLiteral("Provider di database sconosciuto: \"%1\".").arg(provider));
    }
    if (target.database.isEmpty())
        throw Error(QStringLiteral("La stringa di connessione non indica alcun database."));
    return target;
}

} // namespace ado
