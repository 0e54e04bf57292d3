#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <cmath>

#include "platform/RichTextBox.h"
#include "platform/rtf/RtfWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextDocumentFragment>
#include <functional>
#include <memory>

using platform::RichTextBox;

namespace {

const char* kScript =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}{\\colortbl ;\\red255\\green0\\blue0;}"
    "\\pard\\f0\\fs24 The quick brown fox jumps over the lazy dog and keeps running far beyond the hills "
    "until the evening comes and the sky turns dark.\\par"
    "\\pard\\qc\\f1\\fs48\\cf1 Big red centred words that wrap as well when the control is narrow\\par"
    "\\par"
    "\\f0\\fs24 soft\\line break and more text after the soft break in the same paragraph\\par"
    "short}";

// Line starts as the document layout has them: every QTextLine of every block.
std::vector<int> layoutLineStarts(const QTextDocument* d)
{
    d->documentLayout()->documentSize();
    std::vector<int> v;
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next())
        for (int i = 0; i < std::max(1, b.layout()->lineCount()); ++i)
            v.push_back(b.position() + (b.layout()->lineCount() ? b.layout()->lineAt(i).textStart() : 0));
    return v;
}

} // namespace

TEST(RichTextBox, LineMessagesFollowTheWrappedLayout)
{
    RichTextBox box;
    box.setTextRTF(kScript);
    struct Case {
        int width, num, den;
    };
    for (Case c : {Case{300, 1, 1}, Case{600, 1, 1}, Case{600, 12, 10}, Case{300, 2, 1}}) {
        box.resize(c.width, 200);
        ASSERT_TRUE(box.setZoom(c.num, c.den));
        const int count = box.lineCount();
        const std::vector<int> starts = layoutLineStarts(box.document());
        ASSERT_EQ(count, int(starts.size())) << c.width << " " << c.num;
        const QString text = box.Text();
        for (int i = 0; i < int(starts.size()); ++i) {
            ASSERT_EQ(box.lineIndex(i), starts[size_t(i)]) << "line " << i;
            EXPECT_EQ(box.GetLineFromChar(starts[size_t(i)]), i);
            const int next = i + 1 < int(starts.size()) ? starts[size_t(i) + 1] : int(text.size()) + 1;
            const int len = box.lineLength(starts[size_t(i)]);
            // The line's text never includes a paragraph mark or a soft break.
            const QString line = text.mid(starts[size_t(i)], len);
            EXPECT_FALSE(line.contains('\n') || line.contains('\v')) << i;
            EXPECT_LE(starts[size_t(i)] + len, next);
            if (i > 0) {
                EXPECT_EQ(box.GetLineFromChar(starts[size_t(i)] - 1), i - 1);
            }
        }
        EXPECT_EQ(box.lineIndex(box.lineCount()), -1);
        EXPECT_EQ(box.lineIndex(-5), -1);
    }
    // Zoom makes the same text take more lines, never changes the document.
    box.resize(400, 200);
    box.setZoom(1, 1);
    const int at1 = box.lineCount();
    const QString rtf = box.TextRTF();
    box.setZoom(3, 1);
    EXPECT_GT(box.lineCount(), at1);
    EXPECT_EQ(box.TextRTF(), rtf);
    EXPECT_FALSE(box.setZoom(0, 5));
    EXPECT_FALSE(box.setZoom(1, 100));
}

namespace {
// Runs of pixel rows of the image that hold anything but the background.
std::vector<std::pair<int, int>> inkBands(const QImage& img, QRgb bg, int* rightmostInk)
{
    std::vector<std::pair<int, int>> bands;
    int from = -1;
    *rightmostInk = -1;
    for (int y = 0; y <= img.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < img.height() && x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != (bg & 0xFFFFFF)) {
                ink = true;
                *rightmostInk = std::max(*rightmostInk, x);
            }
        if (ink && from < 0)
            from = y;
        if (!ink && from >= 0) {
            bands.emplace_back(from, y);
            from = -1;
        }
    }
    return bands;
}
} // namespace

