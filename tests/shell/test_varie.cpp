/*
 * Tests the shell's shared helpers: the settings file and the choice of that file, the connection
 * text built from the Connection setting, and the global connection with its recordsets. They also
 * cover folder cutting, date display and control placement. Each test that touches settings builds
 * its own Workspace first. Box is an in-memory Placeable, so PlaceControl's arithmetic is checked
 * on plain integers with no real window.
 */
#include "platform/ado/Error.h"
#include "shell/Globals.h"
#include "shell/Varie.h"
#include "support/Workspace.h"
#include "testkit/ExchangeFileBuilder.h"

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

// LORPX.INI is read only when the executable is named DIVIDUZA, in any letter case; DIVIDUZA2 and
// other names read LORP.INI.
TEST(Settings, FileChosenByExecutableNameOnEveryCall)
{
    Workspace ws(Engine::Sqlite, false);
    testkit::WriteFile(ws.root() + "/LORP.INI", "[QUIRA]\r\nNOMEDB=plain\r\nEMPTY=\r\nODD=NotFound\r\n");
    testkit::WriteFile(ws.root() + "/LORPX.INI", "[QUIRA]\r\nNOMEDB=special\r\n");
    const std::pair<const char*, const char*> cases[] = {
        {"DIVIDUZA", "special"}, {"dividuza", "special"}, {"Dividuza", "special"}, {"DIVIDUZA2", "plain"}, {"VukQuira", "plain"}};
    for (const auto& [exe, expected] : cases) {
        // The executable name changes between calls, so each GetIni call chooses the file again.
        ws.ui().exeName = exe;
        EXPECT_EQ(GetIni("QUIRA", "NOMEDB"), expected) << exe;
    }
    ws.ui().exeName = "VukQuira";
    // An empty value, a missing key and a stored "NotFound" all read as an empty string.
    EXPECT_EQ(GetIni("QUIRA", "EMPTY"), "");
    EXPECT_EQ(GetIni("QUIRA", "MISSING"), "");
    EXPECT_EQ(GetIni("QUIRA", "ODD"), "");
}

TEST(Settings, WriteIniVisWritesTheViewModeWhateverTheKey)
{
    Workspace ws(Engine::Sqlite, false);
    FamilyViewMode = 1;
    // The key is only the name written under: the value is always FamilyViewMode, here 1 and then
    // 0 under OTHER.
    ASSERT_TRUE(WriteIniVis("QUIRA", "VIS"));
    EXPECT_EQ(GetIni("QUIRA", "VIS"), "1");
    // The workspace wrote PATHFILE, and writing VIS leaves it as it was.
    EXPECT_EQ(GetIni("QUIRA", "PATHFILE"), ws.importFolder()); // the rest untouched
    FamilyViewMode = 0;
    ASSERT_TRUE(WriteIniVis("QUIRA", "OTHER"));
    EXPECT_EQ(GetIni("QUIRA", "OTHER"), "0");
}

TEST(ConnectionText, EveryKindAndLetterCase)
{
    Workspace ws(Engine::Sqlite, false);
    const QString jet351 = "Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=C:\\Db\\QUIRA.MDB";
    const QString jet40 = "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=C:\\Db\\QUIRA.MDB";
    const QString sql = "Provider=SQLOLEDB.1;Network address=;Persist Security Info=True;User ID=;Password=;"
                        "Initial Catalog=C:\\Db\\QUIRA;Use Procedure for Prepare=1;Auto Translate=True;"
                        "Packet Size=4096;Language=italian;Use Encryption for Data=False;"
                        "Tag with column collation when possible=False";
    // Only upper-case "ACCESS" and "ACCESS2000" match, while "SQL" matches in any case; every
    // other kind, even an empty one, gives empty text, and ConnType keeps the kind exactly as
    // read.
    const std::pair<const char*, QString> cases[] = {
        {"ACCESS", jet351}, {"ACCESS2000", jet40}, {"SQL", sql}, {"sql", sql}, {"Sql", sql},
        {"access", ""},     {"Access2000", ""},    {"ORACLE", ""}, {"", ""}};
    for (const auto& [kind, expected] : cases) {
        ws.WriteIni({{"Connection", kind}});
        // The SQL text takes the location without its last four characters: "C:\\Db\\QUIRA.MDB"
        // gives Initial Catalog "C:\\Db\\QUIRA".
        EXPECT_EQ(BuildConnectionString("C:\\Db\\QUIRA.MDB"), expected) << kind;
        EXPECT_EQ(ConnType, kind);
    }
}

