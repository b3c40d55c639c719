/*
 * Builds throwaway price-list tables in a workspace and fills them row by row for the explorer
 * tests: a seven-column header table and an article table with an ID plus ten text columns,
 * matching the positional INSERTs below.
 */
#include "PrototypeDatabase.h"

namespace vqtest {

void MakePrototypeTables(Workspace& ws)
{
    // Both tables are dropped before they are created, so each call starts from empty tables.
    ws.Exec(QStringLiteral("DROP TABLE ARTICOLI_TEMP"));
    ws.Exec(QStringLiteral("DROP TABLE ARTICOLI_TEMP_TES"));
    ws.Exec(QStringLiteral("CREATE TABLE ARTICOLI_TEMP_TES (Field1 VARCHAR(10), Field2 VARCHAR(10), Field3 INTEGER, "
                           "Field4 VARCHAR(30), Field5 VARCHAR(8), Field6 VARCHAR(30), Field7 VARCHAR(30))"));
    QString articles = QStringLiteral("CREATE TABLE ARTICOLI_TEMP (ID INTEGER");
    for (int i = 1; i <= 10; ++i)
        articles += QStringLiteral(", Field%1 VARCHAR(50)").arg(i);
    ws.Exec(articles + u')');
}

void AddPrototypeHeader(Workspace& ws, const QString& producer, int listId, const QString& date, const QString& kind)
{
    ws.Exec(QStringLiteral("INSERT INTO ARTICOLI_TEMP_TES VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("T"), producer, listId, QStringLiteral("Listino %1").arg(listId), date,
             QStringLiteral("IT0123456789"), kind});
}

void AddPrototypeArticle(Workspace& ws, int listId, const QString& brand, const QString& code,
                         const QString& description, const QString& price)
{
    // The ID column receives the price-list number rather than a unique key, and the code goes
    // into both Field2 and Field3; the eleven values must stay in step with the eleven columns
    // created above.
    ws.Exec(QStringLiteral("INSERT INTO ARTICOLI_TEMP VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {listId, brand, code, code, description, QStringLiteral("PZ"), QString(), QString(), QString(),
             QString(), price});
}

} // namespace vqtest
