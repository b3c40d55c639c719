#include "platform/ado/Recordset.h"

#include "platform/ado/Error.h"

#include <QRegularExpression>

#include <optional>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>

namespace ado {
namespace {

const QRegularExpression& tableNamePattern()
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    return re;
}

const QRegularExpression& selectAllPattern()
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

Error noCurrentRecord()
{
    return Error(QStringLiteral("EOF o BOF è True, oppure il record corrente è stato eliminato."));
}

bool isSelect(const QString& sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*\\(*\\s*(SELECT|WITH)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

} // namespace

QString Field::Name() const
{
    return owner_->names_.value(index_);
}

QVariant Field::Value() const
{
    return owner_->valueAt(index_);
}

void Field::SetValue(const QVariant& value)
{
    owner_->setValueAt(index_, value);
}

void Recordset::requireOpen() const
{
    if (!open_)
        throw Error(QStringLiteral("Operazione non consentita: il recordset è chiuso."));
}

void Recordset::loadTableColumns(const QString& table)
{
    QSqlDatabase db = ActiveConnection->database();
    const QString tableName = db.driver()->isIdentifierEscaped(table, QSqlDriver::TableName)
                                  ? table
                                  : (ActiveConnection->IsPostgres() ? table.toLower() : table);
    countStatement(); // the driver asks the catalogue
    const QSqlRecord record = db.record(tableName);
    if (record.isEmpty()) {
        // A lost connection answers with no columns too: the database's own
        // reason, when it has one, is the cause to show.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT 1")))
            throw Error(databaseMessage(probe.lastError()));
        throw Error(QStringLiteral("La tabella \"%1\" non esiste.").arg(table));
    }
    names_.clear();
    for (int i = 0; i < record.count(); ++i)
        names_ << record.fieldName(i);
    const QSqlIndex pk = db.primaryIndex(tableName);
    keyColumn_ = pk.count() == 1 ? pk.fieldName(0) : QString();
    table_ = table;
}

void Recordset::Open()
{
    if (open_)
        throw Error(QStringLiteral("Il recordset è già aperto."));
    if (!ActiveConnection || !ActiveConnection->IsOpen())
        throw Error(QStringLiteral("Il recordset non ha una connessione aperta."));
    rows_.clear();
    names_.clear();
    position_ = 0;
    fetched_ = false;
    adding_ = false;
    keyColumn_.clear();
    table_.clear();

    if (auto m = tableNamePattern().match(Source); m.hasMatch() && Parameters.isEmpty()) {
        loadTableColumns(m.captured(1));
        mode_ = Mode::Table;
        open_ = true;
        return;
    }
    if (auto m = selectAllPattern().match(Source); m.hasMatch() && Parameters.isEmpty()) {
        loadTableColumns(m.captured(1));
        mode_ = Mode::LazyTable;
        open_ = true;
        return;
    }
    if (!isSelect(Source)) {
        ActiveConnection->Execute(Source, Parameters);
        mode_ = Mode::Closed;
        open_ = false;
        return;
    }
    mode_ = Mode::Snapshot;
    open_ = true;
    fetch();
}

void Recordset::fetch()
{
    requireOpen();
    if (fetched_ || mode_ == Mode::Table) {
        return;
    }
    // Statements with values are prepared once per database and reused: the
    // look-ups run the same few statements for every listed file.
    std::optional<QSqlQuery> own;
    QSqlQuery* q = nullptr;
    if (Parameters.isEmpty()) {
        own.emplace(ActiveConnection->database());
        own->setForwardOnly(true);
        countStatement();
        if (!own->exec(Source))
            throw statementError(own->lastError(), Source);
        q = &*own;
    } else {
        q = &ActiveConnection->cachedQuery(Source);
        execBound(*q, Parameters, Source);
    }
    QSqlQuery& query = *q;
    const QSqlRecord record = query.record();
    const int columns = record.count();
    names_.clear();
    for (int i = 0; i < columns; ++i)
        names_ << record.fieldName(i);
    rows_.clear();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query.value(i));
        rows_.push_back(std::move(row));
    }
    query.finish();
    position_ = 0;
    fetched_ = true;
}

void Recordset::Close()
{
    requireOpen();
    open_ = false;
    mode_ = Mode::Closed;
    rows_.clear();
    rows_.shrink_to_fit();
    adding_ = false;
}

