#pragma once

#include "platform/ado/Recordset.h"
#include "platform/ui/FakeServices.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vqtest {

enum class Engine { Sqlite, Postgres };

// The engines the database tests run on: SQLite and PostgreSQL, both listed
// whatever the environment, so that ctest's list of tests never depends on
// where it was made. Each PostgreSQL instance is skipped, with its reason,
// unless the test script started a server (VQ_TEST_POSTGRES=1).
std::vector<Engine> Engines();
bool PostgresStarted();
const char* NoPostgresReason();
// Makes the skipping above happen: the test binaries' main calls it once.
void SkipPostgresInstancesWithoutServer();

// The same skip for a PostgreSQL test that is not an engine's instance, at
// the top of its body: a skip ends only the function that makes it, so it
// cannot live in a helper the body calls.
#define VQ_SKIP_WITHOUT_POSTGRES()                                                                                    \
    do {                                                                                                             \
        if (!::vqtest::PostgresStarted())                                                                            \
            GTEST_SKIP() << ::vqtest::NoPostgresReason();                                                            \
    } while (false)
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);
inline void PrintTo(Engine e, std::ostream* os) { *os << (e == Engine::Sqlite ? "Sqlite" : "Postgres"); }

// A temporary program folder: settings file, a fresh database made from db/,
// an import folder and an image folder holding the five toolbar icons; the
// runtime services replaced by the
// fake, whose program folder is this folder. The settings are read into the
// globals as the main window does at start.
class Workspace
{
public:
    explicit Workspace(Engine engine = Engine::Sqlite, bool withDatabase = true);
    ~Workspace();

    Engine engine() const { return engine_; }
    QString root() const { return dir_.path(); }
    QString importFolder() const { return root() + QStringLiteral("/import/"); }
    QString imageFolder() const { return root() + QStringLiteral("/img/"); }
    QString iniPath() const { return root() + QStringLiteral("/LORP.INI"); }

    ui::FakeServices& ui() { return **fake_; }

    // Writes the settings file from key/value pairs of section QUIRA.
    void WriteIni(const std::vector<std::pair<QString, QString>>& keys);
    // Reads the settings into the globals (as at start-up).
    void LoadGlobals();

    // Writes a file into the import folder; returns its path.
    QString AddImportFile(const QString& name, const QByteArray& bytes);

    // Direct database access for arranging and checking.
    void Exec(const QString& sql, const QVariantList& params = {});
    QVariant Scalar(const QString& sql, const QVariantList& params = {});
    int Count(const QString& table);
    std::vector<QVariantList> Rows(const QString& sql, const QVariantList& params = {});

    QString connectionSetting() const;
    QString dbFileName() const { return dbFileName_; }
    // The PostgreSQL database's name; empty on SQLite.
    QString pgName() const { return pgName_; }

private:
    ado::ConnectionPtr connection();

    Engine engine_;
    QTemporaryDir dir_;
    std::unique_ptr<ui::FakeServicesScope> fake_;
    QString dbFileName_;
    QString pgName_;
};

// A desk user as a careful administrator makes one, on PostgreSQL: a role
// with the rights db/README.md names on the program's tables and nothing
// more, on a database where TEMPORARY is revoked from PUBLIC. While it lives
// the program connects as that role (libpq's PGUSER); the workspace's own
// statements still run as the server's owner. Nothing on SQLite.
class DeskUser
{
public:
    explicit DeskUser(Workspace& ws);
    ~DeskUser();
    DeskUser(const DeskUser&) = delete;
    DeskUser& operator=(const DeskUser&) = delete;

    // What follows connects as the desk user, or as the owner again.
    void AsDesk();
    void AsOwner();

private:
    Workspace& ws_;
    QString role_;
    QByteArray owner_;
};

} // namespace vqtest
