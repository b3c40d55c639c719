#include "import/ExchangeImporter.h"

#include "import/ArticleRecord.h"
#include "import/ExchangeFields.h"
#include "import/ExchangeKind.h"
#include "import/FamilyHeaderRecord.h"
#include "import/FamilyRecord.h"
#include "import/ImportLookups.h"
#include "import/PriceListHeaderRecord.h"
#include "import/RecordWalker.h"
#include "platform/ado/BulkInsert.h"
#include "platform/ado/Error.h"
#include "platform/ado/Transaction.h"
#include "shell/Globals.h"
#include "shell/ProducerLock.h"
#include "shell/Varie.h"

#include <QDate>
#include <QFile>

#include <functional>
#include <optional>

using namespace exchange;

const QString ExchangeImporter::FamilyOverwriteQuestion =
    QStringLiteral("C'è già un tracciato caricato per questo produttore. Sovrascrivere?");
const QString ExchangeImporter::PriceListOverwriteQuestion =
    QStringLiteral("ATTENZIONE: Listino già caricato. Sovrascrivere i dati ?");

namespace {

// Why a file stops loading, and at which records (0 when no record is to blame).
struct ImportFailure {
    qint64 firstRecord = 0;
    qint64 lastRecord = 0;
    QString reason;
};

ImportOutcome failed(const QString& fileName, const ImportFailure& f)
{
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::Failed;
    QString where;
    if (f.firstRecord > 0 && f.lastRecord > f.firstRecord)
        where = QStringLiteral("Record da %1 a %2: ").arg(f.firstRecord).arg(f.lastRecord);
    else if (f.firstRecord > 0)
        where = QStringLiteral("Record %1: ").arg(f.firstRecord);
    outcome.message = QStringLiteral("Il file \"%1\" non è stato importato; il database non è stato modificato.\n%2%3")
                          .arg(fileName, where, f.reason);
    return outcome;
}

// A failure of the database: a row to blame when the database refused its
// values; an import whose commit went unanswered may have been written.
ImportOutcome databaseFailure(const QString& fileName, const ado::Error& e, qint64 record)
{
    if (!e.OutcomeUnknown())
        return failed(fileName, ImportFailure{e.RowAtFault() ? record : 0, 0, e.message()});
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::InDoubt;
    outcome.message = QStringLiteral("Non si sa se il file \"%1\" sia stato importato: verificare se risulta "
                                     "caricato prima di importarlo di nuovo.\n%2")
                          .arg(fileName, e.message());
    return outcome;
}

ImportOutcome declined()
{
    ImportOutcome outcome;
    outcome.result = ImportOutcome::Result::Declined;
    return outcome;
}

// A last partial record holding nothing but line ends, blanks or end
// markers: what editors leave after the last line, not data.
bool isTrailingFiller(const RecordWalker& walker)
{
    if (!walker.IsPartial())
        return false;
    const std::string_view stored = walker.Record().substr(0, size_t(walker.StoredLength()));
    for (char c : stored)
        if (c != '\r' && c != '\n' && c != ' ' && c != kEndMarker)
            return false;
    return true;
}

// A NUL byte is no character of the file's code page but the mark of a
// damaged copy (a block of zeros), and the engines disagree on it: SQLite
// would keep it inside the text, PostgreSQL refuses the statement. A record
// holding one is refused wherever it is, filler included.
void requireNoNul(const RecordWalker& walker)
{
    const std::string_view stored = walker.Record().substr(0, size_t(walker.StoredLength()));
    if (const size_t nul = stored.find('\0'); nul != std::string_view::npos)
        throw ImportFailure{walker.Number(), 0,
                            QStringLiteral("il record contiene un byte nullo (NUL) in posizione %1").arg(nul + 1)};
}

// A partial record is accepted when only its line end is missing; one that
// lacks data bytes (a header or an article cut by an interrupted copy) would
// store cut fields.
void requireComplete(const RecordWalker& walker)
{
    const int dataLength = int(walker.Record().size()) - 2;
    if (walker.IsPartial() && walker.StoredLength() < dataLength)
        throw ImportFailure{walker.Number(), 0,
                            QStringLiteral("record incompleto (%1 byte invece di %2)")
                                .arg(walker.StoredLength())
                                .arg(dataLength + 2)};
}

// A record the reader takes data from, as the reader reads it again after
// the file's checks.
void requireSound(const RecordWalker& walker)
{
    requireNoNul(walker);
    requireComplete(walker);
}

// A reader loads only its own kind: a family file read as the other family
// kind would land in the wrong table, and a file of another record length
// would be read as garbage. The header's kind text decides, as in the lists.
void requireKind(std::string_view header, ExchangeKind expected)
{
    const QString found = TextField(header, FamilyHeaderRecord::Kind);
    if (KindOfText(found) != expected)
        throw ImportFailure{1, 0, QStringLiteral("il file è di tipo \"%1\", non \"%2\"").arg(found, KindText(expected))};
}

// Every record ends with CR LF where its length puts it. A record a byte
// short or long, or a file written with LF line ends, would have every later
// field read shifted (prices ten times too large, producer codes made of
// other fields' bytes), so such a file is refused whole. The walk stops where
// the reader stops: a family file at its end marker or at a record without
// producer; a price list passes over its end markers. The file is left at
// its start for the reader. No record read may hold a NUL byte, and record
// 1 must name the reader's own kind. Returns the producers a family file names, those whose
// data its import writes; none for a price list.
QStringList requireAlignedRecords(QFile& file, ExchangeKind kind)
{
    QStringList producers;
    const int recordLength = RecordLength(kind);
    const bool family = kind != ExchangeKind::PriceList;
    RecordWalker walker(file, recordLength);
    while (walker.Next()) {
        const qint64 n = walker.Number();
        if (n > 1 && (walker.StartsWithEndMarker() || isTrailingFiller(walker))) {
            if (family)
                break;
            continue;
        }
        requireNoNul(walker);
        if (n == 1)
            requireKind(walker.Record(), kind);
        if (!walker.LineEndInPlace()) {
            if (walker.HasBareLineFeed())
                throw ImportFailure{n, 0,
                                    n == 1 ? QStringLiteral("il file ha i fine riga LF invece di CR LF")
                                           : QStringLiteral("il record termina con LF invece di CR LF")};
            throw ImportFailure{n, 0,
                                QStringLiteral("il fine riga del record non è dove termina un record di %1 byte "
                                               "(record più corto o più lungo)")
                                    .arg(recordLength)};
        }
        // A record the reader would refuse as cut short is refused here, before
        // any question, in the reader's own words. A header must be whole
        // too: a file cut inside it is an interrupted copy, whose price list
        // would be stored with a cut description and no version.
        if (family && n > 1) {
            // Record 2's producer has its families replaced even when blank.
            const QString producer = TextField(walker.Record(), FamilyRecord::Producer);
            if ((n == 2 || !producer.isEmpty()) && !producers.contains(producer))
                producers << producer;
            if (producer.isEmpty())
                break;
        }
        if (!family && n > 1 && TrimTrailingBlanks(ArticleRecord::Brand.In(walker.Record())).empty())
            continue;
        requireComplete(walker);
    }
    if (walker.HasError())
        throw ImportFailure{walker.Number() + 1, 0,
                            QStringLiteral("lettura del file non riuscita (%1)").arg(walker.ErrorString())};
    if (!file.seek(0))
        throw ImportFailure{0, 0, QStringLiteral("lettura del file non riuscita (%1)").arg(file.errorString())};
    return producers;
}

// The effective date identifies the price list (the overwrite and the
// loaded mark compare it) and orders a producer's lists: it must be a date.
void requireEffectiveDate(std::string_view header)
{
    const std::string_view field = PriceListHeaderRecord::EffectiveDate.In(header);
    bool digits = field.size() == 8;
    for (char c : field)
        digits = digits && c >= '0' && c <= '9';
    const QString text = Decode(field);
    if (digits && QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.right(2).toInt()).isValid())
        return;
    throw ImportFailure{1, 0,
                        QStringLiteral("il campo DECORRENZA dell'intestazione (\"%1\") non è una data valida "
                                       "nel formato AAAAMMGG")
                            .arg(text)};
}

