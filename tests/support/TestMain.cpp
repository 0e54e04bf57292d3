#include <gtest/gtest.h>

#include <QApplication>

#include "platform/Dialogs.h"
#include "platform/SafeWrite.h"
#include "platform/ScreenTransport.h"
#include "platform/TextRendering.h"

int main(int argc, char** argv)
{
    // Headless by default; a test run under Xvfb sets QT_QPA_PLATFORM=xcb.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the program does: a write past the file-size limit fails, it does
    // not end the process.
    platform::ignoreFileSizeSignal();
    platform::configureTextRendering();
    platform::configureScreenTransport();
    QApplication app(argc, argv);
    platform::widenScreenSendBuffer();
    // A message box nobody queued an answer for must never block a test.
    platform::Dialogs::setHeadless(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
