/*
 * Runs the prototype queries on the price-list tables and turns their rows into the texts the
 * explorer windows show. Every query goes through run, which binds the values and copies each row
 * into a list of column texts. The text helpers read columns by position through Field, and the
 * key helpers split the texts the windows built back into the two article keys.
 */
#include "explorers/prototypes/PrototypeQueries.h"

#include "platform/ado/Error.h"
#include "shell/Globals.h"
#include "shell/Varie.h"

namespace prototypes {

namespace {

Records run(const QString& sql, const QVariantList& values = {})
{
    // The connection is opened again for every query.
    OpenConnection(DbLocation());
    NewRecordset(DbRecordset, sql);
    // The values bind to the "?" markers in order.
    DbRecordset->Parameters = values;
    DbRecordset->Open();
    Records out;
    // Bof right after Open means the result has no rows, so an empty Records is returned.
    if (DbRecordset->Bof()) {
        DbRecordset->Close();
        return out;
    }
    const int columns = DbRecordset->FieldCount();
    for (DbRecordset->MoveFirst(); !DbRecordset->Eof(); DbRecordset->MoveNext()) {
        Record record;
        record.reserve(columns);
        for (int i = 0; i < columns; ++i)
            record << DbRecordset->Fields(i).Value().toString();
        out.push_back(std::move(record));
    }
    return out;
}

} // namespace

QString Field(const Record& record, int position)
{
    // Both ends are checked, so a negative or too-large position throws an error that names the
    // position.
    if (position < 0 || position >= record.size())
        throw ado::Error(QStringLiteral("Elemento %1 non trovato nell'insieme corrispondente al nome o "
                                        "al numero ordinale richiesto.")
                             .arg(position));
    return record.at(position);
}

Records HeaderRows()
{
    return run(QStringLiteral("SELECT * FROM ARTICOLI_TEMP_TES"));
}

Records DistinctProducers()
{
    return run(QStringLiteral("SELECT DISTINCT Field2 FROM ARTICOLI_TEMP_TES"));
}

Records HeaderRowsOfProducer(const QString& producer)
{
    return run(QStringLiteral("SELECT * FROM ARTICOLI_TEMP_TES WHERE ARTICOLI_TEMP_TES.Field2 = ?"), {producer});
}

Records ArticleRows(const QString& a, const QString& b)
{
    return run(QStringLiteral("SELECT * FROM ARTICOLI_TEMP INNER JOIN ARTICOLI_TEMP_TES ON ARTICOLI_TEMP_TES.Field3 = "
                              "ARTICOLI_TEMP.ID WHERE ARTICOLI_TEMP_TES.Field2 = ? AND ARTICOLI_TEMP_TES.Field5 = ?"),
               {a, b});
}

Records ArticlesWithCode(const QString& code)
{
    return run(QStringLiteral("SELECT * FROM ARTICOLI_TEMP WHERE Field3 = ?"), {code});
}

QString HeaderNodeText(const Record& header)
{
    // Example: fields 1 "AB" and 4 "12345678" give "AB - 12345678".
    return Field(header, 1) + QStringLiteral(" - ") + Field(header, 4);
}

QStringList HeaderListCells(const Record& header)
{
    return {Field(header, 1), Field(header, 6), Field(header, 2), Field(header, 4)};
}

QStringList ArticleListCells(const Record& article)
{
    return {QString(), Field(article, 1), Field(article, 2), Field(article, 4), Field(article, 10)};
}

std::pair<QString, QString> KeysFromNodeText(const QString& text)
{
    // Example: "AB - 12345678" has 13 characters, so b is "12345678" and a is its first 13 − 11 =
    // 2 characters, "AB". A text shorter than 11 characters yields an empty a.
    const QString b = text.right(8);
    const QString a = text.size() < 11 ? QString() : text.left(text.size() - 11);
    return {a, b};
}

std::pair<QString, QString> KeysFromRowData(const QString& key)
{
    // Only the first "|" splits the key: "AB|12345678" gives ("AB", "12345678").
    const qsizetype bar = key.indexOf(u'|');
    if (bar < 0)
        return {QString(), key};
    return {key.left(bar), key.mid(bar + 1)};
}

} // namespace prototypes
