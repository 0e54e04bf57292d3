// A run order prompted from the run-order window's Start and back: the
// editor's text second in the order, bookmarks accepted at the end, and a
// text-size change on the mirrored display.
#include "AppFixture.h"

#include "display/DisplayWindow.h"
#include "display/variants/Form25.h"
#include "display/variants/Form26.h"
#include "runorder/Runorder.h"

#include <QDir>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>

using apptest::AppTest;

namespace {

QStringList numbered(const QString& what, int count)
{
    QStringList l;
    for (int i = 1; i <= count; ++i)
        l << QStringLiteral("%1 %2").arg(what).arg(i);
    return l;
}

class RunOrderDisplayTest : public AppTest {
protected:
    core::Form1* editor = nullptr;
    runorder::Runorder* window = nullptr;
    QString storyFile;
    QByteArray storyBytes;

    // The editor holds its own script; the run-order folder one story file.
    // The display order: the story, then the editor's text.
    void SetUp() override
    {
        AppTest::SetUp();
        editor = loadMainWindow();
        ASSERT_NE(editor, nullptr);
        editor->rtb1->setText(numbered(QStringLiteral("Editor"), 30).join(QLatin1Char('\n')));
        editor->ScriptChanged = 0;
        const QString folder = inFolder(QStringLiteral("Scripts/"));
        ASSERT_TRUE(QDir().mkpath(folder));
        core::settings().RunOrderFolder = folder;
        storyFile = folder + QStringLiteral("story.rtf");
        storyBytes =
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs54\\cf1 " +
            numbered(QStringLiteral("Story"), 20).join(QStringLiteral("\\par ")).toLatin1() + "}";
        QFile f(storyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(storyBytes);
        f.close();
        window = qobject_cast<runorder::Runorder*>(platform::Forms::load("Runorder"));
        ASSERT_NE(window, nullptr);
        window->show();
        for (const char* entry : {"STORY.RTF", "CURRENT EDITOR TEXT"}) {
            const auto found = window->MSFlexGrid1->findItems(QLatin1String(entry), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1) << entry;
            window->AddOne(found.first()->row());
        }
        ASSERT_EQ(window->DisplayList->count(), 2);
    }

    // Starts the run order; `op` plays the operator on every pump while the
    // display `D` is up and ready, and says when to leave (Esc).
    template <class D> void startRun(const std::function<bool(D&)>& op)
    {
        bool editorHidden = false, windowHidden = false;
        int readyPumps = 0;
        extraPump = [&] {
            D* d = platform::Forms::instance<D>();
            if (!d || !d->isVisible() || core::run().DisplayCommand != 0)
                return;
            const display::DisplayEngine& e = d->engine;
            if (core::run().RunState != 3 || !e.eventHandler || !e.Picture1->isVisible()) {
                readyPumps = 0;
                return;
            }
            if (++readyPumps < 20)
                return;
            editorHidden = !editor->isVisible();
            windowHidden = !window->isVisible();
            if (op(*d))
                QTest::keyClick(d->engine.Picture1, Qt::Key_Escape);
        };
        window->StartRunOrder();
        extraPump = nullptr;
        EXPECT_TRUE(editorHidden);
        EXPECT_TRUE(windowHidden);
        // Back: the editor, and the run-order window over it with its order.
        EXPECT_TRUE(editor->isVisible());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->DisplayList->count(), 2);
        EXPECT_EQ(core::run().DisplayOpen, 0);
        QFile f(storyFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), storyBytes) << "the script file is never written";
    }
};

} // namespace