// The price list's records aligned and its header dated, before anything is
// asked or written; returns the header.
PriceListHeaderRecord requireSoundPriceList(QFile& file)
{
    requireAlignedRecords(file, ExchangeKind::PriceList);
    RecordWalker walker(file, kPriceListRecordLength);
    PriceListHeaderRecord header;
    if (walker.Next()) {
        header = PriceListHeaderRecord::FromRecord(walker.Record());
        if (!header.producer.isEmpty())
            requireEffectiveDate(walker.Record());
    }
    if (!file.seek(0))
        throw ImportFailure{0, 0, QStringLiteral("lettura del file non riuscita (%1)").arg(file.errorString())};
    return header;
}

// An overwrite question followed by what it is about: the file, its
// producer (name and code, as the lists show a producer) and, for a price
// list, the list. Several ticked files each ask their own, and each must say
// which. The name is only a help to the reader: when it cannot be looked
// up the code stands in its place, and the import says what failed.
QString aboutFile(const QString& question, const QString& fileName, const QString& producer,
                  const QString& list = QString())
{
    QString name;
    try {
        name = GetProducerDescription(producer);
    } catch (const ado::Error&) {
    }
    QString text = question + QStringLiteral("\n\nFile: ") + fileName + QStringLiteral("\nProduttore: ")
                   + (name.isEmpty() ? producer : name) + QStringLiteral(" - ") + producer;
    if (!list.isEmpty())
        text += u'\n' + list;
    return text;
}

