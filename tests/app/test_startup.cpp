#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ended {
    QProcess::ExitStatus status = QProcess::CrashExit;
    int code = -1;
    QString out;
    QString err;
};

// The program started in an empty folder (no settings file, nothing to read:
// the display comes first), with no display variable set but the one given.
Ended StartWithOnly(const char* name, const char* value)
{
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* n : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(n));
    env.insert(QString::fromLatin1(name), QString::fromLatin1(value));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(VQ_PROGRAM), {});
    Ended ended;
    if (!program.waitForFinished(30000)) {
        ADD_FAILURE() << "the program did not end";
        return ended;
    }
    ended.status = program.exitStatus();
    ended.code = program.exitCode();
    ended.out = QString::fromUtf8(program.readAllStandardOutput());
    ended.err = QString::fromUtf8(program.readAllStandardError());
    return ended;
}

// Started where there is no display (a server reached over ssh, a container),
// the program says so in one line, with the way to go on, and ends with a
// status of its own, instead of Qt's English abort and a core dump.
TEST(Startup, WithoutADisplayItSaysSoInOneLineAndEndsWithItsOwnStatus)
{
    // Set but empty is no display either.
    const Ended e = StartWithOnly("DISPLAY", "");

    EXPECT_EQ(e.status, QProcess::NormalExit) << e.err.toStdString();
    EXPECT_EQ(e.code, 3) << e.err.toStdString();
    EXPECT_EQ(e.out, QString());
    EXPECT_EQ(e.err.count(u'\n'), 1) << e.err.toStdString();
    EXPECT_TRUE(e.err.startsWith(QStringLiteral("Nessun display trovato"))) << e.err.toStdString();
    EXPECT_TRUE(e.err.contains(QStringLiteral("DISPLAY")) && e.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")))
        << e.err.toStdString();
}

// A display named but out of reach (the forwarded display of a closed ssh
// session; a Wayland session Qt cannot open) is said in one line too, naming
// it, with the same status.
TEST(Startup, WithADisplayOutOfReachItSaysSoInOneLineAndEndsWithItsOwnStatus)
{
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"DISPLAY", ":9731"}, {"WAYLAND_DISPLAY", "vq-no-such-display"}};
    for (const auto& c : cases) {
        const Ended e = StartWithOnly(c.name, c.value);

        EXPECT_EQ(e.status, QProcess::NormalExit) << c.name << ": " << e.err.toStdString();
        EXPECT_EQ(e.code, 3) << c.name << ": " << e.err.toStdString();
        EXPECT_EQ(e.out, QString()) << c.name;
        EXPECT_EQ(e.err.count(u'\n'), 1) << c.name << ": " << e.err.toStdString();
        EXPECT_TRUE(e.err.startsWith(QStringLiteral("Nessun display raggiungibile (%1=%2)")
                                         .arg(QLatin1String(c.name), QLatin1String(c.value))))
            << e.err.toStdString();
        EXPECT_TRUE(e.err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << e.err.toStdString();
    }
}

} // namespace