// What the line messages say is what the control paints: every line that
// is wholly in view is one band of ink between its top and the next line's
// top, and no ink lies past the width the text wraps at. A hidden control of
// the same size (a working copy never shown) counts the same lines.
TEST(RichTextBox, LineMessagesAgreeWithThePaintedText)
{
    QString words;
    for (int i = 0; i < 60; ++i)
        words += QStringLiteral("word%1 ").arg(i * 7);
    const QString rtf = "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 " + words + "\\par " + words + "}";
    struct Case {
        int width, num, den;
    };
    for (Case c : {Case{260, 1, 1}, Case{420, 1, 1}, Case{260, 2, 1}, Case{420, 15, 10}}) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.num << "/" << c.den);
        RichTextBox box;
        box.resize(c.width, 300);
        box.setZoom(c.num, c.den);
        box.show();
        box.setTextRTF(rtf);
        RichTextBox hidden;
        hidden.resize(c.width, 300);
        hidden.setZoom(c.num, c.den);
        hidden.setTextRTF(rtf);
        ASSERT_GT(box.lineCount(), 4);
        EXPECT_EQ(hidden.lineCount(), box.lineCount());

        const QImage img = box.viewport()->grab().toImage();
        int rightmost = 0;
        const auto bands = inkBands(img, box.BackColor().rgb(), &rightmost);
        std::vector<std::pair<int, int>> lineRows; // [top, next top) of the lines wholly in view
        for (int i = 0; i + 1 < box.lineCount(); ++i) {
            const int top = box.posFromChar(box.lineIndex(i)).y();
            const int next = box.posFromChar(box.lineIndex(i + 1)).y();
            if (next <= img.height())
                lineRows.emplace_back(top, next);
        }
        ASSERT_GE(lineRows.size(), 3u);
        ASSERT_GE(bands.size(), lineRows.size());
        for (size_t i = 0; i < lineRows.size(); ++i) {
            EXPECT_GE(bands[i].first, lineRows[i].first) << "line " << i;
            EXPECT_LE(bands[i].second, lineRows[i].second) << "line " << i;
        }
        EXPECT_LT(rightmost, box.viewport()->width());
    }
    // A text that fits needs no scroll bar and wraps at the full width.
    const QString shortRtf = "{\\rtf1 " + words.left(100) + "}";
    RichTextBox shown, hidden;
    for (RichTextBox* b : {&shown, &hidden}) {
        b->resize(260, 300);
        b->setTextRTF(shortRtf);
    }
    shown.show();
    shown.setTextRTF(shortRtf);
    EXPECT_EQ(hidden.lineCount(), shown.lineCount());
    EXPECT_FALSE(shown.verticalScrollBar()->isVisible());
    EXPECT_FALSE(hidden.verticalScrollBar()->isVisibleTo(&hidden));
    EXPECT_EQ(int(hidden.document()->textWidth()), hidden.viewport()->width());
}

TEST(RichTextBox, OneIndexSpaceForTextSelectionAndLines)
{
    RichTextBox box;
    box.resize(2000, 300);
    box.setTextRTF("{\\rtf1 ab\\par cd\\line ef\\par}");
    EXPECT_EQ(box.Text(), "ab\ncd\vef");
    EXPECT_EQ(box.textLength(), 8);
    EXPECT_EQ(box.lineCount(), 3);
    EXPECT_EQ(box.lineIndex(1), 3);
    EXPECT_EQ(box.lineIndex(2), 6);
    EXPECT_EQ(box.lineLength(3), 2);
    EXPECT_EQ(box.lineLength(7), 2);
    box.select(3, 4);
    EXPECT_EQ(box.SelText(), "cd\ve");
    box.setSelText("X\nY");
    EXPECT_EQ(box.Text(), "ab\nX\nYf");
    // RTF handed over as a string: Latin-1 bytes as they are, other characters as Unicode.
    box.setTextRTF(QString::fromLatin1("{\\rtf1\\ansi\\ansicpg1252 caf\xe9 \\'80 ") + QChar(0x65E5) + "}");
    EXPECT_EQ(box.Text(), QString::fromUtf8("caf\u00e9 \u20ac \u65e5"));
    box.setText("one\r\ntwo\rthree\vfour");
    EXPECT_EQ(box.Text(), "one\ntwo\nthree\vfour");
    box.setSelStart(1000);
    EXPECT_EQ(box.SelStart(), box.textLength());
    box.setSelStart(4);
    box.setSelLength(1000);
    EXPECT_EQ(box.SelLength(), box.textLength() - 4);
}

