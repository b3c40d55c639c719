// Every test binary runs inside a QApplication on the offscreen platform.
#include "platform/ado/Connection.h"
#include "support/Workspace.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    vqtest::SkipPostgresInstancesWithoutServer();
    const int rc = RUN_ALL_TESTS();
    ado::closeAllPooledConnections();
    return rc;
}
