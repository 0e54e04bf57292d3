// Where the two run-order displays differ from the displays they are built
// on, and where Form25's accepted bookmarks land in a mixed run order.
#include "RunOrderFixture.h"

#include "display/DisplayKeys.h"
#include "display/Form14.h"
#include "display/Form4.h"
#include "display/Preparation.h"
#include "display/SpeakerScript.h"
#include "display/variants/Install.h"
#include "display/variants/RunOrderSource.h"
#include "platform/CB.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Screens.h"

#include <QTextDocument>

using rotest::numbered;
using rotest::RunOrderFixture;

namespace {

// Text only the run order holds: find goes through MainBox, not the editor.
bool findsRunOrderText(display::DisplayEngine& e)
{
    core::run().LastSearchText = QStringLiteral("Weather 7");
    e.rtb1->select(0, 0);
    return display::FindNextInScript(e) &&
           e.rtb1->SelText().compare(core::run().LastSearchText, Qt::CaseInsensitive) == 0;
}

class RunOrderDisplaysTest : public RunOrderFixture {
protected:
    // B with the screen shown from 0-based line `top`; returns the 0-based
    // line of the joined text that holds the bookmark.
    static int bookmarkFrom(display::DisplayWindow& w, int top)
    {
        w.engine.SetPositionBar(top);
        key(w, Qt::Key_B);
        const std::vector<int>& chars = w.engine.bookmarks.NewBookmarkChars;
        return chars.empty() ? -1 : w.engine.rtb1->GetLineFromChar(chars.back());
    }
    // Stages `w` on a two-script run order: it runs MainBox as `kind`, with
    // the run-order window put away; find goes through MainBox too; its Exit
    // has the run order's look where `plain` (the display it is built on)
    // has none.
    // Returns how often MainBox's text was changed while staging.
    int stageOnTheRunOrder(display::DisplayWindow& w, int kind, const display::DisplayWindow& plain)
    {
        join({numbered(QStringLiteral("Story"), 30), numbered(QStringLiteral("Weather"), 20)});
        int changes = 0;
        const QMetaObject::Connection counting =
            QObject::connect(mainBox->document(), &QTextDocument::contentsChanged, [&changes] { ++changes; });
        stage(w);
        QObject::disconnect(counting);
        EXPECT_EQ(w.engine.rtb1, mainBox.get());
        EXPECT_EQ(core::run().PreparingDisplayKind, kind);
        EXPECT_FALSE(runOrderWindow->isVisible());
        EXPECT_TRUE(findsRunOrderText(w.engine));
        EXPECT_EQ(w.Command3->fx(), 2);
        EXPECT_EQ(plain.Command3->fx(), 0);
        return changes;
    }
};

} // namespace

TEST_F(RunOrderDisplaysTest, InstallRegistersBothByName)
{
    variants::install();
    EXPECT_TRUE(platform::Forms::hasFactory("Form25"));
    EXPECT_TRUE(platform::Forms::hasFactory("Form26"));
}

