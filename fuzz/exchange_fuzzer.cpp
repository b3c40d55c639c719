// Feeds arbitrary bytes to the exchange-file format code as a family file and
// as a price list, and checks what must hold for any input. Then the same
// bytes take the whole path a ticked file takes: each of the three readers
// imports them from the import folder into a SQLite database made from
// db/sqlite.sql, through the file checks, the questions, the locks and the
// writes, and what an import promises is checked: a refused file leaves the
// database as it was and says why, a loaded one is there whole, and loading
// it again replaces it with the same rows.
#include "import/ArticleRecord.h"
#include "import/ExchangeFields.h"
#include "import/ExchangeFileHeader.h"
#include "import/ExchangeImporter.h"
#include "import/ExchangeKind.h"
#include "import/FamilyHeaderRecord.h"
#include "import/FamilyRecord.h"
#include "import/PriceListHeaderRecord.h"
#include "import/RecordWalker.h"
#include "platform/ado/Connection.h"
#include "platform/codec/Windows1252.h"
#include "platform/ui/CoreServices.h"
#include "shell/Globals.h"
#include "testkit/SchemaLoader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace exchange;

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkText(const QString& text, int width)
{
    require(!text.isNull());
    require(text.size() <= width);
    require(text.isEmpty() || text.back() != QLatin1Char(' '));
}

void walk(const QByteArray& bytes, int length)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    RecordWalker walker(buffer, length);
    qint64 records = 0;
    while (walker.Next()) {
        ++records;
        require(walker.Number() == records);
        const std::string_view record = walker.Record();
        require(int(record.size()) == length);
        require(walker.StoredLength() >= 0 && walker.StoredLength() <= length);
        if (length == kFamilyRecordLength) {
            if (records == 1) {
                const FamilyHeaderRecord h = FamilyHeaderRecord::FromRecord(record);
                checkText(h.kindText, 20);
                require(h.version.size() == 3);
            } else {
                const FamilyRecord f = FamilyRecord::FromRecord(record);
                checkText(f.producer, 3);
                checkText(f.brand, 3);
                checkText(f.code, 18);
                checkText(f.description, 70);
            }
        } else if (records == 1) {
            const PriceListHeaderRecord h = PriceListHeaderRecord::FromRecord(record);
            checkText(h.producer, 3);
            checkText(h.vat, 11);
            checkText(h.description, 30);
            require(KindOfHeader(record) == KindOfText(h.kindText));
        } else {
            ArticleRecord a;
            QString reason;
            if (ArticleRecord::FromRecord(record, a, &reason)) {
                checkText(a.brand, 3);
                checkText(a.statisticFamily, 18);
                require(a.qtyMaximum.size() == 6);
                for (const QVariant* price : {&a.wholesale, &a.retail})
                    require(price->isNull() || (price->toDouble() >= 0 && price->toDouble() < 1e9));
            } else {
                require(!reason.isEmpty());
            }
        }
    }
    require(!walker.HasError());
    // The smallest number of records that reaches the length, at least one.
    const qint64 expected = bytes.isEmpty() ? 1 : (bytes.size() + length - 1) / length;
    require(records == expected);

    QByteArray again = bytes;
    QBuffer second(&again);
    second.open(QIODevice::ReadOnly);
    const ExchangeFileHeader header = ExchangeFileHeader::Read(second, length);
    require(int(header.header.size()) == length);
    require(header.kind == KindOfHeader(header.header));
}

// ---- the whole import ----

constexpr const char* kInputName = "input.txt";

// The import window: answers every question as told, keeps the progress.
class Window : public ImportQuestion, public ImportProgress, public ImportWindowState
{
public:
    bool answer = true;
    int questions = 0;
    std::int16_t tab = 0;
    float value = 0;

    bool AskYesNo(const QString& prompt, const QString&) override
    {
        require(!prompt.isEmpty());
        ++questions;
        return answer;
    }
    float Value() const override { return value; }
    void SetValue(float v) override
    {
        require(v >= 1.0f && v <= 100.0f);
        value = v;
    }
    std::int16_t CurrentTab() const override { return tab; }
    QString Caption() const override { return QStringLiteral("Importazione Listini"); }
};

