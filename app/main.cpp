#include "core/Form1.h"
#include "core/Form2.h"
#include "core/RunValues.h"
#include "display/Install.h"
#include "display/variants/Install.h"
#include "editor/Install.h"
#include "files/Install.h"
#include "runorder/Install.h"
#include "setup/Install.h"
#include "platform/SafeWrite.h"
#include "platform/TextRendering.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

int main(int argc, char** argv)
{
    platform::ignoreFileSizeSignal();
    platform::configureTextRendering();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("corvane"));

    // One running copy per user: the lock lives as long as this process and
    // a lock left by a crashed copy is taken over (QLockFile checks its pid).
    QLockFile instanceLock(QDir::temp().filePath(QStringLiteral("corvane-%1.lock").arg(qEnvironmentVariable("USER"))));
    instanceLock.setStaleLockTime(0);
    core::run().AnotherInstanceRunning = !instanceLock.tryLock(0);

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
