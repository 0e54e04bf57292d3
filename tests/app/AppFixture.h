#pragma once
// The whole program as the executable starts it: every subsystem installed,
// the main window loaded into a private program folder, and an operator in
// the pump hook who answers the windows that wait for one.
#include "core/Form1.h"
#include "core/Form11.h"
#include "core/Form17.h"
#include "core/RunValues.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "display/Install.h"
#include "display/variants/Install.h"
#include "display/Preparation.h"
#include "editor/Install.h"
#include "files/Install.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Screens.h"
#include "runorder/Install.h"
#include "setup/Install.h"
#include "core/FormTestFixture.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace apptest {

// Installs every subsystem the way app/main.cpp does.
inline void installEverything()
{
    core::install();
    display::install();
    variants::install();
    editor::install();
    files::install();
    setup::install();
    runorder::install();
}

// The core's window fixture (fresh state, fake clock, private program
// folder, an operator answering the notice and the exit question) with every
// subsystem installed on top.
class AppTest : public CoreFormTest {
protected:
    void SetUp() override
    {
        CoreFormTest::SetUp();
        display::resetPreparation();
        installEverything();
    }

    // After the operator's usual answers, whatever the test adds.
    void onPump() override
    {
        CoreFormTest::onPump();
        if (extraPump)
            extraPump();
    }

    QString inFolder(const QString& name) const { return dir.path() + "/" + name; }
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Lets the event loop run the handlers posted by button clicks (the
    // exit is posted so that the main window never unloads on its own stack).
    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    std::function<void()> extraPump;
};

} // namespace apptest