// A failed batch of articles names its records only when the database
// refused a row; a lost connection or a full disk is no record's fault.
ImportFailure blamedOnRows(const ado::Error& e, const ado::BulkInsert& rows)
{
    if (!e.RowAtFault())
        return ImportFailure{0, 0, e.message()};
    return ImportFailure{rows.FirstPendingTag(), rows.LastPendingTag(), e.message()};
}

// Runs a statement that returns no rows the readers' way: as the source of
// ImportCommandRecordset, opened.
void runCommand(const QString& sql, const QVariantList& values)
{
    NewRecordset(ImportCommandRecordset, sql);
    ImportCommandRecordset->Parameters = values;
    ImportCommandRecordset->Open();
}

// Begins the file's transaction holding the locks of its table and of every
// producer it names, all before anything is read or written: from here on
// no other desk writes those producers' data or clears the table until this
// transaction ends, so what is read next (is it loaded already? which lists
// does it replace?) stays true until the commit. Two files naming the same
// producers in another order take them in the same order, and so cannot
// wait for each other half-written.
void beginForProducers(ado::Transaction& transaction, const ado::ConnectionPtr& connection, const QString& table,
                       const QStringList& producers)
{
    transaction.Begin(connection);
    LockProducers(connection, table, producers);
}

// Whether what the file replaces is there now, decided inside the
// transaction. When it is and the user has not said Yes yet, the question is
// asked with the transaction undone, so that no other desk waits on the
// answer; after a Yes the transaction begins again and the overwrite covers
// whatever is there then. False when the answer is No.
bool settleOverwrite(ado::Transaction& transaction, const ado::ConnectionPtr& connection, const QString& table,
                     const QStringList& producers, bool loaded, bool& answeredYes, const std::function<bool()>& ask)
{
    if (!loaded || answeredYes)
        return true;
    transaction.Rollback();
    if (!ask())
        return false;
    answeredYes = true;
    beginForProducers(transaction, connection, table, producers);
    return true;
}

void closeIfOpen(const ado::RecordsetPtr& rs)
{
    if (rs && rs->IsOpen())
        rs->Close();
}

const QStringList& articleColumns()
{
    static const QStringList columns = {
        QStringLiteral("IdListino"),     QStringLiteral("MARCHIO"),          QStringLiteral("PRODOTTO"),
        QStringLiteral("EAN"),           QStringLiteral("DESCRIZIONE"),      QStringLiteral("QTY_CARTONE"),
        QStringLiteral("QTY_MULT_ORD"),  QStringLiteral("QTY_MIN_ORD"),      QStringLiteral("QTY_MAX_ORD"),
        QStringLiteral("LEAD_TIME"),     QStringLiteral("PREZZO_GROSSISTA"), QStringLiteral("PREZZO_PUBBLICO"),
        QStringLiteral("MOLT_PREZZO"),   QStringLiteral("VALUTA"),           QStringLiteral("UNITA_MIS"),
        QStringLiteral("PROD_COMPOSTO"), QStringLiteral("STATO"),            QStringLiteral("VARIAZIONE"),
        QStringLiteral("FAM_SCONTI"),    QStringLiteral("FAM_STATISTICHE"),
    };
    return columns;
}

} // namespace

