#include "platform/ado/Recordset.h"

#include "platform/ado/Error.h"
#include "platform/ado/PostgresReader.h"

#include <QRegularExpression>

#include <optional>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <charconv>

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
    const QSqlIndex pk = record.isEmpty() ? QSqlIndex() : db.primaryIndex(tableName);
    // Qt's driver keeps the catalogue's failures to itself: a session lost on
    // the way reads as a table without columns, or without a key.
    const QString unread = QStringLiteral("Impossibile leggere la descrizione della tabella \"%1\".\n%2");
    if (const QString loss = connectionLoss(db.driver()); !loss.isEmpty())
        throw Error(unread.arg(table, loss));
    if (record.isEmpty()) {
        // A failure that left the connection up answers with no columns
        // too: the database's own reason, when it has one, is the cause.
        QSqlQuery probe(db);
        countStatement();
        if (!probe.exec(QStringLiteral("SELECT 1")))
            throw Error(unread.arg(table, failureReason(probe.lastError(), db.driver())));
        throw Error(QStringLiteral("La tabella \"%1\" non esiste.").arg(table));
    }
    names_.clear();
    for (int i = 0; i < record.count(); ++i)
        names_ << record.fieldName(i);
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
    stopReading();
    failure_.reset();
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

namespace {

// Rows read at Open: a result this small is read whole and its statement
// finished at once, as every look-up's is.
constexpr qsizetype kReadAtOpen = 64;

} // namespace

Recordset::Recordset() = default;

Recordset::~Recordset()
{
    stopReading();
}

void Recordset::fetch()
{
    requireOpen();
    if (failure_)
        throw *failure_;
    if (fetched_ || mode_ == Mode::Table) {
        return;
    }
    // On SQLite, statements with values are prepared on the pooled handle
    // and reused while it lasts (a handle opened anew prepares them again):
    // the look-ups run the same few statements for every listed file. On
    // PostgreSQL they go unprepared with libpq, so that the rows come as the
    // server sends them.
    QSqlQuery* q = nullptr;
    if (Parameters.isEmpty()) {
        auto own = std::make_unique<QSqlQuery>(ActiveConnection->database());
        own->setForwardOnly(true);
        countStatement();
        if (!own->exec(Source))
            throw statementError(*own, Source);
        ownQuery_ = std::move(own);
        q = ownQuery_.get();
    } else if (PGconn* conn = postgresConnectionOf(ActiveConnection->database().driver())) {
        reader_ = std::make_unique<PostgresReader>(conn, Source, Parameters);
    } else {
        q = &ActiveConnection->cachedQuery(Source);
        execBound(*q, Parameters, Source);
    }
    names_.clear();
    if (q) {
        const QSqlRecord record = q->record();
        for (int i = 0; i < record.count(); ++i)
            names_ << record.fieldName(i);
    } else {
        names_ = reader_->columnNames();
    }
    rows_.clear();
    position_ = 0;
    fetched_ = true;
    live_ = q;
    readingOn_ = ActiveConnection;
    readUpTo(kReadAtOpen - 1);
    if (live_ || reader_)
        readingOn_->holdReader(this, [this] {
            // Read to its end because another statement runs: an error met
            // on the way is this result's, kept for its next read; the other
            // statement goes on.
            try {
                readRest();
            } catch (const Error&) {
            }
        });
}

const Error& Recordset::failWith(const Error& error)
{
    failure_ = error;
    stopReading();
    return *failure_;
}

bool Recordset::readRow()
{
    if (!live_ && !reader_)
        return false;
    bool more = false;
    try {
        more = reader_ ? reader_->next() : live_->next();
    } catch (const Error& e) {
        throw failWith(e);
    }
    if (!more) {
        // Qt's drivers end the rows with false on an error too.
        if (live_ && live_->lastError().isValid())
            throw failWith(statementError(*live_, Source));
        stopReading();
        return false;
    }
    const int columns = int(names_.size());
    QVariantList row;
    row.reserve(columns);
    for (int i = 0; i < columns; ++i)
        row.append(reader_ ? reader_->value(i) : live_->value(i));
    rows_.push_back(std::move(row));
    return true;
}

void Recordset::readUpTo(qsizetype position)
{
    fetch();
    while (qsizetype(rows_.size()) <= position && readRow()) {
    }
}

void Recordset::readRest()
{
    fetch();
    while (readRow()) {
    }
}

void Recordset::stopReading()
{
    if (!live_ && !reader_)
        return;
    if (live_)
        live_->finish();
    live_ = nullptr;
    ownQuery_.reset();
    reader_.reset();
    if (readingOn_)
        readingOn_->releaseReader(this);
    readingOn_.reset();
}

QVariant FieldView::toVariant() const
{
    switch (kind) {
    case Kind::Null: return {};
    case Kind::Integer: return integer;
    case Kind::Real: return real;
    case Kind::Utf8: return QString::fromUtf8(utf8, size);
    case Kind::Variant: return *variant;
    }
    return {};
}

namespace {

// PostgreSQL's type numbers of the columns handed over without a QVariant.
enum : Oid {
    kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701, kBpchar = 1042,
    kVarchar = 1043, kNumeric = 1700
};

// The SQLite statement under a query, or null on another database.
sqlite3_stmt* sqliteStatement(const QSqlQuery& query)
{
    const QVariant handle = query.result() ? query.result()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(handle.constData());
}

// The PostgreSQL session under a query whose rows the server sends one at a
// time; else null.
PGconn* postgresRowByRow(const QSqlQuery& query)
{
    const QVariant result = query.result() ? query.result()->handle() : QVariant();
    if (!result.isValid() || qstrcmp(result.typeName(), "PGresult*") != 0)
        return nullptr;
    const PGresult* current = *static_cast<PGresult* const*>(result.constData());
    if (!current || PQresultStatus(current) != PGRES_SINGLE_TUPLE)
        return nullptr;
    return postgresConnectionOf(query.driver());
}

} // namespace

