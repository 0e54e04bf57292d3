// Long scripts in a run order on a 1920 x 1080 screen: two books and a
// newsroom's short scripts join whole, in order, and the display prepares
// and reaches the end of all of it.
#include "AppFixture.h"

#include "display/DisplayWindow.h"
#include "display/Preparation.h"
#include "display/variants/Form25.h"
#include "runorder/Runorder.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QTableWidget>
#include <QTest>

using apptest::AppTest;

namespace {

// A book of `words` words in paragraphs of about 120, from a small
// vocabulary with punctuation, as a novel reads.
QString book(int words, int seed)
{
    static const char* const kWords[] = {"the",     "evening",  "light",    "fell",   "across", "harbour",
                                         "where",   "she",      "waited,",  "and",    "nobody", "spoke.",
                                         "Marion",  "remember", "quietly",  "of",     "a",      "letter",
                                         "through", "window;",  "thousand", "ships.", "Still",  "it"};
    QString s;
    for (int i = 0; i < words; ++i) {
        if (i)
            s += (i % 120 == 0) ? QStringLiteral("\n") : QStringLiteral(" ");
        // Index example with seed 1: word 0 takes (0 + 1 + 0) % 24 = 1, "evening"; word 13 takes
        // (91 + 1 + 1) % 24 = 21, "ships.". The i / 13 term shifts the 24-word cycle of
        // seven-steps every 13 words, so the text does not repeat with a short period.
        s += QLatin1String(kWords[(i * 7 + seed + i / 13) % 24]);
    }
    return s;
}

class RunOrderBooksTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Only the child started by the parent test below has the 1920 x 1080 screen, so this
        // fixture does nothing elsewhere.
        if (!testsupport::isChild())
            GTEST_SKIP() << "runs in a child with a 1920 x 1080 screen";
        editor = loadMainWindow();
        ASSERT_NE(editor, nullptr);
        folder = inFolder(QStringLiteral("Scripts/"));
        ASSERT_TRUE(QDir().mkpath(folder));
        core::settings().RunOrderFolder = folder;
        core::settings().DisplayConfiguration = 0;
        // The books then take MainBox at this width and zoom to about 8.2 M
        // pixels: more than the layout's old limit of 8,000,000 allowed,
        // less than its real one.
        core::settings().EditorFontSize = 26;
    }

    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    core::Form1* editor = nullptr;
    QString folder;
};

} // namespace

TEST_F(RunOrderBooksTest, ChildTwoBooksAndEightShortScriptsJoinWholeAndTheDisplayReachesTheEnd)
{
    write("book1.txt", book(100000, 1).toUtf8());
    // \fs49 is in half-points, so the second book is set at 24.5 point.
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}\\f0\\fs49 ";
    const QStringList paragraphs = book(100000, 2).split(QLatin1Char('\n'));
    for (int i = 0; i < paragraphs.size(); ++i)
        rtf += (i % 9 == 0 ? "{\\b Chapter.} " : "") + paragraphs[i].toLatin1() + (i % 5 == 0 ? " {\\f1 aside}" : "") +
               "\\par ";
    write("book2.rtf", rtf + "}");
    // A news bulletin, a speech and a multilingual script; the shortest is
    // a few hundred bytes.
    write("news1.txt", QByteArray("Good evening. Here is the news.\nThe council met today.\n").repeated(5).left(303));
    write("news2.txt", QByteArray("Weather: sunny spells, a breeze from the west.\n").repeated(20));
    write("speech.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs60 Friends, colleagues,\\par "
                        "{\\i thank you} for coming tonight.\\par }");
    write("world.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs54 Bonjour \\u224?la ville\\par "
                       "\\u1055?\\u1088?\\u1080?\\u1074?\\u1077?\\u1090?\\par \\u26085?\\u26412?\\par }");
    for (int i = 1; i <= 4; ++i)
        write(QStringLiteral("story%1.txt").arg(i), QStringLiteral("Story %1 ends the show.\n").arg(i).toUtf8());
    // The grid lists file names in capitals. The order mixes text and RTF files, and the test
    // expects the run order's segments in exactly this sequence.
    const QStringList order = {"BOOK1.TXT", "BOOK2.RTF",  "NEWS1.TXT",  "NEWS2.TXT",  "SPEECH.RTF",
                               "WORLD.RTF", "STORY1.TXT", "STORY2.TXT", "STORY3.TXT", "STORY4.TXT"};

    auto* window = qobject_cast<runorder::Runorder*>(platform::Forms::load("Runorder"));
    ASSERT_NE(window, nullptr);
    window->show();
    for (const QString& entry : order) {
        // Each name must match exactly one grid row, and AddOne appends that row to the display
        // order.
        const auto found = window->MSFlexGrid1->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        window->AddOne(found.first()->row());
    }

    QStringList joined;
    int lines = 0, lastRow = -1, scrollRow = -1;
    display::RowEntry endRow;
    int readyPumps = 0;
    // This runs on each event pump while StartRunOrder waits. It acts only once the Form25 display
    // is up with no command pending, RunState is 3 and the text area shows, and then only from the
    // fifth such pump.
    extraPump = [&] {
        auto* d = platform::Forms::instance<variants::Form25>();
        if (!d || !d->isVisible() || core::run().DisplayCommand != 0)
            return;
        display::DisplayEngine& e = d->engine;
        if (core::run().RunState != 3 || !e.eventHandler || !e.Picture1->isVisible() || ++readyPumps < 5)
            return;
        for (const core::RunOrderSegment& s : core::run().RunOrderSegments)
            joined << s.entry;
        // To the last line, as the position bar takes the operator there.
        lines = core::run().LineCount;
        // lines - 1 is the last line. Position bar, row table and scroll row are read after the
        // move.
        e.SetPositionBar(lines - 1);
        const display::Preparation& p = display::preparation();
        lastRow = p.RowMapLastRow;
        endRow = p.row(p.RowMapLastRow);
        scrollRow = core::run().ScrollRow;
        // Escape ends the run. Without it, StartRunOrder would not return.
        QTest::keyClick(e.Picture1, Qt::Key_Escape);
    };
    window->StartRunOrder();
    // Cleared so no later pump calls a lambda holding references to this test's locals.
    extraPump = nullptr;

    // If any dialog appeared, the first one's text is printed.
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty()) << platform::Dialogs::shown().value(0).text.toStdString();
    EXPECT_EQ(joined, order);
    // Fatal because the row checks below mean nothing if the books were cut short.
    ASSERT_GT(lines, 10000) << "the books are laid out whole";
    EXPECT_GT(lastRow, 0);
    EXPECT_EQ(endRow.line, lines) << "the row table ends on the last line";
    EXPECT_EQ(scrollRow, lastRow) << "the display reaches the end";
}

TEST(RunOrderBooks, TwoBooksAndEightShortScriptsJoinWholeAt1920x1080)
{
    if (testsupport::isChild())
        GTEST_SKIP() << "parent only";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An offscreen platform with one 1920 x 1080 screen. The child test runs under it in a
    // separate process, and passes only if that process exits 0 and reports one passed test.
    const QString platform = testsupport::offscreenPlatformWithScreens(dir.path(), {{0, 0, 1920, 1080}});
    QString output;
    const int rc = testsupport::runSelfInChild(
        QStringLiteral("RunOrderBooksTest.ChildTwoBooksAndEightShortScriptsJoinWholeAndTheDisplayReachesTheEnd"),
        platform, &output);
    EXPECT_EQ(rc, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
