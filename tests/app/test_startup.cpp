#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Started where there is no display (a server reached over ssh, a container),
// the program says so in one line, with the way to go on, and ends with a
// status of its own, instead of Qt's English abort and a core dump.
TEST(Startup, WithoutADisplayItSaysSoInOneLineAndEndsWithItsOwnStatus)
{
    QTemporaryDir folder; // no settings file, nothing to read: the check comes first
    ASSERT_TRUE(folder.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Set but empty is no display either.
    env.insert(QStringLiteral("DISPLAY"), QString());

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder.path());
    program.start(QStringLiteral(VQ_PROGRAM), {});
    ASSERT_TRUE(program.waitForFinished(30000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());

    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program.exitCode(), 3) << err.toStdString();
    EXPECT_EQ(out, QString());
    EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith(QStringLiteral("Nessun display trovato"))) << err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("DISPLAY")) && err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen")))
        << err.toStdString();
}

// A display named but out of reach (the forwarded display of a closed ssh
// session; a Wayland session Qt cannot open) is said in one line too, naming
// it, with the same status.
TEST(Startup, WithADisplayOutOfReachItSaysSoInOneLineAndEndsWithItsOwnStatus)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const struct {
        const char* name;
        const char* value;
    } cases[] = {{"DISPLAY", ":9731"}, {"WAYLAND_DISPLAY", "vq-no-such-display"}};
    for (const auto& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QString::fromLatin1(c.name), QString::fromLatin1(c.value));

        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder.path());
        program.start(QStringLiteral(VQ_PROGRAM), {});
        ASSERT_TRUE(program.waitForFinished(30000));
        const QString err = QString::fromUtf8(program.readAllStandardError());

        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.name << ": " << err.toStdString();
        EXPECT_EQ(program.exitCode(), 3) << c.name << ": " << err.toStdString();
        EXPECT_EQ(program.readAllStandardOutput(), QByteArray()) << c.name;
        EXPECT_EQ(err.count(u'\n'), 1) << c.name << ": " << err.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("Nessun display raggiungibile (%1=%2)")
                                       .arg(QLatin1String(c.name), QLatin1String(c.value))))
            << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("QT_QPA_PLATFORM=offscreen"))) << err.toStdString();
    }
}

} // namespace
