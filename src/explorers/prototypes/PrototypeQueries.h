#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// The prototype form of the price-list tables, read by column position: a
// header table whose columns Field2 (producer), Field3 (price-list link) and
// Field5 (effective date) name a price list, and an article table whose ID
// links its rows to a header's Field3 and whose Field3 holds the article code.
// Each query opens the connection with OpenConnection and reads through
// DbRecordset; every value is bound. A record is the text of each of its
// columns (a Null reads as the empty text).
namespace prototypes {

using Record = QStringList;
using Records = std::vector<Record>;

// The text of column `position` of a record; a record without that column is
// an error naming the position.
QString Field(const Record& record, int position);

// Every header row ("SELECT *" order).
Records HeaderRows();
// The distinct producer keys (Field2) of the header table.
Records DistinctProducers();
// The header rows of one producer key (Field2).
Records HeaderRowsOfProducer(const QString& producer);
// The article rows of the price list with producer key a and date key b, each
// followed by the columns of its header row.
Records ArticleRows(const QString& a, const QString& b);
// The article rows whose Field3 is the code.
Records ArticlesWithCode(const QString& code);

// The texts the windows make of records.
QString HeaderNodeText(const Record& header);     // field 1, " - ", field 4
QStringList HeaderListCells(const Record& header); // fields 1, 6, 2, 4
QStringList ArticleListCells(const Record& article); // "", fields 1, 2, 4, 10

// The two article keys held in a node text made of field 1, " - " and an
// 8-character field 4: the text before the separator, and the last 8
// characters.
std::pair<QString, QString> KeysFromNodeText(const QString& text);
// The two article keys of a level-2 key "field1|field4"; without "|" the
// first is empty and the second the whole key.
std::pair<QString, QString> KeysFromRowData(const QString& key);

} // namespace prototypes