TEST(RichTextBox, MixedSelectionReportsMixed)
{
    RichTextBox box;
    box.setTextRTF("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                   "\\f0\\fs24 plain \\b\\f1\\fs40\\cf1\\highlight1 bold\\par\\qc centre}");
    box.select(0, 5);
    EXPECT_EQ(box.SelFontName(), "Arial");
    EXPECT_EQ(box.SelFontSize(), 12);
    EXPECT_EQ(box.SelBold(), false);
    EXPECT_EQ(box.SelColor(), QColor(Qt::black));
    EXPECT_EQ(box.SelBackColor(), QColor());
    EXPECT_EQ(box.SelAlignment(), RichTextBox::rtfLeft);
    box.select(2, 8);
    EXPECT_EQ(box.SelFontName(), "");
    EXPECT_EQ(box.SelFontSize(), 0);
    EXPECT_EQ(box.SelBold(), std::nullopt);
    EXPECT_EQ(box.SelColor(), std::nullopt);
    EXPECT_EQ(box.SelBackColor(), std::nullopt);
    EXPECT_EQ(box.SelItalic(), false);
    box.select(8, 6);
    EXPECT_EQ(box.SelAlignment(), std::nullopt);
    box.select(6, 11);
    EXPECT_EQ(box.SelBackColor(), QColor(255, 0, 0));
    box.setSelBackColor(QColor());
    EXPECT_EQ(box.SelBackColor(), QColor());
    EXPECT_FALSE(box.TextRTF().contains("\\highlight"));
    box.setSelColor(QColor(0, 0, 255));
    EXPECT_EQ(box.charColor(7), QColor(0, 0, 255));
    EXPECT_EQ(box.charColor(5), QColor(Qt::black));
}

// The editor's font size from the settings or a file never goes beyond what
// can be drawn: 32767 points (a damaged corvane.ini, an RTF \\fs32767) is 1638.
TEST(RichTextBox, FontSizesStopAtTheLargestDrawable)
{
    RichTextBox box;
    box.setTextRTF("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs32767 huge \\fs24 small}");
    box.select(0, 4);
    EXPECT_EQ(box.SelFontSize(), 1638);
    box.select(5, 5);
    EXPECT_EQ(box.SelFontSize(), 12);
    box.setSelFontSize(32767);
    EXPECT_EQ(box.SelFontSize(), 1638);
    box.setSelFontSize(0); // no size: nothing changes
    box.setSelFontSize(std::nan(""));
    EXPECT_EQ(box.SelFontSize(), 1638);
}

TEST(RichTextBox, SelRtfRoundTripsAndFindSelects)
{
    RichTextBox box;
    box.setTextRTF(kScript);
    box.select(4, 11);
    const QString part = box.SelRTF();
    RichTextBox other;
    other.setText("[]");
    other.setSelStart(1);
    other.setSelRTF(part);
    EXPECT_EQ(other.Text(), "[quick brown]");

    EXPECT_EQ(box.Find("LAZY"), box.Text().indexOf("lazy"));
    EXPECT_EQ(box.SelText(), "lazy");
    EXPECT_EQ(box.Find("LAZY", 0, -1, RichTextBox::rtfMatchCase), -1);
    EXPECT_EQ(box.Find("fox", 0, 18), -1) << "must not match past the end";
    EXPECT_EQ(box.Find("the", 0, -1, RichTextBox::rtfWholeWord | RichTextBox::rtfMatchCase),
              box.Text().indexOf("the "));
    EXPECT_EQ(box.Find("he", 0, -1, RichTextBox::rtfWholeWord), -1);
    box.setSelStart(0);
    EXPECT_GT(box.Find("dog", 0, -1, RichTextBox::rtfNoHighlight), 0);
    EXPECT_EQ(box.SelLength(), 0);
}

TEST(RichTextBox, ScrollingByLines)
{
    RichTextBox box;
    QString many;
    for (int i = 0; i < 100; ++i)
        many += QString("line %1\n").arg(i);
    box.setText(many);
    box.resize(300, 200);
    box.show();
    EXPECT_EQ(box.firstVisibleLine(), 0);
    box.lineScroll(10);
    EXPECT_EQ(box.firstVisibleLine(), 10);
    box.lineScroll(-3);
    EXPECT_EQ(box.firstVisibleLine(), 7);
    const QPoint p = box.posFromChar(box.lineIndex(8));
    EXPECT_EQ(box.charFromPos(p + QPoint(1, 2)), box.lineIndex(8));
    box.scrollToLine(1000); // as far as it goes
    EXPECT_GT(box.firstVisibleLine(), 50);
}

