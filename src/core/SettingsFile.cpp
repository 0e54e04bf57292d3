/*
 * Reads and writes the settings state as a fixed sequence of 107 items. ParseSettingsFile walks an
 * ItemReader through the items in file order and fills a Settings. ReadSettingsFile parses into a
 * copy and keeps it only when every item was read; otherwise it applies the defaults. Either way
 * it then corrects the line spacing, brings scroll speed, dead zone and font size into range, and
 * derives ScrollStepPixels and LineSpacingText. FormatSettingsFile emits the same order back as 59
 * lines, and the Correct functions are separate start-up steps on the shared settings().
 */
#include "core/SettingsFile.h"
#include "platform/Rounding.h"
#include "platform/SafeWrite.h"
#include "platform/TextRendering.h"

#include "core/RunValues.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace core {

namespace {

const QString kFileName = QStringLiteral("corvane.ini");

// Default red, green, blue of colour slots 1..24 (screen colours, text
// colours, text back colours).
struct Rgb {
    int r, g, b;
};
constexpr std::array<Rgb, 24> kSlotDefaults = {{
    {0, 0, 0}, {0, 0, 128}, {0, 128, 128}, {0, 128, 0}, {128, 0, 128}, {128, 0, 0}, {128, 128, 0}, {255, 255, 255},
    {0, 0, 0}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}, {255, 255, 0}, {255, 255, 255},
    {0, 0, 0}, {0, 0, 128}, {0, 128, 128}, {0, 128, 0}, {128, 0, 128}, {128, 0, 0}, {128, 128, 0}, {255, 255, 255},
}};
constexpr std::array<int, 5> kShuttleDefaults = {5, 4, 8, 2, 3};

// Only the whole file is read; anything past the 107th item is ignored, so
// a runaway file is not read beyond this.
constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// ---------------------------------------------------------------- reading

// The file as a stream of items: separated by commas and line ends, blanks
// before an item skipped, a numeric item ending at a blank so one line can
// hold several numbers.
class ItemReader {
public:
    explicit ItemReader(const QByteArray& data) : d_(data)
    {
        // A file saved by a text editor may start with a UTF-8 byte order mark.
        if (d_.startsWith("\xEF\xBB\xBF"))
            pos_ = 3;
    }

    // Rounds half to even under the default rounding mode and refuses the whole file outside
    // -32768..32767: 32767.4 becomes 32767 and is kept, while 32767.6 becomes 32768 and fails.
    bool readInteger(int& out)
    {
        double v = 0;
        if (!readNumeric(v))
            return false;
        const double r = std::nearbyint(v);
        if (r < -32768.0 || r > 32767.0)
            return false;
        out = static_cast<int>(r);
        return true;
    }

    bool readDouble(double& out) { return readNumeric(out); }

    // Unlike readNumeric, an item that does not start like a number takes the rest of its line as
    // text, commas included, so valueForm can write the same text back.
    bool readNumber(Number& out)
    {
        skipBlanks();
        if (atEnd())
            return false;
        if (startsLikeNumber()) {
            double v = 0;
            if (!numberItem(v))
                return false;
            out = v;
            return true;
        }
        out = 0.0;
        out.isText = true;
        out.text = decodeText(restOfLine());
        return true;
    }

    // A text item always runs to the line end, so a folder or font name may hold commas; leading
    // blanks are dropped, trailing ones kept.
    bool readText(QString& out)
    {
        skipBlanks();
        if (atEnd())
            return false;
        out = decodeText(restOfLine());
        return true;
    }

private:
    bool atEnd() const { return pos_ >= d_.size(); }
    char peek() const { return d_.at(pos_); }
    static bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
    static bool isBlank(char c) { return c == ' ' || c == '\t'; }

    void skipBlanks()
    {
        while (!atEnd() && isBlank(peek()))
            ++pos_;
    }

    // Takes CR LF, a lone CR or a lone LF as one line end.
    void consumeLineEnd()
    {
        if (!atEnd() && peek() == '\r')
            ++pos_;
        if (!atEnd() && peek() == '\n')
            ++pos_;
    }

    // After an item: blanks, then one comma or one line end (a comma that
    // ends its line takes the line end with it).
    void finishItem()
    {
        skipBlanks();
        if (atEnd())
            return;
        if (peek() == ',') {
            ++pos_;
            skipBlanks();
            if (!atEnd() && isLineEnd(peek()))
                consumeLineEnd();
        } else if (isLineEnd(peek())) {
            consumeLineEnd();
        }
    }