// Form25 is Form4 on MainBox: with a talent window on a shorter monitor 2
// the talent window is up and the text area centred, but the position bar
// starts at the window's top; the bracket keys change nothing; MainBox is
// prepared as it stands; its Exit has the run order's look.
TEST_F(RunOrderDisplaysTest, Form25DiffersFromTheStandardDisplayWhereTheRunOrderNeeds)
{
    platform::Screens::setOverride(
        QList<platform::ScreenInfo>{{1, QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
                                    {2, QRect(1920, 0, 1920, 1050), QRect(1920, 0, 1920, 1010)}});
    core::settings().DisplayConfiguration = 3;
    variants::Form25 w;
    // The joined text is fitted as the run order handed it over, not
    // written back into MainBox first.
    EXPECT_EQ(stageOnTheRunOrder(w, 11, display::Form4()), 0);
    display::DisplayEngine& e = w.engine;
    ASSERT_NE(e.talent, nullptr);
    EXPECT_TRUE(e.talent->isVisible());
    EXPECT_GE(e.talent->geometry().left(), 1920);
    EXPECT_EQ(e.Picture1->y(), 15);
    EXPECT_EQ(e.VScroll1->geometry(), QRect(e.Picture1->geometry().right() + 1, 0, 19, e.Picture1->height()));

    for (int k : {Qt::Key_BracketRight, Qt::Key_BracketLeft}) {
        key(w, k);
        EXPECT_EQ(core::run().RunState, 3);
        EXPECT_EQ(e.requests.TextSizeRequest, 0);
    }
    w.EndOfRun();
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
    EXPECT_EQ(platform::Forms::find("SpeakerScript"), nullptr);
}

// Two displays without a monitor 2: the message, no run, and the run-order
// window never leaves.
TEST_F(RunOrderDisplaysTest, Form25WithoutMonitor2LeavesTheRunOrderUp)
{
    core::settings().DisplayConfiguration = 4;
    join({numbered(QStringLiteral("Story"), 10)});
    variants::Form25 w;
    bool shown = false;
    run(w, [&shown](display::DisplayWindow& d) { shown = shown || d.isVisible(); });
    EXPECT_FALSE(shown) << "no run without monitor 2";
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_EQ(platform::Dialogs::shown().first().title, QStringLiteral("Display 2 Not Available"));
    EXPECT_TRUE(runOrderWindow->isVisible());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(core::run().DisplayEndedAtOnce, 1);
}

// Form26 is Form20 on MainBox: B adds no bookmark, so nothing is asked at
// the end; find goes through MainBox; its Exit has the run order's look.
TEST_F(RunOrderDisplaysTest, Form26DiffersFromTheMirroredDisplayWhereTheRunOrderNeeds)
{
    core::settings().DisplayConfiguration = 1;
    variants::Form26 w;
    stageOnTheRunOrder(w, 12, variants::Form20());
    display::DisplayEngine& e = w.engine;
    EXPECT_EQ(e.talent, nullptr);
    EXPECT_LT(e.VScroll1->x(), e.Picture1->x()) << "the mirrored layout";
    const int markers = display::preparation().MarkerCount;
    e.SetPositionBar(10);
    key(w, Qt::Key_B);
    EXPECT_EQ(e.bookmarks.NewBookmarkCount, 0);
    EXPECT_EQ(display::preparation().MarkerCount, markers);
    w.EndOfRun();
    EXPECT_EQ(questionsAnswered, 0);
}

// A text-size change in Form26 resizes the run order's text and prepares it
// again; the editor's script keeps its sizes.
TEST_F(RunOrderDisplaysTest, Form26TextSizeChangeResizesMainBoxOnly)
{
    core::settings().DisplayConfiguration = 1;
    join({numbered(QStringLiteral("Story"), 30)});
    variants::Form26 w;
    mtest::RunWatch watch;
    int preparations = 0;
    run(w, [&](display::DisplayWindow& d) {
        if (!watch.ready(d.engine))
            return;
        if (++preparations == 1)
            key(d, Qt::Key_BracketRight);
        else
            key(d, Qt::Key_Escape);
        watch.readyPumps = -1000000; // once per ready state
    });
    EXPECT_EQ(preparations, 2);
    mainBox->select(0, mainBox->textLength());
    EXPECT_EQ(mainBox->SelFontSize(), 28);
    rtb1->select(0, rtb1->textLength());
    EXPECT_EQ(rtb1->SelFontSize(), 27);
}

// Bookmarks of a run order whose editor text comes second: the accepted
// marks go to the start of their lines in the editor's own text, a mark in
// the file's text is not kept and the operator is told so; declined, nothing
// is written.
TEST_F(RunOrderDisplaysTest, Form25BookmarksGoIntoTheEditorsOwnText)
{
    const QStringList story = numbered(QStringLiteral("Story"), 20);
    const QStringList mine = numbered(QStringLiteral("Editor"), 30);
    const int editorFirstLine = 20 + 1;
    for (const int answer : {int(platform::Dialogs::Yes), int(platform::Dialogs::No)}) {
        SCOPED_TRACE(answer);
        platform::Dialogs::clearTestState();
        display::resetPreparation();
        join({story, mine}, 1);
        const QString joined = mainBox->Text();
        variants::Form25 w;
        stage(w);
        EXPECT_LT(bookmarkFrom(w, 5), 20) << "a mark in the file's text";
        const int later = bookmarkFrom(w, editorFirstLine + 9) - editorFirstLine;
        const int earlier = bookmarkFrom(w, editorFirstLine + 2) - editorFirstLine;
        ASSERT_EQ(w.engine.bookmarks.NewBookmarkCount, 3);
        ASSERT_GT(earlier, 0);
        ASSERT_GT(later, earlier);
        platform::Dialogs::queueAnswer(answer);
        platform::Dialogs::queueAnswer(platform::Dialogs::Ok);
        w.EndOfRun();

        QStringList expected = mine;
        QStringList titles{QStringLiteral("Add New Bookmarks")};
        if (answer == platform::Dialogs::Yes) {
            expected[earlier] = u'^' + expected[earlier];
            expected[later] = u'^' + expected[later];
            titles << QStringLiteral("Bookmark Not Added");
        }
        EXPECT_EQ(rtb1->Text(), expected.join(QLatin1Char('\n')));
        EXPECT_EQ(mainBox->Text(), joined);
        QStringList shown;
        for (const platform::Dialogs::Shown& s : platform::Dialogs::shown())
            shown << s.title;
        EXPECT_EQ(shown, titles);
        if (answer == platform::Dialogs::Yes) {
            EXPECT_EQ(platform::Dialogs::shown().last().text,
                      QStringLiteral("1 New Bookmark Is Not In The Current Editor Text And Was Not Added.  "
                                     "Bookmarks Are Only Added To The Current Editor Text, Never To Script Files."));
        }
    }
}

TEST(RunOrderSource, EditorPlaceOfAMarkInTheJoinedText)
{
    // "ab\ncd" from a file, a blank line, then the editor's "ef\ngh".
    const QString joined = QStringLiteral("ab\ncd\n\nef\ngh");
    const std::vector<core::RunOrderSegment> segments{
        {0, 5, QStringLiteral("A.RTF"), QStringLiteral("/s/A.RTF"), false},
        {7, 5, QStringLiteral("CURRENT EDITOR TEXT"), QString(), true}};
    const QString editor = QStringLiteral("ef\ngh");
    struct Case {
        int pos;
        int place;
        const char* what;
    };
    const Case cases[] = {
        {0, -1, "the file's first line"},  {3, -1, "the file's last line"},     {6, -1, "the blank line between"},
        {7, 0, "the editor's first line"}, {10, 3, "the editor's second line"}, {12, 5, "the editor's end"},
        {13, -1, "past the text"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(variants::editorPlaceOf(c.pos, segments, joined, editor), c.place) << c.what;
    // A segment that no longer holds the editor's text takes no mark, and a
    // run order without the editor's text takes none at all.
    EXPECT_EQ(variants::editorPlaceOf(7, segments, joined, QStringLiteral("ef\ngh!")), -1);
    EXPECT_EQ(variants::editorPlaceOf(7, {segments[0]}, joined, editor), -1);
}
