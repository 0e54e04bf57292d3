#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "SetupTestUtil.h"
#include "TestSupport.h"
#include "VirtualStick.h"
#include "setup/Form3.h"

using setup::Form3;
using setuptest::Fresh;

namespace {

// Opens the dialog the way the setup dialog does and plays the given steps,
// one per pump of the dialog's wait, against the open dialog.
void runWith(std::vector<std::function<void(Form3&)>> steps, const QString& calibrationProgram = {})
{
    auto pending = std::make_shared<std::vector<std::function<void(Form3&)>>>(std::move(steps));
    auto at = std::make_shared<size_t>(0);
    auto guard = std::make_shared<int>(0);
    platform::setPumpHook([=] {
        Form3* f = platform::Forms::instance<Form3>();
        if (!f || !f->isVisible() || *guard)
            return;
        if (!calibrationProgram.isNull())
            f->calibrationProgram = calibrationProgram;
        if (*at < pending->size()) {
            ++*guard;
            (*pending)[(*at)++](*f);
            --*guard;
        } else if (*at == pending->size()) {
            ++*at;
            ADD_FAILURE() << "the dialog stayed open after its last step";
            f->ExitButton_Click();
        }
    });
    Form3::runModal();
    platform::setPumpHook({});
}

// A click on a list entry.
void clickRow(QListWidget* l, int row)
{
    QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(row)).center());
}

// A virtual controller with two axes and two buttons, as a hand controller.
struct VirtualJoystick : testsupport::VirtualStick {
    VirtualJoystick() : VirtualStick(2, 2) {}
};

} // namespace

TEST(Form3, TypeReadsZeroWhileOpenAndExitPutsItBack)
{
    Fresh fresh;
    core::settings().ControllerType = 12;
    double seen = -1;
    runWith({[&](Form3& f) {
        seen = core::settings().ControllerType;
        setuptest::click(f.ExitButton);
    }});
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(double(core::settings().ControllerType), 12);
    EXPECT_FALSE(platform::Forms::isLoaded<Form3>());
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
}

TEST(Form3, MouseTypeControllersCloseWithTheirCode)
{
    struct {
        platform::CB* Form3::*button;
        double code;
    } cases[] = {
        {&Form3::UseRFWirelessController, 21}, {&Form3::UseTriggerController, 20}, {&Form3::NoHandController, 11}};
    for (const auto& c : cases) {
        Fresh fresh;
        core::settings().ControllerType = 10;
        runWith({[&](Form3& f) { setuptest::click((f.*c.button)); }});
        EXPECT_EQ(double(core::settings().ControllerType), c.code);
    }
}

TEST(Form3, HandAndFootNeedAnAttachedJoystick)
{
    for (bool foot : {false, true}) {
        SCOPED_TRACE(foot ? "foot" : "hand");
        Fresh fresh;
        core::settings().ControllerType = 11;
        // None attached: the warning, and the dialog stays open.
        runWith({[&](Form3& f) { setuptest::click((foot ? f.UseFootController : f.UseBrellixController)); },
                 [](Form3& f) {
                     EXPECT_EQ(double(core::settings().ControllerType), 0);
                     setuptest::click(f.ExitButton);
                 }});
        ASSERT_EQ(platform::Dialogs::shown().size(), 1);
        const auto& w = platform::Dialogs::shown()[0];
        EXPECT_EQ(w.title, foot ? QStringLiteral("Foot Controller Not Detected")
                                : QStringLiteral("Hand Controller Not Detected"));
        EXPECT_EQ(w.text, QStringLiteral("The USB %1 Controller was not detected.  Please make sure it is "
                                         "connected properly.")
                              .arg(foot ? "Foot" : "Hand"));
        EXPECT_EQ(w.icon, platform::Dialogs::Icon::Warning);
        EXPECT_EQ(double(core::settings().ControllerType), 11);

        // With one attached either button takes it.
        VirtualJoystick stick;
        ASSERT_TRUE(stick.ok()) << SDL_GetError();
        platform::Dialogs::clearTestState();
        runWith({[&](Form3& f) { setuptest::click((foot ? f.UseFootController : f.UseBrellixController)); }});
        EXPECT_EQ(double(core::settings().ControllerType), foot ? 12 : 10);
        EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    }
}