    QByteArray restOfLine()
    {
        const qsizetype start = pos_;
        while (!atEnd() && !isLineEnd(peek()))
            ++pos_;
        const QByteArray text = d_.mid(start, pos_ - start);
        consumeLineEnd();
        return text;
    }

    bool startsLikeNumber() const
    {
        const char c = peek();
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
    }

    bool numberItem(double& out)
    {
        const qsizetype start = pos_;
        // The item ends at a blank, comma or line end, so " 12 34" yields two items, 12 and 34.
        while (!atEnd() && !isBlank(peek()) && peek() != ',' && !isLineEnd(peek()))
            ++pos_;
        bool ok = false;
        const double v = d_.mid(start, pos_ - start).toDouble(&ok);
        if (!ok || !std::isfinite(v))
            return false; // a damaged number: the whole file is refused
        out = v;
        finishItem();
        return true;
    }

    // Shared by readInteger and readDouble. A text item here stops at a comma, unlike
    // readNumber's, which takes the whole line.
    bool readNumeric(double& out)
    {
        skipBlanks();
        if (atEnd())
            return false;
        if (startsLikeNumber())
            return numberItem(out);
        // Not a number: reads as 0 and ends at the next comma or line end.
        while (!atEnd() && peek() != ',' && !isLineEnd(peek()))
            ++pos_;
        finishItem();
        out = 0;
        return true;
    }

    // Bytes below 0x80 decode as Latin-1 directly; with any high byte, strict UTF-8 is tried first
    // and Latin-1 is used only when that decoding reports an error, matching encodeText's choice.
    static QString decodeText(const QByteArray& bytes)
    {
        bool high = false;
        for (char c : bytes)
            high = high || (static_cast<unsigned char>(c) >= 0x80);
        if (high) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString s = utf8.decode(bytes);
            if (!utf8.hasError())
                return s;
        }
        return QString::fromLatin1(bytes);
    }

    // Only a reference is kept: the byte array must outlive the reader, as ParseSettingsFile's
    // parameter does.
    const QByteArray& d_;
    qsizetype pos_ = 0;
};

// ---------------------------------------------------------------- writing

// A number as the file holds it: a blank (or the minus sign), the digits,
// no leading zero before a point ("0.5" is " .5").
QByteArray numberDigits(double v)
{
    // Also catches -0, which would otherwise be written as "-0".
    if (v == 0)
        return " 0";
    QByteArray digits;
    const double a = std::fabs(v);
    // Whole values below 1e15 are written as plain integer digits; anything else uses the shortest
    // form that reads back to the same double, which may carry an exponent.
    if (a == std::floor(a) && a < 1e15)
        digits = QByteArray::number(static_cast<qint64>(a));
    else
        digits = QByteArray::number(a, 'g', QLocale::FloatingPointShortest);
    // 0.5 becomes " .5" and -0.25 becomes "-.25".
    if (digits.startsWith("0."))
        digits.remove(0, 1);
    return (v < 0 ? "-" : " ") + digits;
}

// Every number is followed by one blank, so 160 becomes " 160 ".
QByteArray numberForm(double v) { return numberDigits(v) + ' '; }

QByteArray encodeText(QString text)
{
    // A line break inside a value would split it over two lines and shift
    // every later value; keep the file readable instead.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // A single character beyond Latin-1 switches the whole value to UTF-8.
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return text.toUtf8();
    return text.toLatin1();
}

// A Number read as text is written back as that text, so a hand-edited item survives a save
// unchanged.
QByteArray valueForm(const Number& n) { return n.isText ? encodeText(n.text) : numberForm(n.value); }

// Pads a colour field with blanks to the start of the next 14-column zone.
void padToZone(QByteArray& line)
{
    // Example: " 128 " (5 bytes) is padded to 14; a field already 14 long goes to 28, so at least
    // one blank always separates the fields for the reader.
    const qsizetype zone = (line.size() / 14 + 1) * 14;
    line.append(QByteArray(zone - line.size(), ' '));
}

// Lets loops read, default and correct the five shuttle buttons in file order; any index other
// than 0..3 gives button 5.
int* shuttleAction(Settings& s, int i)
{
    switch (i) {
    case 0: return &s.ShuttleButton1Action;
    case 1: return &s.ShuttleButton2Action;
    case 2: return &s.ShuttleButton3Action;
    case 3: return &s.ShuttleButton4Action;
    default: return &s.ShuttleButton5Action;
    }
}

