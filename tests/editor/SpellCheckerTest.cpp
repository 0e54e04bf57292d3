/*
 * Tests the Hunspell-based SpellChecker: loading a dictionary, checking and suggesting words, and
 * splitting text into words. It also tests a SpellCheckSession walking an editor's misspelt words,
 * and the editor's Spelling command answered from the event pump. Tests that need a dictionary
 * report a non-fatal failure naming the package and stop early when none is installed.
 */
#include "EditorTestSupport.h"

#include "editor/SpellCheckDialog.h"
#include "editor/SpellChecker.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

using editor::SpellChecker;
using editor::SpellCheckSession;
using editortest::EditorFixture;

namespace {

// load() with no folders uses its own search places; on failure the test is marked failed but
// continues to its early return.
bool loadDictionary(SpellChecker& sc)
{
    if (sc.load())
        return true;
    ADD_FAILURE() << "No Hunspell dictionary found; install the hunspell-en-us package.";
    return false;
}

} // namespace

TEST(SpellChecker, MisspeltWordGetsHunspellSuggestions)
{
    SpellChecker sc;
    if (!loadDictionary(sc))
        return;
    // Either word is accepted, since a dictionary may list only one of them.
    EXPECT_TRUE(sc.isCorrect(QStringLiteral("teleprompter")) || sc.isCorrect(QStringLiteral("prompter")));
    EXPECT_TRUE(sc.isCorrect(QStringLiteral("receive")));
    EXPECT_FALSE(sc.isCorrect(QStringLiteral("recieve")));
    EXPECT_TRUE(sc.suggestions(QStringLiteral("recieve")).contains(QStringLiteral("receive")));
    // Contractions with an apostrophe count as correct.
    EXPECT_TRUE(sc.isCorrect(QStringLiteral("don't")));
}

TEST(SpellChecker, NoDictionaryIsReportedNotGuessed)
{
    QTemporaryDir empty;
    SpellChecker sc;
    // Given only an empty folder, load finds nothing and leaves the checker unloaded.
    EXPECT_FALSE(sc.load({empty.path()}));
    EXPECT_FALSE(sc.isLoaded());
}

TEST(SpellChecker, WordsOfARange)
{
    const QString t = QStringLiteral("It's a ^test~ of 3 words.");
    QStringList got;
    for (const auto& w : SpellChecker::words(t, 0, int(t.size())))
        got << w.text;
    // The "^" and "~" marks and the digit are not words, the apostrophe stays inside "It's", and
    // the final full stop is dropped.
    EXPECT_EQ(got, (QStringList{"It's", "a", "test", "of", "words"}));
    // A range starting inside a word takes the whole word.
    const auto part = SpellChecker::words(t, 9, 12);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(part[0].text, QStringLiteral("test"));
    // "test" starts at 8, right after the "^" at 7, even though the range starts at 9.
    EXPECT_EQ(part[0].pos, 8);
}

class SpellingTest : public EditorFixture {};

TEST_F(SpellingTest, SessionWalksMisspeltWordsAndAppliesAnswers)
{
    SpellChecker sc;
    if (!loadDictionary(sc))
        return;
    rtb1->setText(QStringLiteral("I recieve teh mail and teh news."));
    // The session covers the whole text, from 0 to its length.
    SpellCheckSession s(sc, rtb1, 0, rtb1->textLength());
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.current().text, QStringLiteral("recieve"));
    EXPECT_EQ(rtb1->SelText(), QStringLiteral("recieve")); // shown as the selection
    EXPECT_TRUE(s.suggestions().contains(QStringLiteral("receive")));
    // change replaces only the current word.
    s.change(QStringLiteral("receive"));
    ASSERT_TRUE(s.next());
    EXPECT_EQ(s.current().text, QStringLiteral("teh"));
    // changeAll replaces this word and its later copies, so the next call to next() finds nothing
    // more.
    s.changeAll(QStringLiteral("the"));
    EXPECT_FALSE(s.next()); // the second "teh" was changed without asking
    EXPECT_TRUE(rtb1->Text().startsWith(QStringLiteral("I receive the mail and the news.")));
}

TEST_F(SpellingTest, SpellingButtonChecksInTheDialog)
{
    // Parented to the window, so it is freed with the window.
    auto* sc = new SpellChecker(window.get());
    ed->setSpellChecker(sc);
    rtb1->setText(QStringLiteral("A mispelt word."));
    // Answer the dialog from the event pump: take the first suggestion.
    platform::setPumpHook([] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<editor::SpellCheckDialog*>(w); d && d->isVisible())
                emit d->ChangeButton->Click();
    });
    // Queued Ok answers the message box that reports the check is complete.
    platform::Dialogs::queueAnswer(platform::Dialogs::Ok);
    ed->Spelling();
    platform::setPumpHook({});
    // Without a dictionary the text stays unchanged, so the missing package is reported instead of
    // a text mismatch.
    if (!sc->isLoaded()) {
        ADD_FAILURE() << "No Hunspell dictionary found; install the hunspell-en-us package.";
        return;
    }
    // Which of the two appears depends on the dictionary's first suggestion.
    EXPECT_TRUE(rtb1->Text().startsWith(QStringLiteral("A misspelt word.")) ||
                rtb1->Text().startsWith(QStringLiteral("A misspell word.")))
        << rtb1->Text().toStdString();
    ASSERT_FALSE(platform::Dialogs::shown().isEmpty());
    EXPECT_EQ(platform::Dialogs::shown().last().text, QStringLiteral("The spelling check is complete."));
}

TEST_F(SpellingTest, MissingDictionaryGivesAClearMessage)
{
    // With no checker set, Spelling shows exactly one message, and it names the package to
    // install.
    ed->setSpellChecker(nullptr);
    ed->Spelling();
    ASSERT_EQ(platform::Dialogs::shown().size(), 1);
    EXPECT_TRUE(platform::Dialogs::shown()[0].text.contains(QStringLiteral("hunspell-en-us")));
}
