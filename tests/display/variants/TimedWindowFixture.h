/*
 * Sets up a timed display run for tests: SetUp readies run values and settings, installs the
 * display variants, builds the script box rtb1 and hooks the event pump so that each pump moves
 * the fake clock, counts itself and calls the test's onPump. Tests fill rtb1 through script or
 * numberedScript before starting a run. TearDown drops the hook before the base fixture goes.
 */
#pragma once
// A real timed display window on the offscreen screens, driven by the fake
// clock: every event pump moves the clock 4 ms and plays the test's script.
#include "../DisplayWindowFixture.h"
#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "display/SpeakerScript.h"
#include "display/variants/Install.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"

#include <functional>
#include <memory>

namespace dtest {

class TimedWindowFixture : public DisplayWindowFixture {
protected:
    testsupport::ScopedFakeClock fake;
    std::unique_ptr<platform::RichTextBox> rtb1;
    std::function<void()> onPump;
    long long pumps = 0;

    void SetUp() override
    {
        DisplayWindowFixture::SetUp();
        core::run().LayoutScaleX = 3.0;
        core::settings().DisplayConfiguration = 0;
        core::settings().TimedDisplay = 1;
        variants::install();
        // With automatic advance off, time moves only by the 40,000 that the pump hook adds.
        fake.clock.autoAdvance = 0;
        rtb1 = std::make_unique<platform::RichTextBox>();
        rtb1->setObjectName(QStringLiteral("rtb1"));
        rtb1->resize(640, 400);
        rtb1->setBackColor(Qt::black);
        pumps = 0;
        onPump = {};
        platform::setPumpHook([this] {
            fake.clock.now += 40'000;
            if (++pumps > 2'000'000) {
                ADD_FAILURE() << "run did not end";
                core::run().DisplayCommand = 1;
            }
            if (onPump)
                onPump();
        });
    }
    void TearDown() override
    {
        // The hook captures this, so it is removed before anything else is torn down.
        platform::setPumpHook({});
        platform::Forms::unload<display::SpeakerScript>();
        DisplayWindowFixture::TearDown();
    }
    void script(const QString& body, const char* align = "")
    {
        // \fs54 is in half-points, so the script is 27-point text in colour table entry 1, white;
        // align is RTF placed just before the body.
        rtb1->setTextRTF(QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Liberation Sans;}}"
                                        "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1") +
                         QLatin1String(align) + body + QStringLiteral("}"));
    }
    // `n` numbered lines.
    void numberedScript(int n)
    {
        QString body;
        for (int i = 1; i <= n; ++i)
            body += QStringLiteral("Line number %1 of the script\\par ").arg(i);
        script(body);
    }
};

} // namespace dtest
