// Every window the operator can open shows its texts whole: each label's
// and button's text fits its control in the control's own font, at the
// screen sizes the layout scales to. Each size runs in a child process of
// this binary on an offscreen screen of that size.
#include "AppFixture.h"

#include "core/Form31.h"
#include "display/Form14.h"
#include "editor/Form15.h"
#include "editor/Form5.h"
#include "editor/SearchDialogs.h"
#include "core/Layout.h"
#include "files/Form13.h"
#include "setup/Form12.h"
#include "setup/Form3.h"
#include "setup/Form8.h"
#include "platform/TextFit.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>

using apptest::AppTest;

namespace {

// Builds "window/control "text" needs WxH, has WxH", with the text cut to 40 characters. Default
// QSize values print as -1x-1, as in the "another system" reports.
QString describe(const QWidget* w, const QString& text, QSize need, QSize have)
{
    return QStringLiteral("%1/%2 \"%3\" needs %4x%5, has %6x%7")
        .arg(w->window()->objectName(), w->objectName(), text.left(40))
        .arg(need.width())
        .arg(need.height())
        .arg(have.width())
        .arg(have.height());
}

// Every shown label and button of `window` whose text does not fit.
QStringList clippedTexts(QWidget* window)
{
    QStringList out;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        // Visibility counts relative to the window, so controls the window would show are checked
        // even before the window itself is shown. Empty texts are skipped.
        if (!l->isVisibleTo(window) || l->text().isEmpty())
            continue;
        // This check is separate from the fit check, so one control can add two entries.
        if (l->text().contains(QLatin1String("Windows")))
            out << describe(l, l->text(), {}, {}) + QStringLiteral(": speaks of another system");
        if (!platform::labelTextFits(l))
            out << describe(l, l->text(), platform::labelTextSize(l), platform::labelTextRoom(l).size());
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(window) || b->text().isEmpty())
            continue;
        if (b->text().contains(QLatin1String("Windows")))
            out << describe(b, b->text(), {}, {}) + QStringLiteral(": speaks of another system");
        // This button type draws its own caption. The text needs the width of its widest line and
        // one font height per line; two lines of 50 and 70 px in a 13 px font need 70x26.
        if (auto* cb = qobject_cast<platform::CB*>(b)) {
            const QFontMetrics fm(cb->captionFont());
            const QRect room = cb->captionRect();
            QSize need(0, 0);
            for (const QString& line : cb->text().split(u'\n')) {
                need.setWidth(std::max(need.width(), fm.horizontalAdvance(line)));
                need.rheight() += fm.height();
            }
            if (need.width() > room.width() || need.height() > room.height())
                out << describe(cb, cb->text(), need, room.size());
        } else {
            // Check boxes and option buttons: the room beside the indicator.
            const QFontMetrics fm(b->font(), b);
            // The need is reported as if the whole text were one line.
            if (!platform::buttonTextFits(b))
                out << describe(b, b->text(), QSize(fm.horizontalAdvance(b->text()), fm.height()),
                                platform::buttonTextRoom(b).size());
        }
    }
    return out;
}

// Loads T, lets prepare set its contents, collects clipped texts and unloads it. A load failure
// becomes an entry in failures, so the remaining windows are still checked.
template <class T> void checkWindow(QStringList& failures, const std::function<void(T&)>& prepare = {})
{
    T* w = platform::Forms::load<T>();
    if (!w) {
        failures << QStringLiteral("could not load %1").arg(QString::fromLatin1(T::staticMetaObject.className()));
        return;
    }
    if (prepare)
        prepare(*w);
    failures << clippedTexts(w);
    // Unloading matters because the same type can be checked again, as Form31 is, and each check
    // needs a fresh load.
    platform::Forms::unload<T>();
}

void runAtScreenSize(int w, int h)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The platform string describes one offscreen screen at 0,0 of size w by h; the child runs
    // only the child test on it.
    const QString platform = testsupport::offscreenPlatformWithScreens(dir.path(), {{0, 0, w, h}});
    QString output;
    const int rc =
        testsupport::runSelfInChild(QStringLiteral("AppTest.ChildEveryTextFitsItsControl"), platform, &output);
    EXPECT_EQ(rc, 0) << output.toStdString();
    // Exit code 0 alone is not enough, because a skipped child test also exits 0; "1 test" passed
    // proves the check really ran.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace

TEST(TextFit, EveryWindowAtThreeScreenSizes)
{
    // The parent runs only here and the child test runs only in the child, so neither test repeats
    // the other's work.
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    for (const QSize size : {QSize(640, 480), QSize(1024, 768), QSize(1920, 1080)}) {
        // The trace shows which screen size failed.
        SCOPED_TRACE(size.width());
        runAtScreenSize(size.width(), size.height());
    }
}

TEST_F(AppTest, ChildEveryTextFitsItsControl)
{
    if (!testsupport::isChild())
        GTEST_SKIP() << "runs on a screen of its own, started by TextFit";
    QStringList failures;
    core::Form1* f = loadMainWindow();
    ASSERT_NE(f, nullptr);
    failures << clippedTexts(f);

    checkWindow<core::Form11>(failures);
    checkWindow<core::Form17>(failures);
    // The status window with every text its callers show.
    for (const char* text : {"Loading File.", "Converting Word File.", "Saving Document", "Pasting Text",
                             "Enlarging Text Size", "Reducing Text Size", "Resizing Prompter Text"})
        checkWindow<core::Form31>(failures, [text](core::Form31& s) { s.Label1->setText(QString::fromLatin1(text)); });
    checkWindow<setup::Form8>(failures);
    checkWindow<setup::Form3>(failures);
    checkWindow<setup::Form12>(failures);
    checkWindow<editor::Form5>(failures);
    checkWindow<editor::Form15>(failures);
    checkWindow<editor::Form18>(failures);
    checkWindow<editor::Form19>(failures);
    checkWindow<files::Form13>(failures);
    checkWindow<display::Form14>(failures);

    // Failures are reported one by one only after every window has been checked.
    for (const QString& failure : failures)
        ADD_FAILURE() << failure.toStdString();

    // The command buttons' captions grow with the window as its labels do.
    const auto& rv = core::run();
    // The expected caption size is 8 pt scaled by this factor; with F = 1.5, both must be 12 pt
    // within 0.01.
    const double F = core::mainWindowFontFactor(rv.LayoutScaleX, rv.LayoutScaleY, platform::Screens::twipsPerPixelX(),
                                                platform::Screens::twipsPerPixelY());
    EXPECT_NEAR(f->LoadText->captionFont().pointSizeF(), 8 * F, 0.01);
    EXPECT_NEAR(f->StartButton->captionFont().pointSizeF(), 8 * F, 0.01);
}
