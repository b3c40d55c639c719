/*
 * Checks the settings-file reader and writer in ini against how the profile functions behave.
 * Tables of raw file bytes are written to a temporary folder and read back by section and key with
 * a default. A second table gives the exact bytes expected after one key is set. Each case gets
 * its own QTemporaryDir, so no case sees another's file. Further tests cover a missing file, a
 * write read back under a different letter case, a folder that does not exist, and a folder that
 * takes no new files.
 */
#include "platform/ini/ProfileFile.h"
#include "support/FolderWithoutNewFiles.h"
#include "testkit/ExchangeFileBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Returns the file's raw bytes, line endings included, so a write can be compared exactly.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// One read case: the raw file bytes, the section and key asked for, and the string the reader must
// return. The name becomes the test's suffix.
struct ReadCase {
    const char* name;
    QByteArray file;
    const char* section;
    const char* key;
    QString expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FindsValuesAsTheProfileFunctionsDo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LORP.INI");
    testkit::WriteFile(path, GetParam().file);
    // "NotFound" comes back whenever the key is absent, and 256 is the buffer size passed. The
    // cutAt255 case relies on one place being kept, so a 300-character value comes back as 255
    // characters.
    EXPECT_EQ(ini::readProfileString(path, GetParam().section, GetParam().key, "NotFound", 256),
              GetParam().expected);
}

// A 300-character value, longer than the 256 buffer given to the reader.
const QString k300(300, u'x');

// Both CRLF and LF files are covered. Section and key match regardless of case, spaces around the
// value are trimmed and surrounding double quotes are dropped. Lines starting with ';' are
// ignored, the first of two equal keys wins, and a single-byte accented letter is read as its
// Unicode character.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(
        ReadCase{"plain", "[QUIRA]\r\nPATHDB=C:\\db\\\r\n", "QUIRA", "PATHDB", "C:\\db\\"},
        ReadCase{"caseOfSectionAndKey", "[quira]\r\npathdb = x \r\n", "QUIRA", "PATHDB", "x"},
        ReadCase{"emptyValue", "[QUIRA]\r\nVIS=\r\n", "QUIRA", "VIS", ""},
        ReadCase{"missingKey", "[QUIRA]\r\nVIS=1\r\n", "QUIRA", "PATHDB", "NotFound"},
        ReadCase{"otherSection", "[A]\r\nVIS=1\r\n[QUIRA]\r\nX=2\r\n", "QUIRA", "VIS", "NotFound"},
        ReadCase{"quotesRemoved", "[QUIRA]\nNOMEDB=\"a b\"\n", "QUIRA", "NOMEDB", "a b"},
        ReadCase{"commentSkipped", "[QUIRA]\n;VIS=5\nVIS=1\n", "QUIRA", "VIS", "1"},
        ReadCase{"firstOfTwo", "[QUIRA]\nVIS=1\nVIS=2\n", "QUIRA", "VIS", "1"},
        ReadCase{"cutAt255", "[QUIRA]\nLONG=" + k300.toLatin1() + "\n", "QUIRA", "LONG", QString(255, u'x')},
        ReadCase{"ansiAccent", "[QUIRA]\nPATHFILE=C:\\Citt\xe0\\\n", "QUIRA", "PATHFILE", QString::fromUtf8("C:\\Città\\")}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that does not exist is not an error: the reader returns the default.
TEST(IniRead, MissingFileGivesTheDefault)
{
    QTemporaryDir dir;
    EXPECT_EQ(ini::readProfileString(dir.filePath("nope.ini"), "QUIRA", "VIS", "NotFound", 256), "NotFound");
}

// before is the starting file content, where a null array means no file at all. after is the exact
// bytes expected once VIS=1 is set in QUIRA.
struct WriteCase {
    const char* name;
    QByteArray before;
    QByteArray after;
};

class IniWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWrite, ChangesOnlyTheOneLine)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LORP.INI");
    // A null before, as in fileCreated, leaves no file, so the writer must create it.
    if (!GetParam().before.isNull())
        testkit::WriteFile(path, GetParam().before);
    ASSERT_TRUE(ini::writeProfileString(path, "QUIRA", "VIS", "1"));
    EXPECT_EQ(readAll(path), GetParam().after);
}

// Only the matching line, found without regard to case, is replaced, and it is written as
// KEY=value with no spaces. A missing key goes after the section's last entry, before the blank
// line. A missing section is appended after a line end is added to a file that lacked one. New
// lines follow the file's own line ending, and a new file gets CRLF.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWrite,
    ::testing::Values(
        WriteCase{"replaceKeepsTheRest", "; note\r\n[QUIRA]\r\nPATHDB = C:\\x\\\r\nvis = 0\r\n\r\n[Other]\r\nVIS=7\r\n",
                  "; note\r\n[QUIRA]\r\nPATHDB = C:\\x\\\r\nVIS=1\r\n\r\n[Other]\r\nVIS=7\r\n"},
        WriteCase{"keyAddedAfterLastEntry", "[QUIRA]\nPATHDB=x\n\n[B]\nK=1\n", "[QUIRA]\nPATHDB=x\nVIS=1\n\n[B]\nK=1\n"},
        WriteCase{"sectionAdded", "[B]\r\nK=1", "[B]\r\nK=1\r\n[QUIRA]\r\nVIS=1\r\n"},
        WriteCase{"fileCreated", QByteArray(), "[QUIRA]\r\nVIS=1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniWrite, ReadsBackWhatItWrote)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("LORP.INI");
    testkit::WriteFile(path, "[QUIRA]\r\nVIS=0\r\n");
    // Section and key are matched without regard to case, but the line is rewritten with the key
    // as the caller spelled it, here Vis.
    ASSERT_TRUE(ini::writeProfileString(path, "quira", "Vis", "1"));
    EXPECT_EQ(ini::readProfileString(path, "QUIRA", "VIS", "NotFound", 256), "1");
    EXPECT_EQ(readAll(path), "[QUIRA]\r\nVis=1\r\n");
}

TEST(IniWrite, UnwritableLocationReportsFailure)
{
    QTemporaryDir dir;
    // The folder missing/folder does not exist and is not created, so the write reports false.
    EXPECT_FALSE(ini::writeProfileString(dir.filePath("missing/folder/LORP.INI"), "QUIRA", "VIS", "1"));
}

TEST(IniWrite, InAFolderThatTakesNoNewFileTheFileIsRewrittenInPlace)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("prog");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/LORP.INI";
    testkit::WriteFile(path, "[QUIRA]\r\nVIS=0\r\n");
    {
        // While readOnly lives, the existing LORP.INI can still be changed but NEW.INI cannot be
        // created. The writer must therefore rewrite the file itself rather than put a new one in
        // its place.
        const vqtest::FolderWithoutNewFiles readOnly(dir.path(), folder);
        EXPECT_TRUE(ini::writeProfileString(path, "QUIRA", "VIS", "1"));
        EXPECT_FALSE(ini::writeProfileString(folder + "/NEW.INI", "QUIRA", "VIS", "1"));
    }
    EXPECT_EQ(readAll(path), "[QUIRA]\r\nVIS=1\r\n");
    // Only LORP.INI is left, hidden files included, so no temporary file stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList({"LORP.INI"}));
}

} // namespace