int Recordset::forEachRecord(const RecordSink& sink)
{
    try {
        return streamRecords(sink);
    } catch (const Error& e) {
        // A result cut short is no result: its next read throws the same.
        if (!failure_)
            failure_ = e;
        throw;
    }
}

int Recordset::streamRecords(const RecordSink& sink)
{
    fetch();
    const qsizetype columns = names_.size();
    std::vector<FieldView> fields(static_cast<size_t>(columns));
    qsizetype count = 0;
    for (const QVariantList& row : rows_) {
        for (qsizetype i = 0; i < columns; ++i)
            fields[size_t(i)] = {FieldView::Kind::Variant, 0, 0, nullptr, 0, &row[i]};
        sink(fields.data());
        ++count;
    }
    if (!live_ && !reader_)
        return int(count);
    // The rest goes straight from the database to sink; what was handed over
    // is not kept, and a later navigation runs the statement again.
    rows_.clear();
    rows_.shrink_to_fit();
    fetched_ = false;
    position_ = 0;
    struct Stop {
        Recordset* rs;
        ~Stop() { rs->stopReading(); }
    } stop{this};
    QVariantList values(columns);
    if (sqlite3_stmt* stmt = live_ ? sqliteStatement(*live_) : nullptr) {
        // SQLite's values as they are, without a QVariant or a UTF-16 copy
        // each; the same values Qt's driver would give.
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                throw sqliteStatementError(sqlite3_db_handle(stmt), Source);
            for (int i = 0; i < int(columns); ++i) {
                FieldView& f = fields[size_t(i)];
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_NULL: f = {}; break;
                case SQLITE_INTEGER: f = {FieldView::Kind::Integer, sqlite3_column_int64(stmt, i)}; break;
                case SQLITE_FLOAT: f = {FieldView::Kind::Real, 0, sqlite3_column_double(stmt, i)}; break;
                case SQLITE_TEXT: {
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                    f = {FieldView::Kind::Utf8, 0, 0, text, sqlite3_column_bytes(stmt, i)};
                    break;
                }
                default: {
                    const auto* blob = static_cast<const char*>(sqlite3_column_blob(stmt, i));
                    values[i] = QByteArray(blob, sqlite3_column_bytes(stmt, i));
                    f = {FieldView::Kind::Variant, 0, 0, nullptr, 0, &values[i]};
                }
                }
            }
            sink(fields.data());
            ++count;
        }
        return int(count);
    }
    PGconn* conn = live_ ? postgresRowByRow(*live_) : nullptr;
    if (reader_ || conn) {
        // The rows after the last one read, as the server sends them; Qt's
        // driver, when the statement is its own, finds none left when it
        // finishes.
        for (;;) {
            const PostgresResult r(reader_ ? reader_->takeResult() : takePostgresRow(conn, Source));
            if (!r)
                break;
            for (int row = 0; row < PQntuples(r.get()); ++row) {
                for (int i = 0; i < int(columns); ++i) {
                    FieldView& f = fields[size_t(i)];
                    if (PQgetisnull(r.get(), row, i)) {
                        f = {};
                        continue;
                    }
                    const char* text = PQgetvalue(r.get(), row, i);
                    const int size = PQgetlength(r.get(), row, i);
                    switch (PQftype(r.get(), i)) {
                    case kInt2: case kInt4: case kInt8:
                        f = {FieldView::Kind::Integer};
                        std::from_chars(text, text + size, f.integer);
                        break;
                    case kFloat4: case kFloat8: case kNumeric:
                        f = {FieldView::Kind::Real};
                        std::from_chars(text, text + size, f.real);
                        break;
                    case kText: case kBpchar: case kVarchar:
                        f = {FieldView::Kind::Utf8, 0, 0, text, size};
                        break;
                    default:
                        values[i] = postgresValue(r.get(), row, i);
                        f = {FieldView::Kind::Variant, 0, 0, nullptr, 0, &values[i]};
                    }
                }
                sink(fields.data());
                ++count;
            }
        }
        return int(count);
    }
    while (live_->next()) {
        for (qsizetype i = 0; i < columns; ++i) {
            values[i] = live_->value(int(i));
            fields[size_t(i)] = {FieldView::Kind::Variant, 0, 0, nullptr, 0, &values[i]};
        }
        sink(fields.data());
        ++count;
    }
    if (live_->lastError().isValid())
        throw statementError(*live_, Source);
    return int(count);
}

void Recordset::Close()
{
    requireOpen();
    stopReading();
    failure_.reset();
    open_ = false;
    mode_ = Mode::Closed;
    rows_.clear();
    rows_.shrink_to_fit();
    adding_ = false;
}

bool Recordset::Eof()
{
    readUpTo(position_);
    return position_ >= qsizetype(rows_.size());
}

bool Recordset::Bof()
{
    readUpTo(0);
    return rows_.empty() || position_ < 0;
}

void Recordset::MoveFirst()
{
    fetch();
    position_ = 0;
}

void Recordset::MoveNext()
{
    readUpTo(position_);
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
    readRest();
    position_ = rows_.empty() ? 0 : qsizetype(rows_.size()) - 1;
}

int Recordset::RecordCount()
{
    readRest();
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
    readRest();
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
    readUpTo(position_);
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
