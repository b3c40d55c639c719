/*
 * Resets the five shared recordset and connection pointers, empties the settings strings, and sets
 * the view modes and flags back to zero or false.
 */
#include "shell/Globals.h"

void ResetGlobals()
{
    DbConnection.reset();
    DbRecordset.reset();
    ImportHeaderRecordset.reset();
    ImportCommandRecordset.reset();
    LookupRecordset.reset();
    DbFolder.clear();
    DbFileName.clear();
    ConnType.clear();
    FileNameSetting.clear();
    DiscountFileNameSetting.clear();
    StatisticFileNameSetting.clear();
    ImageFolder.clear();
    ImportFolder.clear();
    FamilyViewMode = 0;
    NoDataFlag = false;
    ArticleLevel = 0;
    ListMode = 0;
    SelectedStatFamily.clear();
}
