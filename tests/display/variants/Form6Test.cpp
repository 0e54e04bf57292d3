/*
 * Tests the mirrored yes/no question form. The first test covers each way the question can end (a
 * click on either button, a desktop close, or a hide with no answer) and checks both what ask()
 * returns and what it leaves in BookmarkAnswer. The second checks that the face and button places
 * are the plain box reversed. askAnd runs Form6::ask under a fake clock, with a pump hook that
 * acts once the form is visible. It caps the pumps so that a question that never ends fails
 * instead of hanging.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <functional>

#include "TestSupport.h"
#include "core/RunValues.h"
#include "display/variants/Form6.h"
#include "platform/CB.h"
#include "platform/Forms.h"
#include "platform/Picture.h"
#include "platform/Pump.h"

using variants::Form6;

namespace {

void clickWithMouse(QWidget* w)
{
    // Press and release at the widget's centre, so it gets a whole click rather than a bare press.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// Asks the question and acts on it once it is on screen; fails the test if
// the question never shows or never returns.
int askAnd(const std::function<void(Form6*)>& act)
{
    testsupport::ScopedFakeClock fake;
    bool acted = false;
    long long pumps = 0;
    // The hook runs on each pump while ask() waits. Past 100000 pumps it records a failure and
    // hides the form, which ends the question as a hide does.
    platform::setPumpHook([&] {
        if (++pumps > 100000) {
            ADD_FAILURE() << "the question did not end";
            if (auto* f = platform::Forms::instance<Form6>())
                f->hide();
            return;
        }
        auto* f = platform::Forms::instance<Form6>();
        // acted limits act to one call, though the form stays visible over many pumps.
        if (!acted && f && f->isVisible()) {
            acted = true;
            act(f);
        }
    });
    const int answer = Form6::ask();
    // Clears the hook so later pumps do not reach this test's state.
    platform::setPumpHook({});
    EXPECT_TRUE(acted) << "the question was never shown";
    EXPECT_FALSE(platform::Forms::isLoaded<Form6>()) << "the question unloads itself";
    return answer;
}

} // namespace

TEST(Form6Test, AnswersYesNoAndNoWhenTheDesktopClosesIt)
{
    core::resetRunValues();
    struct Case {
        const char* what;
        int before;
        std::function<void(Form6*)> act;
        int expected;
    };
    // Each case but the first starts from an earlier Yes, so an expected 0 proves the question
    // overwrote the old answer.
    const Case cases[] = {
        {"Yes", 0, [](Form6* f) { clickWithMouse(f->CB2); }, 1},
        {"No after an earlier Yes", 1, [](Form6* f) { clickWithMouse(f->CB1); }, 0},
        {"desktop close after an earlier Yes", 1,
         [](Form6* f) {
             QCloseEvent close;
             QCoreApplication::sendEvent(f, &close);
         },
         0},
        {"gone without an answer after an earlier Yes", 1, [](Form6* f) { f->hide(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::run().BookmarkAnswer = c.before;
        EXPECT_EQ(askAnd(c.act), c.expected);
        EXPECT_EQ(core::run().BookmarkAnswer, c.expected);
    }
}

TEST(Form6Test, FaceAndButtonsAreMirrored)
{
    core::resetRunValues();
    Form6* f = platform::Forms::load<Form6>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size(), QSize(508, 125));
    // The face is the plain question box reversed left to right.
    EXPECT_EQ(f->Picture1->image().convertToFormat(QImage::Format_RGB32),
              Form6::plainFace().mirrored(true, false).convertToFormat(QImage::Format_RGB32));
    // Fails if the plain face is symmetric, since the mirror comparison above would then pass
    // trivially.
    EXPECT_NE(Form6::plainFace(), Form6::plainFace().mirrored(true, false));
    // "No" on the left of "Yes", as the glass shows them reversed.
    EXPECT_LT(f->CB1->x(), f->CB2->x());
    EXPECT_EQ(f->CB1->geometry(), QRect(176, 89, 75, 23));
    EXPECT_EQ(f->CB2->geometry(), QRect(256, 89, 75, 23));
    platform::Forms::unload<Form6>();
}
