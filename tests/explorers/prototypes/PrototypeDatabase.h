#pragma once

#include "support/Workspace.h"

#include <QString>

namespace vqtest {

// Replaces the price-list tables of a workspace by their prototype form:
// headers Field1..Field7 (Field2 producer, Field3 price-list link, Field5
// date, Field7 kind) and articles ID, Field1..Field10 (Field2 and Field3 the
// code, Field4 the description, Field10 the price).
void MakePrototypeTables(Workspace& ws);
void AddPrototypeHeader(Workspace& ws, const QString& producer, int listId, const QString& date,
                        const QString& kind = QStringLiteral("LISTINO"));
void AddPrototypeArticle(Workspace& ws, int listId, const QString& brand, const QString& code,
                         const QString& description, const QString& price);

} // namespace vqtest
