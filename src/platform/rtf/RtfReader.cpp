#include "platform/rtf/RtfReader.h"

#include "platform/rtf/RtfFormat.h"
#include "platform/rtf/RtfTokenizer.h"

#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <vector>

namespace platform::rtf {

namespace {

// cp1252 bytes 0x80..0x9F (0 where the code page leaves a byte undefined:
// those keep their Latin-1 meaning).
// Two rows of sixteen bytes.
// clang-format off
const char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};
// clang-format on

void appendCp1252(QString& out, const QByteArray& bytes)
{
    // Each byte maps to exactly one UTF-16 unit, so the output grows by bytes.size() characters.
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        // Only the 0x80..0x9F range is looked up; every other byte, and a byte whose table entry
        // is 0, becomes the code point of the same value.
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80])
            out.append(QChar(kCp1252High[b - 0x80]));
        else
            out.append(QChar(b));
    }
}

bool validUtf8(const QByteArray& b)
{
    // Checks only the lead-byte pattern, the sequence length and that each following byte is a
    // continuation byte (10xxxxxx).
    int i = 0, n = int(b.size());
    while (i < n) {
        auto c = static_cast<unsigned char>(b[i]);
        // Lead byte classes: below 0x80 is one byte, 110xxxxx starts two, 1110xxxx three and
        // 11110xxx four; a bare continuation byte or 0xF8 and above gives 0, which fails the
        // check.
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // A sequence cut off by the end of the array also fails, e.g. a two-byte lead as the last
        // byte: i + 2 > n.
        if (!len || i + len > n)
            return false;
        for (int k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(b[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

// Decodes bytes in a Windows code page. 1252 and UTF-8 are built in; other
// code pages go through the C library's iconv; what it cannot convert falls
// back to UTF-8 when the bytes are valid UTF-8, else to cp1252.
class Decoder {
public:
    // Handles are opened lazily by handle() and cached, so each code page that opens successfully
    // is closed once here; failed opens are cached as iconv_t(-1) and skipped.
    ~Decoder()
    {
        for (auto& e : handles_)
            if (e.second != iconv_t(-1))
                iconv_close(e.second);
    }
    void decode(int codePage, const QByteArray& bytes, QString& out)
    {
        // Code page 65001 and an unknown code page (0 or below) both go this way; this branch is
        // also the fallback that every failed conversion ends in, through decode(0, ...).
        if (codePage == 65001 || codePage <= 0) {
            if (validUtf8(bytes))
                out.append(QString::fromUtf8(bytes));
            else
                appendCp1252(out, bytes);
            return;
        }
        if (codePage == 1252 || codePage == 2 /* symbol fonts: byte values as they are */) {
            appendCp1252(out, bytes);
            return;
        }
        iconv_t h = handle(codePage);
        if (h != iconv_t(-1)) {
            // Two UTF-16 units per input byte plus a small margin; if the output still runs out,
            // iconv fails and the bytes go to the fallback below.
            std::vector<char16_t> buf(size_t(bytes.size()) * 2 + 4);
            char* in = const_cast<char*>(bytes.constData());
            size_t inLeft = size_t(bytes.size());
            char* o = reinterpret_cast<char*>(buf.data());
            size_t outLeft = buf.size() * sizeof(char16_t);
            // Resets the conversion state before each call, because the handle is cached and
            // reused across calls and a stateful encoding could otherwise carry over a shift from
            // the last text.
            iconv(h, nullptr, nullptr, nullptr, nullptr);
            size_t r = iconv(h, &in, &inLeft, &o, &outLeft);
            // A conversion counts as done only when it reported no error and consumed every input
            // byte; a partial result is thrown away rather than appended.
            if (r != size_t(-1) && inLeft == 0) {
                // The number of UTF-16 units written is the buffer's byte size minus what is left,
                // divided by two.
                auto units = (buf.size() * sizeof(char16_t) - outLeft) / sizeof(char16_t);
                out.append(QString(reinterpret_cast<const QChar*>(buf.data()), qsizetype(units)));
                return;
            }
        }
        // Falls back to UTF-8 when the bytes are valid UTF-8, otherwise to cp1252; nothing is
        // dropped.
        decode(0, bytes, out);
    }

private:
    iconv_t handle(int cp)
    {
        for (auto& e : handles_)
            if (e.first == cp)
                return e.second;
        // iconv names a Windows code page as "CP" followed by its number; 10000 is the only one
        // given another name here.
        QByteArray name = "CP" + QByteArray::number(cp);
        if (cp == 10000)
            name = "MACINTOSH";
        iconv_t h = iconv_open("UTF-16LE", name.constData());
        // The result is cached even when iconv_open failed, so a code page iconv lacks is tried
        // once per Decoder and then goes straight to the fallback.
        handles_.emplace_back(cp, h);
        return h;
    }
    std::vector<std::pair<int, iconv_t>> handles_;
};

// Maps an RTF \fcharset value to a code page for decoding. 0, 1 and any value not listed take the
// document's ANSI code page, and 2 returns 2, which the Decoder treats as bytes read through
// cp1252.
int codePageForCharset(int charset, int ansiCodePage)
{
    switch (charset) {
    case 0:
    case 1: return ansiCodePage;
    case 2: return 2;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return ansiCodePage;
    }
}

// Where a group's text goes: the body, one of the two tables, or nowhere (Skip). A nested group
// inherits its parent's destination through the stack copy.
enum class Dest : std::uint8_t { Text, FontTable, ColorTable, Skip };

// Equality of the whole struct decides both where one run ends and whether charFormat() can reuse
// its cached format, so any field added here takes part in both.
struct CharState {
    int font = -1; // RTF font number; -1: the default font
    // 24 half-points is a 12-point font.
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false, hidden = false;
    int fore = 0;   // colour-table index; 0: auto
    int back = 0;   // colour-table index; 0: none
    int script = 0; // 0: on the base line, 1: superscript, 2: subscript
    int shift = 0;  // half-points raised (above 0) or lowered (below 0)
    bool operator==(const CharState&) const = default;
};

// Spacing and indent values are in twips (sl: line spacing, sb/sa: space before/after, li/ri:
// left/right indent, fi: first-line indent); slmult is 0 or 1.
struct ParaState {
    int align = 0; // 0 left, 1 centre, 2 right, 3 justify
    int sl = 0, slmult = 0, sb = 0, sa = 0, li = 0, ri = 0, fi = 0;
};

struct GroupState {
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct FontEntry {
    QString name;
    int charset = 0;
    // A font whose \cpg is 0 decodes in the code page of its charset instead.
    int codePage = 0; // \cpgN of the entry; 0: the charset's
};

// Groups nested deeper than this are read with the state of the deepest
// tracked group; no state is kept for them.
constexpr int kMaxDepth = 1024;
// Tables larger than this are cut: no real document comes close.
constexpr int kMaxTableEntries = 32768;

// A group whose very first control word is one of these is skipped with everything nested in it.
const char* const kSkipDestinations[] = {"stylesheet",   "info",       "pict",          "object",
                                         "header",       "headerl",    "headerr",       "headerf",
                                         "footer",       "footerl",    "footerr",       "footerf",
                                         "footnote",     "fldinst",    "listtable",     "listoverridetable",
                                         "revtbl",       "rsidtbl",    "pntext",        "pntxta",
                                         "pntxtb",       "xmlnstbl",   "themedata",     "colorschememapping",
                                         "latentstyles", "datastore",  "pgdsctbl",      "filetbl",
                                         "ftnsep",       "ftnsepc",    "ftncn",         "aftnsep",
                                         "aftnsepc",     "aftncn",     "title",         "author",
                                         "operator",     "subject",    "keywords",      "comment",
                                         "doccomm",      "company",    "creatim",       "revtim",
                                         "printim",      "buptim",     "template",      "userprops",
                                         "docvar",       "private",    "shp",           "shpinst",
                                         "nonshppict",   "bkmkstart",  "bkmkend",       "generator",
                                         "listtext",     "annotation", "atnid",         "atnauthor",
                                         "fonttbl_",     "mmathPr",    "nesttableprops"};

// Compares the token against each name in turn; isWord() decides the match.
bool isSkipDestination(const Token& t)
{
    for (const char* name : kSkipDestinations)
        if (isWord(t, name))
            return true;
    return false;
}

// Text is decoded and set a piece of this many bytes or characters at a time.
constexpr qsizetype kTextPiece = 1 << 16;

class Reader {
public:
    // Both the cursor and the options are held by reference, so they must outlive the Reader.
    Reader(QTextCursor& cursor, const ReadOptions& opt) : cur_(cursor), opt_(opt) {}

    void run(const QByteArray& data)
    {
        Tokenizer tok(data);
        // The stack's base entry is the state of the outermost {\rtf group; stack_ is never empty
        // while reading.
        stack_.reserve(64);
        stack_.push_back(GroupState{});
        bool started = false;
        while (!stopped_) {
            Token t = tok.next();
            if (t.kind == Token::End)
                break;
            if (t.kind == Token::GroupStart) {
                // Bytes gathered so far are decoded before the group changes the state, so they
                // use the code page in force when they were read.
                flushBytes();
                skipCount_ = 0;
                if (!started) {
                    started = true;
                    continue; // the outermost group is the stack's base
                }
                // Beyond kMaxDepth groups are only counted; their tokens change the deepest
                // tracked state, and the matching "}" tokens just count down overflow_.
                if (int(stack_.size()) >= kMaxDepth) {
                    ++overflow_;
                } else {
                    stack_.push_back(stack_.back());
                }
                groupFirstToken_ = true;
                continue;
            }
            if (t.kind == Token::GroupEnd) {
                flushBytes();
                skipCount_ = 0;
                groupFirstToken_ = false;
                if (overflow_ > 0) {
                    --overflow_;
                    continue;
                }
                // With only the base entry left, this "}" closes the {\rtf group itself.
                if (stack_.size() <= 1)
                    break; // the document's group closed; anything after it is not RTF
                endGroup();
                continue;
            }
            const bool first = groupFirstToken_;
            groupFirstToken_ = false;
            GroupState& g = stack_.back();
            // A skipped group drops every token other than group starts and ends, which are
            // handled above, and its nested groups inherit Skip.
            if (g.dest == Dest::Skip)
                continue;
            switch (t.kind) {
            case Token::Text: text(t.text, t.length); break;
            case Token::HexChar:
                if (consumeSkip() || !t.hasParam)
                    break;
                // The hex value is stored as a raw byte and decoded later in the current code page
                // together with the bytes around it.
                byte(char(t.param));
                break;
            case Token::ControlSymbol: symbol(*t.text, first); break;
            case Token::ControlWord: word(t, first); break;
            case Token::Binary:
                flushBytes(); // binary data is never text
                break;
            default: break;
            }
        }
        flushBytes();
        flushRun();
    }

    void finishDocument(bool dropFinalPar)
    {
        // The last block gets the final paragraph and character state, since no \par follows it to
        // set them.
        cur_.setBlockFormat(blockFormat(stack_.back().para));
        cur_.setBlockCharFormat(charFormat(stack_.back().ch));
        // A document ending in \par would otherwise end with an empty block; the empty block is
        // removed only if it follows another block. insert() passes false and keeps it.
        if (dropFinalPar && lastWasPar_ && cur_.block().length() == 1 && cur_.block().previous().isValid())
            cur_.deletePreviousChar();
    }

private:
    // ---- text
    bool consumeSkip()
    {
        if (skipCount_ > 0) {
            --skipCount_;
            return true;
        }
        return false;
    }

    void text(const char* s, int n)
    {
        GroupState& g = stack_.back();
        while (skipCount_ > 0 && n > 0) {
            --skipCount_;
            ++s;
            --n;
        }
        if (g.dest == Dest::FontTable) {
            fontText(s, n);
            return;
        }
        if (g.dest == Dest::ColorTable) {
            // In the colour table only ";" counts in plain text: each one ends an entry, and any
            // other characters are ignored.
            for (int i = 0; i < n; ++i)
                if (s[i] == ';')
                    endColor();
            return;
        }
        // A long text between two control words goes in a piece at a time,
        // so that a reading stopped part-way has not decoded all of it.
        while (n > 0 && !stopped_) {
            const int piece = std::min(n, int(kTextPiece));
            for (int i = 0; i < piece; ++i)
                byte(s[i]);
            s += piece;
            n -= piece;
            // Once bytes_ holds a full piece it is decoded, and run_ then reaches the cursor
            // through appendText(); the next piece starts only if goOnText did not stop the
            // reading.
            flushLongText();
        }
    }

    void byte(char b)
    {
        // Bytes from hex escapes and escaped symbols land in the font name when the group is in
        // the font table.
        GroupState& g = stack_.back();
        if (g.dest == Dest::FontTable) {
            fontBytes_.append(b);
            return;
        }
        // Colour-table and skipped groups keep no bytes.
        if (g.dest != Dest::Text)
            return;
        bytes_.append(b);
    }

    int currentCodePage() const
    {
        const CharState& c = stack_.back().ch;
        // A font number that is not in the table, including \deff when no table was read, falls to
        // charset 0 and so to the ANSI code page; a font's \cpg wins over its charset.
        int f = c.font >= 0 ? c.font : deff_;
        auto it = fonts_.constFind(f);
        if (it != fonts_.constEnd() && it->codePage > 0)
            return it->codePage;
        int charset = it == fonts_.constEnd() ? 0 : it->charset;
        return codePageForCharset(charset, ansiCodePage_);
    }

    // Decodes the bytes gathered so far once they are many, up to the last
    // two in the ASCII range: no code page (the double-byte ones neither)
    // continues a character past two such bytes.
    void flushLongText()
    {
        // Below a full piece nothing is split; the bytes wait for the next flushBytes().
        if (bytes_.size() < kTextPiece)
            return;
        qsizetype end = bytes_.size();
        // Walks back until the last two bytes are both ASCII, e.g. "...AB" followed by two high
        // bytes ends at the "B", so a double-byte character at the end is never cut.
        while (end >= 2 && (static_cast<unsigned char>(bytes_[end - 1]) >= 0x80 ||
                            static_cast<unsigned char>(bytes_[end - 2]) >= 0x80))
            --end;
        // No such split point: all bytes stay gathered and are decoded later in one go.
        if (end < 2)
            return;
        // The tail after the split point is kept and decoded with the bytes that follow it.
        const QByteArray rest = bytes_.sliced(end);
        bytes_.truncate(end);
        flushBytes();
        bytes_ = rest;
    }

    void flushBytes()
    {
        if (bytes_.isEmpty())
            return;
        // Pure ASCII decodes the same in every supported code page, so it takes the Latin-1 path
        // and skips the Decoder.
        bool ascii = true;
        for (char c : bytes_)
            if (static_cast<unsigned char>(c) >= 0x80) {
                ascii = false;
                break;
            }
        QString s;
        if (ascii)
            s = QString::fromLatin1(bytes_);
        else
            decoder_.decode(currentCodePage(), bytes_, s);
        bytes_.clear();
        appendText(s);
    }

    void appendText(const QString& s)
    {
        const CharState& c = stack_.back().ch;
        // Hidden (\v) text is dropped here, so it never reaches a run or the document.
        if (c.hidden || s.isEmpty())
            return;
        // A change of character state ends the current run first, so each inserted run has one
        // format.
        if (!(c == runState_) || !haveRun_) {
            flushRun();
            runState_ = c;
            haveRun_ = true;
        }
        run_.append(s);
        // Text since the last \par means a final \par is not trailing; finishDocument() relies on
        // this flag.
        lastWasPar_ = false;
        if (run_.size() >= kTextPiece) {
            // A long run goes in a piece at a time; a surrogate pair is
            // never split between two pieces.
            const QChar last = run_.back();
            // A trailing high surrogate is held back and put at the start of the next piece, so
            // flushRun() sees it with its low half.
            if (last.isHighSurrogate())
                run_.chop(1);
            flushRun();
            if (last.isHighSurrogate())
                run_.append(last);
        }
    }

    void appendChar(char16_t u)
    {
        // Pending bytes go first so the character lands after the text read before it.
        flushBytes();
        appendText(QString(QChar(u)));
    }

    void flushRun()
    {
        if (run_.isEmpty())
            return;
        // Control characters are not text in RTF (the tab has its own word);
        // lone UTF-16 surrogates (a broken \u pair), non-characters (\u-1 is
        // U+FFFF) and the characters the document keeps for its own
        // structure become U+FFFD.
        run_.removeIf([](QChar c) { return c.unicode() < 0x20 && c != u'\t'; });
        for (qsizetype i = 0; i < run_.size(); ++i) {
            QChar c = run_[i];
            const char16_t u = c.unicode();
            // U+2029 and U+FFFC are characters QTextDocument uses for block and object structure,
            // so they cannot come from the RTF as text.
            if (u == 0x2029 || u == 0xFFFC || QChar::isNonCharacter(u)) {
                run_[i] = QChar(0xFFFD);
                continue;
            }
            if (c.isHighSurrogate()) {
                // A valid pair is kept and its low half skipped; a high surrogate without one
                // becomes U+FFFD.
                if (i + 1 < run_.size() && run_[i + 1].isLowSurrogate()) {
                    ++i;
                    continue;
                }
                run_[i] = QChar(0xFFFD);
            } else if (c.isLowSurrogate()) {
                run_[i] = QChar(0xFFFD);
            }
        }
        // A run of control characters only leaves nothing: the paragraph's
        // text does not start in its format.
        if (run_.isEmpty())
            return;
        const QTextCharFormat f = charFormat(runState_);
        cur_.insertText(run_, f);
        if (!paraHasText_) {
            paraFirstFormat_ = f;
            paraHasText_ = true;
        }
        // goOnText sees each inserted run with its format; a false answer stops the tokenizer loop
        // in run() and the text loop in text().
        if (opt_.goOnText && !opt_.goOnText(run_, f))
            stopped_ = true;
        run_.clear();
    }

    QTextCharFormat charFormat(const CharState& c)
    {
        // One-entry cache: a run in the same state as the last one reuses the format without
        // building a new one.
        if (haveFmt_ && c == fmtState_)
            return fmt_;
        QTextCharFormat f;
        int fontNo = c.font >= 0 ? c.font : deff_;
        auto it = fonts_.constFind(fontNo);
        // A font missing from the table or with an empty name takes the name from the options.
        QString name = (it != fonts_.constEnd() && !it->name.isEmpty()) ? it->name : opt_.defaultFontName;
        f.setFontFamilies(QStringList{name});
        // halfPoints is always above 0 once set, since \fs only takes values of 2 and more; the
        // default from the options covers the other case.
        f.setFontPointSize(c.halfPoints > 0 ? c.halfPoints / 2.0 : opt_.defaultPointSize);
        f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(c.italic);
        f.setFontUnderline(c.underline);
        f.setFontStrikeOut(c.strike);
        // Index 0 is never applied: it stands for auto/none. Indices beyond the table and entries
        // without colour values give no colour.
        if (c.fore > 0 && c.fore < int(colors_.size()) && colors_[size_t(c.fore)].isValid())
            f.setForeground(colors_[size_t(c.fore)]);
        if (c.back > 0 && c.back < int(colors_.size()) && colors_[size_t(c.back)].isValid())
            f.setBackground(colors_[size_t(c.back)]);
        if (c.script == 1)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (c.script == 2)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        // A raised or lowered run keeps its size; the offset is a share of
        // the font's height.
        if (c.shift != 0 && c.halfPoints > 0)
            f.setBaselineOffset(c.shift * 100.0 / c.halfPoints);
        fmt_ = f;
        fmtState_ = c;
        haveFmt_ = true;
        return f;
    }

    QTextBlockFormat blockFormat(const ParaState& p) const
    {
        QTextBlockFormat b;
        static const Qt::Alignment aligns[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        // "& 3" keeps the index inside the four-entry table whatever align holds.
        b.setAlignment(aligns[p.align & 3]);
        // With \slmult1, \sl360 becomes 360 * 100 / 240 = 150 percent of single spacing; otherwise
        // a positive \sl is a minimum and a negative one a fixed height.
        applyParagraphSpacing(b, p.sl, p.slmult);
        if (p.sb)
            b.setTopMargin(twipsToPx(p.sb));
        if (p.sa)
            b.setBottomMargin(twipsToPx(p.sa));
        if (p.li)
            b.setLeftMargin(twipsToPx(p.li));
        if (p.ri)
            b.setRightMargin(twipsToPx(p.ri));
        if (p.fi)
            b.setTextIndent(twipsToPx(p.fi));
        return b;
    }

    void paragraph()
    {
        flushBytes();
        flushRun();
        GroupState& g = stack_.back();
        const QTextBlockFormat bf = blockFormat(g.para);
        // The block being ended takes the current paragraph state; the new block starts with the
        // same formats and is updated by the next \par or by finishDocument().
        cur_.setBlockFormat(bf);
        QTextCharFormat cf = charFormat(g.ch);
        cur_.setBlockCharFormat(cf);
        cur_.insertBlock(bf, cf);
        lastWasPar_ = true;
        // goOn is told how the paragraph's text begins, or the current format when the paragraph
        // had no text; false stops the reading.
        if (opt_.goOn && !opt_.goOn(paraHasText_ ? paraFirstFormat_ : cf, bf))
            stopped_ = true;
        paraHasText_ = false;
    }

    // ---- font and colour tables
    void fontText(const char* s, int n)
    {
        for (int i = 0; i < n; ++i) {
            // High bytes wait in fontBytes_ to be decoded in the entry's code page; an ASCII
            // character first flushes them through fontChar(), so the name keeps its order.
            if (static_cast<unsigned char>(s[i]) >= 0x80)
                fontBytes_.append(s[i]);
            else
                fontChar(QChar(static_cast<unsigned char>(s[i])));
        }
    }

    // 8-bit bytes of a font name are text in the code page of that font.
    void flushFontBytes()
    {
        if (fontBytes_.isEmpty())
            return;
        QString s;
        // The entry's \cpg wins over its \fcharset, as for body text.
        const int cp = fontCodePage_ > 0 ? fontCodePage_ : codePageForCharset(fontCharset_, ansiCodePage_);
        decoder_.decode(cp, fontBytes_, s);
        fontBytes_.clear();
        // Names are capped at 256 characters and control characters are dropped, as in fontChar().
        for (QChar c : s)
            if (fontName_.size() < 256 && c.unicode() >= 0x20)
                fontName_.append(c);
    }

    void fontChar(QChar ch)
    {
        flushFontBytes();
        {
            if (ch == u';') {
                // A name before any \f is dropped; once the table has kMaxTableEntries fonts, only
                // existing numbers can be replaced. A repeated number replaces the earlier entry.
                if (fontNo_ >= 0 && (fonts_.size() < kMaxTableEntries || fonts_.contains(fontNo_))) {
                    FontEntry& e = fonts_[fontNo_];
                    e.name = fontName_.trimmed();
                    e.charset = fontCharset_;
                    e.codePage = fontCodePage_;
                }
                fontName_.clear();
                return;
            }
            if (fontName_.size() < 256 && ch.unicode() >= 0x20)
                fontName_.append(ch);
        }
    }

    void endColor()
    {
        // Every ";" adds an entry so indices line up with \cfN; an entry that set no component
        // gets an invalid colour, which charFormat() then skips.
        if (colors_.size() < size_t(kMaxTableEntries))
            colors_.push_back(colorSet_ ? QColor(red_, green_, blue_) : QColor());
        // The components reset so each entry starts from black.
        red_ = green_ = blue_ = 0;
        colorSet_ = false;
    }

    void endGroup()
    {
        flushBytes();
        // A copy, since pop_back() destroys the entry the reference would point to.
        GroupState closing = stack_.back();
        stack_.pop_back();
        if (closing.dest == Dest::FontTable)
            flushFontBytes();
        // Leaving the font table as a whole ends any pending entry and resets fontNo_, so later
        // text outside the table cannot add to it.
        if (closing.dest == Dest::FontTable && stack_.back().dest != Dest::FontTable) {
            // A table of flat entries may end its last one without ";".
            if (!fontName_.isEmpty())
                fontText(";", 1);
            fontNo_ = -1;
        }
        // An entry group inside the table ({\f1 ... name} without ";") is ended when its own group
        // closes.
        if (closing.dest == Dest::FontTable && stack_.back().dest == Dest::FontTable && !fontName_.isEmpty())
            fontText(";", 1);
    }

    // ---- control words
    void symbol(char c, bool /*first*/)
    {
        GroupState& g = stack_.back();
        switch (c) {
        // \* marks the group's destination as optional: every group starting this way is ignored,
        // whatever its name.
        case '*':
            flushBytes();
            g.dest = Dest::Skip;
            return;
        case '\\':
        case '{':
        case '}':
            if (consumeSkip())
                return;
            byte(c);
            return;
        default: break;
        }
        // The remaining symbols produce only body text.
        if (g.dest != Dest::Text)
            return;
        if (consumeSkip())
            return;
        switch (c) {
        case '~': appendChar(0x00A0); break;
        case '_': appendChar(0x2011); break;
        case '-': break; // optional hyphen: not shown
        case '\t': appendChar(u'\t'); break;
        default: break;
        }
    }

    void setDest(Dest d)
    {
        // Text before the switch is inserted in the group's old state.
        flushBytes();
        flushRun();
        stack_.back().dest = d;
    }

    void word(const Token& t, bool first)
    {
        GroupState& g = stack_.back();
        const int p = t.param;
        const bool has = t.hasParam;
        auto is = [&](const char* n) { return isWord(t, n); };

        // Destinations.
        if (is("fonttbl")) {
            // The tables are entered wherever their word appears in the group, not only as its
            // first word; each one starts from a clean entry.
            setDest(Dest::FontTable);
            fontNo_ = -1;
            fontName_.clear();
            fontBytes_.clear();
            return;
        }
        if (is("colortbl")) {
            setDest(Dest::ColorTable);
            red_ = green_ = blue_ = 0;
            colorSet_ = false;
            return;
        }
        // Only the group's first word names its destination; the same word later in the group is
        // read as an ordinary word.
        if (first && isSkipDestination(t)) {
            setDest(Dest::Skip);
            return;
        }
        // A field's result is read as ordinary text; only its instruction (fldinst) is skipped.
        if (is("fldrslt") || is("field"))
            return;

        if (g.dest == Dest::FontTable) {
            if (is("f")) {
                flushFontBytes();
                // A new \f ends the previous entry even when it had no ";".
                if (!fontName_.isEmpty())
                    fontText(";", 1);
                fontNo_ = has ? p : 0;
                fontCharset_ = 0;
                fontCodePage_ = 0;
            } else if (is("fcharset")) {
                fontCharset_ = p;
            } else if (is("cpg")) {
                // A negative \cpg counts as none.
                fontCodePage_ = std::max(0, p);
            } else if (is("u") && has) {
                // Non-ASCII font names.
                const int v = p < 0 ? p + 65536 : p;
                if (v > 0 && v < 65536 && !QChar::isNonCharacter(char32_t(v)))
                    fontChar(QChar(char16_t(v)));
                // The following fallback characters are skipped as in body text.
                skipCount_ = g.uc;
            }
            return;
        }
        if (g.dest == Dest::ColorTable) {
            // Components are clamped to 0..255, so \red300 gives 255.
            int v = std::clamp(p, 0, 255);
            if (is("red")) {
                red_ = v;
                colorSet_ = true;
            } else if (is("green")) {
                green_ = v;
                colorSet_ = true;
            } else if (is("blue")) {
                blue_ = v;
                colorSet_ = true;
            }
            return;
        }
        if (g.dest != Dest::Text)
            return;

        CharState& c = g.ch;
        // A word without a number or with a nonzero one turns a toggle on: \b on, \b0 off.
        const bool on = !has || p != 0;
        if (is("par") || is("row")) {
            if (!consumeSkip())
                paragraph();
            return;
        }
        // Section and page breaks have no layout of their own here and end a paragraph like \par.
        if (is("sect") || is("page")) {
            if (!consumeSkip())
                paragraph();
            return;
        }
        if (is("line")) {
            if (!consumeSkip())
                appendChar(0x2028);
            return;
        }
        // A table cell boundary becomes a tab; table rows end a paragraph above.
        if (is("tab") || is("cell")) {
            if (!consumeSkip())
                appendChar(u'\t');
            return;
        }
        if (is("u")) {
            if (!has)
                return;
            int v = p < 0 ? p + 65536 : p;
            flushBytes();
            if (v > 0 && v < 65536)
                appendText(QString(QChar(char16_t(v))));
            else if (v != 0)
                appendText(QString(QChar(0xFFFD)));
            skipCount_ = g.uc;
            return;
        }
        if (is("uc")) {
            g.uc = std::clamp(has ? p : 1, 0, 16);
            return;
        }
        if (is("emdash")) {
            appendChar(0x2014);
            return;
        }
        if (is("endash")) {
            appendChar(0x2013);
            return;
        }
        if (is("bullet")) {
            appendChar(0x2022);
            return;
        }
        if (is("lquote")) {
            appendChar(0x2018);
            return;
        }
        if (is("rquote")) {
            appendChar(0x2019);
            return;
        }
        if (is("ldblquote")) {
            appendChar(0x201C);
            return;
        }
        if (is("rdblquote")) {
            appendChar(0x201D);
            return;
        }
        if (is("emspace")) {
            appendChar(0x2003);
            return;
        }
        if (is("enspace")) {
            appendChar(0x2002);
            return;
        }

        // Every word below changes character or paragraph state, or is ignored.
        flushBytes(); // the bytes so far belong to the old font (code page)
        if (is("plain")) {
            // \plain resets the character state to its defaults, including the font, which returns
            // to \deff.
            c = CharState{};
            return;
        }
        if (is("f")) {
            c.font = has ? p : 0;
            return;
        }
        if (is("fs")) {
            // Clamped to 2..3276 half-points (1 to 1638 points); \fs0 and negatives keep the
            // current size.
            if (has && p > 0)
                c.halfPoints = std::clamp(p, 2, 3276);
            return;
        }
        if (is("b")) {
            c.bold = on;
            return;
        }
        if (is("i")) {
            c.italic = on;
            return;
        }
        // Every underline style is shown as a plain underline.
        if (is("ul") || is("uld") || is("uldb") || is("ulw") || is("uldash") || is("ulth") || is("ulwave")) {
            c.underline = on;
            return;
        }
        if (is("ulnone")) {
            c.underline = false;
            return;
        }
        if (is("strike") || is("striked")) {
            c.strike = on;
            return;
        }
        if (is("v")) {
            c.hidden = on;
            return;
        }
        if (is("super")) {
            c.script = on ? 1 : 0;
            return;
        }
        if (is("sub")) {
            c.script = on ? 2 : 0;
            return;
        }
        if (is("nosupersub")) {
            c.script = 0;
            return;
        }
        if (is("up") || is("dn")) {
            // Without a number both mean three points.
            const int halfPoints = std::clamp(has ? p : 6, -3276, 3276);
            c.shift = is("up") ? halfPoints : -halfPoints;
            return;
        }
        if (is("cf")) {
            // Negative indices count as 0, i.e. auto.
            c.fore = std::max(0, has ? p : 0);
            return;
        }
        // All three words set the same background index.
        if (is("cb") || is("highlight") || is("chcbpat")) {
            c.back = std::max(0, has ? p : 0);
            return;
        }
        ParaState& para = g.para;
        if (is("pard")) {
            para = ParaState{};
            return;
        }
        if (is("ql")) {
            para.align = 0;
            return;
        }
        if (is("qc")) {
            para.align = 1;
            return;
        }
        if (is("qr")) {
            para.align = 2;
            return;
        }
        if (is("qj")) {
            para.align = 3;
            return;
        }
        if (is("sl")) {
            // A bare \sl resets to single spacing.
            para.sl = has ? std::clamp(p, -31680, 31680) : 0;
            return;
        }
        if (is("slmult")) {
            para.slmult = on ? 1 : 0;
            return;
        }
        if (is("sb")) {
            // Space before and after cannot be negative; indents may be, within ±31680 twips.
            para.sb = std::clamp(p, 0, 31680);
            return;
        }
        if (is("sa")) {
            para.sa = std::clamp(p, 0, 31680);
            return;
        }
        if (is("li")) {
            para.li = std::clamp(p, -31680, 31680);
            return;
        }
        if (is("ri")) {
            para.ri = std::clamp(p, -31680, 31680);
            return;
        }
        if (is("fi")) {
            para.fi = std::clamp(p, -31680, 31680);
            return;
        }
        if (is("deff")) {
            deff_ = p;
            return;
        }
        if (is("ansicpg")) {
            // \ansicpg0 or a negative value keeps the code page in force.
            if (p > 0)
                ansiCodePage_ = p;
            return;
        }
        if (is("pca")) {
            ansiCodePage_ = 850;
            return;
        }
        if (is("pc")) {
            ansiCodePage_ = 437;
            return;
        }
        if (is("mac")) {
            ansiCodePage_ = 10000;
            return;
        }
    }

    QTextCursor& cur_;
    const ReadOptions& opt_;
    // The top entry is the state of the innermost tracked group.
    std::vector<GroupState> stack_;
    // Counts open groups beyond kMaxDepth that have no entry of their own.
    int overflow_ = 0;
    // True from a "{" until the group's first other token, which is the only one that can name a
    // skip destination.
    bool groupFirstToken_ = false;
    int skipCount_ = 0;

    QHash<int, FontEntry> fonts_;
    // The font-table entry being read: its number (-1 until a \f), charset and \cpg.
    int fontNo_ = -1, fontCharset_ = 0, fontCodePage_ = 0;
    QString fontName_;
    QByteArray fontBytes_;
    int deff_ = 0;
    // Used for text in fonts of charset 0 or unknown ones, and for fonts missing from the table.
    int ansiCodePage_ = 1252;
    std::vector<QColor> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorSet_ = false;

    Decoder decoder_;
    // Raw text bytes not yet decoded; decoded in one go so multibyte characters stay whole.
    QByteArray bytes_;
    // Decoded text in runState_ not yet inserted; haveRun_ marks runState_ as set.
    QString run_;
    CharState runState_;
    bool haveRun_ = false;
    // The state and format last built by charFormat(), reused while the state is unchanged.
    CharState fmtState_;
    QTextCharFormat fmt_;
    bool haveFmt_ = false;
    bool lastWasPar_ = false;
    // Set when goOn or goOnText returns false; run() and text() stop at their next check.
    bool stopped_ = false;
    bool paraHasText_ = false; // the paragraph being read, and the format its text starts in
    QTextCharFormat paraFirstFormat_;
};

} // namespace

bool looksLikeRtf(const QByteArray& data) { return startsLikeRtf(data) == 1; }

int startsLikeRtf(QByteArrayView first)
{
    qsizetype i = 0;
    // Only the first kMostBlanksBeforeRtf bytes are scanned for leading blanks.
    const qsizetype window = std::min(first.size(), kMostBlanksBeforeRtf);
    while (i < window && (first[i] == ' ' || first[i] == '\r' || first[i] == '\n' || first[i] == '\t'))
        ++i;
    // A whole window of blanks means no RTF; blanks that end the data before the window gives -1
    // below instead.
    if (i == kMostBlanksBeforeRtf)
        return 0;
    // Too few bytes after the blanks to tell yet: -1.
    if (first.size() - i < 5)
        return -1;
    return first.sliced(i, 5) == QByteArrayView("{\\rtf") ? 1 : 0;
}

bool read(const QByteArray& rtf, QTextDocument* doc, const ReadOptions& opt)
{
    const bool undo = doc->isUndoRedoEnabled();
    // Undo is off while filling, so the whole read leaves no undo history; the previous setting is
    // restored at the end.
    doc->setUndoRedoEnabled(false);
    doc->clear();
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // Only data starting with "{\rtf" after a few blanks is parsed; read() returns false for
    // anything else.
    bool ok = looksLikeRtf(rtf);
    if (ok) {
        Reader r(cursor, opt);
        r.run(rtf);
        r.finishDocument(true);
    } else {
        // Not RTF: kept as text (UTF-8 when valid, else cp1252) so nothing is lost.
        QString text;
        Decoder().decode(0, rtf, text);
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(undo);
    return ok;
}

QByteArray rtfBytes(const QString& rtf)
{
    // RTF is 7-bit; a string holding raw 8-bit bytes (read as Latin-1) gives
    // them back unchanged, and characters beyond that become \uN escapes.
    QByteArray out;
    // Each character below U+0100 becomes one byte, so the size of rtf is the least the output
    // takes.
    out.reserve(rtf.size());
    for (QChar c : rtf) {
        const char16_t u = c.unicode();
        if (u < 0x100) {
            out += char(u);
        } else {
            out += "\\u" + QByteArray::number(u > 32767 ? int(u) - 65536 : int(u)) + '?';
        }
    }
    return out;
}

// The string is turned back into bytes first, so \'hh escapes and raw bytes are decoded as in a
// file.
bool read(const QString& rtf, QTextDocument* doc, const ReadOptions& opt) { return read(rtfBytes(rtf), doc, opt); }

bool insert(const QByteArray& rtf, QTextCursor& cursor, const ReadOptions& opt)
{
    // Non-RTF data is inserted at the cursor as text in the cursor's current format.
    if (!looksLikeRtf(rtf)) {
        QString text;
        Decoder().decode(0, rtf, text);
        cursor.insertText(text);
        return false;
    }
    // Reading into a scratch document keeps the target's own blocks and formats untouched until
    // the result is pasted at the cursor as one fragment.
    QTextDocument tmp;
    tmp.setUndoRedoEnabled(false);
    {
        QTextCursor c(&tmp);
        c.beginEditBlock();
        Reader r(c, opt);
        r.run(rtf);
        // The trailing empty block is kept here, so a pasted document ending in \par also ends
        // with a paragraph break.
        r.finishDocument(false);
        c.endEditBlock();
    }
    cursor.insertFragment(QTextDocumentFragment(&tmp));
    return true;
}

} // namespace platform::rtf