void applyDefaults(Settings& s)
{
    RunValues& r = run();
    // The program folder is needed below for the run-order folder, so it is computed here if
    // start-up has not set it.
    if (r.ProgramFolder.isEmpty())
        r.ProgramFolder = ComputeProgramFolder();
    s.TextWidthSetting = 160;
    s.AutoLooping = 0;
    s.ScrollSpeed = 60;
    s.StartAtCurrentLine = 0;
    s.ControllerType = 0;
    s.ReservedSetting6 = 1;
    s.DisplayConfiguration = 0;
    s.LineSpacingIndex = 26;
    s.FullScreenDisplay = 0;
    s.SuppressDualScreenNotice = 0;
    s.ReservedSetting11 = 0;
    // Follows the screen height: 480 gives 193, 1080 gives 493.
    s.ArrowPosition = DefaultArrowPosition(r.ScreenHeightPx);
    s.EditorBackColor = 0;
    s.EditorTextColor = 16777215;
    s.EditorFontName = QStringLiteral("Arial");
    s.EditorFontSize = 27;
    s.RunOrderFolder = DefaultRunOrderFolder(r.ProgramFolder);
    s.LastScriptFolder = s.RunOrderFolder;
    s.ControllerButton1Action = 0;
    s.ControllerButton2Action = 1;
    s.PrintLayout = 0;
    s.PrintInArial14 = 0;
    s.TurboMode = 0;
    s.FullRangeSpeedControl = 0;
    s.ArrowVisible = 1;
    s.PrintLineNumbers = 0;
    s.TimedDurationSeconds = 30;
    s.TimedDisplay = 0;
    for (int i = 0; i < 5; ++i)
        *shuttleAction(s, i) = kShuttleDefaults[static_cast<size_t>(i)];
    // Default entry k is colour slot k + 1, stored at element k + 2; elements 0 and 1 are left
    // untouched.
    for (size_t k = 0; k < kSlotDefaults.size(); ++k) {
        s.ColorSlotRed[k + 2] = kSlotDefaults[k].r;
        s.ColorSlotGreen[k + 2] = kSlotDefaults[k].g;
        s.ColorSlotBlue[k + 2] = kSlotDefaults[k].b;
    }
    s.DeadZoneSize = 0;
    s.RetainFontOnPaste = 0;
    s.EditorWidthRead = 160;
}

// Values a damaged or hand-edited file could leave where the program cannot
// use them. The speed and the dead-zone size index tables, and a font size
// must be one that can be drawn. Colours (the two screen colours and the
// slot channels) are left as read: they are clamped where they are drawn,
// and written back as read.
void keepUsable(Settings& s)
{
    // The dead-zone size indexes a three-entry range, 0..2; anything else falls back to 0.
    if (s.DeadZoneSize < 0 || s.DeadZoneSize > 2)
        s.DeadZoneSize = 0;
    // Text in the speed would read as 0, so it is replaced by the default. Numbers are clamped, so
    // 300 becomes 255 and -5 becomes 0, while a fraction in range is kept.
    if (s.ScrollSpeed.isText)
        s.ScrollSpeed = 60;
    else if (double(s.ScrollSpeed) < 0 || double(s.ScrollSpeed) > 255)
        s.ScrollSpeed = std::clamp(double(s.ScrollSpeed), 0.0, 255.0);
    // Only an upper bound is applied here.
    s.EditorFontSize = std::min(s.EditorFontSize, int(platform::kMaxFontPointSize));
}

} // namespace

// ---------------------------------------------------------------- public

QString ComputeProgramFolder()
{
    // Without an application object, as in a test, the current working directory is used.
    QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString SettingsFilePath()
{
    QString folder = run().ProgramFolder;
    if (folder.isEmpty())
        folder = run().ProgramFolder = ComputeProgramFolder();
    // The exact name is tried first. Otherwise the first name in the listing that differs only in
    // case is used. Failing both, the exact path is returned, which is where a new file is
    // created.
    const QString exact = folder + kFileName;
    if (QFile::exists(exact))
        return exact;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : names)
        if (n.compare(kFileName, Qt::CaseInsensitive) == 0)
            return folder + n;
    return exact;
}

QString DefaultRunOrderFolder(const QString& programFolder)
{
    // Works whether or not the folder already ends in "/".
    if (programFolder.endsWith(QLatin1Char('/')))
        return programFolder + QStringLiteral("Scripts/");
    return programFolder + QStringLiteral("/Scripts/");
}

