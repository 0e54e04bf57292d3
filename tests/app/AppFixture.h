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
#include "display/Preparation.h"
#include "editor/Install.h"
#include "files/Install.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/Screens.h"
#include "setup/Install.h"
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
    editor::install();
    files::install();
    setup::install();
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Forms::unloadAll();
        core::resetSettings();
        core::resetRunValues();
        core::resetServices();
        display::resetPreparation();
        platform::Dialogs::clearTestState();
        platform::Screens::setOverride(std::nullopt);
        ASSERT_TRUE(dir.isValid());
        core::run().ProgramFolder = dir.path() + "/";
        fake.clock.autoAdvance = 1000;
        installEverything();
        platform::setPumpHook([this] { operatorStep(); });
    }
    void TearDown() override
    {
        platform::setPumpHook({});
        platform::Forms::unloadAll();
        platform::Screens::setOverride(std::nullopt);
        platform::Dialogs::clearTestState();
    }

    // Runs on every event pump: closes the dual-monitor notice, answers the
    // exit question with exitAnswer, then whatever the test adds in onPump.
    void operatorStep()
    {
        if (auto* n = platform::Forms::instance<core::Form11>(); n && n->isVisible()) {
            ++noticesShown;
            emit n->OK->Click();
        }
        if (auto* q = platform::Forms::instance<core::Form17>();
            q && q->isVisible() && core::run().DialogDone == 0) {
            ++questionsAsked;
            platform::CB* b = exitAnswer == platform::Dialogs::Yes ? q->Yes
                              : exitAnswer == platform::Dialogs::No ? q->No
                                                                     : q->Cancel;
            b->click();
        }
        if (onPump)
            onPump();
    }

    core::Form1* loadMainWindow() { return platform::Forms::load<core::Form1>(); }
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

    testsupport::ScopedFakeClock fake;
    QTemporaryDir dir;
    int exitAnswer = platform::Dialogs::No;
    int noticesShown = 0;
    int questionsAsked = 0;
    std::function<void()> onPump;
};

} // namespace apptest