ExchangeImporter::ExchangeImporter(ImportQuestion& question, ImportProgress& progress,
                                   const ImportWindowState& window)
    : question_(question)
    , progress_(progress)
    , window_(window)
{
}

ImportOutcome ExchangeImporter::ImportDiscountFamilies(const QString& fileName, bool)
{
    return importFamilies(false, fileName);
}

ImportOutcome ExchangeImporter::ImportStatisticalFamilies(const QString& fileName, bool)
{
    return importFamilies(true, fileName);
}

ImportOutcome ExchangeImporter::importFamilies(bool statistical, const QString& fileName)
{
    const QString table = statistical ? QStringLiteral("FAM_STATISTICHE") : QStringLiteral("FAM_SCONTI");
    const QString deleteSql = statistical
                                  ? QStringLiteral("DELETE FROM FAM_STATISTICHE WHERE FAM_STATISTICHE.SIGLA_PRODUTTORE = ?")
                                  : QStringLiteral("DELETE FROM FAM_SCONTI WHERE FAM_SCONTI.SIGLA_PRODUTTORE = ?");
    const QString deleteOneSql = QStringLiteral("DELETE FROM %1 WHERE SIGLA_PRODUTTORE = ? AND MARCA_PRODUTTORE = ? "
                                                "AND CODICE = ?")
                                     .arg(table);
    ImportOutcome outcome;
    qint64 record = 0;
    ado::Transaction transaction; // one file: all of it or nothing
    try {
        QFile file(ImportFolder + fileName);
        if (!file.open(QIODevice::ReadOnly))
            throw ImportFailure{0, 0, QStringLiteral("impossibile aprire il file (%1)").arg(file.errorString())};
        const QStringList producers =
            requireAlignedRecords(file, statistical ? ExchangeKind::StatisticalFamilies : ExchangeKind::DiscountFamilies);
        OpenConnection(DbLocation());
        const ado::ConnectionPtr connection = DbConnection;
        NewRecordset(DbRecordset, table);

        // The file's producer (that of record 2) has its families replaced
        // as a whole. Records of another producer replace only the families
        // they name: importing the file again leaves each once, and that
        // producer's other families, loaded from its own file, stay.
        QString fileProducer;

        RecordWalker walker(file, kFamilyRecordLength);
        while (walker.Next()) {
            record = walker.Number();
            if (record == 1)
                continue; // the header says nothing the reader needs
            if (walker.StartsWithEndMarker() || isTrailingFiller(walker))
                break;
            const std::string_view bytes = walker.Record();
            const QString producer = TextField(bytes, FamilyRecord::Producer);
            if (record == 2) {
                // The question concerns the file's producer, that of record 2.
                const std::int16_t tab = window_.CurrentTab();
                const std::int16_t index = (tab == 0 || tab == 1) ? tab : std::int16_t(statistical ? 1 : 0);
                beginForProducers(transaction, connection, table, producers);
                bool answeredYes = false;
                if (!settleOverwrite(transaction, connection, table, producers,
                                     IsFamilyLoaded(producer, index) == QLatin1String("1"), answeredYes,
                                     [&] {
                                         return question_.AskYesNo(
                                             aboutFile(FamilyOverwriteQuestion, fileName, producer), window_.Caption());
                                     }))
                    return declined();
                DbRecordset->Open();
                runCommand(deleteSql, {producer});
                fileProducer = producer;
            }
            if (producer.isEmpty())
                break;
            requireSound(walker);
            const FamilyRecord family = FamilyRecord::FromRecord(bytes);
            if (family.brand.isEmpty() || family.code.isEmpty())
                continue;
            // Only producers locked at the start are written: a file changed
            // since it was first read is refused whole.
            if (!producers.contains(producer))
                throw ImportFailure{record, 0, QStringLiteral("il file è stato modificato durante l'importazione")};
            if (producer != fileProducer)
                runCommand(deleteOneSql, {family.producer, family.brand, family.code});
            DbRecordset->AddNew();
            DbRecordset->Fields(QStringLiteral("SIGLA_PRODUTTORE")) = family.producer;
            DbRecordset->Fields(QStringLiteral("MARCA_PRODUTTORE")) = family.brand;
            DbRecordset->Fields(QStringLiteral("CODICE")) = family.code;
            DbRecordset->Fields(QStringLiteral("DESCRIZIONE")) = family.description;
            DbRecordset->Update();
            ++outcome.rowsWritten;
        }
        if (walker.HasError())
            throw ImportFailure{record + 1, 0,
                                QStringLiteral("lettura del file non riuscita (%1)").arg(walker.ErrorString())};
        record = 0;
        closeIfOpen(DbRecordset);
        transaction.Commit();
        DbConnection->Close();
        connection->Close();
    } catch (const ImportFailure& f) {
        closeIfOpen(DbRecordset);
        return failed(fileName, f);
    } catch (const ado::Error& e) {
        closeIfOpen(DbRecordset);
        return databaseFailure(fileName, e, record);
    }
    return outcome;
}

