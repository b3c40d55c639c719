#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include <QString>

#include <cstdint>
#include <memory>

// Application-wide state, one instance each, alive for the whole run.

// The connection of the current query; replaced by OpenConnection on every call.
inline ado::ConnectionPtr DbConnection;
// Result set of the current query; during an import it holds the target table.
inline ado::RecordsetPtr DbRecordset;
// The price-list header table during a price-list import.
inline ado::RecordsetPtr ImportHeaderRecordset;
// Look-up and delete statements of an overwrite.
inline ado::RecordsetPtr ImportCommandRecordset;
// The import window's loaded-state and producer-name look-ups.
inline ado::RecordsetPtr LookupRecordset;

inline QString DbFolder;   // PATHDB, ends with the separator
inline QString DbFileName; // NOMEDB
inline QString ConnType;   // Connection, read again for every connection
inline QString FileNameSetting;          // NOMEFILE: kept, unused
inline QString DiscountFileNameSetting;  // NOMEFILESCONTI: kept, unused
inline QString StatisticFileNameSetting; // NOMEFILESTATISTICHE: kept, unused
inline QString ImageFolder;  // PATHIMG, ends with the separator
inline QString ImportFolder; // PATHFILE, ends with the separator
inline std::int32_t FamilyViewMode = 0; // 1 statistical families, else discount families
inline bool NoDataFlag = false;         // the explorer just opened has nothing to show
inline std::int16_t ArticleLevel = 0;   // tree level from which rows stand for article lists
inline std::int16_t ListMode = 0;       // 0 header rows, 1 articles
inline QString SelectedStatFamily;      // family of the right-clicked row

// Restores every global to its start value (tests, a fresh start).
void ResetGlobals();
