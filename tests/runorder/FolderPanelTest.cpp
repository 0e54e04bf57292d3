// The folder panel: the user's places in place of drives, the folder tree,
// Save and Exit, and the fall-back to the program folder.
#include "RunorderFixture.h"

#include "runorder/FolderTree.h"
#include "runorder/Places.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using runorder::Place;
using runorder::Runorder;

// userPlaces is given the home folder, the user's name and a root under the temporary folder, so
// no real mount on the machine can enter the list.
TEST(Places, HomeRootAndMountedMediaEachEndingWithASlash)
{
    QTemporaryDir fs;
    ASSERT_TRUE(fs.isValid());
    const QString r = fs.path() + "/";
    // media/bob/Other belongs to another user and must not be listed; the others are ann's media,
    // run/media and mnt folders.
    for (const char* d : {"home/ann", "media/ann/USB STICK", "media/ann/Archive", "run/media/ann/CARD", "mnt/backup",
                          "media/bob/Other"})
        ASSERT_TRUE(QDir().mkpath(r + d));
    const QList<Place> places = runorder::userPlaces(r + "home/ann", "ann", r);
    QStringList paths;
    for (const Place& p : places)
        paths << p.path;
    // The expected order is home, the root, then media folders by name (Archive before USB STICK),
    // run/media and mnt, each ending with a slash.
    EXPECT_EQ(paths, QStringList({r + "home/ann/", r, r + "media/ann/Archive/", r + "media/ann/USB STICK/",
                                  r + "run/media/ann/CARD/", r + "mnt/backup/"}));
    // A folder under home maps to place 0 even though the root also holds it; a path under no
    // other place falls to the root (1), and a relative path matches none (-1).
    EXPECT_EQ(runorder::placeOf(places, r + "home/ann/Scripts/"), 0);
    EXPECT_EQ(runorder::placeOf(places, r + "media/ann/USB STICK/Plays"), 3);
    EXPECT_EQ(runorder::placeOf(places, r + "srv/x/"), 1);
    EXPECT_EQ(runorder::placeOf(places, "relative/"), -1);
    EXPECT_EQ(runorder::withSlash("/a/b"), QString("/a/b/"));
    EXPECT_EQ(runorder::withSlash("/a/b/"), QString("/a/b/"));
}

TEST(Places, FolderTreeOpensDownToAPathAndLeavesHiddenFoldersOut)
{
    QTemporaryDir fs;
    const QString r = fs.path() + "/";
    for (const char* d : {"a/b/c", "a/.secret", "z"})
        ASSERT_TRUE(QDir().mkpath(r + d));
    runorder::FolderTree tree;
    int changes = 0;
    QObject::connect(&tree, &runorder::FolderTree::Change, [&] { ++changes; });
    ASSERT_TRUE(tree.setRoot(r));
    EXPECT_EQ(tree.path(), r);
    // Item 0 is the root itself; its children are a and z.
    ASSERT_EQ(tree.topLevelItem(0)->childCount(), 2); // a and z
    ASSERT_TRUE(tree.setPath(r + "a/b/c"));
    EXPECT_EQ(tree.path(), r + "a/b/c/");
    // setRoot raised no Change signal; only the successful setPath did.
    EXPECT_EQ(changes, 1);
    QTreeWidgetItem* a = tree.topLevelItem(0)->child(0);
    EXPECT_EQ(a->childCount(), 1) << "the hidden folder is not listed";
    EXPECT_FALSE(tree.setPath(r + "missing"));
    // "/" lies outside the root, so the tree refuses it just as it refuses a missing folder.
    EXPECT_FALSE(tree.setPath("/"));
    EXPECT_EQ(tree.path(), r + "a/b/c/") << "a failed set changes nothing";
    EXPECT_FALSE(tree.setRoot(r + "missing"));
}