// Marks in the story are not kept and the operator is told; marks in the
// editor's text go to the start of their lines there, and its caret stays.
TEST_F(RunOrderDisplayTest, Form25WritesAcceptedBookmarksIntoTheEditorsTextOnly)
{
    core::settings().DisplayConfiguration = 0;
    editor->rtb1->select(40, 0);
    const QString atCaret = editor->rtb1->Text().mid(40, 6);
    std::vector<int> editorLines;
    int storyMarks = 0;
    startRun<variants::Form25>([&](variants::Form25& d) {
        platform::RichTextBox* joined = d.engine.rtb1;
        const core::RunOrderSegment& mine = core::run().RunOrderSegments.at(1);
        const int firstEditorLine = joined->GetLineFromChar(mine.start);
        for (const int top : {4, firstEditorLine + 12, firstEditorLine + 3}) {
            d.engine.SetPositionBar(top);
            QTest::keyClick(d.engine.Picture1, Qt::Key_B);
            const int line = joined->GetLineFromChar(d.engine.bookmarks.NewBookmarkChars.back());
            if (line < firstEditorLine)
                ++storyMarks;
            else
                editorLines.push_back(line - firstEditorLine);
        }
        platform::Dialogs::queueAnswer(platform::Dialogs::Yes);
        platform::Dialogs::queueAnswer(platform::Dialogs::Ok);
        return true;
    });
    ASSERT_EQ(storyMarks, 1);
    ASSERT_EQ(editorLines.size(), 2u);
    QStringList expected = numbered(QStringLiteral("Editor"), 30);
    for (int l : editorLines)
        expected[l] = u'^' + expected[l];
    EXPECT_EQ(editor->rtb1->Text(), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(editor->rtb1->Text().mid(editor->rtb1->SelStart(), 6), atCaret) << "the caret stays on its text";
    EXPECT_EQ(editor->rtb1->SelLength(), 0);
    QStringList titles;
    for (const platform::Dialogs::Shown& s : platform::Dialogs::shown())
        titles << s.title;
    EXPECT_EQ(titles, QStringList({QStringLiteral("Add New Bookmarks"), QStringLiteral("Bookmark Not Added")}));
}

// The mirrored run order: "]" enlarges the run order's text and prepares it
// again; the editor's text and the story file keep their sizes and text.
TEST_F(RunOrderDisplayTest, Form26TextSizeChangeStaysInTheRunOrder)
{
    core::settings().DisplayConfiguration = 1;
    const QString editorRtf = editor->rtb1->TextRTF();
    int ready = 0;
    double sizeBefore = 0, sizeAfter = 0;
    startRun<variants::Form26>([&](variants::Form26& d) {
        platform::RichTextBox* joined = d.engine.rtb1;
        joined->select(0, 5);
        if (++ready == 1) {
            sizeBefore = joined->SelFontSize();
            QTest::keyClick(d.engine.Picture1, Qt::Key_BracketRight);
            return false;
        }
        if (core::run().RunState != 3 || d.engine.requests.ResizeRestart != 0 || joined->SelFontSize() == sizeBefore)
            return false;
        sizeAfter = joined->SelFontSize();
        return true;
    });
    EXPECT_EQ(sizeAfter, sizeBefore + 1);
    EXPECT_EQ(editor->rtb1->TextRTF(), editorRtf);
    EXPECT_TRUE(platform::Dialogs::shown().isEmpty());
}

// Two displays configured and one monitor: the run-order window is still up
// behind "Display 2 Not Available", no run takes place, and the window keeps
// its order for the next Start.
TEST_F(RunOrderDisplayTest, WithoutMonitor2TheWindowStaysUpBehindTheMessage)
{
    platform::Screens::setOverride(QList<platform::ScreenInfo>{{1, QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 728)}});
    for (const int configuration : {3, 4}) {
        SCOPED_TRACE(configuration);
        platform::Dialogs::clearTestState();
        core::settings().DisplayConfiguration = configuration;
        QStringList shownOverTheWindow;
        platform::Dialogs::setWhileShown([&](const platform::Dialogs::Shown& box) {
            if (window->isVisible())
                shownOverTheWindow << box.title;
        });
        bool ran = false;
        extraPump = [&] {
            if (auto* d = platform::Forms::instance<variants::Form25>(); d && d->isVisible())
                ran = true;
        };
        platform::Dialogs::queueAnswer(platform::Dialogs::Ok);
        window->StartRunOrder();
        extraPump = nullptr;
        EXPECT_EQ(shownOverTheWindow, QStringList{QStringLiteral("Display 2 Not Available")});
        EXPECT_FALSE(ran);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(window->DisplayList->count(), 2);
        EXPECT_EQ(core::run().DisplayOpen, 0);
    }
}
