/*
 * Tests the settings file. It checks FormatSettingsFile against byte-exact reference files and
 * that WriteSettingsFile replaces the file whole or leaves the old one. ReadSettingsFile is run on
 * missing, short, damaged and oddly formatted files, followed by the start-up corrections applied
 * after a read. Further tests cover how out-of-range colours are drawn and written back, the
 * line-spacing names, and the program and script folders. Each test uses a temporary folder as
 * ProgramFolder and a screen height of 1080. readWith writes the given bytes as the file and reads
 * them as the main window does, and fileLines and joinLines let a test change one line of a
 * reference file.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "core/RunValues.h"
#include "core/Settings.h"
#include "core/SettingsFile.h"

using namespace core;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a missing file compares equal to an empty
    // array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed ASSERT ends only this helper, and the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QList<QByteArray> fileLines(const QByteArray& content)
{
    // "a\r\nb\r\n" splits into "a", "b" and an empty tail; the tail is dropped and the CRs are
    // chopped, so files compare line by line whatever their line ends.
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines)
{
    // Every line, the last included, ends in CRLF.
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

// The settings the changed.ini fixture holds (AutoLooping 2 is written as 0).
void applyChangedSet(Settings& s)
{
    s.TextWidthSetting = 170;
    s.AutoLooping = 2;
    s.ScrollSpeed = 127.5;
    s.StartAtCurrentLine = 1;
    s.ControllerType = 21;
    s.DisplayConfiguration = 3;
    s.LineSpacingIndex = 31;
    // FullScreenDisplay holds text here rather than a number.
    s.FullScreenDisplay.isText = true;
    s.FullScreenDisplay.text = QStringLiteral("yes");
    s.SuppressDualScreenNotice = 1;
    s.ArrowPosition = -5;
    s.EditorBackColor = 0.25;
    s.EditorTextColor = 65280;
    s.EditorFontName = QStringLiteral("Times New Roman");
    s.EditorFontSize = 36;
    // A folder name with a letter outside ASCII, checked after the round trip.
    s.LastScriptFolder = QStringLiteral("/home/op/Skripte M\u00fcller/");
    s.ControllerButton1Action = 3;
    s.ControllerButton2Action = 10;
    s.PrintLayout = 2;
    s.PrintInArial14 = 1;
    s.TurboMode = 1;
    s.FullRangeSpeedControl = 1;
    s.ArrowVisible = 0;
    s.PrintLineNumbers = 1;
    s.TimedDurationSeconds = 90;
    s.TimedDisplay = 1;
    s.ShuttleButton1Action = 8;
    s.ShuttleButton2Action = 7;
    s.ShuttleButton3Action = 6;
    s.ShuttleButton4Action = 5;
    s.ShuttleButton5Action = 4;
    s.ColorSlotRed[2] = 255;
    s.ColorSlotGreen[2] = 128;
    s.ColorSlotBlue[2] = 7;
    s.ColorSlotRed[25] = 12;
    s.ColorSlotGreen[25] = 255;
    s.ColorSlotBlue[25] = 0;
    s.RunOrderFolder = QStringLiteral("/srv/scripts/");
    s.DeadZoneSize = 2;
    s.RetainFontOnPaste = 1;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetSettings();
        resetRunValues();
        ASSERT_TRUE(dir.isValid());
        run().ProgramFolder = dir.path() + QLatin1Char('/');
        // A screen height of 1080 gives the default ArrowPosition of 493 that later tests expect.
        run().ScreenHeightPx = 1080;
    }
    void TearDown() override
    {
        resetSettings();
        resetRunValues();
    }
    QString iniPath() const { return run().ProgramFolder + QStringLiteral("corvane.ini"); }
    // The defaults fixture with its folders pointing at this test's folder.
    QByteArray defaultsFile() const
    {
        QByteArray d = readAll(testsupport::dataPath(QStringLiteral("settings/defaults.ini")));
        // The reference file was made with a fixed folder; putting this test's folder in its place
        // lets the file be compared with what a write here produces.
        d.replace("/opt/corvane/", run().ProgramFolder.toLocal8Bit());
        return d;
    }
    // Reads `content` as the settings file, then applies the start-up
    // corrections as the main window does.
    void readWith(const QByteArray& content)
    {
        writeAll(iniPath(), content);
        // The four corrections run in the order the main window uses after its read.
        ReadSettingsFile();
        CorrectControllerButtonActions();
        CorrectShuttleActions();
        CorrectControllerType();
        CorrectDisplayConfiguration();
    }
    QTemporaryDir dir;
};

TEST_F(SettingsFileTest, DefaultsAndChangedSetMatchReferenceFilesByteForByte)
{
    // The fixed folder of the reference files, so the folder lines match byte for byte.
    run().ProgramFolder = QStringLiteral("/opt/corvane/");
    ApplySettingDefaults();
    EXPECT_EQ(FormatSettingsFile(settings()), readAll(testsupport::dataPath(QStringLiteral("settings/defaults.ini"))));

    applyChangedSet(settings());
    EXPECT_EQ(FormatSettingsFile(settings()), readAll(testsupport::dataPath(QStringLiteral("settings/changed.ini"))));
}

TEST_F(SettingsFileTest, WriteReplacesTheWholeFileWithTheFormattedContent)
{
    // 20000 bytes is far longer than the formatted file, so an exact match shows the old tail was
    // cut off.
    writeAll(iniPath(), QByteArray(20000, 'x')); // a longer old file must not leave a tail
    ApplySettingDefaults();
    EXPECT_TRUE(WriteSettingsFile());
    EXPECT_EQ(readAll(iniPath()), FormatSettingsFile(settings()));
    EXPECT_EQ(readAll(iniPath()), defaultsFile());
}

TEST_F(SettingsFileTest, FailedWriteReportsFailureAndLeavesNoFile)
{
    // The folder does not exist, so the write fails and no file appears.
    run().ProgramFolder = dir.path() + QStringLiteral("/missing/");
    EXPECT_FALSE(WriteSettingsFile());
    EXPECT_FALSE(QFile::exists(iniPath()));
}

TEST_F(SettingsFileTest, WriteCutShortKeepsThePreviousFile)
{
    ASSERT_TRUE(WriteSettingsFile());
    const QByteArray before = readAll(iniPath());
    settings().EditorFontName = QStringLiteral("Changed Font");
    {
        // The file is a few hundred bytes: it stays in the write buffer until
        // the end, which is where a full disk used to go unnoticed.
        testsupport::FileSizeLimit limit(64);
        // While the limit is in scope, writes past 64 bytes fail; the old content survives, and
        // the folder holds only the one file afterwards.
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(WriteSettingsFile());
    }
    EXPECT_EQ(readAll(iniPath()), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndStartUpCorrections)
{
    ReadSettingsFile();
    CorrectControllerType();
    const Settings& s = settings();
    // A missing file gives the defaults, and CorrectControllerType then sets 11; that corrected
    // value is the only difference from the defaults file when it is written.
    EXPECT_EQ(double(s.ControllerType), 11);
    EXPECT_EQ(s.LineSpacingText, QStringLiteral("1.0"));
    EXPECT_EQ(s.ScrollStepPixels, 1);
    EXPECT_EQ(s.ArrowPosition, 493);
    EXPECT_EQ(s.RunOrderFolder, run().ProgramFolder + QStringLiteral("Scripts/"));
    EXPECT_EQ(s.LastScriptFolder, s.RunOrderFolder);
    EXPECT_EQ(s.TextWidthSetting, 160);
    EXPECT_EQ(double(s.EditorWidthRead), 160);

    EXPECT_TRUE(WriteSettingsFile());
    QList<QByteArray> expected = fileLines(defaultsFile());
    // The fifth line of the file holds ControllerType.
    expected[4] = " 11 ";
    EXPECT_EQ(fileLines(readAll(iniPath())), expected);
}

TEST_F(SettingsFileTest, ArrowPositionDefaultRoundsHalfToEven)
{
    const struct {
        double height;
        int arrow;
    } cases[] = {{1080, 493}, {768, 337}, {481, 194}, {483, 194}, {480, 193}};
    for (const auto& c : cases)
        EXPECT_EQ(DefaultArrowPosition(c.height), c.arrow) << c.height;
    run().ScreenHeightPx = 768;
    // With no file, the default is taken from ScreenHeightPx.
    ReadSettingsFile();
    EXPECT_EQ(settings().ArrowPosition, 337);
}

TEST_F(SettingsFileTest, RoundTripKeepsEveryValue)
{
    applyChangedSet(settings());
    ASSERT_TRUE(WriteSettingsFile());
    // Copied before the reset so the written values can be formatted again after the read.
    const Settings written = settings();
    resetSettings();
    ReadSettingsFile();
    const Settings& s = settings();

    EXPECT_EQ(FormatSettingsFile(s), FormatSettingsFile(written));
    EXPECT_EQ(s.AutoLooping, 0); // only exactly 1 is kept
    EXPECT_EQ(double(s.ScrollSpeed), 127.5);
    EXPECT_TRUE(s.FullScreenDisplay.isText);
    EXPECT_EQ(s.FullScreenDisplay.text, QStringLiteral("yes"));
    EXPECT_EQ(s.ArrowPosition, -5);
    EXPECT_EQ(s.EditorBackColor, 0.25);
    EXPECT_EQ(s.EditorFontName, QStringLiteral("Times New Roman"));
    EXPECT_EQ(s.LastScriptFolder, QStringLiteral("/home/op/Skripte M\u00fcller/"));
    EXPECT_EQ(s.RunOrderFolder, QStringLiteral("/srv/scripts/"));
    EXPECT_EQ(double(s.ColorSlotBlue[2]), 7);
    EXPECT_EQ(double(s.ColorSlotRed[25]), 12);
    EXPECT_EQ(s.ShuttleButton2Action, 7);
    EXPECT_EQ(s.DeadZoneSize, 2);
    // Neither value is set in applyChangedSet, so both come from the read; index 31 is five steps
    // of .1 above index 26's 1.0, hence "1.5".
    EXPECT_EQ(s.ScrollStepPixels, 2);
    EXPECT_EQ(s.LineSpacingText, QStringLiteral("1.5"));
}

TEST_F(SettingsFileTest, TextOutsideLatin1SurvivesTheRoundTrip)
{
    ApplySettingDefaults();
    // Letters well outside Latin-1 in the folder name, which must come back unchanged.
    settings().RunOrderFolder = QStringLiteral("/home/\u0436\u0443\u0440\u043d\u0430\u043b/\u811a\u672c/");
    settings().EditorFontName = QStringLiteral("Caf\u00e9 Sans");
    ASSERT_TRUE(WriteSettingsFile());
    const QString folder = settings().RunOrderFolder;
    resetSettings();
    ReadSettingsFile();
    EXPECT_EQ(settings().RunOrderFolder, folder);
    EXPECT_EQ(settings().EditorFontName, QStringLiteral("Caf\u00e9 Sans"));
}

TEST_F(SettingsFileTest, DamagedOrShortFilesGiveAllDefaults)
{
    const QList<QByteArray> changed = fileLines(readAll(testsupport::dataPath(QStringLiteral("settings/changed.ini"))));
    // The changed fixture is the full file of 59 lines.
    ASSERT_EQ(changed.size(), 59);
    struct Case {
        const char* name;
        int line;
        QByteArray text;
    };
    // An Integer outside -32768 to 32767, a first line that is not a number or is too big, or a
    // damaged number each refuses the whole file.
    const Case cases[] = {
        {"integer out of range", 20, " 40000 "}, {"negative integer out of range", 58, "-32769 "},
        {"line 1 not a number", 1, "wide"},      {"line 1 beyond Integer", 1, " 40000 "},
        {"damaged number", 16, " 3x6 "},
    };
    for (const Case& c : cases) {
        QList<QByteArray> lines = changed;
        lines[c.line - 1] = c.text;
        readWith(joinLines(lines));
        // A refused file leaves every value at its default, even those read before the bad line,
        // such as the fixture's font name.
        EXPECT_EQ(settings().TextWidthSetting, 160) << c.name;
        EXPECT_EQ(settings().EditorFontName, QStringLiteral("Arial")) << c.name; // read before the failure
        EXPECT_EQ(settings().RetainFontOnPaste, 0) << c.name;
        EXPECT_EQ(settings().RunOrderFolder, run().ProgramFolder + QStringLiteral("Scripts/")) << c.name;
    }

    QList<QByteArray> short106 = changed;
    // A file one line short is refused too, leaving TimedDurationSeconds at its default of 30.
    short106.removeLast();
    readWith(joinLines(short106));
    EXPECT_EQ(settings().EditorFontName, QStringLiteral("Arial"));
    EXPECT_EQ(settings().TimedDurationSeconds, 30);

    // An empty file also gives the defaults, font size 27 among them.
    readWith(QByteArray());
    EXPECT_EQ(settings().EditorFontSize, 27);
}

TEST_F(SettingsFileTest, ValuesAreCorrectedAtStartUp)
{
    const QList<QByteArray> base = fileLines(defaultsFile());
    struct Case {
        int line;
        QByteArray text;
        std::function<double()> value;
        double expected;
    };
    // DisplayConfiguration is held to 0 to 4. ControllerType 13 and text fall back to 11, while 20
    // is kept. ScrollSpeed is held to 0 to 255 and becomes 60 when not a number. TextWidthSetting
    // rounds halves to even, 170.5 to 170 and 171.5 to 172.
    const Case cases[] = {
        {7, " 5 ", [] { return double(settings().DisplayConfiguration); }, 4},
        {7, "-3 ", [] { return double(settings().DisplayConfiguration); }, 0},
        {7, " 2 ", [] { return double(settings().DisplayConfiguration); }, 2},
        {5, " 13 ", [] { return double(settings().ControllerType); }, 11},
        {5, " 20 ", [] { return double(settings().ControllerType); }, 20},
        {5, "usb", [] { return double(settings().ControllerType); }, 11},
        {18, " 11 ", [] { return double(settings().ControllerButton1Action); }, 0},
        {19, "-1 ", [] { return double(settings().ControllerButton2Action); }, 0},
        {19, " 10 ", [] { return double(settings().ControllerButton2Action); }, 10},
        {29, " 9 ", [] { return double(settings().ShuttleButton2Action); }, 4},
        {32, "-1 ", [] { return double(settings().ShuttleButton5Action); }, 3},
        {30, " 0 ", [] { return double(settings().ShuttleButton3Action); }, 0},
        {1, " 170.5 ", [] { return double(settings().TextWidthSetting); }, 170},
        {1, " 171.5 ", [] { return double(settings().TextWidthSetting); }, 172},
        {22, " 1 ", [] { return double(settings().ScrollStepPixels); }, 2},
        // Values the program could not use are brought into range.
        {58, " 7 ", [] { return double(settings().DeadZoneSize); }, 0},
        {3, " 300 ", [] { return double(settings().ScrollSpeed); }, 255},
        {3, " 255.4 ", [] { return double(settings().ScrollSpeed); }, 255},
        {3, " 254.6 ", [] { return double(settings().ScrollSpeed); }, 254.6},
        {3, "-0.5 ", [] { return double(settings().ScrollSpeed); }, 0},
        {3, "fast", [] { return double(settings().ScrollSpeed); }, 60},
        {16, " 32767 ", [] { return double(settings().EditorFontSize); }, 1638},
        {16, " 200 ", [] { return double(settings().EditorFontSize); }, 200},
        // A colour is kept as read; it is clamped where it is drawn.
        {13, " 1e19 ", [] { return settings().EditorBackColor; }, 1e19},
        {14, "-1e19 ", [] { return settings().EditorTextColor; }, -1e19},
        {14, " 999999999 ", [] { return settings().EditorTextColor; }, 999999999},
        {34, " 0 0 999 ", [] { return double(settings().ColorSlotBlue[3]); }, 999},
        // An Integer item that is not a number reads as 0 and is no failure.
        {20, "landscape", [] { return double(settings().PrintLayout); }, 0},
    };
    for (const Case& c : cases) {
        QList<QByteArray> lines = base;
        lines[c.line - 1] = c.text;
        readWith(joinLines(lines));
        // The failure message shows the edited line and the text put into it.
        EXPECT_EQ(c.value(), c.expected) << "line " << c.line << " = '" << c.text.constData() << "'";
        EXPECT_EQ(settings().EditorFontName, QStringLiteral("Arial")); // and the file was not refused
    }
}

TEST_F(SettingsFileTest, ColoursOutOfRangeAreDrawnClampedAndWrittenBackAsRead)
{
    QList<QByteArray> lines = fileLines(defaultsFile());
    // Slot 3's line gets unevenly spaced channels 999, -20 and 300.6; slot 4 gets a half, a huge
    // value and text; the two screen colours become -20 and 999999999.
    lines[33] = QByteArray(" 999 ") + QByteArray(9, ' ') + "-20 " + QByteArray(10, ' ') + " 300.6 ";
    lines[34] = " 128.5, 1e300, red";
    lines[12] = "-20 ";
    lines[13] = " 999999999 ";
    readWith(joinLines(lines));
    const Settings& s = settings();
    // The two screen colours too: drawn clamped, written back as read.
    EXPECT_EQ(colorFromSetting(s.EditorBackColor), QColor(0, 0, 0));
    EXPECT_EQ(colorFromSetting(s.EditorTextColor), QColor(255, 255, 255));
    // A channel is drawn clamped (999 paints white, not black)...
    EXPECT_EQ(
        QColor(colorChannel(s.ColorSlotRed[3]), colorChannel(s.ColorSlotGreen[3]), colorChannel(s.ColorSlotBlue[3])),
        QColor(255, 0, 255));
    EXPECT_EQ(colorChannel(s.ColorSlotRed[4]), 128) << "halves round to even";
    EXPECT_EQ(colorChannel(s.ColorSlotGreen[4]), 255);
    EXPECT_EQ(colorChannel(s.ColorSlotBlue[4]), 0) << "text draws as 0";
    // ...and written back as it was read.
    const QByteArray written = FormatSettingsFile(s);
    // The written lines match the lines read exactly, spacing included.
    EXPECT_EQ(fileLines(written)[33], lines[33]);
    EXPECT_EQ(fileLines(written)[12], lines[12]);
    EXPECT_EQ(fileLines(written)[13], lines[13]);
    Settings again = s;
    // Parsing the written bytes gives back the out-of-range values and the text unchanged.
    ASSERT_TRUE(ParseSettingsFile(written, again));
    EXPECT_EQ(double(again.ColorSlotRed[4]), 128.5);
    EXPECT_EQ(double(again.ColorSlotGreen[4]), 1e300);
    EXPECT_TRUE(again.ColorSlotBlue[4].isText);
    EXPECT_EQ(again.ColorSlotBlue[4].text, QStringLiteral("red"));

    // The two screen colours: whatever the value, the colour drawn is a
    // 24-bit one (red in the low byte).
    const struct {
        double v;
        QColor c;
    } colours[] = {
        {0x0000FF, QColor(255, 0, 0)}, {0xFF0000, QColor(0, 0, 255)}, {1e19, QColor(255, 255, 255)},
        {-1e19, QColor(0, 0, 0)},      {254.5, QColor(254, 0, 0)},    {std::nan(""), QColor(0, 0, 0)},
    };
    // Red is in the low byte, so 0x0000FF draws red and 0xFF0000 blue; 254.5 rounds to the even
    // 254, and NaN draws black.
    for (const auto& c : colours)
        EXPECT_EQ(colorFromSetting(c.v), c.c) << c.v;
    Number huge(1e19);
    // toInt saturates at the int maximum rather than wrapping.
    EXPECT_EQ(huge.toInt(), std::numeric_limits<int>::max());
}

TEST_F(SettingsFileTest, LineSpacingIndexIsCorrectedAndNamed)
{
    // The index is held to 1 to 36. Names go in steps of .01 from .75 at 1 to .99 at 25, then in
    // steps of .1 from 1.0 at 26 to 2.0 at 36, so 13 is .87.
    const struct {
        QByteArray line;
        double index;
        const char* text;
    } cases[] = {
        {" 0 ", 1, ".75"},   {" 37 ", 36, "2.0"}, {" 26 ", 26, "1.0"}, {" 25 ", 25, ".99"},
        {" 27 ", 27, "1.1"}, {" 35 ", 35, "1.9"}, {" 1 ", 1, ".75"},   {" 12.5 ", 12.5, "2.0"},
    };
    const QList<QByteArray> base = fileLines(defaultsFile());
    for (const auto& c : cases) {
        QList<QByteArray> lines = base;
        lines[7] = c.line;
        writeAll(iniPath(), joinLines(lines));
        // ReadSettingsFile alone brings the index into range; no start-up correction runs here.
        ReadSettingsFile();
        EXPECT_EQ(double(settings().LineSpacingIndex), c.index) << c.line.constData();
        EXPECT_EQ(LineSpacingTextFor(settings().LineSpacingIndex), QString::fromLatin1(c.text)) << c.line.constData();
    }
    EXPECT_EQ(LineSpacingTextFor(13), QStringLiteral(".87"));
}

TEST_F(SettingsFileTest, ItemSeparatorsAndLineEndsAreForgiving)
{
    const QByteArray reference = defaultsFile();
    QList<QByteArray> lines = fileLines(reference);
    lines[33] = "0 0 128";        // single blanks
    lines[34] = "0,128,128";      // commas
    lines[35] = "  0 ,  128,0  "; // both, with blanks around
    lines[0] = " 160 , ";         // a trailing comma ends the line's item
    readWith(joinLines(lines));
    const Settings viaVariants = settings();

    readWith(reference);
    // All the variants read to the same values as the reference, compared through their formatted
    // output.
    EXPECT_EQ(FormatSettingsFile(viaVariants), FormatSettingsFile(settings()));

    QByteArray lfOnly = reference;
    lfOnly.replace("\r\n", "\n");
    // LF-only line ends read the same as CRLF.
    readWith(lfOnly);
    EXPECT_EQ(FormatSettingsFile(settings()), FormatSettingsFile(viaVariants));

    readWith("\xEF\xBB\xBF" + reference); // saved by an editor that marks UTF-8
    EXPECT_EQ(FormatSettingsFile(settings()), FormatSettingsFile(viaVariants));
}

TEST_F(SettingsFileTest, FileNameIsMatchedWithoutRegardToCase)
{
    QList<QByteArray> lines = fileLines(defaultsFile());
    // The font size is changed so the read shows that this file, not the defaults, was used.
    lines[15] = " 44 ";
    writeAll(run().ProgramFolder + QStringLiteral("Corvane.INI"), joinLines(lines));
    ReadSettingsFile();
    EXPECT_EQ(settings().EditorFontSize, 44);
    EXPECT_TRUE(WriteSettingsFile());
    // The write goes to Corvane.INI as found, so no lowercase file appears.
    EXPECT_FALSE(QFile::exists(iniPath())); // the existing file is rewritten, no second one appears
}

TEST_F(SettingsFileTest, ProgramFolderKeepsCaseAndEndsWithSlash)
{
    const QString folder = ComputeProgramFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_EQ(folder, QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    // DefaultRunOrderFolder adds "Scripts/" to the folder as given, putting in the slash when it
    // is missing and keeping the case.
    EXPECT_EQ(DefaultRunOrderFolder(QStringLiteral("/Opt/Corvane/")), QStringLiteral("/Opt/Corvane/Scripts/"));
    EXPECT_EQ(DefaultRunOrderFolder(QStringLiteral("/Opt/Corvane")), QStringLiteral("/Opt/Corvane/Scripts/"));
}

} // namespace