bool Recordset::Eof()
{
    fetch();
    return position_ >= qsizetype(rows_.size());
}

bool Recordset::Bof()
{
    fetch();
    return rows_.empty() || position_ < 0;
}

void Recordset::MoveFirst()
{
    fetch();
    position_ = 0;
}

void Recordset::MoveNext()
{
    fetch();
    if (position_ >= qsizetype(rows_.size()))
        throw noCurrentRecord();
    ++position_;
}

void Recordset::MovePrevious()
{
    fetch();
    if (position_ < 0)
        throw noCurrentRecord();
    --position_;
}

void Recordset::MoveLast()
{
    fetch();
    position_ = rows_.empty() ? 0 : qsizetype(rows_.size()) - 1;
}

int Recordset::RecordCount()
{
    fetch();
    return int(rows_.size());
}

int Recordset::FieldCount()
{
    requireOpen();
    return int(names_.size());
}

QStringList Recordset::FieldNames()
{
    requireOpen();
    return names_;
}

const std::vector<QVariantList>& Recordset::Rows()
{
    fetch();
    return rows_;
}

int Recordset::indexOf(const QString& name)
{
    requireOpen();
    for (qsizetype i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw Error(QStringLiteral("Elemento \"%1\" non trovato nell'insieme corrispondente al nome o "
                               "al numero ordinale richiesto.")
                    .arg(name));
}

Field Recordset::Fields(int index)
{
    requireOpen();
    if (index < 0 || index >= names_.size())
        throw Error(QStringLiteral("Elemento %1 non trovato nell'insieme corrispondente al nome o "
                                   "al numero ordinale richiesto.")
                        .arg(index));
    return Field(this, index);
}

Field Recordset::Fields(const QString& name)
{
    return Field(this, indexOf(name));
}

QVariant Recordset::valueAt(int index)
{
    if (adding_)
        return pending_.value(index);
    fetch();
    if (position_ < 0 || position_ >= qsizetype(rows_.size()))
        throw noCurrentRecord();
    return rows_[size_t(position_)].value(index);
}

void Recordset::setValueAt(int index, const QVariant& value)
{
    if (!adding_)
        throw Error(QStringLiteral("Il campo \"%1\" non è aggiornabile: nessun nuovo record in corso.")
                        .arg(names_.value(index)));
    pending_[index] = value;
    assigned_[size_t(index)] = true;
}

void Recordset::AddNew()
{
    requireOpen();
    if (mode_ != Mode::Table && mode_ != Mode::LazyTable)
        throw Error(QStringLiteral("Il recordset non consente l'aggiunta di record."));
    adding_ = true;
    pending_ = QVariantList(names_.size());
    assigned_.assign(size_t(names_.size()), false);
}

void Recordset::Update()
{
    requireOpen();
    if (!adding_)
        return;
    QStringList columns;
    QStringList marks;
    QVariantList values;
    for (qsizetype i = 0; i < names_.size(); ++i) {
        if (!assigned_[size_t(i)])
            continue;
        columns << names_[i];
        marks << QStringLiteral("?");
        values << pending_[i];
    }
    QString sql = columns.isEmpty()
                      ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table_)
                      : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table_, columns.join(u','), marks.join(u','));
    const bool returning = ActiveConnection->IsPostgres() && !keyColumn_.isEmpty();
    if (returning)
        sql += QStringLiteral(" RETURNING ") + keyColumn_;
    QSqlQuery& query = ActiveConnection->cachedQuery(sql);
    execBound(query, values, sql);
    QVariant key;
    if (returning) {
        if (query.next())
            key = query.value(0);
    } else if (!keyColumn_.isEmpty()) {
        // Only for a table with a generated key: PostgreSQL's driver answers
        // lastInsertId with "SELECT lastval()", which fails, and so aborts the
        // transaction, in a session that has drawn no sequence value yet.
        key = query.lastInsertId();
    }
    query.finish();
    const int keyIndex = keyColumn_.isEmpty() ? -1 : indexOf(keyColumn_);
    if (keyIndex >= 0 && !assigned_[size_t(keyIndex)])
        pending_[keyIndex] = key;
    adding_ = false;
    // The added row becomes the current record, as after an ADO Update.
    rows_.clear();
    rows_.push_back(pending_);
    position_ = 0;
    fetched_ = true;
}

} // namespace ado
