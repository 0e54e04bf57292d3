#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>

#include "SetupTestUtil.h"
#include "TestSupport.h"
#include "setup/Form12.h"
#include "setup/Form3.h"
#include "setup/Form8.h"

using setuptest::Fresh;

namespace {
QString shotDir()
{
    // bin/ is inside the build directory; the pictures go beside it.
    QDir d(QCoreApplication::applicationDirPath());
    d.cdUp();
    d.mkpath(QStringLiteral("screenshots/setup"));
    return d.filePath(QStringLiteral("screenshots/setup"));
}

void save(QWidget* w, const QString& name, const QSize& expected)
{
    w->show();
    QApplication::processEvents();
    const QImage img = w->grab().toImage();
    EXPECT_EQ(img.size(), expected) << name.toStdString();
    const QString path = shotDir() + "/" + name + ".png";
    EXPECT_TRUE(img.save(path)) << path.toStdString();
    // The backdrop is light grey with a black title: both must be there.
    bool black = false;
    for (int x = 0; x < img.width() && !black; ++x)
        for (int y = 10; y < 70 && !black; ++y)
            black = img.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_TRUE(black) << name.toStdString() << ": no title drawn";
}
} // namespace

// Pictures of every dialog on a 1920 x 1080 screen, for review. Runs in a
// child on a private Xvfb of that size (or directly when the suite itself
// runs on a real display server).
TEST(Screenshots, EachDialogAt1920x1080)
{
    const bool direct = qgetenv("QT_QPA_PLATFORM").startsWith("xcb");
    if (!direct && !testsupport::isChild()) {
        testsupport::XvfbServer x;
        ASSERT_TRUE(x.start(1920, 1080));
        QString out;
        EXPECT_EQ(x.runChild(QStringLiteral("Screenshots.EachDialogAt1920x1080"), &out), 0) << out.toStdString();
        return;
    }
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    Fresh fresh;
    core::settings().ControllerType = 10;
    core::settings().OperatorXOffset = -12;

    auto* f8 = platform::Forms::load<setup::Form8>();
    save(f8, QStringLiteral("Form8"), QSize(619, 627));
    EXPECT_EQ(f8->geometry().center(), QRect(0, 0, 1920, 1080).center());
    platform::Forms::unload<setup::Form8>();

    auto* f3 = platform::Forms::load<setup::Form3>();
    save(f3, QStringLiteral("Form3"), QSize(640, 480));
    f3->ConfigureButtons_Click();
    save(f3, QStringLiteral("Form3-buttons"), QSize(640, 480));
    f3->SaveSettings_Click();
    f3->ShuttleXpress_Click();
    save(f3, QStringLiteral("Form3-shuttle"), QSize(640, 480));
    platform::Forms::unload<setup::Form3>();

    auto* f12 = platform::Forms::load<setup::Form12>();
    save(f12, QStringLiteral("Form12"), QSize(521, 472));
    platform::Forms::unload<setup::Form12>();
}
