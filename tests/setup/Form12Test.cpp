#include <gtest/gtest.h>

#include <QComboBox>
#include <QPointer>
#include <QFontInfo>
#include <functional>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>

#include "SetupTestUtil.h"
#include "setup/Form12.h"

using setup::Form12;
using setuptest::Fresh;

namespace {
Form12* openShown()
{
    Form12* f = platform::Forms::load<Form12>();
    f->show(); // activation: the slider takes the stored width
    return f;
}
} // namespace

TEST(Form12, OpensWithTheStoredDefaults)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    s.EditorFontSize = 30;
    s.EditorBackColor = 0x800000; // blue, red in the low byte
    s.EditorTextColor = 0x00FFFF; // yellow
    s.TextWidthSetting = 320;
    Form12* f = openShown();
    EXPECT_EQ(f->size(), QSize(521, 472));
    EXPECT_EQ(f->Combo2->currentText(), QStringLiteral("30"));
    EXPECT_FALSE(f->Combo1->currentText().isEmpty()) << "the default font is selected";
    EXPECT_EQ(f->previewBackColor(), QColor(0, 0, 128));
    EXPECT_EQ(f->previewTextColor(), QColor(255, 255, 0));
    EXPECT_EQ(f->Text1->toPlainText(), Form12::kSampleText);
    EXPECT_EQ(f->HScroll1->value(), 320);
    // 72 pixels narrower than the slider, centred on it.
    EXPECT_EQ(f->Text1->geometry(), QRect(44, 56, 249, 359));
    f->HScroll1->setValue(160);
    EXPECT_EQ(f->Text1->geometry(), QRect(8, 56, 321, 359));
}

TEST(Form12, NothingIsStoredWithoutSaveAndExit)
{
    // Exit Without Saving, or Esc wherever the focus is.
    const std::function<void(Form12&)> leave[] = {
        [](Form12& f) { setuptest::clickOnScreen(f.ExitButton); },
        [](Form12& f) { setuptest::pressEsc(f.Combo1); },
        [](Form12& f) { setuptest::pressEsc(f.Text1); },
        [](Form12& f) { setuptest::pressEsc(f.HScroll1); },
        [](Form12& f) { setuptest::pressEsc(f.Save); },
    };
    for (size_t i = 0; i < std::size(leave); ++i) {
        SCOPED_TRACE(i);
        Fresh fresh;
        const core::Settings before = core::settings();
        // Leaving unloads the window through a queued call, which may run
        // inside the click already: hold it only weakly.
        const QPointer<Form12> f = openShown();
        setuptest::click(f->SC[2]);
        setuptest::click(f->TC[5]);
        QTest::keyClick(f->Combo2, Qt::Key_Down);
        f->HScroll1->setValue(250);
        leave[i](*f);
        EXPECT_TRUE(!f || !f->isVisible());
        QApplication::processEvents();
        EXPECT_FALSE(platform::Forms::isLoaded<Form12>());
        const core::Settings& s = core::settings();
        EXPECT_EQ(s.EditorBackColor, before.EditorBackColor);
        EXPECT_EQ(s.EditorTextColor, before.EditorTextColor);
        EXPECT_EQ(s.EditorFontName, before.EditorFontName);
        EXPECT_EQ(s.EditorFontSize, before.EditorFontSize);
        EXPECT_EQ(s.TextWidthSetting, before.TextWidthSetting);
    }
}

