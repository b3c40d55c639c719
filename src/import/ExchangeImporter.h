#pragma once

#include "import/ImportOutcome.h"
#include "import/ImportProgress.h"
#include "import/ImportQuestion.h"
#include "import/ImportWindowState.h"

#include <QString>

// Loads exchange files from the import folder (ImportFolder) into the
// database (DbFolder & DbFileName): the work behind the import window's
// ImportaFileFamSconto, ImportaFileFamStat and ImportaFileArt, which only
// delegate here. Knows nothing of widgets: the overwrite question, the
// progress bar and the window's tab and caption come in through interfaces.
//
// Each file is loaded in one transaction, which holds its producer's lock
// (see ProducerLock.h) from its start: two desks loading the same producer's
// data load it one after the other. Whatever goes wrong (the file
// cannot be read, a record is malformed, the database rejects a statement),
// nothing of that file is written and what was there stays; the outcome says
// which file, which record and why. No message box is shown beyond the
// overwrite question.
class ExchangeImporter
{
public:
    static const QString FamilyOverwriteQuestion;
    static const QString PriceListOverwriteQuestion;

    ExchangeImporter(ImportQuestion& question, ImportProgress& progress, const ImportWindowState& window);

    // A discount-family file into FAM_SCONTI (ImportaFileFamSconto) and a
    // statistical-family file into FAM_STATISTICHE (ImportaFileFamStat). The
    // file replaces the families of every producer it holds; the database,
    // not caricato, tells whether the producer of record 2 is loaded already,
    // and only then is the user asked.
    ImportOutcome ImportDiscountFamilies(const QString& fileName, bool caricato = false);
    ImportOutcome ImportStatisticalFamilies(const QString& fileName, bool caricato = false);

    // A price list into ARTICOLI_TEMP_TES and ARTICOLI_TEMP (ImportaFileArt).
    // caricato: the file's list row says it is loaded; the user is asked, and
    // on Yes the price lists with the same kind, producer, number and date are
    // replaced, articles included. The database is asked again inside the
    // import's transaction: a list another desk loaded since the row was
    // drawn is asked about and replaced the same way. sizeFile: the file's size in kilobytes,
    // which sets the progress step (17 / sizeFile per article).
    ImportOutcome ImportPriceList(const QString& fileName, bool caricato, double sizeFile);

private:
    ImportOutcome importFamilies(bool statistical, const QString& fileName);

    ImportQuestion& question_;
    ImportProgress& progress_;
    const ImportWindowState& window_;
};