TEST(ConnectionText, ShortSqlLocationIsAClearError)
{
    Workspace ws(Engine::Sqlite, false);
    ws.WriteIni({{"Connection", "SQL"}});
    // A location shorter than four characters throws ado::Error; "abcd" loses all four and leaves
    // the catalog empty.
    EXPECT_THROW(BuildConnectionString("abc"), ado::Error);
    EXPECT_TRUE(BuildConnectionString("abcd").contains("Initial Catalog=;"));
}

TEST(ConnectionText, UnknownKindGivesAnErrorNamingTheSetting)
{
    Workspace ws(Engine::Sqlite);
    ws.WriteIni({{"Connection", "access"}});
    try {
        // An unknown kind makes OpenConnection throw, and the message names the Connection
        // setting.
        OpenConnection(DbLocation());
        FAIL();
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.message().contains("Connection")) << e.message().toStdString();
    }
}

TEST(ConnectionIdiom, EachOpenReplacesTheConnection)
{
    Workspace ws(Engine::Sqlite);
    OpenConnection(DbLocation());
    std::weak_ptr<ado::Connection> first = DbConnection;
    OpenConnection(DbLocation());
    // The first connection is gone once the second open replaces DbConnection, so nothing else
    // kept it.
    EXPECT_TRUE(first.expired());
    ado::RecordsetPtr rs;
    // NewRecordset binds an unopened recordset to the current connection, with a static cursor and
    // pessimistic locking.
    NewRecordset(rs, "SELECT * FROM FAM_SCONTI");
    EXPECT_EQ(rs->ActiveConnection, DbConnection);
    EXPECT_EQ(rs->CursorType, ado::adOpenStatic);
    EXPECT_EQ(rs->LockType, ado::adLockPessimistic);
    EXPECT_FALSE(rs->IsOpen());
}

TEST(FolderPart, CutsAfterTheLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Prog\\App", "C:\\Prog\\"}, {"C:\\Prog\\", "C:\\Prog\\"}, {"NoSeparator", ""}, {"", ""},
        {"/opt/vukquira/bin", "/opt/vukquira/"}};
    // The result keeps everything up to and including the last '\\' or '/'; a path without either
    // gives an empty string.
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(GetFolderPart(path), expected) << path;
}

TEST(ShownDate, EveryFormTheEnginesGiveReadsTheSame)
{
    const std::pair<QVariant, const char*> cases[] = {
        {QDate(2026, 1, 31), "31/01/2026"},
        {QStringLiteral("2026-01-31"), "31/01/2026"},
        {QStringLiteral("20260131"), "31/01/2026"},
        {QDateTime(QDate(2026, 1, 31), QTime(0, 0)), "31/01/2026"},
        {QStringLiteral("2026-01-31 00:00:00"), "31/01/2026"},
        {QStringLiteral("2026-01-31 10:30:00"), "31/01/2026 10:30:00"},
        {QDateTime(QDate(2026, 1, 31), QTime(10, 30)), "31/01/2026 10:30:00"},
        {QStringLiteral("20261301"), "20261301"}, // no such month: as it is
        {QStringLiteral("Schede"), "Schede"},
        {QVariant(QMetaType::fromType<QDate>()), ""},
    };
    // Dates are shown as dd/MM/yyyy, and the time is added only when it is not midnight. Text that
    // is not a valid date comes back unchanged, and a null date gives an empty string.
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(ShownDate(value), expected) << value.toString().toStdString();
}

