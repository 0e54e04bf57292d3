#pragma once
// A mirrored or standard display run from its load with a fake clock and an
// operator in the pump hook: the editor's script is a top-level rtb1.
#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/DisplayWindow.h"
#include "display/DisplayWindowFixture.h"
#include "display/variants/Form20.h"
#include "display/variants/Form6.h"
#include "platform/CB.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <functional>
#include <memory>

namespace mtest {

// The editor's usual script: white Arial 27 on black, one numbered line a
// paragraph.
inline QString numberedScriptRtf(int lines, const QString& words = QStringLiteral("of the evening news"))
{
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (int i = 1; i <= lines; ++i)
        rtf += QStringLiteral("Line %1 ").arg(i) + words + (i < lines ? QStringLiteral("\\par ") : QString());
    return rtf + QStringLiteral("}");
}

class Form20Fixture : public dtest::DisplayWindowFixture {
protected:
    testsupport::ScopedFakeClock fake;
    std::unique_ptr<platform::RichTextBox> rtb1;
    // Run by every pump of the display's loops while it runs.
    std::function<void(display::DisplayWindow&)> operatorStep;
    display::DisplayWindow* current = nullptr;
    long long pumps = 0;
    long long pumpLimit = 2'000'000;
    // How the operator answers the mirrored bookmark question: 1 Yes, 0 No.
    int bookmarkAnswer = 0;
    int questionsAnswered = 0;

    void SetUp() override
    {
        DisplayWindowFixture::SetUp();
        runOnOneScreen(1);
        fake.clock.autoAdvance = 200;
        rtb1 = std::make_unique<platform::RichTextBox>();
        rtb1->setObjectName(QStringLiteral("rtb1"));
        // 599 pixels: the text column's half-width ends in .5 and rounds to
        // the same even number both ways, so both displays are as wide.
        rtb1->resize(599, 600);
        rtb1->setBackColor(Qt::black);
        platform::setPumpHook([this] {
            if (++pumps > pumpLimit) {
                ADD_FAILURE() << "the run did not end";
                core::run().DisplayCommand = 1;
                core::run().RunState = 0;
                pumpLimit = pumps + 100'000;
            }
            if (auto* q = platform::Forms::instance<variants::Form6>(); q && q->isVisible()) {
                ++questionsAnswered;
                (bookmarkAnswer == 1 ? q->CB2 : q->CB1)->click();
                return;
            }
            if (current && operatorStep)
                operatorStep(*current);
        });
    }
    void TearDown() override
    {
        platform::setPumpHook({});
        DisplayWindowFixture::TearDown();
    }

    // Loads the window (its load is the whole run) with `op` as operator.
    void run(display::DisplayWindow& w, std::function<void(display::DisplayWindow&)> op)
    {
        current = &w;
        operatorStep = std::move(op);
        w.formLoad();
        current = nullptr;
    }

    static void key(display::DisplayWindow& w, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, qtKey, mods);
        QCoreApplication::sendEvent(w.engine.Picture1, &press);
    }
};

// Counts the run's steps and tells when the display stands ready with its
// first screen drawn.
struct RunWatch {
    int64_t lastBlit = 0;
    int steps = 0;
    int readyPumps = 0;
    // Call once per pump; returns true on a pump that follows a new step.
    bool stepped(const display::DisplayEngine& e)
    {
        if (e.stats.LastBlitTime != lastBlit) {
            lastBlit = e.stats.LastBlitTime;
            ++steps;
            return true;
        }
        return false;
    }
    bool ready(const display::DisplayEngine& e)
    {
        if (core::run().RunState != 3 || !e.Picture1->isVisible() || !e.eventHandler) {
            readyPumps = 0;
            return false;
        }
        return ++readyPumps > 20;
    }
};

} // namespace mtest
