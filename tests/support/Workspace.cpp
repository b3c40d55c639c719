/*
 * Sets up and tears down a temporary program folder for each test, with a fresh SQLite file or a
 * uniquely named PostgreSQL database, a settings file and the globals read from it. The
 * constructor resets shared program state, lays out the folders and database, then writes and
 * loads the settings; the destructor resets state again and closes pooled sessions before dropping
 * the database. Exec, Rows and Scalar each open their own connection. DeskUser creates a
 * restricted role and switches sessions between it and the owner by changing PGUSER and closing
 * pooled sessions. A gtest listener skips PostgreSQL instances when no server was started.
 */
#include "support/Workspace.h"

#include "shell/Globals.h"
#include "shell/Main.h"
#include "shell/Varie.h"
#include "shell/Windows.h"
#include "testkit/ExchangeFileBuilder.h"
#include "testkit/SchemaLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <atomic>

namespace vqtest {

std::vector<Engine> Engines()
{
    return {Engine::Sqlite, Engine::Postgres};
}

bool PostgresStarted()
{
    return qEnvironmentVariable("VQ_TEST_POSTGRES") == QLatin1String("1");
}

const char* NoPostgresReason()
{
    return "no PostgreSQL server: the test script starts one and sets VQ_TEST_POSTGRES=1";
}

namespace {

// Skips each PostgreSQL instance of a database test (named after its engine,
// see EngineName) before its fixture is made, when no server was started. A
// test skipped at its start runs neither its SetUp nor its body.
class PostgresInstanceSkipper : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo& test) override
    {
        const std::string name = test.name();
        // An instance named by EngineName ends in "/Postgres" or "/Sqlite", e.g.
        // "Imports/Postgres"; only the text after the last slash is checked, so a test name
        // without a slash is never skipped here.
        const auto slash = name.rfind('/');
        if (!PostgresStarted() && slash != std::string::npos && name.compare(slash + 1, 8, "Postgres") == 0)
            GTEST_SKIP() << NoPostgresReason();
    }
};

} // namespace

void SkipPostgresInstancesWithoutServer()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new PostgresInstanceSkipper);
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info)
{
    return info.param == Engine::Sqlite ? "Sqlite" : "Postgres";
}