int DefaultArrowPosition(double screenHeightPx)
{
    // Example: height 768 gives 193 + 144 = 337; height 481 gives 193.5, which rounds to the even
    // 194.
    return platform::roundHalfEven(193.0 + (screenHeightPx - 480.0) / 2.0);
}

int ScrollStepPixelsFor(int turboMode) { return turboMode != 0 ? 2 : 1; }

QString LineSpacingTextFor(double i)
{
    // Only whole indexes map to a spacing, so 25 gives ".99", 27 gives "1.1", and 36 or 2.5 gives
    // "2.0".
    if (i == std::floor(i)) {
        if (i >= 1 && i <= 25)
            return QStringLiteral(".%1").arg(74 + static_cast<int>(i));
        if (i == 26)
            return QStringLiteral("1.0");
        if (i >= 27 && i <= 35)
            return QStringLiteral("1.%1").arg(static_cast<int>(i) - 26);
    }
    return QStringLiteral("2.0");
}

void ApplySettingDefaults() { applyDefaults(settings()); }

bool ParseSettingsFile(const QByteArray& content, Settings& s)
{
    ItemReader in(content);
    bool ok = in.readNumber(s.EditorWidthRead) && in.readInteger(s.AutoLooping) && in.readNumber(s.ScrollSpeed) &&
              in.readNumber(s.StartAtCurrentLine) && in.readNumber(s.ControllerType) &&
              in.readInteger(s.ReservedSetting6) && in.readNumber(s.DisplayConfiguration) &&
              in.readNumber(s.LineSpacingIndex) && in.readNumber(s.FullScreenDisplay) &&
              in.readInteger(s.SuppressDualScreenNotice) && in.readInteger(s.ReservedSetting11) &&
              in.readInteger(s.ArrowPosition) && in.readDouble(s.EditorBackColor) && in.readDouble(s.EditorTextColor) &&
              in.readText(s.EditorFontName) && in.readInteger(s.EditorFontSize) && in.readText(s.LastScriptFolder) &&
              in.readInteger(s.ControllerButton1Action) && in.readInteger(s.ControllerButton2Action) &&
              in.readInteger(s.PrintLayout) && in.readInteger(s.PrintInArial14) && in.readInteger(s.TurboMode) &&
              in.readInteger(s.FullRangeSpeedControl) && in.readInteger(s.ArrowVisible) &&
              in.readInteger(s.PrintLineNumbers) && in.readInteger(s.TimedDurationSeconds) &&
              in.readInteger(s.TimedDisplay);
    for (int i = 0; ok && i < 5; ++i)
        ok = in.readInteger(*shuttleAction(s, i));
    // Colour slots 1..24 live in elements 2..25, three items each, for 72 items. With the 27 items
    // above, the 5 shuttle actions and the last 3, that makes 107. Items after these are never
    // read.
    for (size_t k = 2; ok && k < 26; ++k)
        ok =
            in.readNumber(s.ColorSlotRed[k]) && in.readNumber(s.ColorSlotGreen[k]) && in.readNumber(s.ColorSlotBlue[k]);
    ok = ok && in.readText(s.RunOrderFolder) && in.readInteger(s.DeadZoneSize) && in.readInteger(s.RetainFontOnPaste);
    if (!ok)
        return false;
    // Line 1 must be a number in the Integer range.
    if (s.EditorWidthRead.isText)
        return false;
    // Example: 160.6 rounds to 161. TextWidthSetting changes only when the whole parse has
    // succeeded.
    const double width = std::nearbyint(s.EditorWidthRead.value);
    if (width < -32768.0 || width > 32767.0)
        return false;
    s.TextWidthSetting = static_cast<int>(width);
    return true;
}

