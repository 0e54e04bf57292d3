// Message boxes shown for real: Enter gives the box's default answer.
#include <gtest/gtest.h>

#include "platform/Dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QKeyEvent>
#include <QTimer>

namespace D = platform::Dialogs;

namespace {

// Shows a real box and presses Enter in it as soon as it is up. A box that
// never shows, or stays up after the key, is rejected after a bound so the
// test cannot hang.
int answerWithEnter(D::Buttons buttons, int defaultButton, bool* sawBox)
{
    D::setHeadless(false);
    *sawBox = false;
    QElapsedTimer bound;
    bound.start();
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible() && !*sawBox) {
            *sawBox = true;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
        } else if (box && bound.elapsed() > 30000) {
            box->reject();
        }
    });
    poll.start();
    const int answer = D::message(nullptr, QStringLiteral("Question"), QStringLiteral("Go on?"), D::Icon::Critical,
                                  buttons, defaultButton);
    poll.stop();
    D::setHeadless(true);
    return answer;
}

} // namespace

TEST(Dialogs, EnterGivesTheDefaultButton)
{
    struct Case {
        D::Buttons buttons;
        int defaultButton;
        int expected;
    };
    const Case cases[] = {
        {D::Buttons::OkCancel, D::Cancel, D::Cancel},  // a question that destroys: Enter keeps
        {D::Buttons::YesNoCancel, D::Yes, D::Yes},
        {D::Buttons::YesNoCancel, D::Cancel, D::Cancel},
        {D::Buttons::YesNo, 0, D::Yes},                // no default named: the first button
        {D::Buttons::OkCancel, D::Retry, D::Ok},       // not one of its buttons: the first
    };
    for (const Case& c : cases) {
        bool saw = false;
        const int answer = answerWithEnter(c.buttons, c.defaultButton, &saw);
        EXPECT_TRUE(saw) << "the box was never shown";
        EXPECT_EQ(answer, c.expected) << "buttons " << int(c.buttons) << ", default " << c.defaultButton;
    }
}