// One work folder and one database for the whole run, on a memory file
// system where there is one: every import commits, and a commit there costs
// no disk write.
struct ImportSetup {
    std::unique_ptr<QTemporaryDir> folder;
    QString checkName = QStringLiteral("vq-fuzz-check");

    ImportSetup()
    {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/vq-fuzz-XXXXXX"));
        require(folder->isValid());
        const QString dir = folder->path() + QLatin1Char('/');
        {
            QFile ini(dir + QStringLiteral("LORP.INI"));
            require(ini.open(QIODevice::WriteOnly));
            ini.write("[QUIRA]\r\nConnection=ACCESS2000\r\n");
        }
        // The program's folder is the work folder: its LORP.INI names a SQLite file.
        ui::setServices(std::make_unique<ui::HeadlessServicesIn>(folder->path(), QStringLiteral("vukquira")));
        const QString error = testkit::CreateSqliteDatabase(dir + QStringLiteral("fuzz.sqlite"));
        if (!error.isEmpty()) {
            std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
            std::abort();
        }
        DbFolder = dir;
        DbFileName = QStringLiteral("fuzz.sqlite");
        ImportFolder = dir;
        // The checks read and empty the tables over a connection of their own.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), checkName);
        db.setDatabaseName(dir + QStringLiteral("fuzz.sqlite"));
        require(db.open());
    }

    QSqlDatabase db() const { return QSqlDatabase::database(checkName, false); }
};

ImportSetup& setup()
{
    static ImportSetup b;
    return b;
}

// Every row the readers write, sorted, without the numbers the database
// generates (an overwrite numbers its list afresh); an article carries its
// header's fields instead of its list's number. No text holds a NUL.
QStringList snapshot()
{
    QStringList rows;
    QSqlQuery q(setup().db());
    for (const char* sql :
         {"SELECT 'T', t.* FROM ARTICOLI_TEMP_TES t",
          "SELECT 'A', t.LISTINO, t.PRODUTTORE, t.P_IVA, t.N_LISTINO, t.DECORRENZA, a.* "
          "FROM ARTICOLI_TEMP a LEFT JOIN ARTICOLI_TEMP_TES t ON t.IdListino = a.IdListino",
          "SELECT 'S', f.* FROM FAM_SCONTI f", "SELECT 'F', f.* FROM FAM_STATISTICHE f"}) {
        require(q.exec(QString::fromLatin1(sql)));
        const QSqlRecord columns = q.record();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < columns.count(); ++i) {
                const QString name = columns.fieldName(i);
                if (name.compare(QLatin1String("IdListino"), Qt::CaseInsensitive) == 0
                    || name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                    continue;
                const QVariant v = q.value(i);
                const QString text = v.isNull() ? QStringLiteral("<null>") : v.toString();
                require(!text.contains(QChar(0)));
                cells << text;
            }
            rows << cells.join(QChar(1));
        }
    }
    rows.sort();
    return rows;
}

qint64 count(const char* from)
{
    QSqlQuery q(setup().db());
    require(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(from)) && q.next());
    return q.value(0).toLongLong();
}

void emptyTables()
{
    QSqlQuery q(setup().db());
    for (const char* table : {"ARTICOLI_TEMP", "ARTICOLI_TEMP_TES", "FAM_SCONTI", "FAM_STATISTICHE"})
        require(q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table)));
}

ImportOutcome runReader(ExchangeKind reader, Window& window, bool caricato, qint64 size)
{
    ExchangeImporter importer(window, window, window);
    const QString name = QString::fromLatin1(kInputName);
    window.tab = std::int16_t(ListTab(reader));
    switch (reader) {
    case ExchangeKind::DiscountFamilies:
        return importer.ImportDiscountFamilies(name, caricato);
    case ExchangeKind::StatisticalFamilies:
        return importer.ImportStatisticalFamilies(name, caricato);
    default:
        // The list shows the size in kilobytes, never 0 for a listed file.
        return importer.ImportPriceList(name, caricato, double(size > 0 ? size : 1) / 1024.0);
    }
}