QByteArray FormatSettingsFile(const Settings& s)
{
    QList<QByteArray> lines;
    // There are 32 single-value lines, 24 colour lines and 3 closing lines, for 59.
    lines.reserve(59);
    // AutoLooping is written as 1 only when it is exactly 1; any other value is saved as 0.
    lines << numberForm(s.TextWidthSetting) << numberForm(s.AutoLooping == 1 ? 1 : 0) << valueForm(s.ScrollSpeed)
          << valueForm(s.StartAtCurrentLine) << valueForm(s.ControllerType) << numberForm(s.ReservedSetting6)
          << valueForm(s.DisplayConfiguration) << valueForm(s.LineSpacingIndex) << valueForm(s.FullScreenDisplay)
          << numberForm(s.SuppressDualScreenNotice) << numberForm(s.ReservedSetting11) << numberForm(s.ArrowPosition)
          << numberForm(s.EditorBackColor) << numberForm(s.EditorTextColor) << encodeText(s.EditorFontName)
          << numberForm(s.EditorFontSize) << encodeText(s.LastScriptFolder) << numberForm(s.ControllerButton1Action)
          << numberForm(s.ControllerButton2Action) << numberForm(s.PrintLayout) << numberForm(s.PrintInArial14)
          << numberForm(s.TurboMode) << numberForm(s.FullRangeSpeedControl) << numberForm(s.ArrowVisible)
          << numberForm(s.PrintLineNumbers) << numberForm(s.TimedDurationSeconds) << numberForm(s.TimedDisplay)
          << numberForm(s.ShuttleButton1Action) << numberForm(s.ShuttleButton2Action)
          << numberForm(s.ShuttleButton3Action) << numberForm(s.ShuttleButton4Action)
          << numberForm(s.ShuttleButton5Action);
    // Each colour slot becomes one line of red, green and blue, each field padded to the next
    // 14-column zone.
    for (size_t k = 2; k < 26; ++k) {
        QByteArray line = valueForm(s.ColorSlotRed[k]);
        padToZone(line);
        line += valueForm(s.ColorSlotGreen[k]);
        padToZone(line);
        line += valueForm(s.ColorSlotBlue[k]);
        lines << line;
    }
    lines << encodeText(s.RunOrderFolder) << numberForm(s.DeadZoneSize) << numberForm(s.RetainFontOnPaste);
    QByteArray out;
    for (const QByteArray& l : lines)
        out += l + "\r\n";
    return out;
}

void ReadSettingsFile()
{
    Settings& s = settings();
    bool ok = false;
    QFile f(SettingsFilePath());
    if (f.exists() && f.open(QIODevice::ReadOnly)) {
        // A file longer than the limit is cut off. The items past the 107th are ignored, but a cut
        // inside them makes the parse fail.
        const QByteArray content = f.read(kMaxFileBytes);
        // The copy keeps a partial parse away from the live settings: they change only on success.
        Settings loaded = s;
        // A read error counts as failure even when the bytes read would have parsed.
        ok = f.error() == QFileDevice::NoError && ParseSettingsFile(content, loaded);
        if (ok)
            s = loaded;
    }
    if (!ok)
        ApplySettingDefaults(); // also replaces whatever was read before a failure
    // This runs before LineSpacingText is derived, so the text always comes from an index in
    // 1..36.
    CorrectLineSpacingIndex();
    keepUsable(s);
    // These two are derived after the defaults or the loaded values, so they always match the
    // stored TurboMode and LineSpacingIndex.
    s.ScrollStepPixels = ScrollStepPixelsFor(s.TurboMode);
    s.LineSpacingText = LineSpacingTextFor(s.LineSpacingIndex);
}

bool WriteSettingsFile(QString* error)
{
    // Through a temporary file, so a failed write (full disk) keeps the
    // previous settings whole.
    return platform::writeFileAtomically(SettingsFilePath(), FormatSettingsFile(settings()), error);
}

void CorrectControllerButtonActions()
{
    Settings& s = settings();
    for (int* a : {&s.ControllerButton1Action, &s.ControllerButton2Action})
        if (*a < 0 || *a > 10)
            *a = 0;
}

void CorrectShuttleActions()
{
    Settings& s = settings();
    for (int i = 0; i < 5; ++i) {
        // Each button falls back to its own default: button 3 holding 9 becomes 8.
        int* a = shuttleAction(s, i);
        if (*a < 0 || *a > 8)
            *a = kShuttleDefaults[static_cast<size_t>(i)];
    }
}

void CorrectControllerType()
{
    Number& t = settings().ControllerType;
    const double v = t;
    // Text, the default 0, and fractions such as 10.5 all become 11.
    if (t.isText || (v != 10 && v != 12 && v != 20 && v != 21))
        t = 11;
}

void CorrectDisplayConfiguration()
{
    Number& d = settings().DisplayConfiguration;
    // Text reads as 0 and is kept as text, and a fraction such as 2.5 inside 0..4 is kept as well.
    if (double(d) > 4)
        d = 4;
    else if (double(d) < 0)
        d = 0; // a negative configuration would index past the display list
}

void CorrectLineSpacingIndex()
{
    Number& i = settings().LineSpacingIndex;
    // Text reads as 0 here, so it is replaced by 1. A fraction inside 1..36 is kept, and
    // LineSpacingTextFor turns it into "2.0".
    if (double(i) < 1)
        i = 1;
    else if (double(i) > 36)
        i = 36;
}

} // namespace core
