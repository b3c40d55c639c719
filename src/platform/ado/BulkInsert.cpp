#include "platform/ado/BulkInsert.h"

#include "platform/ado/Error.h"

#include <QSqlQuery>
#include <QVersionNumber>

#include <algorithm>

namespace ado {
namespace {

// How many '?' marks one statement may carry.
int maxBoundValues(Connection& connection)
{
    if (connection.IsPostgres())
        return 32767;
    // SQLite raised its limit from 999 to 32766 in 3.32.
    QSqlQuery query(connection.database());
    if (query.exec(QStringLiteral("SELECT sqlite_version()")) && query.next()) {
        const QVersionNumber v = QVersionNumber::fromString(query.value(0).toString());
        if (v >= QVersionNumber(3, 32))
            return 32766;
    }
    return 999;
}

} // namespace

BulkInsert::BulkInsert(ConnectionPtr connection, const QString& table, const QStringList& columns,
                       int rowsPerStatement)
    : connection_(std::move(connection))
    , table_(table)
    , columns_(columns)
{
    if (!connection_ || !connection_->IsOpen())
        throw Error(QStringLiteral("Connessione al database non aperta."));
    if (columns_.isEmpty())
        throw Error(QStringLiteral("Nessuna colonna per l'inserimento in %1.").arg(table_));
    const int byLimit = std::max(1, maxBoundValues(*connection_) / int(columns_.size()));
    rowsPerStatement_ = std::clamp(rowsPerStatement, 1, byLimit);
    pending_.reserve(qsizetype(rowsPerStatement_) * columns_.size());
}

QString BulkInsert::statementFor(int rows) const
{
    QString row = QStringLiteral("(?");
    for (qsizetype i = 1; i < columns_.size(); ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table_, columns_.join(u','));
    sql.reserve(sql.size() + rows * (row.size() + 1));
    for (int r = 0; r < rows; ++r) {
        if (r > 0)
            sql += QLatin1Char(',');
        sql += row;
    }
    return sql;
}

void BulkInsert::EndRow(qint64 tag)
{
    const qsizetype expected = qsizetype(pendingRows_ + 1) * columns_.size();
    if (pending_.size() != expected)
        throw Error(QStringLiteral("Riga per %1 con %2 valori invece di %3.")
                        .arg(table_)
                        .arg(pending_.size() - qsizetype(pendingRows_) * columns_.size())
                        .arg(columns_.size()));
    if (pendingRows_ == 0)
        firstTag_ = tag;
    lastTag_ = tag;
    ++pendingRows_;
    if (pendingRows_ == rowsPerStatement_)
        send(pendingRows_);
}

void BulkInsert::Flush()
{
    if (pendingRows_ > 0)
        send(pendingRows_);
}

void BulkInsert::send(int rows)
{
    const QString sql = statementFor(rows);
    QSqlQuery& query = connection_->cachedQuery(sql);
    // Statement texts are long: name the table, not the text, in messages.
    execBound(query, pending_, QStringLiteral("INSERT INTO %1").arg(table_));
    query.finish();
    written_ += rows;
    pending_.clear();
    pendingRows_ = 0;
}

} // namespace ado