// Adds Plays inside scripts, holding an empty b.txt and Act One.rtf, so that a.txt exists only in
// scripts and b.txt exists in both folders.
class FolderPanelTest : public RunorderTest {
protected:
    void SetUp() override
    {
        RunorderTest::SetUp();
        home = dir.path() + "/";
        plays = scripts + "Plays/";
        ASSERT_TRUE(QDir().mkpath(plays));
        write("a.txt", "x");
        write("b.txt", "x");
        QFile f(plays + "b.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        QFile g(plays + "Act One.rtf");
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.close();
        w = shown();
        // Three fixed places stand in for the machine's own: the temporary folder as Home, the
        // file system root, and a Card folder that is never made, so choosing it behaves like
        // media that has been taken out.
        w->placesSource = [this] {
            return QList<Place>{{"Home", home}, {"Root", "/"}, {"Card", dir.path() + "/ejected/"}};
        };
    }
    QString home, plays;
    Runorder* w = nullptr;
};

TEST_F(FolderPanelTest, OpeningShowsTheFolderAndSavePicksANewOne)
{
    editor->rtb1->setText("News");
    w->RefreshButton_Click();
    w->SelectAllButton_Click();
    // The editor holds text, so the order starts with the current editor text before the files of
    // scripts.
    ASSERT_EQ(orderTexts(w), QStringList({"CURRENT EDITOR TEXT", "A.TXT", "B.TXT"}));

    QTest::mouseClick(w->SelectDirectory, Qt::LeftButton);
    ASSERT_TRUE(w->panelOpen());
    // The open panel runs from the top of SelectDirectory to the bottom of the window.
    EXPECT_EQ(w->DirectoryPicture->y(), w->SelectDirectory->y());
    EXPECT_EQ(w->DirectoryPicture->geometry().bottom(), w->rect().bottom());
    EXPECT_EQ(w->Label11->text(), scripts);
    EXPECT_EQ(w->Drive1->currentIndex(), 0) << "the place that holds the folder";
    EXPECT_EQ(w->Dir1->path(), scripts);

    // The operator opens the sub-folder in the tree.
    QTreeWidgetItem* item = w->Dir1->currentItem();
    ASSERT_NE(item, nullptr);
    w->Dir1->expandItem(item);
    ASSERT_EQ(item->childCount(), 1);
    w->Dir1->setCurrentItem(item->child(0));
    EXPECT_EQ(w->Label11->text(), plays);

    // Clicking CB1 closes the panel, stores the folder chosen in the tree as RunOrderFolder and
    // reloads the grid from it.
    QTest::mouseClick(w->CB1, Qt::LeftButton);
    EXPECT_FALSE(w->panelOpen());
    EXPECT_GE(w->DirectoryPicture->y(), w->height()) << "parked out of view";
    EXPECT_EQ(core::settings().RunOrderFolder, plays);
    EXPECT_EQ(w->SelectDirectory->tx(), plays);
    // The grid lists the new folder; the order keeps only B.TXT, the one name found there, drops
    // A.TXT and does not add ACT ONE.RTF.
    EXPECT_EQ(gridTexts(w), QStringList({"CURRENT EDITOR TEXT", "ACT ONE.RTF", "B.TXT"}));
    EXPECT_EQ(orderTexts(w), QStringList({"CURRENT EDITOR TEXT", "B.TXT"}));
}

TEST_F(FolderPanelTest, ExitKeepsTheFolderTheGridAndTheOrder)
{
    w->SelectAllButton_Click();
    w->SelectDirectory_Click();
    w->Dir1->setPath(plays);
    EXPECT_EQ(w->Label11->text(), plays);
    // Moving the tree changes only Label11 while the panel is open.
    EXPECT_EQ(core::settings().RunOrderFolder, scripts) << "browsing changes nothing yet";
    // CB2 closes the panel and leaves the setting, the grid and the order as they were.
    QTest::mouseClick(w->CB2, Qt::LeftButton);
    EXPECT_FALSE(w->panelOpen());
    EXPECT_EQ(core::settings().RunOrderFolder, scripts);
    EXPECT_EQ(gridTexts(w), QStringList({"A.TXT", "B.TXT"}));
    EXPECT_EQ(orderTexts(w), QStringList({"A.TXT", "B.TXT"}));
}

TEST_F(FolderPanelTest, APlaceThatIsGoneOrAMissingFolderFallsBackToTheProgramFolder)
{
    w->SelectDirectory_Click();
    w->Drive1->setCurrentIndex(1);
    EXPECT_EQ(w->Label11->text(), QString("/")) << "a place shows its top folder";
    // The Card folder does not exist, so the combo box returns to place 0, the tree to home, and
    // the label to the program folder.
    w->Drive1->setCurrentIndex(2); // the card was taken out
    EXPECT_EQ(w->Drive1->currentIndex(), 0);
    EXPECT_EQ(w->Dir1->path(), home);
    EXPECT_EQ(w->Label11->text(), core::run().ProgramFolder);
    w->CB2_Click();

    // A saved folder that no longer exists also opens on the program folder, and leaving with CB2
    // must keep the saved path unchanged.
    core::settings().RunOrderFolder = dir.path() + "/no such folder/";
    w->SelectDirectory_Click();
    EXPECT_EQ(w->Label11->text(), core::run().ProgramFolder);
    w->CB2_Click();
    EXPECT_EQ(core::settings().RunOrderFolder, dir.path() + "/no such folder/");
}

// The first run-order folder, Scripts beside the program, is made when it is
// missing, and the panel opens on it; where the program's folder is
// read-only, the panel opens on the home folder and the setting is kept.
TEST_F(FolderPanelTest, TheScriptsFolderBesideTheProgramIsMadeOrTheHomeFolderOpens)
{
    const QString program = dir.path() + "/program/";
    const QString programScripts = program + "Scripts/";
    ASSERT_TRUE(QDir().mkpath(program));
    core::run().ProgramFolder = program;
    core::settings().RunOrderFolder = programScripts;

    w->SelectDirectory_Click();
    EXPECT_TRUE(QDir(programScripts).exists());
    EXPECT_EQ(w->Label11->text(), programScripts);
    EXPECT_EQ(w->Dir1->path(), programScripts);
    w->CB2_Click();

    // With Scripts removed, opening the panel again has to make it anew, which the read-only
    // program folder prevents.
    ASSERT_TRUE(QDir(programScripts).removeRecursively());
    {
        testsupport::ReadOnlyFolder readOnly(program);
        ASSERT_TRUE(readOnly.active()) << "the program folder could not be made read-only";
        w->SelectDirectory_Click();
        EXPECT_FALSE(QDir(programScripts).exists());
        EXPECT_EQ(w->Label11->text(), home);
        EXPECT_EQ(w->Dir1->path(), home);
        EXPECT_EQ(w->Drive1->currentIndex(), 0);
        w->CB2_Click();
    }
    EXPECT_EQ(core::settings().RunOrderFolder, programScripts);
}