Workspace::Workspace(Engine engine, bool withDatabase)
    : engine_(engine)
    , fake_(std::make_unique<ui::FakeServicesScope>())
{
    // The counter and the process id together keep database names distinct within and across test
    // processes, e.g. pid 4211's third PostgreSQL workspace gets vqt_4211_2.
    static std::atomic<int> counter{0};
    // The globals and the window registry are reset first, so a workspace never inherits state
    // left by an earlier test.
    ResetGlobals();
    windows::ResetRegistry();
    (*fake_)->appPath = root();
    QDir(root()).mkpath(QStringLiteral("import"));
    QDir(root()).mkpath(QStringLiteral("img"));
    for (const Main::ToolbarIcon& icon : Main::ToolbarIcons())
        QFile::copy(QStringLiteral(VQ_RESOURCES_DIR "/") + QLatin1String(icon.file),
                    imageFolder() + QLatin1String(icon.file));

    if (engine == Engine::Sqlite) {
        dbFileName_ = QStringLiteral("quira.sqlite");
        if (withDatabase) {
            const QString err = testkit::CreateSqliteDatabase(root() + QLatin1Char('/') + dbFileName_);
            if (!err.isEmpty())
                ADD_FAILURE() << "SQLite database: " << err.toStdString();
        }
    } else if (!PostgresStarted()) {
        // A skipped instance's fixture is still made: it gets no database.
        // Any other test reaching here without a server forgot to skip at
        // its top; a skip from here would end only this constructor and let
        // the test go on without a database, so it fails instead.
        if (!::testing::Test::IsSkipped())
            ADD_FAILURE() << "a PostgreSQL workspace in a test that did not skip first (VQ_SKIP_WITHOUT_POSTGRES): "
                          << NoPostgresReason();
    } else {
        pgName_ = QStringLiteral("vqt_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter++);
        // On PostgreSQL the settings' database name is the database name plus ".sql", e.g.
        // vqt_4211_2.sql.
        dbFileName_ = pgName_ + QStringLiteral(".sql");
        if (withDatabase) {
            const QString err = testkit::CreatePostgresDatabase(pgName_);
            if (!err.isEmpty())
                ADD_FAILURE() << "PostgreSQL database: " << err.toStdString();
        }
    }
    // The default settings are written and read back at once, so the globals match the file before
    // the test body runs.
    WriteIni({});
    LoadGlobals();
}

Workspace::~Workspace()
{
    windows::ResetRegistry();
    ResetGlobals();
    // Pooled sessions are closed before the drop, because PostgreSQL refuses to drop a database
    // that still has sessions connected.
    ado::closeAllPooledConnections();
    if (!pgName_.isEmpty())
        testkit::DropPostgresDatabase(pgName_);
}

QString Workspace::connectionSetting() const
{
    return engine_ == Engine::Sqlite ? QStringLiteral("ACCESS2000") : QStringLiteral("SQL");
}

void Workspace::WriteIni(const std::vector<std::pair<QString, QString>>& keys)
{
    // The values are kept in a sorted map, so the file's key order is fixed and an override
    // replaces a default instead of adding a second line; PATHDB is empty on PostgreSQL.
    std::map<QString, QString> values{
        {QStringLiteral("PATHDB"), engine_ == Engine::Sqlite ? root() + QLatin1Char('/') : QString()},
        {QStringLiteral("NOMEDB"), dbFileName_},
        {QStringLiteral("NOMEFILE"), QStringLiteral("listino.txt")},
        {QStringLiteral("NOMEFILESCONTI"), QStringLiteral("sconti.txt")},
        {QStringLiteral("NOMEFILESTATISTICHE"), QStringLiteral("statistiche.txt")},
        {QStringLiteral("PATHIMG"), imageFolder()},
        {QStringLiteral("PATHFILE"), importFolder()},
        {QStringLiteral("VIS"), QStringLiteral("0")},
        {QStringLiteral("Connection"), connectionSetting()},
    };
    // Overrides win or add keys, e.g. {"VIS", "1"} turns the default "0" into "1".
    for (const auto& [k, v] : keys)
        values[k] = v;
    QByteArray text = "[QUIRA]\r\n";
    for (const auto& [k, v] : values)
        text += k.toUtf8() + '=' + v.toUtf8() + "\r\n";
    testkit::WriteFile(iniPath(), text);
}

void Workspace::LoadGlobals()
{
    const QString s = QStringLiteral("QUIRA");
    DbFolder = GetIni(s, QStringLiteral("PATHDB"));
    DbFileName = GetIni(s, QStringLiteral("NOMEDB"));
    ImageFolder = GetIni(s, QStringLiteral("PATHIMG"));
    ImportFolder = GetIni(s, QStringLiteral("PATHFILE"));
    FamilyViewMode = GetIni(s, QStringLiteral("VIS")).toInt();
}

QString Workspace::AddImportFile(const QString& name, const QByteArray& bytes)
{
    const QString path = importFolder() + name;
    testkit::WriteFile(path, bytes);
    return path;
}

ado::ConnectionPtr Workspace::connection()
{
    // Each call opens a new connection, so every helper statement runs in its own session under
    // the current PGUSER.
    auto c = std::make_shared<ado::Connection>();
    c->ConnectionString = BuildConnectionString(DbLocation());
    c->Open();
    return c;
}

void Workspace::Exec(const QString& sql, const QVariantList& params)
{
    connection()->Execute(sql, params);
}

std::vector<QVariantList> Workspace::Rows(const QString& sql, const QVariantList& params)
{
    ado::Recordset rs;
    rs.ActiveConnection = connection();
    rs.Source = sql;
    rs.Parameters = params;
    rs.CursorType = ado::adOpenStatic;
    rs.Open();
    std::vector<QVariantList> rows = rs.Rows();
    rs.Close();
    return rows;
}

QVariant Workspace::Scalar(const QString& sql, const QVariantList& params)
{
    const auto rows = Rows(sql, params);
    // The first column of the first row, or a null QVariant when the query returns no rows or no
    // columns.
    return rows.empty() || rows.front().isEmpty() ? QVariant() : rows.front().front();
}

DeskUser::DeskUser(Workspace& ws)
    : ws_(ws)
    , owner_(qgetenv("PGUSER"))
{
    // With no database to grant on, role_ stays empty and every other DeskUser method returns at
    // once.
    if (ws.engine() != Engine::Postgres || ws.pgName().isEmpty())
        return;
    role_ = ws.pgName() + QStringLiteral("_desk");
    ws.Exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(role_));
    ws.Exec(QStringLiteral("REVOKE TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(ws.pgName()));
    ws.Exec(QStringLiteral("GRANT SELECT, INSERT, DELETE ON ARTICOLI_TEMP_TES, ARTICOLI_TEMP, FAM_SCONTI, "
                           "FAM_STATISTICHE TO %1").arg(role_));
    ws.Exec(QStringLiteral("GRANT SELECT ON PRODUTTORI, QProduttori2 TO %1").arg(role_));
}

DeskUser::~DeskUser()
{
    if (role_.isEmpty())
        return;
    // Sessions switch back to the owner before cleanup, since the desk role's own sessions cannot
    // drop it; DROP OWNED removes its grants first, because a role that still holds privileges
    // cannot be dropped.
    AsOwner();
    ws_.Exec(QStringLiteral("DROP OWNED BY %1").arg(role_));
    ws_.Exec(QStringLiteral("DROP ROLE %1").arg(role_));
}

void DeskUser::AsDesk()
{
    if (role_.isEmpty())
        return;
    // Pooled sessions keep the user they logged in as, so they are closed here; the next session
    // is opened under the new PGUSER.
    ado::closeAllPooledConnections();
    qputenv("PGUSER", role_.toUtf8());
}

void DeskUser::AsOwner()
{
    if (role_.isEmpty())
        return;
    ado::closeAllPooledConnections();
    // A null owner_ means PGUSER was unset when the DeskUser was made, so it is unset again
    // instead of set to empty.
    if (owner_.isNull())
        qunsetenv("PGUSER");
    else
        qputenv("PGUSER", owner_);
}

int Workspace::Count(const QString& table)
{
    // The table name is concatenated into the SQL, not bound as a parameter.
    return Scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace vqtest