TEST(Form12, SaveStoresTheChoicesAndTheSlotColours)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    // The editor's third screen colour changed away from its factory teal.
    s.ColorSlotRed[4] = 10;
    s.ColorSlotGreen[4] = 20;
    s.ColorSlotBlue[4] = 30;
    s.ColorSlotRed[12] = 200; // text slot 11 = TC3
    s.ColorSlotGreen[12] = 100;
    s.ColorSlotBlue[12] = 50;
    Form12* f = openShown();
    setuptest::click(f->SC[2]);
    EXPECT_EQ(f->previewBackColor(), QColor(10, 20, 30));
    setuptest::click(f->TC[2]);
    f->Combo2->setCurrentIndex(f->Combo2->findText("12"));
    f->Combo2_Click();
    f->HScroll1->setValue(200);
    setuptest::click(f->Save);
    EXPECT_EQ(s.EditorBackColor, 10 + 20 * 256 + 30 * 65536);
    EXPECT_EQ(s.EditorTextColor, 200 + 100 * 256 + 50 * 65536);
    EXPECT_EQ(s.EditorFontSize, 12);
    EXPECT_EQ(s.TextWidthSetting, 200);
}

TEST(Form12, SaveNeverStoresAnEmptyFontOrSizeZero)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    s.EditorFontName = QString();
    s.EditorFontSize = 99; // not among 8..48
    s.EditorBackColor = 0x123456;
    Form12* f = openShown();
    EXPECT_EQ(f->Combo1->currentIndex(), -1);
    EXPECT_EQ(f->Combo2->currentIndex(), -1);
    setuptest::clickOnScreen(f->Save);
    EXPECT_EQ(s.EditorFontSize, 99);
    // What was shown is what is kept.
    EXPECT_EQ(s.EditorBackColor, double(0x123456));
}

// A stored name the list does not hold but the system substitutes (Arial
// under the metric-compatible free fonts) selects the family the preview
// really shows; the stored name stays until the operator picks a font.
TEST(Form12, SubstitutedFontNameSelectsTheFamilyShownAndIsKept)
{
    for (const char* name : {"Arial", "No Such Font Family"}) {
        SCOPED_TRACE(name);
        Fresh fresh;
        core::Settings& s = core::settings();
        s.EditorFontName = name;
        Form12* f = openShown();
        const QString shown = QFontInfo(QFont(name)).family();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(f->Combo1->currentText().toLower(), shown.toLower());
        EXPECT_EQ(f->Text1->fontInfo().family(), shown);
        setuptest::clickOnScreen(f->Save);
        EXPECT_EQ(s.EditorFontName, name);
    }

    // Picking a font in the list stores the picked name.
    Fresh fresh;
    core::settings().EditorFontName = QStringLiteral("Arial");
    Form12* f = openShown();
    ASSERT_GE(f->Combo1->count(), 2);
    if (f->Combo1->currentIndex() == f->Combo1->count() - 1)
        QTest::keyClick(f->Combo1, Qt::Key_Up);
    else
        QTest::keyClick(f->Combo1, Qt::Key_Down);
    const QString picked = f->Combo1->currentText();
    EXPECT_EQ(f->Text1->font().family(), picked);
    setuptest::clickOnScreen(f->Save);
    EXPECT_EQ(core::settings().EditorFontName, picked);
}

// The preview follows what the lists and the swatches are given through
// the keyboard and the mouse, and Save stores it.
TEST(Form12, KeyboardAndClicksReachTheLists)
{
    Fresh fresh;
    core::Settings& s = core::settings();
    s.EditorFontSize = 27;
    s.ColorSlotRed[10] = 9; // text colour slot 1, the TC1 swatch
    Form12* f = openShown();
    EXPECT_EQ(f->focusWidget(), f->Save) << "Save takes the focus once shown";
    QTest::keyClick(f->Combo2, Qt::Key_Down);
    EXPECT_EQ(f->Combo2->currentText(), QStringLiteral("28"));
    EXPECT_EQ(f->Text1->font().pointSize(), 28);
    setuptest::clickOnScreen(f->TC[0]);
    EXPECT_EQ(f->previewTextColor(), QColor(9, 0, 0));
    setuptest::clickOnScreen(f->Save);
    EXPECT_EQ(s.EditorFontSize, 28);
    EXPECT_EQ(s.EditorTextColor, 9);
}
