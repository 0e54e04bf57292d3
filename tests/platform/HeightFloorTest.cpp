#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <cmath>
#include <functional>

#include "TestSupport.h"
#include "platform/HeightFloor.h"
#include "platform/RichTextBox.h"
#include "platform/SafeRead.h"
#include "platform/rtf/RtfReader.h"

using platform::HeightFloor;
using platform::RichTextBox;

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray lines(qint64 count, const QByteArray& line = "a\n")
{
    QByteArray out;
    out.reserve(count * line.size());
    for (qint64 i = 0; i < count; ++i)
        out += line;
    return out;
}

// `piece` repeated until the bytes are `size` long at least.
QByteArray repeated(const QByteArray& piece, qsizetype size)
{
    QByteArray out;
    out.reserve(size + piece.size());
    while (out.size() < size)
        out += piece;
    return out;
}

// Words of 1 to 11 letters: kerned pairs, ligatures, wide and narrow letters.
QByteArray prose(int words)
{
    static const char* const kWords[] = {"AVAVAV", "To",     "office", "affluent", "Wally", "iiii", "fjord",
                                         "Type",   "WWWWWW", "ffi",    "llama",    "T.",    "Yo",   "quick"};
    QByteArray out;
    for (int i = 0; i < words; ++i) {
        if (i)
            out += ' ';
        out += kWords[(i * 5 + i / 7) % 14];
    }
    return out;
}

// The floor of one line of `font` in `box` (at its zoom).
double lineOf(const RichTextBox& box, const QFont& font) { return box.heightFloor().lineFloor(font); }

} // namespace

// Every line break counts, however the text is cut into pieces ("\r\n" split
// between two pieces is one break), and the floor stays under the height
// Qt's layout gives the same text, at every size, zoom and line spacing;
// the same holds counted a paragraph at a time from a document.
TEST(HeightFloor, CountsEveryLineAndStaysUnderTheLayout)
{
    struct Case {
        const char* family;
        double points;
        int zoom;            // tenths
        double proportional; // line spacing in per cent; 0: single
        double fixed = 0;    // a fixed line height (document units); 0: none
    };
    const QByteArray text = lines(40, "word\r\n\r\nline\rmore\n") + "last";
    const int paragraphs = 40 * 4 + 1;
    for (const Case c : {Case{"Arial", 12, 10, 0}, Case{"Liberation Serif", 27, 30, 0}, Case{"Courier New", 8, 64, 0},
                         Case{"Arial", 20, 20, 50}, Case{"Arial", 20, 20, 0, 12}, Case{"Arial", 8, 10, 0, 24}}) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.points) + " " + std::to_string(c.zoom));
        RichTextBox box;
        box.resize(600, 400);
        ASSERT_TRUE(box.setZoom(c.zoom, 10));
        QFont font(QString::fromLatin1(c.family));
        font.setPointSizeF(c.points);
        box.document()->setDefaultFont(font);
        box.setText(QString::fromLatin1(text));
        if (c.proportional > 0 || c.fixed > 0) {
            QTextCursor all(box.document());
            all.select(QTextCursor::Document);
            QTextBlockFormat f;
            if (c.fixed > 0)
                f.setLineHeight(c.fixed, QTextBlockFormat::FixedHeight);
            else
                f.setLineHeight(c.proportional, QTextBlockFormat::ProportionalHeight);
            all.mergeBlockFormat(f);
        }
        ASSERT_EQ(box.document()->blockCount(), paragraphs);
        box.lineCount(); // laid out
        const double laidOut = box.document()->documentLayout()->documentSize().height();

        HeightFloor plain = box.heightFloor();
        for (qsizetype i = 0; i < text.size(); i += 3)
            plain.addPlainText(QByteArrayView(text).sliced(i, std::min<qsizetype>(3, text.size() - i)), font);
        const double line = plain.lineFloor(font);
        ASSERT_GT(line, 0);
        EXPECT_DOUBLE_EQ(plain.height(), paragraphs * line);

        HeightFloor counted = box.heightFloor();
        for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next())
            counted.addParagraph(b, font);
        EXPECT_LE(counted.height(), laidOut);
        if (c.proportional == 0 && c.fixed == 0) {
            EXPECT_DOUBLE_EQ(counted.height(), plain.height());
            EXPECT_LE(plain.height(), laidOut);
            // Close to it: lines of one font are a little taller (leading,
            // rounding) and the frame adds its margins.
            EXPECT_GT(plain.height(), 0.8 * laidOut);
        }
    }
}

