#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

#include "TestSupport.h"
#include "platform/HeightFloor.h"
#include "platform/RichTextBox.h"
#include "platform/SafeRead.h"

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
    };
    const QByteArray text = lines(40, "word\r\n\r\nline\rmore\n") + "last";
    const int paragraphs = 40 * 4 + 1;
    for (const Case c : {Case{"Arial", 12, 10, 0}, Case{"Liberation Serif", 27, 30, 0}, Case{"Courier New", 8, 64, 0},
                         Case{"Arial", 20, 20, 50}}) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.points) + " " + std::to_string(c.zoom));
        RichTextBox box;
        box.resize(600, 400);
        ASSERT_TRUE(box.setZoom(c.zoom, 10));
        QFont font(QString::fromLatin1(c.family));
        font.setPointSizeF(c.points);
        box.document()->setDefaultFont(font);
        box.setText(QString::fromLatin1(text));
        if (c.proportional > 0) {
            QTextCursor all(box.document());
            all.select(QTextCursor::Document);
            QTextBlockFormat f;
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
        if (c.proportional == 0) {
            EXPECT_DOUBLE_EQ(counted.height(), plain.height());
            EXPECT_LE(plain.height(), laidOut);
            // Close to it: lines of one font are a little taller (leading,
            // rounding) and the frame adds its margins.
            EXPECT_GT(plain.height(), 0.8 * laidOut);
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

// A text file that cannot fit is refused while it is read: a file just past
// the limit is not read much past its first megabyte, and the control keeps
// the text it had; a file just under it loads. The largest zoom makes a few
// thousand lines tall enough.
TEST(HeightFloor, LoadFileRefusesATextThatCannotFitWhileReadingIt)
{
    QTemporaryDir dir;
    RichTextBox box;
    box.resize(600, 400);
    ASSERT_TRUE(box.setZoom(64, 1));
    const double line = lineOf(box, box.document()->defaultFont());
    const qint64 past = qint64(std::ceil(RichTextBox::kMaxTextHeight / line)) + 1;
    const qint64 under = qint64(0.9 * RichTextBox::kMaxTextHeight / std::ceil(line * 1.1));

    const QString tall = dir.filePath("tall.txt");
    writeFile(tall, lines(past) + lines(4 << 20, "a long tail of many more lines\n"));
    const QString rtf = dir.filePath("tall.rtf");
    writeFile(rtf, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + lines(past, "a\\par\n") + "}");
    box.setPlainText(QStringLiteral("Old"));
    box.lineCount();
    const QSizeF page = box.document()->pageSize();
    for (const QString& path : {tall, rtf}) {
        SCOPED_TRACE(path.toStdString());
        const qint64 before = testsupport::bytesReadSoFar();
        EXPECT_FALSE(box.LoadFile(path, path.endsWith(".txt") ? RichTextBox::rtfText : RichTextBox::rtfRTF));
        EXPECT_TRUE(box.loadWasTooTall());
        EXPECT_EQ(box.Text(), QStringLiteral("Old"));
        EXPECT_EQ(box.document()->pageSize(), page);
        if (path == tall) {
            EXPECT_LT(testsupport::bytesReadSoFar() - before, 8 << 20) << "of " << QFile(tall).size();
        }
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