// A refused file says which file and why, and leaves the tables as they were.
void requireRefusedCleanly(const ImportOutcome& out, const QStringList& before)
{
    const QString head = QStringLiteral("Il file \"%1\" non è stato importato; il database non è stato modificato.\n")
                             .arg(QLatin1String(kInputName));
    require(out.message.startsWith(head));
    require(out.message.size() > head.size());
    require(snapshot() == before);
}

// The bytes loaded by one reader into empty tables, then loaded again over
// themselves with Yes, then once more with No.
void importAs(ExchangeKind reader, const QByteArray& bytes, ExchangeKind fileKind)
{
    Window window;
    const ImportOutcome first = runReader(reader, window, false, bytes.size());
    require(!first.InDoubt());
    require(window.questions == 0); // nothing is loaded yet
    if (!first.Imported()) {
        require(first.Failed());
        requireRefusedCleanly(first, {});
        return;
    }
    // A reader loads only its own kind.
    require(reader == fileKind);
    const QStringList loaded = snapshot();
    if (reader == ExchangeKind::PriceList) {
        require(count("ARTICOLI_TEMP_TES") == 1);
        require(count("ARTICOLI_TEMP_TES") + count("ARTICOLI_TEMP") == first.rowsWritten);
        require(count("ARTICOLI_TEMP a WHERE NOT EXISTS (SELECT 1 FROM ARTICOLI_TEMP_TES t "
                      "WHERE t.IdListino = a.IdListino)")
                == 0);
        require(window.value == 100.0f);
    } else {
        // Records naming the same family of another producer than the
        // file's replace each other.
        require(count(reader == ExchangeKind::DiscountFamilies ? "FAM_SCONTI" : "FAM_STATISTICHE")
                <= first.rowsWritten);
    }

    // Loaded again: the question, then the same rows. The list's loaded mark
    // is taken from the length, so that both ways of asking are walked.
    const bool caricato = reader == ExchangeKind::PriceList && bytes.size() % 2 == 1;
    const ImportOutcome again = runReader(reader, window, caricato, bytes.size());
    require(again.Imported());
    require(again.rowsWritten == first.rowsWritten);
    require(window.questions <= 1);
    require(snapshot() == loaded);

    // A No changes nothing. A family file is asked about only when its
    // record 2 loaded a family of its producer; a price list always is.
    window.answer = false;
    const int asked = window.questions;
    const ImportOutcome third = runReader(reader, window, caricato, bytes.size());
    require(third.Declined() == (window.questions > asked));
    require(third.Declined() || (third.Imported() && reader != ExchangeKind::PriceList));
    require(snapshot() == loaded);
    emptyTables();
}

void importEverywhere(const QByteArray& bytes)
{
    setup();
    {
        QFile file(ImportFolder + QLatin1String(kInputName));
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        require(file.write(bytes) == bytes.size());
    }
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    const ExchangeKind fileKind = ExchangeFileHeader::Read(buffer, kFamilyRecordLength).kind;
    for (ExchangeKind reader :
         {ExchangeKind::DiscountFamilies, ExchangeKind::StatisticalFamilies, ExchangeKind::PriceList})
        importAs(reader, bytes, fileKind);
}

} // namespace

// Qt's SQL drivers are plugins, which only an application loads.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "exchange_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    walk(bytes, kFamilyRecordLength);
    walk(bytes, kPriceListRecordLength);
    importEverywhere(bytes);

    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    // Every byte decodes to one character and back to itself.
    const QString decoded = Decode(view);
    require(decoded.size() == bytes.size());
    require(codec::toWindows1252(decoded) == bytes);

    // Any span, even one beyond the data, decodes without harm.
    if (size >= 2) {
        const FieldSpan span{int(data[0] % 200) + 1, int(data[1] % 40)};
        checkText(TextField(view, span), span.width);
        double value = 0;
        const PriceStatus status = ParsePrice(span.In(view), value);
        require(status != PriceStatus::Valid || (span.In(view).size() == 11 && value >= 0));
    }
    return 0;
}
