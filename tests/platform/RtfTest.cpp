/*
 * Checks the RTF reader, writer and tokenizer against stored fixtures and small inline documents.
 * Most tests read bytes into a QTextDocument with rtf::read and look at its raw text and at the
 * character or block format of a piece of text. They then write the document with rtf::write and
 * require that a second read and write gives the same bytes. The helpers load fixtures from the
 * test data folder, turn paragraph separators into newlines and look up formats at the first
 * occurrence of a string, so each piece looked up must first occur where the test means it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include "TestSupport.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfTokenizer.h"
#include "platform/rtf/RtfWriter.h"

namespace rtf = platform::rtf;

namespace {

QByteArray fixture(const QString& name)
{
    // If the fixture is missing, EXPECT_TRUE fails but an empty array is still returned, so the
    // caller carries on and fails on its own checks.
    QFile f(testsupport::dataPath("rtf/" + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Only paragraph separators become newlines; a soft break read from \line stays U+2028, which is
// how the word-like expectation tells the two apart.
QString plain(const QTextDocument& d) { return d.toRawText().replace(QChar::ParagraphSeparator, u'\n'); }

// Format of the first character of the first occurrence of `text`.
QTextCharFormat formatAt(const QTextDocument& d, const QString& text)
{
    int pos = d.toRawText().indexOf(text);
    EXPECT_GE(pos, 0) << text.toStdString();
    // QTextCursor needs a non-const document; the cursor here only reads.
    QTextCursor c(const_cast<QTextDocument*>(&d));
    // A cursor's charFormat is that of the character before it, hence pos + 1 to get the first
    // character of the piece.
    c.setPosition(pos + 1);
    return c.charFormat();
}

Qt::Alignment alignmentAt(const QTextDocument& d, const QString& text)
{
    // The block that holds the first occurrence decides; the horizontal mask drops any vertical
    // bits so the result can equal AlignLeft, AlignHCenter and the rest.
    return d.findBlock(d.toRawText().indexOf(text)).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}

// Tests compare the output of two passes rather than the fixture itself, because the writer emits
// its own form of the document.
QByteArray roundTrip(const QByteArray& in)
{
    QTextDocument d;
    rtf::read(in, &d);
    return rtf::write(&d);
}

} // namespace

TEST(Rtf, EveryFixtureRoundTripsByteForByte)
{
    for (const char* name : {"lo-formats.rtf", "lo-plain.rtf", "lo-raised.rtf", "wordpad.rtf", "word-like.rtf"}) {
        // The first pass turns the fixture into the writer's form; a second pass over that must
        // give identical bytes, and both must read as the same plain text as the fixture.
        const QByteArray once = roundTrip(fixture(name));
        EXPECT_EQ(roundTrip(once), once) << name;
        QTextDocument a, b;
        rtf::read(fixture(name), &a);
        rtf::read(once, &b);
        EXPECT_EQ(plain(a), plain(b)) << name;
    }
}

TEST(Rtf, ReadsLibreOfficeFormats)
{
    QTextDocument d;
    ASSERT_TRUE(rtf::read(fixture("lo-formats.rtf"), &d));
    const QString text = plain(d);
    EXPECT_TRUE(text.startsWith("Plain Arial twelve, bold and italic and underlined and struck.\n"));
    EXPECT_TRUE(text.contains(
        QString::fromUtf8("caf\u00e9, na\u00efve, Stra\u00dfe, \u20ac 5, \u201cquotes\u201d, \u65e5\u672c")));
    EXPECT_TRUE(text.contains("Braces {like} these and a backslash \\ and \\fs20 typed."));
    EXPECT_FALSE(text.contains("Normal")) << "style sheet text leaked";
    EXPECT_FALSE(text.contains("Liberation")) << "font table text leaked";
    EXPECT_EQ(d.blockCount(), 8) << "the final \\par must not add an empty paragraph";

    QTextCharFormat f = formatAt(d, "Plain");
    // value(0) yields an empty string instead of failing when no family was set.
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Arial");
    EXPECT_EQ(f.fontPointSize(), 12);
    EXPECT_GT(formatAt(d, "bold").fontWeight(), QFont::Normal);
    EXPECT_TRUE(formatAt(d, "italic").fontItalic());
    EXPECT_TRUE(formatAt(d, "underlined").fontUnderline());
    EXPECT_TRUE(formatAt(d, "struck").fontStrikeOut());
    EXPECT_FALSE(formatAt(d, "Plain").fontItalic());

    f = formatAt(d, "Centred red");
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Times New Roman");
    EXPECT_EQ(f.fontPointSize(), 20);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(alignmentAt(d, "Centred red"), Qt::AlignHCenter);

    f = formatAt(d, "Right blue");
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Courier New");
    EXPECT_EQ(f.fontPointSize(), 9);
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 255));
    EXPECT_EQ(f.background().color(), QColor(255, 255, 0));
    EXPECT_EQ(alignmentAt(d, "Right blue"), Qt::AlignRight);

    EXPECT_EQ(formatAt(d, "Justified").foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(alignmentAt(d, "Justified"), Qt::AlignJustify);
    EXPECT_EQ(alignmentAt(d, "Plain"), Qt::AlignLeft);
}

TEST(Rtf, ReadsWordProcessorStyles)
{
    QTextDocument d;
    ASSERT_TRUE(rtf::read(fixture("wordpad.rtf"), &d));
    EXPECT_EQ(plain(d), QString::fromUtf8("Hello bold and italic.\nCentred red\nBlue on yellow\ncaf\u00e9 \u20ac"));
    EXPECT_EQ(formatAt(d, "Hello").fontPointSize(), 11);
    EXPECT_EQ(formatAt(d, "Blue").background().color(), QColor(255, 255, 0));
    EXPECT_EQ(formatAt(d, "Blue").fontFamilies().toStringList().value(0), "Times New Roman");

    // The same document is reused, so read must replace the earlier content; otherwise the plain
    // text would still begin with the wordpad text.
    ASSERT_TRUE(rtf::read(fixture("word-like.rtf"), &d));
    // cp1251 bytes through the font's charset; the field result, not its
    // instruction; \line as a soft break; \uc2 skips two fallback bytes.
    EXPECT_EQ(plain(d), QString::fromUtf8("\u041f\u0440\u0438\u0432\u0435\u0442\nlink text\u2028next\ttab\n"
                                          "two\u20ac fallback\nback none"));
    EXPECT_EQ(formatAt(d, "back none").background().color(), QColor(0, 255, 0));
    // The highlight covers only "back": the following word must carry no background brush at all,
    // not merely a reset colour.
    EXPECT_FALSE(formatAt(d, "none").hasProperty(QTextFormat::BackgroundBrush));
    EXPECT_EQ(formatAt(d, "link").fontFamilies().toStringList().value(0), "Arial");
}

// Font names and 8-bit text are in the code page of their font: its
// \fcharset, or its own \cpg.
TEST(Rtf, FontNamesAndTextInTheFontsCodePage)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString font, text;
    };
    // Each case decodes to the expected name or text only through the code page chosen by
    // \fcharset or \cpg, so reading through any other page would fail the comparison.
    const Case cases[] = {
        {"cyrillic name", "{\\rtf1{\\fonttbl{\\f0\\fcharset204 \\'c0rial;}}\\f0 x}", QString::fromUtf8("\u0410rial"),
         "x"},
        {"double-byte name", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 \\'82\\'6c\\'82\\'72 Gothic;}}\\f0 x}",
         QString::fromUtf8("\uFF2D\uFF33 Gothic"), "x"},
        {"cpg of the font", "{\\rtf1{\\fonttbl{\\f0\\cpg1251 Arial;}}\\f0 \\'cf}", "Arial",
         QString::fromUtf8("\u041F")},
    };
    for (const Case& c : cases) {
        QTextDocument d;
        rtf::read(c.rtf, &d);
        EXPECT_EQ(plain(d), c.text) << c.name;
        // The font is looked up at the text, which checks both the decoded name in the table and
        // that \f0 selects that entry.
        EXPECT_EQ(formatAt(d, c.text).fontFamilies().toStringList().value(0), c.font) << c.name;
    }
}

TEST(Rtf, WriterEscapesAndNumbersFromZero)
{
    QTextDocument d;
    QTextCursor c(&d);
    QTextCharFormat f;
    f.setFontFamilies({"Courier New"});
    f.setFontPointSize(15);
    f.setForeground(QColor(1, 2, 3));
    f.setBackground(QColor(4, 5, 6));
    // Backslash, braces, a Latin-1 letter, a character outside the BMP and a tab each take a
    // different escaping path in the writer.
    c.insertText(QString::fromUtf8("\\fs20 {x} caf\u00e9 \U0001F600\t"), f);
    const QByteArray out = rtf::write(&d);
    EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"));
    EXPECT_TRUE(out.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Courier New;}}"));
    EXPECT_TRUE(out.contains("{\\colortbl ;\\red1\\green2\\blue3;\\red4\\green5\\blue6;}"));
    EXPECT_TRUE(out.contains("\\plain\\f0\\fs30\\cf1\\highlight2 \\\\fs20 \\{x\\} caf\\u233?"));
    // The emoji goes out as its UTF-16 surrogates in signed 16-bit form: 0xD83D is 55357, minus
    // 65536 gives -10179; 0xDE00 likewise gives -8704.
    EXPECT_TRUE(out.contains("\\u-10179?\\u-8704?\\tab "));
    // The literal "\fs20" is text, never a size.
    QTextDocument back;
    rtf::read(out, &back);
    EXPECT_EQ(plain(back), plain(d));
    EXPECT_EQ(formatAt(back, "fs20").fontPointSize(), 15);
    // The reread document must write the very same bytes, so the escapes are stable.
    EXPECT_EQ(rtf::write(&back), out);
}

TEST(Rtf, RangeWriteAndInsertKeepParagraphs)
{
    QTextDocument d;
    rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 one\\par\\qc\\b two\\par three}"), &d);
    ASSERT_EQ(plain(d), "one\ntwo\nthree");
    // "ne\ntw": the range takes the first paragraph mark with it.
    const QByteArray part = rtf::write(&d, 1, 5);
    QTextDocument target;
    rtf::read(QByteArray("{\\rtf1 AB}"), &target);
    QTextCursor c(&target);
    c.setPosition(1);
    // Inserting at position 1 of "AB" splits that paragraph: the fragment's paragraph mark ends
    // the first one after "ne", and "B" follows "tw" in the next.
    rtf::insert(part, c);
    EXPECT_EQ(plain(target), "Ane\ntwB");
    // \b was set at the start of the second paragraph, so the inserted "tw" keeps bold.
    EXPECT_GT(formatAt(target, "tw").fontWeight(), QFont::Normal);
}

TEST(Rtf, EmptyParagraphsKeepTheirSize)
{
    QTextDocument d;
    // As with the LibreOffice fixture, the final \par adds no paragraph, so "b\par\par" leaves one
    // empty last paragraph, which gives the trailing newline.
    rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 a\\par\\fs72\\par b\\par\\par}"), &d);
    EXPECT_EQ(plain(d), "a\n\nb\n");
    // An empty paragraph has no characters, so its size lives in the block's char format: \fs72
    // half-points is 36 points.
    EXPECT_EQ(d.findBlockByNumber(1).charFormat().fontPointSize(), 36);
    const QByteArray w = rtf::write(&d);
    EXPECT_EQ(roundTrip(w), w);
}

TEST(Rtf, MalformedInputNeverCrashesOrHangs)
{
    QByteArray deep = "{\\rtf1 ";
    // 100000 nested groups check that depth neither exhausts the stack nor loses text; "after"
    // still sits in the outer group once they close.
    deep += QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "after}";
    QByteArray fonts = "{\\rtf1{\\fonttbl";
    // Font numbers go up in sevens, so the last of 10000 is 9999 × 7 = 69993, named F9999, and the
    // body selects it.
    for (int i = 0; i < 10000; ++i)
        fonts += "{\\f" + QByteArray::number(i * 7) + " F" + QByteArray::number(i) + ";}";
    fonts += "}\\f69993 last}";
    struct Case {
        const char* name;
        QByteArray data;
        QString expect;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"not rtf", "hello {world}", "hello {world}"},
        {"truncated word", "{\\rtf1 ab\\", "ab"},
        {"truncated hex", "{\\rtf1 ab\\'4", "ab"},
        {"bad hex", "{\\rtf1 a\\'zzb}", "azzb"},
        {"unbalanced open", "{\\rtf1 {{{ab", "ab"},
        {"unbalanced close", "{\\rtf1 ab}}}}cd", "ab"},
        {"huge bin", "{\\rtf1 a\\bin2147483647 zzz}", "a"},
        {"negative bin", "{\\rtf1 a\\bin-5 b}", "ab"},
        {"bad unicode", "{\\rtf1 \\u99999999?\\u-99999?\\u0?x}", QString(QChar(0xFFFD)) + QChar(0xFFFD) + "x"},
        {"lone surrogate", "{\\rtf1 \\u-10179?x}", QString(QChar(0xFFFD)) + "x"},
        {"non-characters", "{\\rtf1 \\u-1?\\u65535?\\u-2?\\u64976?x}", QString(4, QChar(0xFFFD)) + "x"},
        {"huge param", "{\\rtf1 \\fs99999999999999999999 \\f-99999999999 x}", "x"},
        {"huge uc", "{\\rtf1 \\uc2147483647\\u65?abc}", "A"},
        {"colour table garbage", "{\\rtf1{\\colortbl\\red999;;;\\green-5}\\cf99999\\highlight2 x}", "x"},
        {"deep nesting", deep, "xafter"},
        {"many fonts", fonts, "last"},
    };
    for (const Case& c : cases) {
        QTextDocument d;
        rtf::read(c.data, &d);
        EXPECT_EQ(plain(d), c.expect) << c.name;
        const QByteArray w = rtf::write(&d);
        // Whatever was read, the writer's output must survive another pass unchanged.
        EXPECT_EQ(roundTrip(w), w) << c.name;
    }
    QTextDocument d;
    rtf::read(fonts, &d);
    EXPECT_EQ(formatAt(d, "last").fontFamilies().toStringList().value(0), "F9999");
    QTextDocument named;
    rtf::read(QByteArray("{\\rtf1{\\fonttbl{\\f0 A\\u-1?B;}}\\f0 x}"), &named);
    EXPECT_EQ(formatAt(named, "x").fontFamilies().toStringList().value(0), "AB") << "no U+FFFF in a font name";
}

TEST(Rtf, TokenizerHandsBackEveryKind)
{
    // After \bin3 and its space delimiter, the three bytes "{}\" are taken raw as one Binary
    // token, so the "x" after them is Text rather than a control word, and only the last brace
    // ends a group; the space after \fs-20 is a delimiter and yields no Text token.
    const QByteArray in = "{\\b0\\fs-20 \\'e9\\~text\\bin3 {}\\x}";
    rtf::Tokenizer t(in);
    std::vector<rtf::Token::Kind> kinds;
    for (rtf::Token k = t.next(); k.kind != rtf::Token::End; k = t.next())
        kinds.push_back(k.kind);
    using K = rtf::Token;
    const std::vector<rtf::Token::Kind> want = {K::GroupStart, K::ControlWord,   K::ControlWord,
                                                K::HexChar,    K::ControlSymbol, K::Text,
                                                K::Binary,     K::Text,          K::GroupEnd};
    EXPECT_EQ(kinds, want);
    rtf::Tokenizer t2(in);
    t2.next();
    rtf::Token w = t2.next();
    // \b0 carries an explicit zero parameter, and hasParam tells it apart from a bare \b.
    EXPECT_TRUE(rtf::isWord(w, "b"));
    EXPECT_TRUE(w.hasParam);
    EXPECT_EQ(w.param, 0);
    w = t2.next();
    EXPECT_EQ(w.param, -20);
    // A hex character's param is its byte value.
    EXPECT_EQ(t2.next().param, 0xe9);
}

// Raised and lowered text as word processors write it: superscript and
// subscript, and runs moved up or down by half-points (a share of the font's
// size here), each ending with its group, \nosupersub, \up0 or \plain.
// Written out again, it reads back the same.
TEST(Rtf, RaisedAndLoweredTextIsReadAndWritten)
{
    // Same lookup as formatAt but by position, again taking the character before the cursor.
    auto at = [](const QTextDocument& d, int pos) {
        QTextCursor c(const_cast<QTextDocument*>(&d));
        c.setPosition(pos + 1);
        return c.charFormat();
    };
    const auto normal = QTextCharFormat::AlignNormal, super = QTextCharFormat::AlignSuperScript,
               sub = QTextCharFormat::AlignSubScript;

    QTextDocument d;
    ASSERT_TRUE(rtf::read(fixture("lo-raised.rtf"), &d));
    const QString text = plain(d);
    ASSERT_EQ(text, QStringLiteral("E=mc2 and H2O\nbase up base down end"));
    struct Expect {
        const char* piece;
        QTextCharFormat::VerticalAlignment align;
        double offset;
    };
    // LibreOffice writes \up8 and \dn8 on twelve-point text.
    const Expect written[] = {{"mc", normal, 0},     {"2 and", super, 0},
                              {" and H", normal, 0}, {"2O", sub, 0},
                              {"O", normal, 0},      {"up", normal, 8 * 100.0 / 24},
                              {" base ", normal, 0}, {"down", normal, -8 * 100.0 / 24},
                              {" end", normal, 0}};
    QTextDocument again;
    ASSERT_TRUE(rtf::read(rtf::write(&d), &again));
    ASSERT_EQ(plain(again), text);
    for (const Expect& e : written) {
        SCOPED_TRACE(e.piece);
        const int pos = text.indexOf(QLatin1String(e.piece));
        ASSERT_GE(pos, 0);
        // The document read from the fixture and the one read back after writing must agree, so
        // writing keeps sub- and superscript and the offsets.
        for (const QTextDocument* doc : {&d, &again}) {
            EXPECT_EQ(at(*doc, pos).verticalAlignment(), e.align);
            EXPECT_NEAR(at(*doc, pos).baselineOffset(), e.offset, 1e-9);
        }
    }

    // "b" is moved, "c" is back on the base line.
    struct Case {
        const char* rtf;
        QTextCharFormat::VerticalAlignment align;
        double offset;
    };
    const Case cases[] = {
        {"{\\rtf1 a{\\super b}c}", super, 0},
        {"{\\rtf1 a\\sub b\\nosupersub c}", sub, 0},
        {"{\\rtf1 a\\super b\\super0 c}", super, 0},
        {"{\\rtf1\\fs20 a\\up b\\up0 c}", normal, 6 * 100.0 / 20},
        {"{\\rtf1 a\\dn4 b\\plain c}", normal, -4 * 100.0 / 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rtf);
        // The same document is reused, so each read must replace its content.
        ASSERT_TRUE(rtf::read(QByteArray(c.rtf), &d));
        ASSERT_EQ(d.toPlainText(), QStringLiteral("abc"));
        EXPECT_EQ(at(d, 0).verticalAlignment(), normal);
        EXPECT_EQ(at(d, 1).verticalAlignment(), c.align);
        EXPECT_NEAR(at(d, 1).baselineOffset(), c.offset, 1e-9);
        EXPECT_EQ(at(d, 2).verticalAlignment(), normal);
        // An exact compare: the offset must return to zero, not just near it.
        EXPECT_EQ(at(d, 2).baselineOffset(), 0);
    }
}
