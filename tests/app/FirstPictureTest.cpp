// What monitor 1 shows from the moment Start maps the display window until
// the first screen of text stands: the page colour of the script (and then
// the text on it), never the black of windows nothing was drawn into yet.
// Runs in a child process under its own Xvfb, where the X server alone
// decides what a freshly mapped window shows.
#include "AppFixture.h"
#include "ScreenshotSupport.h"

#include "display/Form4.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

using apptest::AppTest;

namespace {

constexpr QRgb kPage = 0x000080; // a dark-blue page

// Pixels of `area` in `shot` that show neither the page nor what `later`
// shows there: the display may draw its first screen before Qt hears of
// the exposure (on a busy machine), and then the text is in the picture.
int neitherPageNor(const QImage& shot, const QImage& later, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            n += p != kPage && (later.isNull() || !later.rect().contains(x, y) || p != (later.pixel(x, y) & 0xFFFFFF));
        }
    return n;
}

int blackPixels(const QImage& shot, const QRect& area)
{
    int n = 0;
    const QRect r = area.intersected(shot.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += (shot.pixel(x, y) & 0xFFFFFF) == 0;
    return n;
}

// Grabs the screen when the window system first tells one of the display
// window's native windows that it is in view, before Qt has painted it.
class FirstExposure : public QObject {
public:
    QImage shot;
    QRect area; // the display window on the screen
    bool eventFilter(QObject* o, QEvent* ev) override
    {
        if (ev->type() != QEvent::Expose || !shot.isNull())
            return false;
        auto* d = platform::Forms::instance<display::Form4>();
        auto* w = qobject_cast<QWindow*>(o);
        if (!d || !w || !d->windowHandle())
            return false;
        for (QWindow* p = w; p; p = p->parent())
            if (p == d->windowHandle()) {
                QScreen* s = QGuiApplication::primaryScreen();
                shot = shots::grabScreen(s);
                area = QRect(d->mapToGlobal(QPoint(0, 0)) - s->geometry().topLeft(), d->size());
                break;
            }
        return false;
    }
};

} // namespace

TEST(FirstPicture, StartShowsThePageColourFromTheMomentTheDisplayIsMapped)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    shots::runUnderXvfb(1280, 720, false, "ChildFirstPictureIsThePageColour", {});
}

TEST_F(AppTest, ChildFirstPictureIsThePageColour)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs under Xvfb, started by FirstPicture";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QScreen* screen = QGuiApplication::primaryScreen();
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    f->rtb1->setBackColor(QColor(kPage));
    QString rtf = QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}"
                                 "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 ");
    for (int i = 1; i <= 40; ++i)
        rtf += QStringLiteral("Line %1 of the late news\\par ").arg(i);
    f->rtb1->setTextRTF(rtf + QStringLiteral("}"));

    // Then, at every pass of the event loop while the display is up, the
    // text area until the first text reaches the screen (or a bound passes).
    FirstExposure first;
    qApp->installEventFilter(&first);
    int grabs = 0, worstBlack = 0;
    bool textShown = false, left = false;
    QImage textShot;
    QElapsedTimer since;
    extraPump = [&] {
        auto* d = platform::Forms::instance<display::Form4>();
        if (left || !d || !d->isVisible() || first.shot.isNull())
            return;
        if (!since.isValid())
            since.start();
        const QRect text(d->engine.Picture1->mapToGlobal(QPoint(0, 0)) - screen->geometry().topLeft(),
                         d->engine.Picture1->size());
        const QImage shot = shots::grabScreen(screen);
        ++grabs;
        worstBlack = std::max(worstBlack, blackPixels(shot, text));
        textShown = shots::pixelsOtherThan(shot, text, kPage) > blackPixels(shot, text) + 500;
        if (textShown)
            textShot = shot;
        if (textShown || since.elapsed() > 30'000) {
            left = true;
            core::run().DisplayCommand = 1;
        }
    };
    f->StartButton->click();
    EXPECT_TRUE(testsupport::waitUntil([&] {
        auto* d = platform::Forms::instance<display::Form4>();
        return left && (!d || !d->isVisible());
    }));
    qApp->removeEventFilter(&first);
    extraPump = {};

    ASSERT_FALSE(first.shot.isNull()) << "the display window was never mapped";
    const QRect area = first.area.intersected(first.shot.rect());
    ASSERT_FALSE(area.isEmpty());
    EXPECT_EQ(blackPixels(first.shot, area), 0) << "black in the display's first picture";
    EXPECT_EQ(neitherPageNor(first.shot, textShot, area), 0)
        << "other than the page colour and the first screen in the display's first picture";
    EXPECT_TRUE(textShown) << "the first screen never reached the screen";
    EXPECT_GT(grabs, 0);
    EXPECT_EQ(worstBlack, 0) << "black in the text area before the first screen of text";
}