// Records whatever PlaceControl sets; w and h answer for the outer size, and sw and sh answer
// ScaleWidth and ScaleHeight.
struct Box : Placeable {
    int l = 0, t = 0, w = 0, h = 0, sw = 0, sh = 0;
    bool visible = true, combo = false;
    int Left() const override { return l; }
    int Top() const override { return t; }
    int Width() const override { return w; }
    int Height() const override { return h; }
    void SetLeft(int v) override { l = v; }
    void SetTop(int v) override { t = v; }
    void SetWidth(int v) override { w = v; }
    void SetHeight(int v) override { h = v; }
    void SetVisible(bool v) override { visible = v; }
    bool IsComboBox() const override { return combo; }
    int ScaleWidth() const override { return sw; }
    int ScaleHeight() const override { return sh; }
};

TEST(PlaceControl, StandardFillsCapsAndFloors)
{
    struct Case {
        int offset, limit, startWidth, expected;
    } cases[] = {
        {0, 0, 1234, 1234},    // no offset: unchanged
        {200, 3000, 10, 3000}, // positive limit is a maximum
        {200, -5000, 10, 5000}, // negative limit is a minimum
        {200, 0, 10, 4800},
        {6000, 0, 700, 700},   // no room left: unchanged
        {6000, -900, 700, 900},
        {0, 0, -5, 0},         // a negative width becomes the offset
    };
    for (const Case& c : cases) {
        Box window;
        window.sw = 5000;
        window.w = 5400;
        Box control;
        control.w = c.startWidth;
        // With ScaleWidth 5000 and offset 200, the width becomes 5000 − 200 = 4800. A limit of
        // 3000 caps it at 3000, and −5000 raises it to 5000. Offset 6000 would give −1000, so the
        // width stays 700, and a limit of −900 then lifts it to 900.
        PlaceControl(window, control, 100, 200, c.offset, 0, c.limit, 0, "Standard");
        EXPECT_EQ(control.w, c.expected) << c.offset << " " << c.limit;
        EXPECT_EQ(control.t, 100);
        EXPECT_EQ(control.l, 200);
    }
}

TEST(PlaceControl, OtherModes)
{
    Box window;
    window.sw = 5000;
    window.sh = 3000;
    window.w = 9000;
    window.h = 6000;

    Box c;
    // Standard2 uses the outer size: 9000 − 1000 = 8000 and 6000 − 500 = 5500. Standard uses the
    // inner height: 3000 − 500 = 2500.
    PlaceControl(window, c, 0, 0, 1000, 500, 0, 0, "Standard2"); // outer size
    EXPECT_EQ(c.w, 8000);
    EXPECT_EQ(c.h, 5500);
    PlaceControl(window, c, 0, 0, 1000, 500, 0, 0, "Standard"); // inner size
    EXPECT_EQ(c.h, 2500);

    Box m;
    m.w = 1200;
    PlaceControl(window, m, 0, 0, 0, 0, 0, 0, "MoveLeft");
    EXPECT_EQ(m.l, 7700);

    Box r;
    r.l = 1000;
    r.t = 500;
    r.combo = true;
    PlaceControl(window, r, 0, 0, 0, 0, 1, 1, "ResizeAll");
    EXPECT_EQ(r.w, 8030);
    EXPECT_EQ(r.h, 5500);
    EXPECT_TRUE(r.visible);
    // A top of 7000 lies below the window's height of 6000, so ResizeHeight hides the box;
    // ResizeWidth shows it again.
    r.t = 7000;
    PlaceControl(window, r, 0, 0, 0, 0, 1, 1, "ResizeHeight");
    EXPECT_FALSE(r.visible);
    PlaceControl(window, r, 0, 0, 0, 0, 1, 1, "ResizeWidth");
    EXPECT_TRUE(r.visible);

    Box untouched;
    untouched.w = 42;
    // Mode names are matched exactly, so "standard" changes nothing, not even top or left.
    PlaceControl(window, untouched, 9, 9, 100, 100, 0, 0, "standard"); // mode is case-sensitive
    EXPECT_EQ(untouched.w, 42);
    EXPECT_EQ(untouched.t, 0);
}

} // namespace
