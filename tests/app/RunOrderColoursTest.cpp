// Script files in a run order reach the display in colours that show on the
// editor's page, as they would in the editor.
#include "AppFixture.h"

#include "display/DisplayWindow.h"
#include "display/variants/Form25.h"
#include "runorder/Runorder.h"

#include <QDir>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

using apptest::AppTest;

namespace {

int pixelsOtherThan(const QImage& img, QRgb page)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (page & 0xFFFFFF))
                ++n;
    return n;
}

} // namespace

// On the default black page: a script this program saved (its white text
// written black for paper) and a LibreOffice script (automatic colour, that
// is black) each run alone as the run order, and the display's text area
// shows their text.
TEST_F(AppTest, RunOrderScriptFilesShowOnTheBlackPage)
{
    core::Form1* editor = loadMainWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->rtb1->BackColor(), QColor(Qt::black));
    const QString folder = inFolder(QStringLiteral("Scripts/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    core::settings().RunOrderFolder = folder;
    core::settings().DisplayConfiguration = 0;

    // Typed in the editor, in white, and saved as RTF.
    editor->rtb1->setFocus();
    QTest::keyClicks(editor->rtb1, QStringLiteral("Good evening from the newsroom"));
    editor->rtb1->select(0, 4);
    ASSERT_EQ(editor->rtb1->SelColor(), std::optional<QColor>(QColor(Qt::white)));
    platform::Dialogs::queueFileName(folder + QStringLiteral("saved.rtf"), QStringLiteral("Rich Text (*.rtf *.RTF)"));
    editor->SaveText->click();
    ASSERT_TRUE(readAll(folder + QStringLiteral("saved.rtf")).startsWith("{\\rtf"));
    ASSERT_TRUE(QFile::copy(testsupport::dataPath(QStringLiteral("rtf/lo-plain.rtf")), folder + "writer.rtf"));

    auto* window = qobject_cast<runorder::Runorder*>(platform::Forms::load("Runorder"));
    ASSERT_NE(window, nullptr);
    window->show();
    const struct {
        const char* entry;
        const char* text;
    } cases[] = {{"SAVED.RTF", "Good evening"}, {"WRITER.RTF", "First line of text"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        window->RemoveAllButton_Click();
        const auto found = window->MSFlexGrid1->findItems(QLatin1String(c.entry), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        window->AddOne(found.first()->row());
        ASSERT_EQ(window->DisplayList->count(), 1);

        // Once the first screen stands (a script this short is at its end
        // at once, and waits there), what the text area shows.
        int readyPumps = 0, ink = -1;
        QString joined;
        extraPump = [&] {
            auto* d = platform::Forms::instance<variants::Form25>();
            if (!d || !d->isVisible() || core::run().DisplayCommand != 0)
                return;
            const display::DisplayEngine& e = d->engine;
            if (core::run().RunState == 0 || !e.eventHandler || !e.Picture1->isVisible()) {
                readyPumps = 0;
                return;
            }
            if (++readyPumps < 20)
                return;
            joined = e.rtb1->Text();
            ink = pixelsOtherThan(e.Picture1->grab().toImage(), e.Picture1->BackColor().rgb());
            EXPECT_EQ(e.Picture1->BackColor(), QColor(Qt::black));
            QTest::keyClick(e.Picture1, Qt::Key_Escape);
        };
        window->StartRunOrder();
        extraPump = nullptr;
        EXPECT_TRUE(joined.contains(QLatin1String(c.text))) << joined.toStdString();
        EXPECT_GT(ink, 500) << "the text area shows no text";
    }
}