// At prompter sizes a match may wrap over two lines that do not both fit
// the view: the operator must see where it starts.
TEST(RichTextBox, FindShowsTheFirstLineOfAWrappedMatch)
{
    RichTextBox box;
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QString("row %1\n").arg(i);
    text += "alpha beta";
    box.setText(text);
    box.select(0, box.textLength());
    box.setSelFontSize(72);
    box.resize(260, 150); // one word a line, and less than two lines high
    box.show();
    box.setSelStart(0);
    const int pos = box.Find("ALPHA BETA");
    ASSERT_EQ(pos, text.indexOf("alpha"));
    ASSERT_GT(box.GetLineFromChar(pos + 9), box.GetLineFromChar(pos)) << "the match must wrap for this test";
    QTextCursor start(box.document());
    start.setPosition(pos);
    const QRect first = box.cursorRect(start);
    EXPECT_GE(first.top(), 0) << "the match's first line is above the view";
    EXPECT_LE(first.bottom(), box.viewport()->height());
    EXPECT_EQ(box.SelText(), "alpha beta");
}

TEST(RichTextBox, FilesAndSignals)
{
    QTemporaryDir dir;
    RichTextBox box;
    int changes = 0;
    QObject::connect(&box, &RichTextBox::Change, [&] { ++changes; });
    box.setTextRTF(kScript);
    EXPECT_GE(changes, 1);
    const QString rtf = box.TextRTF();
    ASSERT_TRUE(box.SaveFile(dir.filePath("a.rtf")));
    ASSERT_TRUE(box.SaveFile(dir.filePath("a.txt"), RichTextBox::rtfText));
    RichTextBox back;
    ASSERT_TRUE(back.LoadFile(dir.filePath("a.rtf")));
    EXPECT_EQ(back.TextRTF(), rtf);
    ASSERT_TRUE(back.LoadFile(dir.filePath("a.txt"), RichTextBox::rtfText));
    QString expect = box.Text();
    expect.replace('\v', '\n');
    EXPECT_EQ(back.Text(), expect);
    EXPECT_FALSE(back.LoadFile(dir.filePath("missing.rtf")));
    EXPECT_EQ(back.Text(), expect) << "a failed load keeps the content";

    QFile f(dir.filePath("old.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("caf\xe9 \x80"); // cp1252
    f.close();
    ASSERT_TRUE(back.LoadFile(f.fileName(), RichTextBox::rtfRTF));
    EXPECT_EQ(back.Text(), QString::fromUtf8("caf\u00e9 \u20ac"));

    int sels = 0;
    QObject::connect(&box, &RichTextBox::SelChange, [&] { ++sels; });
    box.select(3, 2);
    box.select(3, 2);
    EXPECT_EQ(sels, 1);
    box.holdSignals(true);
    box.setText("quiet");
    box.holdSignals(false);
    const int before = changes;
    box.setSelText("x");
    EXPECT_EQ(changes, before + 1);
}

// Positions come from the layout as it stands now: after text goes in above
// a paragraph, or the control gets narrower, its lines are found where they
// then are.
TEST(RichTextBox, PositionsFollowTheLayoutAfterAChange)
{
    RichTextBox box;
    box.resize(300, 200);
    QString para;
    for (int i = 0; i < 200; ++i)
        para += QStringLiteral("word%1 ").arg(i);
    box.setText(QStringLiteral("intro\n") + para);
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        box.lineCount(); // lays the text out
        const QTextBlock b = box.document()->lastBlock();
        const QTextLayout* l = b.layout();
        const QRectF br = box.document()->documentLayout()->blockBoundingRect(b);
        ASSERT_GT(l->lineCount(), 20);
        for (int k = 0; k < l->lineCount(); ++k) {
            const QTextLine line = l->lineAt(k);
            const int pos = b.position() + line.textStart() + 1;
            const QPoint expected(int(std::floor(br.left() + line.cursorToX(pos - b.position()))),
                                  int(std::floor(br.top() + line.y())) - box.verticalScrollBar()->value());
            ASSERT_EQ(box.posFromChar(pos), expected) << "line " << k;
            ASSERT_EQ(box.lineLength(pos), box.lineLength(b.position() + line.textStart())) << "line " << k;
        }
    };
    check("as loaded");
    QTextCursor c(box.document());
    c.insertText(QStringLiteral("a new line above\n"));
    check("after an insertion above");
    box.resize(200, 200);
    check("narrower");
}

// A copy read back from RTF gets the control characters RTF does not carry
// back in place, so every character index names the same character.
TEST(RichTextBox, DroppedCharactersAreRestoredInPlace)
{
    RichTextBox original;
    original.setText(QStringLiteral("Cue\x01 one\x0c\nTwo\tcolumns \x1f\x02words\vand\x7f more"));
    RichTextBox copy;
    copy.setTextRTF(original.TextRTF());
    ASSERT_NE(copy.Text(), original.Text());
    copy.restoreDroppedCharacters(original.Text());
    EXPECT_EQ(copy.Text(), original.Text());
    // Nothing else is added: a copy that already matches stays as it is.
    copy.restoreDroppedCharacters(original.Text());
    EXPECT_EQ(copy.Text(), original.Text());
}

// Whether a text fits is told at the control's width and zoom and on top of
// what it holds, without laying the text out (past the layout's limit that
// would never end); a paste that does not fit stays out. A line in a
// 1,500-point font is about 2,300 pixels high at 96 dpi.
TEST(RichTextBox, TextTallerThanTheLayoutCanHoldIsToldAndStaysOut)
{
    auto tall = [](int lines) {
        auto d = std::make_unique<QTextDocument>();
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Arial")});
        f.setFontPointSize(1500);
        QTextCursor(d.get()).insertText(QStringLiteral("a\n").repeated(lines - 1) + u'a', f);
        return d;
    };
    RichTextBox box;
    box.resize(400, 300);
    struct Case {
        int held, added, zoom;
        bool fits;
    };
    for (const Case& c : {Case{0, 3000, 1, true}, Case{0, 4000, 1, false}, Case{0, 100000, 1, false},
                          Case{0, 3000, 2, false}, Case{2000, 1000, 1, true}, Case{2000, 2000, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.held << " + " << c.added << " lines at zoom " << c.zoom);
        box.setZoom(1, 1);
        box.setText(QString());
        if (c.held > 0)
            QTextCursor(box.document()).insertFragment(QTextDocumentFragment(tall(c.held).get()));
        box.setZoom(c.zoom, 1);
        EXPECT_EQ(box.fitsWithinHeight(*tall(c.added)), c.fits);
    }

    box.setZoom(1, 1);
    box.setText(QStringLiteral("kept"));
    for (const int lines : {4000, 2}) {
        auto* md = new QMimeData;
        md->setData(QStringLiteral("text/rtf"), platform::rtf::write(tall(lines).get()));
        QApplication::clipboard()->setMimeData(md);
        box.paste();
    }
    EXPECT_EQ(box.Text(), QStringLiteral("a\na\nkept")) << "only the short text went in";
}

// The guards stop a text at the layout's real limit and agree on it: lines
// of Courier New cue words in Arial that the old per-font bound placed at
// 7.9 M px lay out at 8.6 M and are refused by both (reached with fewer,
// taller lines at zoom 16 in a box as much wider); a text between the old
// limit of 8,000,000 and the real one goes in.
TEST(RichTextBox, BothGuardsStopATextAtTheLayoutsRealLimit)
{
    auto lines = [](int count, const std::function<void(QTextCursor&)>& line) {
        auto d = std::make_unique<QTextDocument>();
        QTextCursor c(d.get());
        for (int i = 0; i < count; ++i) {
            if (i)
                c.insertBlock();
            line(c);
        }
        return d;
    };
    auto format = [](const char* family, double points) {
        QTextCharFormat f;
        f.setFontFamilies({QString::fromLatin1(family)});
        f.setFontPointSize(points);
        return f;
    };
    const auto cues = lines(27000, [&](QTextCursor& c) {
        c.insertText(QStringLiteral("CUE "), format("Courier New", 12));
        c.insertText(QStringLiteral("and the talent reads on"), format("Arial", 12));
    });
    const auto large = lines(3600, [&](QTextCursor& c) { c.insertText(QStringLiteral("a"), format("Arial", 1500)); });
    struct Case {
        const QTextDocument* text;
        int zoom;
        bool fits;
    };
    for (const Case& c : {Case{cues.get(), 16, false}, Case{large.get(), 1, true}}) {
        SCOPED_TRACE(c.zoom);
        RichTextBox box;
        box.resize(c.zoom > 1 ? 1232 * c.zoom / 4 : 1232, 400);
        box.setZoom(c.zoom, 1);
        EXPECT_EQ(box.fitsWithinHeight(*c.text), c.fits);
        EXPECT_EQ(box.insertWithinHeight([&](QTextCursor& at) { at.insertFragment(QTextDocumentFragment(c.text)); }, 0),
                  c.fits);
        const double height = box.document()->documentLayout()->documentSize().height();
        if (c.fits) {
            EXPECT_GT(height, 8'000'000);
            EXPECT_LT(height, RichTextBox::kMaxTextHeight);
        } else {
            EXPECT_EQ(box.textLength(), 0);
        }
    }
}