// Text of every shape: lines far longer than the control is wide, one long
// paragraph, words between paragraph and line separators, marks, joiners,
// soft hyphens and zero-width spaces, other scripts, fallback fonts, words
// with no place to break, and bytes that are not UTF-8. Counted while read,
// as text goes into the editor, and a paragraph at a time from the laid-out
// document, the floor stays under the layout, at small and large sizes and
// zooms; where lines wrap it counts them (far more than one line a
// paragraph).
TEST(HeightFloor, TextOfEveryShapeStaysUnderTheLayout)
{
    struct Shape {
        const char* what;
        QByteArray bytes;
        double wraps; // the least share of the layout counted where lines wrap; 0: none asked
    };
    const QByteArray sep = "\xE2\x80\xA9", line = "\xE2\x80\xA8";
    const Shape shapes[] = {
        {"long lines", repeated(prose(300) + "\r\n", 40'000), 0.2},
        {"one paragraph", prose(6000), 0.2},
        {"words between separators", repeated("two words" + sep + "and more" + line, 20'000), 0},
        {"marks and zero-width characters",
         repeated("e\xCC\x81\xCC\x88 a\xE2\x80\x8B"
                  "b\xC2\xAD"
                  "c\xE2\x80\x8D"
                  "d\xEF\xBB\xBF"
                  "ffi\xEF\xB8\x8F ",
                  30'000),
         0},
        {"other scripts and fallback fonts",
         repeated("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xD9\x85\xD8\xB3\xD8\xA7\xD8\xA1 "
                  "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87 "
                  "\xF0\x9F\x98\x80 \xD0\x97\xD0\xB4\xD1\x80\xD0\xB0\xD0\xB2 \xCE\xB1\xCE\xB2 ",
                  30'000),
         0},
        {"words with no place to break", repeated(QByteArray(3000, 'm') + "\n" + QByteArray(3000, 'i') + "\n", 30'000),
         0.2},
        {"Windows-1252", repeated("\x93quoted\x94 \x85 caf\xE9 na\xEFve \x96 ", 30'000), 0.2},
        {"blanks and tabs", repeated("a  \t\t   b\t \t", 30'000), 0},
    };
    struct Size {
        const char* family;
        double points;
        int zoom; // tenths
    };
    for (const Size z : {Size{"Arial", 12, 10}, Size{"Liberation Serif", 27, 30}, Size{"Courier New", 8, 160}}) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(testing::Message()
                         << shape.what << ", " << z.family << " " << z.points << " pt at zoom " << z.zoom / 10.0);
            RichTextBox box;
            box.resize(600, 400);
            ASSERT_TRUE(box.setZoom(z.zoom, 10));
            QFont font(QString::fromLatin1(z.family));
            font.setPointSizeF(z.points);
            // As a text file goes into the editor: its line ends as "\n", in
            // the editor's font.
            QString text = QString::fromUtf8(shape.bytes);
            if (text.contains(QChar::ReplacementCharacter)) {
                text = QString::fromLatin1(shape.bytes);
                text.replace(QChar(0x93), QChar(0x201C)).replace(QChar(0x94), QChar(0x201D));
                text.replace(QChar(0x85), QChar(0x2026)).replace(QChar(0x96), QChar(0x2013));
            }
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            box.lineCount();
            HeightFloor floor = box.heightFloor();
            {
                QTextCursor c(box.document());
                QTextCharFormat f;
                f.setFont(font);
                c.insertText(text, f);
            }
            box.document()->setPageSize(QSizeF(box.document()->pageSize().width(), RichTextBox::kMaxTextHeight));
            const double laidOut = box.document()->documentLayout()->documentSize().height();
            ASSERT_LT(laidOut, RichTextBox::kMaxTextHeight);

            for (qsizetype i = 0; i < shape.bytes.size(); i += 4093)
                floor.addPlainText(
                    QByteArrayView(shape.bytes).sliced(i, std::min<qsizetype>(4093, shape.bytes.size() - i)), font);
            EXPECT_LE(floor.height(), laidOut);
            if (shape.wraps > 0) {
                EXPECT_GT(floor.height(), shape.wraps * laidOut);
            }
            HeightFloor counted = box.heightFloor();
            for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next())
                counted.addParagraph(b, box.document()->defaultFont());
            EXPECT_LE(counted.height(), laidOut);
            if (shape.wraps > 0) {
                EXPECT_GT(counted.height(), shape.wraps * laidOut);
            }
        }
    }
}

// RTF counted while it is read into a document stays under the layout of
// what was read: paragraphs whose text is only control characters in a
// large font (the reader drops them, the paragraph takes its small mark's
// line), long paragraphs of mixed sizes with line breaks, tight, exact and
// proportional line spacing, negative margins and hanging first lines, and
// raised text. A long paragraph counts its wrapped lines while it is read.
TEST(HeightFloor, RtfCountedWhileReadStaysUnderTheLayout)
{
    struct Case {
        const char* what;
        QByteArray body;
        double wraps = 0; // the least share of the layout counted
    };
    const Case cases[] = {
        {"control characters in a large font before a small mark",
         repeated("\\pard{\\fs400 \\'01}\\fs16\\par ", 40'000)},
        {"one long paragraph of mixed sizes and line breaks",
         repeated("\\fs20 " + prose(40) + " {\\fs60 " + prose(3) + "}\\line " + prose(20) + " ", 200'000), 0.2},
        {"exact, tight and proportional line spacing",
         repeated("\\pard\\sl-60 " + prose(200) + "\\par\\pard\\sl120\\slmult1 " + prose(200) + "\\par\\pard\\sl-400 " +
                      prose(100) + "\\sl20\\slmult1\\par ",
                  100'000)},
        {"negative margins and hanging first lines",
         repeated("\\pard\\li-3000\\ri-3000\\fi-2000 " + prose(300) + "\\par ", 100'000)},
        {"raised and lowered text",
         repeated("\\pard x{\\fs80\\super " + prose(50) + "}{\\sub " + prose(50) + "}\\par ", 50'000)},
    };
    for (const int zoom : {10, 30}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at zoom " << zoom / 10.0);
            RichTextBox box;
            box.resize(600, 400);
            ASSERT_TRUE(box.setZoom(zoom, 10));
            box.lineCount();
            const QByteArray rtf =
                "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Liberation Serif;}}\\f0\\fs24 " + c.body + "}";
            HeightFloor floor = box.heightFloor();
            platform::rtf::ReadOptions options;
            floor.countRtf(options, rtf, box.document()->defaultFont());
            QTextDocument read;
            read.setDefaultFont(box.document()->defaultFont());
            platform::rtf::read(rtf, &read, options);
            ASSERT_FALSE(floor.reached());
            {
                QTextCursor all(box.document());
                all.insertFragment(QTextDocumentFragment(&read));
            }
            box.document()->setPageSize(QSizeF(box.document()->pageSize().width(), RichTextBox::kMaxTextHeight));
            const double laidOut = box.document()->documentLayout()->documentSize().height();
            ASSERT_LT(laidOut, RichTextBox::kMaxTextHeight);
            EXPECT_LE(floor.height(), laidOut);
            if (c.wraps > 0) {
                EXPECT_GT(floor.height(), c.wraps * laidOut);
            }
        }
    }
}

// Empty paragraphs take the line of their mark's font, raised text a
// smaller one, and the paragraphs' spacing only adds: read from RTF, the
// floor stays under the layout.
TEST(HeightFloor, RichTextParagraphsStayUnderTheLayout)
{
    RichTextBox box;
    box.resize(600, 400);
    ASSERT_TRUE(box.setZoom(30, 10));
    QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Liberation Serif;}}\\f0\\fs24 ";
    for (int i = 0; i < 50; ++i)
        rtf += "\\fs144\\par\\fs20 small\\par{\\fs60\\super 2}\\fs20 x\\par\\sb400\\sa400\\f1\\fs36 spaced\\par\\pard ";
    box.setTextRTF(QString::fromLatin1(rtf + "}"));
    box.lineCount();
    const double laidOut = box.document()->documentLayout()->documentSize().height();
    HeightFloor floor = box.heightFloor();
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next())
        floor.addParagraph(b, box.document()->defaultFont());
    EXPECT_LE(floor.height(), laidOut);
    EXPECT_GT(floor.height(), 0.4 * laidOut);
}

// A script file that cannot fit is refused while it is read, whatever its
// shape: lines, blank lines (also where RTF is asked for), words between
// paragraph or line separators, long lines, one paragraph of text or RTF,
// RTF paragraphs. A text file is not read much past its first megabyte,
// and the control keeps the text it had; a file just under the limit
// loads. The largest zoom makes a few thousand lines tall enough.
TEST(HeightFloor, LoadFileRefusesAScriptThatCannotFitWhileReadingIt)
{
    QTemporaryDir dir;
    RichTextBox box;
    box.resize(600, 400);
    ASSERT_TRUE(box.setZoom(64, 1));
    const double line = lineOf(box, box.document()->defaultFont());
    const qint64 past = qint64(std::ceil(RichTextBox::kMaxTextHeight / line)) + 1;
    const qint64 under = qint64(0.9 * RichTextBox::kMaxTextHeight / std::ceil(line * 1.1));

    struct File {
        const char* name;
        QByteArray bytes;
        RichTextBox::FileType type;
    };
    const qsizetype size = 10 << 20;
    const QByteArray rtfHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    const File files[] = {
        {"lines.txt", lines(past) + repeated("a long tail of many more lines\n", size), RichTextBox::rtfText},
        {"blank lines.rtf", repeated("\r\n", size), RichTextBox::rtfRTF},
        {"paragraph separators.txt", repeated("ab\xE2\x80\xA9", size), RichTextBox::rtfText},
        {"line separators.txt", repeated("ab\xE2\x80\xA8", size), RichTextBox::rtfText},
        {"long lines.txt", repeated(prose(400) + "\r\n", size), RichTextBox::rtfText},
        {"one paragraph.txt", repeated(prose(400) + ' ', size), RichTextBox::rtfText},
        {"paragraphs.rtf", rtfHead + lines(past, "a\\par\n") + "}", RichTextBox::rtfRTF},
        {"one paragraph.rtf", rtfHead + repeated(prose(400) + ' ', size) + "}", RichTextBox::rtfRTF},
    };
    box.setPlainText(QStringLiteral("Old"));
    box.lineCount();
    const QSizeF page = box.document()->pageSize();
    for (const File& f : files) {
        SCOPED_TRACE(f.name);
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        writeFile(path, f.bytes);
        const testsupport::BytesRead read;
        EXPECT_FALSE(box.LoadFile(path, f.type));
        EXPECT_TRUE(box.loadWasTooTall());
        EXPECT_EQ(box.Text(), QStringLiteral("Old"));
        EXPECT_EQ(box.document()->pageSize(), page);
        if (!QByteArray(f.name).endsWith(".rtf") || f.bytes.startsWith("\r\n")) {
            EXPECT_LT(read.bytes(), 8 << 20) << "of " << f.bytes.size();
        }
        QFile::remove(path);
    }

    const QString fits = dir.filePath("fits.txt");
    writeFile(fits, lines(under));
    ASSERT_TRUE(box.LoadFile(fits, RichTextBox::rtfText));
    EXPECT_FALSE(box.loadWasTooTall());
    EXPECT_EQ(box.document()->blockCount(), under + 1);
    EXPECT_LT(box.document()->documentLayout()->documentSize().height(), RichTextBox::kMaxTextHeight);
}

// A file that grows while it is read is counted as it comes: one that was
// small when its size was checked and grows past what fits stops being read
// there.
TEST(HeightFloor, AFileThatGrowsPastTheLimitWhileReadIsStopped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("growing.txt");
    writeFile(path, lines(10));
    RichTextBox box;
    ASSERT_TRUE(box.setZoom(64, 1));
    const QFont font = box.document()->defaultFont();
    HeightFloor floor = box.heightFloor();
    const qint64 past = qint64(std::ceil(RichTextBox::kMaxTextHeight / floor.lineFloor(font))) + 1;

    int pieces = 0;
    qsizetype stoppedAt = 0;
    QByteArray bytes;
    const bool read = platform::readScriptFile(path, bytes, nullptr, [&](QByteArrayView soFar, qsizetype from) {
        if (pieces++ == 0) {
            // A writer appends once the reader has begun.
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::Append));
            f.write(lines(past) + lines(2 << 20, "and more lines after it\n"));
        }
        stoppedAt = soFar.size();
        return floor.addPlainText(soFar.sliced(from), font);
    });
    EXPECT_FALSE(read);
    EXPECT_TRUE(floor.reached());
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_GT(pieces, 1);
    EXPECT_LT(stoppedAt, QFile(path).size() / 4);
}