ImportOutcome ExchangeImporter::ImportPriceList(const QString& fileName, bool caricato, double sizeFile)
{
    progress_.SetValue(1.0f);
    QFile file(ImportFolder + fileName);
    PriceListHeaderRecord fileHeader;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw ImportFailure{0, 0, QStringLiteral("impossibile aprire il file (%1)").arg(file.errorString())};
        fileHeader = requireSoundPriceList(file);
    } catch (const ImportFailure& f) {
        return failed(fileName, f);
    }
    const auto ask = [&] {
        return question_.AskYesNo(aboutFile(PriceListOverwriteQuestion, fileName, fileHeader.producer,
                                            QStringLiteral("Listino nr ") + fileHeader.number + QStringLiteral(" del ")
                                                + ShownDate(fileHeader.effectiveDate)),
                                  QString());
    };
    if (caricato && !ask())
        return declined();
    // A Yes given for the loaded mark the list showed covers what is there
    // when the transaction begins.
    bool answeredYes = caricato;
    const double step = 1.0 / (sizeFile / 17.0);

    ImportOutcome outcome;
    qint64 record = 0;
    ado::Transaction transaction; // one file: all of it or nothing
    std::optional<ado::BulkInsert> articles;
    try {
        OpenConnection(DbLocation());
        const ado::ConnectionPtr connection = DbConnection;
        NewRecordset(DbRecordset, QStringLiteral("SELECT * FROM ARTICOLI_TEMP"));
        NewRecordset(ImportHeaderRecordset, QStringLiteral("SELECT * FROM ARTICOLI_TEMP_TES"));

        QVariant idListino;
        ArticleRecord article;
        QString reason;
        RecordWalker walker(file, kPriceListRecordLength);
        while (walker.Next()) {
            record = walker.Number();
            const std::string_view bytes = walker.Record();
            if (record == 1) {
                const PriceListHeaderRecord header = PriceListHeaderRecord::FromRecord(bytes);
                if (header.producer.isEmpty())
                    throw ImportFailure{1, 0, QStringLiteral("l'intestazione del listino non ha il codice produttore")};
                beginForProducers(transaction, connection, QStringLiteral("ARTICOLI_TEMP"), {header.producer});
                // Loaded as the list's mark tells it, now: another desk may
                // have loaded the list since the list was drawn.
                const bool loaded = IsPriceListLoaded(header.producer, header.number, header.effectiveDate, header.vat)
                                    == QLatin1String("1");
                if (!settleOverwrite(transaction, connection, QStringLiteral("ARTICOLI_TEMP"), {header.producer}, loaded,
                                     answeredYes, ask))
                    return declined();
                if (answeredYes) {
                    // Every header found goes, and exactly its articles with it.
                    NewRecordset(ImportCommandRecordset,
                                 QStringLiteral("SELECT IDLISTINO FROM ARTICOLI_TEMP_TES a WHERE a.LISTINO = ? "
                                                "AND a.PRODUTTORE = ? AND a.N_LISTINO = ? AND a.DECORRENZA = ?"));
                    ImportCommandRecordset->Parameters = {header.kindText, header.producer, header.number,
                                                          header.effectiveDate};
                    ImportCommandRecordset->Open();
                    const std::vector<QVariantList> old = ImportCommandRecordset->Rows();
                    ImportCommandRecordset->Close();
                    for (const QVariantList& row : old) {
                        runCommand(QStringLiteral("DELETE FROM ARTICOLI_TEMP WHERE IDLISTINO = ?"), {row.value(0)});
                        runCommand(QStringLiteral("DELETE FROM ARTICOLI_TEMP_TES WHERE IDLISTINO = ?"), {row.value(0)});
                    }
                }
                ImportHeaderRecordset->Open();
                ImportHeaderRecordset->AddNew();
                ImportHeaderRecordset->Fields(QStringLiteral("LISTINO")) = header.kindText;
                ImportHeaderRecordset->Fields(QStringLiteral("PRODUTTORE")) = header.producer;
                ImportHeaderRecordset->Fields(QStringLiteral("P_IVA")) = header.vat;
                ImportHeaderRecordset->Fields(QStringLiteral("N_LISTINO")) = header.number;
                ImportHeaderRecordset->Fields(QStringLiteral("DECORRENZA")) = header.effectiveDate;
                ImportHeaderRecordset->Fields(QStringLiteral("ULTIMA_VARIAZIONE")) = header.lastChange;
                ImportHeaderRecordset->Fields(QStringLiteral("DESCRIZIONE")) = header.description;
                ImportHeaderRecordset->Fields(QStringLiteral("VERSIONE")) = header.version;
                ImportHeaderRecordset->Update();
                idListino = QVariant(ImportHeaderRecordset->Fields(QStringLiteral("IdListino")).Value().toLongLong());
                ImportHeaderRecordset->Close();
                ++outcome.rowsWritten;
                articles.emplace(connection, QStringLiteral("ARTICOLI_TEMP"), articleColumns());
                continue;
            }
            if (walker.StartsWithEndMarker() || isTrailingFiller(walker))
                continue;
            if (TrimTrailingBlanks(ArticleRecord::Brand.In(bytes)).empty())
                continue;
            requireSound(walker);
            if (!ArticleRecord::FromRecord(bytes, article, &reason))
                throw ImportFailure{record, 0, reason};
            try {
                articles->Add(idListino);
                articles->Add(article.brand);
                articles->Add(article.product);
                articles->Add(article.ean);
                articles->Add(article.description);
                articles->Add(article.qtyCarton);
                articles->Add(article.qtyMultiple);
                articles->Add(article.qtyMinimum);
                articles->Add(article.qtyMaximum);
                articles->Add(article.leadTime);
                articles->Add(article.wholesale);
                articles->Add(article.retail);
                articles->Add(article.multiplier);
                articles->Add(article.currency);
                articles->Add(article.unit);
                articles->Add(article.composite);
                articles->Add(article.status);
                articles->Add(article.changeDate);
                articles->Add(article.discountFamily);
                articles->Add(article.statisticFamily);
                articles->EndRow(record);
            } catch (const ado::Error& e) {
                throw blamedOnRows(e, *articles);
            }
            const double sum = double(progress_.Value()) + step;
            if (sum < 100.0)
                progress_.SetValue(float(sum));
        }
        if (walker.HasError())
            throw ImportFailure{record + 1, 0,
                                QStringLiteral("lettura del file non riuscita (%1)").arg(walker.ErrorString())};
        if (articles) {
            try {
                articles->Flush();
            } catch (const ado::Error& e) {
                throw blamedOnRows(e, *articles);
            }
            outcome.rowsWritten += articles->RowsWritten();
        }
        record = 0;
        transaction.Commit();
        progress_.SetValue(100.0f);
        DbConnection->Close();
    } catch (const ImportFailure& f) {
        closeIfOpen(ImportHeaderRecordset);
        return failed(fileName, f);
    } catch (const ado::Error& e) {
        closeIfOpen(ImportHeaderRecordset);
        return databaseFailure(fileName, e, record);
    }
    return outcome;
}
