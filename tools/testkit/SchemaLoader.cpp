/*
 * Opens each database on a separate Qt SQL connection. Runs statement lists in order, stops at the
 * first failure, and returns its error text, or an empty string on success. Script files are split
 * into statements at lines ending in ';'. The PostgreSQL helpers connect to the "postgres"
 * database to drop or create the target, then load the schema into the target itself.
 */
#include "testkit/SchemaLoader.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace testkit {
namespace {

class TempDb
{
public:
    // A UUID in the connection name keeps several TempDb objects apart. An open failure is kept in
    // error_.
    TempDb(const QString& driver, const QString& database)
        : name_(QStringLiteral("vq-testkit-") + QUuid::createUuid().toString(QUuid::Id128))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name_);
        db.setDatabaseName(database);
        if (!db.open())
            error_ = db.lastError().text();
    }
    ~TempDb()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(name_, false); }
    QString error() const { return error_; }

private:
    QString name_;
    QString error_;
};

// Uses a fresh query for each statement. The first failure returns its error text with the SQL in
// brackets, and the rest are skipped; an empty list returns empty.
QString run(const QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            return q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    }
    return {};
}

} // namespace

QString SchemaDir()
{
    return QStringLiteral(VQ_SCHEMA_DIR);
}

// An unreadable file gives an empty list. Only whole lines starting with "--" count as comments.
QStringList SchemaStatements(const QString& scriptPath)
{
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList statements;
    QString current;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("--")) || line.isEmpty())
            continue;
        current += line + u'\n';
        if (line.endsWith(u';')) {
            // Removes the ';' and the newline just appended, so "CREATE TABLE t (a INT);" becomes
            // "CREATE TABLE t (a INT)".
            current.chop(2);
            statements << current;
            current.clear();
        }
    }
    // Text after the last ';' is kept as a final statement.
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

QString CreateSqliteDatabase(const QString& path)
{
    QFile::remove(path);
    TempDb t(QStringLiteral("QSQLITE"), path);
    if (!t.error().isEmpty())
        return t.error();
    // A missing script yields no statements, so this returns empty.
    return run(t.db(), SchemaStatements(SchemaDir() + QStringLiteral("/sqlite.sql")));
}

QString RunStatements(const QString& driver, const QString& database, const QStringList& statements)
{
    TempDb t(driver, database);
    if (!t.error().isEmpty())
        return t.error();
    return run(t.db(), statements);
}

QString CreatePostgresDatabase(const QString& name, const QString& options)
{
    // Any drop error is returned before anything is created.
    const QString dropped = DropPostgresDatabase(name);
    if (!dropped.isEmpty())
        return dropped;
    {
        TempDb admin(QStringLiteral("QPSQL"), QStringLiteral("postgres"));
        if (!admin.error().isEmpty())
            return admin.error();
        // options follow the name unchanged in the CREATE DATABASE text.
        const QString err = run(admin.db(), {QStringLiteral("CREATE DATABASE %1 %2").arg(name, options)});
        if (!err.isEmpty())
            return err;
    }
    return RunStatements(QStringLiteral("QPSQL"), name, SchemaStatements(SchemaDir() + QStringLiteral("/postgres.sql")));
}

QString DropPostgresDatabase(const QString& name)
{
    TempDb admin(QStringLiteral("QPSQL"), QStringLiteral("postgres"));
    if (!admin.error().isEmpty())
        return admin.error();
    // FORCE makes PostgreSQL end other sessions on that database so the drop can go ahead.
    return run(admin.db(), {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name)});
}

bool PostgresReachable()
{
    TempDb admin(QStringLiteral("QPSQL"), QStringLiteral("postgres"));
    // Reachable means the admin connection opened without error.
    return admin.error().isEmpty();
}

} // namespace testkit