TEST(Form3, RestartNoticeFollowsOnlyARealCalibrationStart)
{
    Fresh fresh;
    // The tool ran: the notice comes once, at the next Exit.
    runWith({[](Form3& f) { setuptest::click(f.ConfigureController); },
             [](Form3& f) { setuptest::click(f.UseTriggerController); }},
            QStringLiteral("true"));
    EXPECT_EQ(core::run().CalibrationStarted, 1);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    runWith({[](Form3& f) { setuptest::click(f.ExitButton); }});
    ASSERT_EQ(setuptest::shownTitles(), QStringList{"Restart To Apply Changes"});
    EXPECT_EQ(platform::Dialogs::shown()[0].text,
              QStringLiteral("You must restart Corvane\u2122 before calibration changes take effect."));
    EXPECT_EQ(core::run().CalibrationStarted, 0);
    platform::Dialogs::clearTestState();
    runWith({[](Form3& f) { setuptest::click(f.ExitButton); }});
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());

    // No tool: say what to install, and no restart notice later.
    runWith(
        {[](Form3& f) { setuptest::click(f.ConfigureController); }, [](Form3& f) { setuptest::click(f.ExitButton); }},
        QStringLiteral("no-such-calibration-tool-here"));
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shown()[0].text.contains("jstest-gtk"));
    EXPECT_EQ(core::run().CalibrationStarted, 0);

    // Esc keeps the flag and shows nothing; "No Controller Used" clears it.
    platform::Dialogs::clearTestState();
    runWith({[](Form3& f) { setuptest::click(f.ConfigureController); }, [](Form3& f) { setuptest::pressEsc(&f); }},
            QStringLiteral("true"));
    EXPECT_EQ(core::run().CalibrationStarted, 1);
    runWith({[](Form3& f) { setuptest::click(f.NoHandController); }});
    EXPECT_EQ(core::run().CalibrationStarted, 0);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
}

// "Configure Controller" starts jstest-gtk from the PATH without waiting for
// it; with none there the operator is told what to install. A stand-in on
// the PATH records that it ran, so no real tool window is left open.
TEST(Form3, ConfigureControllerStartsTheCalibrationToolFromThePath)
{
    Fresh fresh;
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString ran = bin.filePath(QStringLiteral("ran"));
    QFile stub(bin.filePath(QStringLiteral("jstest-gtk")));
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly));
    stub.write("#!/bin/sh\necho started > '" + ran.toLocal8Bit() + "'\n");
    stub.close();
    ASSERT_TRUE(stub.setPermissions(stub.permissions() | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    const std::shared_ptr<void> restorePath(nullptr, [path](void*) { qputenv("PATH", path); });

    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "installed" : "missing");
        platform::Dialogs::clearTestState();
        core::run().CalibrationStarted = 0;
        QTemporaryDir empty;
        qputenv("PATH", (installed ? bin.path() : empty.path()).toLocal8Bit());
        runWith({[](Form3& f) { setuptest::click(f.ConfigureController); }, [](Form3& f) { setuptest::pressEsc(&f); }});
        EXPECT_EQ(core::run().CalibrationStarted, installed ? 1 : 0);
        if (installed) {
            EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
            EXPECT_TRUE(testsupport::waitUntil([&] { return QFile::exists(ran); }, 30000)) << "the tool never ran";
        } else {
            ASSERT_EQ(setuptest::shownTitles(), QStringList{"Calibration Tool Not Found"});
            EXPECT_TRUE(platform::Dialogs::shown()[0].text.contains(QStringLiteral("jstest-gtk")));
        }
    }
}

TEST(Form3, TwoButtonPanelStoresAtOnceAndCancelOrEscPutsBack)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    core::settings().ControllerType = 10;
    // Defaults show as selected; a click stores; Save Settings keeps it.
    runWith({[](Form3& f) {
                 setuptest::click(f.ConfigureButtons);
                 EXPECT_TRUE(f.twoButtonPanelShown());
                 EXPECT_FALSE(f.ExitButton->isVisible());
                 EXPECT_TRUE(f.Button1Options[0]->isChecked());
                 EXPECT_TRUE(f.Button2Options[1]->isChecked());
                 setuptest::click(f.Button1Options[5]);
                 EXPECT_EQ(core::settings().ControllerButton1Action, 5);
                 setuptest::click(f.SaveSettings);
                 EXPECT_FALSE(f.twoButtonPanelShown());
                 EXPECT_TRUE(f.ExitButton->isVisible());
                 EXPECT_TRUE(f.Label3->isVisible());
             },
             [](Form3& f) { setuptest::click(f.ExitButton); }});
    EXPECT_EQ(s.ControllerButton1Action, 5);
    EXPECT_EQ(double(s.ControllerType), 10);

    // An action the panel cannot show opens as "Disable Button" (10);
    // Cancel puts the stored values back.
    s.ControllerButton1Action = 8;
    s.ControllerButton2Action = 99;
    runWith({[](Form3& f) {
                 setuptest::click(f.ConfigureButtons);
                 EXPECT_TRUE(f.Button1Options[8]->isChecked());
                 EXPECT_EQ(core::settings().ControllerButton1Action, 10);
                 EXPECT_EQ(core::settings().ControllerButton2Action, 10);
                 setuptest::click(f.Button2Options[7]);
                 setuptest::click(f.Cancel);
             },
             [](Form3& f) { setuptest::click(f.ExitButton); }});
    EXPECT_EQ(s.ControllerButton1Action, 8);
    EXPECT_EQ(s.ControllerButton2Action, 99);

    // Esc with the panel shown: actions and type put back, dialog closed.
    s.ControllerButton1Action = 2;
    runWith({[](Form3& f) {
        setuptest::click(f.ConfigureButtons);
        setuptest::click(f.Button1Options[6]);
        setuptest::pressEsc(f.Button1Options[6]);
    }});
    EXPECT_EQ(s.ControllerButton1Action, 2);
    EXPECT_EQ(double(s.ControllerType), 10);
}

