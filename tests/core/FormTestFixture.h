#pragma once
// Shared set-up for the window tests of the core: a fresh state, a fake
// clock, a private program folder and a pump hook that answers the small
// windows the way an operator would.
#include "core/Form1.h"
#include "core/Form11.h"
#include "core/Form17.h"
#include "core/RunValues.h"
#include "core/Services.h"
#include "core/Settings.h"
#include "platform/CB.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/Screens.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class CoreFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::Forms::unloadAll();
        core::resetSettings();
        core::resetRunValues();
        core::resetServices();
        platform::Dialogs::clearTestState();
        platform::Screens::setOverride(std::nullopt);
        ASSERT_TRUE(dir.isValid());
        core::run().ProgramFolder = dir.path() + "/";
        fake.clock.autoAdvance = 1000;
        platform::setPumpHook([this] { onPump(); });
    }
    void TearDown() override
    {
        platform::setPumpHook({});
        platform::Forms::unloadAll();
        platform::Screens::setOverride(std::nullopt);
        platform::Dialogs::clearTestState();
    }

    // The operator: closes the dual-monitor notice (ticking its box when
    // asked) and answers the exit question with `exitAnswer`.
    virtual void onPump()
    {
        if (auto* n = platform::Forms::instance<core::Form11>(); n && n->isVisible()) {
            ++noticesShown;
            n->Check1->setChecked(tickIgnore);
            n->OK->click();
        }
        if (auto* q = platform::Forms::instance<core::Form17>(); q && q->isVisible() && core::run().DialogDone == 0) {
            ++questionsAsked;
            questionShown = QStringList{q->Label1->text(), q->Yes->tx(), q->No->tx(), q->Cancel->tx()};
            if (exitAnswer == 6)
                q->Yes->click();
            else if (exitAnswer == 7)
                q->No->click();
            else if (exitAnswer == 2)
                q->Cancel->click();
        }
    }

    core::Form1* loadMainWindow() { return platform::Forms::load<core::Form1>(); }
    QString settingsFile() const { return dir.path() + "/corvane.ini"; }

    testsupport::ScopedFakeClock fake;
    QTemporaryDir dir;
    bool tickIgnore = false;
    int exitAnswer = 7;
    int noticesShown = 0;
    int questionsAsked = 0;
    QStringList questionShown; // the exit question's text and buttons as last shown
};
