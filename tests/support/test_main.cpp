#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "message_recorder.h"

// Every test program starts here: widgets draw offscreen and the embedded Firebird engine keeps
// its lock files in a private folder, so test programs never share lock state.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir lockDir(QDir::tempPath() + QStringLiteral("/lumadex-fblock-XXXXXX"));
    qputenv("FIREBIRD_LOCK", lockDir.path().toLocal8Bit());
    QApplication app(argc, argv);
    installUnexpectedMessageGuard();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
