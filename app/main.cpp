#include "core/Form1.h"
#include "core/Form2.h"
#include "core/RunValues.h"
#include "display/Install.h"
#include "display/variants/Install.h"
#include "editor/Install.h"
#include "files/Install.h"
#include "files/WordConverter.h"
#include "runorder/Install.h"
#include "setup/Install.h"
#include "platform/SafeWrite.h"
#include "platform/ScreenTransport.h"
#include "platform/Session.h"
#include "platform/TextRendering.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <optional>

int main(int argc, char** argv)
{
    // Without a desktop there is nothing to show: say so plainly instead of
    // letting the windowing system abort the process.
    const QString noSession = platform::missingDesktopSession();
    if (!noSession.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(noSession));
        return 1;
    }
    platform::chooseWindowingPlatform();
    platform::ignoreFileSizeSignal();
    platform::configureTextRendering();
    platform::configureScreenTransport();
    std::optional<platform::SessionStartGuard> starting(std::in_place);
    QApplication app(argc, argv);
    starting.reset();
    platform::widenScreenSendBuffer();
    QApplication::setApplicationName(QStringLiteral("corvane"));

    // One running copy per user and program folder; the splash ends a
    // second one without a word. The lock lives as long as this process.
    platform::InstanceLock instanceLock(QCoreApplication::applicationDirPath());
    core::run().AnotherInstanceRunning = !instanceLock.tryLock();
    // A program killed during a Word import could not remove its folder.
    files::WordConverter::removeStaleFolders(QDir::tempPath());

    // Every subsystem hooks itself into the main window and the window
    // registry before the splash loads the main window.
    core::install();
    display::install();
    variants::install();
    editor::install();
    files::install();
    setup::install();
    runorder::install();

    auto* splash = platform::Forms::load<core::Form2>();
    if (!splash || splash->endProgram())
        return 0;
    return app.exec();
}