TEST(Form3, ShuttlePanelSavesCodesOrPutsBackCopies)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    s.ControllerType = 10;
    s.ShuttleButton1Action = 0; // shows, and is kept as, the default 5
    s.ShuttleButton3Action = 42;
    // Cancel changes nothing; the lists keep the cancelled choices, and a
    // later Save stores them with type 11.
    runWith({[](Form3& f) {
                 setuptest::click(f.ShuttleXpress);
                 EXPECT_TRUE(f.shuttlePanelShown());
                 EXPECT_EQ(f.ShuttleLists[0]->currentRow(), 4);
                 EXPECT_EQ(f.ShuttleLists[2]->currentRow(), 7);
                 clickRow(f.ShuttleLists[1], 0);
                 setuptest::click(f.CB1);
                 EXPECT_FALSE(f.shuttlePanelShown());
                 EXPECT_EQ(core::settings().ShuttleButton2Action, 4);
             },
             [](Form3& f) {
                 setuptest::click(f.ShuttleXpress);
                 EXPECT_EQ(f.ShuttleLists[1]->currentRow(), 0);
                 clickRow(f.ShuttleLists[4], 6);
                 setuptest::click(f.CB2);
             }});
    EXPECT_EQ(double(s.ControllerType), 11);
    EXPECT_EQ(s.ShuttleButton1Action, 5);
    EXPECT_EQ(s.ShuttleButton2Action, 1);
    EXPECT_EQ(s.ShuttleButton3Action, 8);
    EXPECT_EQ(s.ShuttleButton4Action, 2);
    EXPECT_EQ(s.ShuttleButton5Action, 7);

    // Esc with the panel shown stores none of the choices.
    s.ControllerType = 21;
    runWith({[](Form3& f) {
        setuptest::click(f.ShuttleXpress);
        clickRow(f.ShuttleLists[0], 2);
        setuptest::pressEsc(f.ShuttleLists[0]);
    }});
    EXPECT_EQ(s.ShuttleButton1Action, 5);
    EXPECT_EQ(double(s.ControllerType), 21);
}

TEST(Form3, WindowIs640By480)
{
    Fresh fresh;
    Form3* f = platform::Forms::load<Form3>();
    EXPECT_EQ(f->size(), QSize(640, 480));
    EXPECT_EQ(f->ExitButton->geometry(), QRect(30, 418, 233, 41));
    EXPECT_FALSE(f->twoButtonPanelShown());
    EXPECT_FALSE(f->shuttlePanelShown());
}

// The panel's frame is drawn in the title-bar text colour, which is light on
// most desktops; the options inside it must still read as dark text on
// the light grey.
TEST(Form3, TwoButtonPanelTextIsDark)
{
    Fresh fresh;
    Form3* f = platform::Forms::load<Form3>();
    f->show();
    f->ConfigureButtons_Click();
    QApplication::processEvents();
    for (QWidget* w : std::initializer_list<QWidget*>{f->Button1Options[0], f->Button2Options[8]}) {
        const QImage img = w->grab().toImage();
        int dark = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                dark += qGray(img.pixel(x, y)) < 80;
        EXPECT_GT(dark, 20) << w->objectName().toStdString() << ": text not dark";
    }
}

// The panels as the operator meets them: clicks where the controls stand in
// the shown window, Esc from a focused list.
TEST(Form3, PanelsAnswerClicksWhereTheyStand)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    s.ControllerType = 10;
    runWith({[](Form3& f) {
                 setuptest::clickOnScreen(f.ConfigureButtons);
                 ASSERT_TRUE(f.twoButtonPanelShown());
                 setuptest::clickOnScreen(f.Button2Options[4]);
                 EXPECT_EQ(core::settings().ControllerButton2Action, 4);
                 setuptest::clickOnScreen(f.SaveSettings);
                 EXPECT_TRUE(f.ShuttleXpress->isVisible());
             },
             [](Form3& f) {
                 setuptest::clickOnScreen(f.ShuttleXpress);
                 ASSERT_TRUE(f.shuttlePanelShown());
                 QListWidget* l = f.ShuttleLists[2];
                 setuptest::clickOnScreen(l->viewport(), l->visualItemRect(l->item(5)).center());
                 EXPECT_EQ(l->currentRow(), 5);
                 setuptest::clickOnScreen(f.CB2);
             }});
    EXPECT_EQ(s.ControllerButton2Action, 4);
    EXPECT_EQ(s.ShuttleButton3Action, 6);
    EXPECT_EQ(double(s.ControllerType), 11);
}
