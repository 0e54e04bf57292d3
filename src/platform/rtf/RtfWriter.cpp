/*
 * Turns a range of a QTextDocument into RTF bytes. Writer::run makes two passes over the same
 * fragments. The first pass calls attrs only so that every font and colour gets a table index in
 * order of first use. The second pass writes each paragraph as \pard plus its paragraph
 * properties, then its runs, restating the run properties whenever they change, then \par. The
 * header with the font and colour tables is built last and put in front of the body, because the
 * body's \fN and \cfN indices come from those tables. A fresh Writer is made for each call, so the
 * tables never carry over between calls.
 */
#include "platform/rtf/RtfWriter.h"

#include "platform/rtf/RtfFormat.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform::rtf {

namespace {

// Character attributes reduced to what RTF writes. font indexes fontList_; fore and back index the
// colour table, where 0 means no colour. The default of 24 half-points is 12 pt. Comparing with ==
// decides whether a run must restate its properties.
struct RunAttrs {
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int fore = 0, back = 0;
    int script = 0; // 0: on the base line, 1: superscript, 2: subscript
    int shift = 0;  // half-points raised (above 0) or lowered (below 0)
    bool operator==(const RunAttrs&) const = default;
};

// Holds the font and colour tables that attrs fills and run reads back when writing the header.
class Writer {
public:
    explicit Writer(const QTextDocument* doc) : doc_(doc)
    {
        defaultFamily_ = doc->defaultFont().family();
        double pt = doc->defaultFont().pointSizeF();
        defaultPoints_ = pt > 0 ? pt : 12.0;
    }

    QByteArray run(int start, int length)
    {
        const int docEnd = doc_->characterCount(); // includes the final paragraph mark
        start = std::clamp(start, 0, docEnd);
        // A negative length gives an empty range, since the end is clamped to no less than start;
        // for example start 5 and length -3 give end 5.
        const int end = std::clamp(start + std::max(0, length), start, docEnd);

        // Pass 1: fonts and colours in order of first use.
        forEachPiece(start, end, [&](const QTextCharFormat& f) { attrs(f); });
        // The header writes \deff0, so the font table needs at least one entry even when the range
        // is empty.
        if (fonts_.isEmpty())
            fontIndex(defaultFamily_);

        QByteArray body;
        body.reserve((end - start) * 2 + 256);

        QTextBlock block = doc_->findBlock(start);
        while (block.isValid() && block.position() < end) {
            const int bStart = block.position();
            // For example, a block at position 10 with length 6 has its mark at 15.
            const int bEnd = bStart + block.length() - 1; // position of the paragraph mark
            body += "\\pard";
            paraProps(body, block.blockFormat());
            bool wroteRun = false;
            // wroteRun makes the first run of each paragraph always write its properties, whatever
            // last holds.
            RunAttrs last;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QTextFragment frag = it.fragment();
                int fs = std::max(frag.position(), start);
                int fe = std::min(frag.position() + frag.length(), end);
                if (fe <= fs)
                    continue;
                // The fragment is clipped to the range; for example, a fragment at 8 with length
                // 10 in the range 12..20 gives fs 12, fe 18 and text mid(4, 6).
                QString text = frag.text().mid(fs - frag.position(), fe - fs);
                const RunAttrs a = attrs(frag.charFormat());
                // runProps starts with \plain, so each change restates every attribute rather than
                // only the ones that differ.
                if (!wroteRun || !(a == last))
                    runProps(body, a);
                last = a;
                escape(body, text);
                wroteRun = true;
            }
            // \par is written only when the paragraph mark lies inside the range, so a range
            // ending mid-paragraph has no trailing \par.
            if (bEnd >= start && bEnd < end) {
                // A paragraph with no text in range still writes its block character format, so an
                // empty line keeps its size.
                if (!wroteRun)
                    runProps(body, attrs(block.charFormat())); // an empty line keeps its size
                body += "\\par\n";
            }
            block = block.next();
        }

        QByteArray out;
        out.reserve(body.size() + 512);
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (int i = 0; i < fontList_.size(); ++i) {
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 ";
            escapeFontName(out, fontList_[i]);
            out += ";}";
        }
        // The leading ';' is colour 0, the automatic colour, which is why colorIndex numbers
        // colours from 1.
        out += "}\n{\\colortbl ;";
        for (QRgb c : colorList_) {
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue" +
                   QByteArray::number(qBlue(c)) + ';';
        }
        out += "}\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Visits the same fragments, and the same block formats for empty paragraphs, that run's
    // second pass formats, so both passes see the same attributes.
    template <class F> void forEachPiece(int start, int end, F f)
    {
        QTextBlock block = doc_->findBlock(start);
        while (block.isValid() && block.position() < end) {
            bool any = false;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                QTextFragment frag = it.fragment();
                if (frag.position() + frag.length() <= start || frag.position() >= end)
                    continue;
                f(frag.charFormat());
                any = true;
            }
            const int bEnd = block.position() + block.length() - 1;
            if (!any && bEnd >= start && bEnd < end)
                f(block.charFormat());
            block = block.next();
        }
    }

    // Font names as the reader gives them back: no ";", no control
    // characters, no surrounding blanks, never empty.
    QString cleanFontName(const QString& family) const
    {
        QString n = family;
        n.removeIf([](QChar c) { return c == u';' || c.unicode() < 0x20; });
        n = n.trimmed();
        // The recursion ends because the second call is made with defaultFamily_ itself; if that
        // also cleans to nothing, "Arial" is used.
        if (n.isEmpty() && family != defaultFamily_)
            return cleanFontName(defaultFamily_);
        return n.isEmpty() ? QStringLiteral("Arial") : n;
    }

    // Unlike escape, this writes no \tab, \line or \~, since a font name is plain text ending at
    // ';'.
    static void escapeFontName(QByteArray& out, const QString& s)
    {
        for (QChar qc : s) {
            const char16_t c = qc.unicode();
            if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(c);
            } else if (c >= 0x20 && c < 0x7F) {
                out += char(c);
            } else {
                num(out, "\\u", c > 32767 ? int(c) - 65536 : int(c));
                out += '?';
            }
        }
    }

    // Keyed by the cleaned name, so families that clean to the same name share one table entry.
    int fontIndex(const QString& rawFamily)
    {
        const QString family = cleanFontName(rawFamily);
        auto it = fonts_.constFind(family);
        if (it != fonts_.constEnd())
            return *it;
        int i = int(fontList_.size());
        fonts_.insert(family, i);
        fontList_.append(family);
        return i;
    }

    int colorIndex(const QColor& c)
    {
        // Alpha is masked off, so colours that differ only in alpha share one index.
        QRgb v = c.rgb() & 0xFFFFFF;
        auto it = colors_.constFind(v);
        if (it != colors_.constEnd())
            return *it;
        colorList_.push_back(v);
        int i = int(colorList_.size()); // 0 is "auto"
        colors_.insert(v, i);
        return i;
    }

    RunAttrs attrs(const QTextCharFormat& f)
    {
        RunAttrs a;
        QString family;
        // The family comes from the first entry of fontFamilies, then from the FontFamily
        // property, then from the document's default.
        const QStringList fams = f.fontFamilies().toStringList();
        if (!fams.isEmpty() && !fams.first().isEmpty())
            family = fams.first();
        else if (!f.stringProperty(QTextFormat::FontFamily).isEmpty())
            family = f.stringProperty(QTextFormat::FontFamily);
        else
            family = defaultFamily_;
        a.font = fontIndex(family);
        double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : defaultPoints_;
        if (pt <= 0)
            pt = defaultPoints_;
        // For example, 10.5 pt gives 21 half-points; the result is clamped to 2..3276.
        a.halfPoints = std::clamp(int(std::lround(pt * 2)), 2, 3276);
        // Bold is written only when a weight is set explicitly and is heavier than Medium, so
        // DemiBold and above count as bold.
        a.bold = f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() > QFont::Medium;
        a.italic = f.fontItalic();
        a.underline = f.fontUnderline();
        a.strike = f.fontStrikeOut();
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            a.script = 1;
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            a.script = 2;
        // The offset is a share of the font's size; RTF counts half-points.
        a.shift = std::clamp(int(std::lround(f.baselineOffset() * a.halfPoints / 100.0)), -3276, 3276);
        // A brush with no style gives no \cf or \highlight, leaving the reader's default.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            a.fore = colorIndex(f.foreground().color());
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            a.back = colorIndex(f.background().color());
        return a;
    }

    static void num(QByteArray& out, const char* word, int v)
    {
        out += word;
        out += QByteArray::number(v);
    }

    static void runProps(QByteArray& out, const RunAttrs& a)
    {
        out += "\\plain";
        num(out, "\\f", a.font);
        num(out, "\\fs", a.halfPoints);
        if (a.bold)
            out += "\\b";
        if (a.italic)
            out += "\\i";
        if (a.underline)
            out += "\\ul";
        if (a.strike)
            out += "\\strike";
        if (a.script)
            out += a.script == 1 ? "\\super" : "\\sub";
        if (a.shift)
            num(out, a.shift > 0 ? "\\up" : "\\dn", std::abs(a.shift));
        if (a.fore)
            num(out, "\\cf", a.fore);
        if (a.back)
            num(out, "\\highlight", a.back);
        // The space ends the last control word, so text that starts with a letter or digit is not
        // read as part of it.
        out += ' ';
    }

    static void paraProps(QByteArray& out, const QTextBlockFormat& b)
    {
        const Qt::Alignment al = b.alignment() & Qt::AlignHorizontal_Mask;
        // Centre is checked first; left, leading or no horizontal alignment all fall through to
        // \ql.
        if (al & Qt::AlignHCenter)
            out += "\\qc";
        else if (al & (Qt::AlignRight | Qt::AlignTrailing))
            out += "\\qr";
        else if (al & Qt::AlignJustify)
            out += "\\qj";
        else
            out += "\\ql";
        // When the block carries kPropSl, its stored values are written as they are and take
        // precedence over Qt's line height settings.
        if (b.hasProperty(kPropSl)) {
            num(out, "\\sl", b.intProperty(kPropSl));
            num(out, "\\slmult", b.intProperty(kPropSlMult) ? 1 : 0);
        } else {
            switch (b.lineHeightType()) {
            case QTextBlockFormat::MinimumHeight:
                if (b.lineHeight() > 0) {
                    num(out, "\\sl", pxToTwips(b.lineHeight()));
                    out += "\\slmult0";
                }
                break;
            case QTextBlockFormat::FixedHeight:
                if (b.lineHeight() > 0) {
                    // A negative \sl means exactly this height, whereas a positive one means at
                    // least this height.
                    num(out, "\\sl", -pxToTwips(b.lineHeight()));
                    out += "\\slmult0";
                }
                break;
            case QTextBlockFormat::ProportionalHeight:
                if (b.lineHeight() > 0 && b.lineHeight() != 100) {
                    // In \slmult1 mode, 240 stands for one line, so for example 150% is written as
                    // 360; 100% is the default and is left out.
                    num(out, "\\sl", int(std::lround(b.lineHeight() * 240.0 / 100.0)));
                    out += "\\slmult1";
                }
                break;
            default: break;
            }
        }
        // Values that convert to zero twips are left out.
        if (int v = pxToTwips(b.topMargin()))
            num(out, "\\sb", v);
        if (int v = pxToTwips(b.bottomMargin()))
            num(out, "\\sa", v);
        if (int v = pxToTwips(b.leftMargin()))
            num(out, "\\li", v);
        if (int v = pxToTwips(b.rightMargin()))
            num(out, "\\ri", v);
        if (int v = pxToTwips(b.textIndent()))
            num(out, "\\fi", v);
    }

    static void escape(QByteArray& out, const QString& s)
    {
        for (QChar qc : s) {
            const char16_t c = qc.unicode();
            if (c == u'\\' || c == u'{' || c == u'}') {
                out += '\\';
                out += char(c);
            } else if (c == u'\t') {
                out += "\\tab ";
            } else if (c == 0x2028) {
                out += "\\line ";
            } else if (c == 0x00A0) {
                out += "\\~";
            } else if (c < 0x20) {
                // Control characters other than tab are dropped here.
                continue; // control characters are not text in RTF
            } else if (c < 0x80) {
                out += char(c);
            } else {
                // Signed 16-bit, as RTF readers expect; '?' for readers without Unicode.
                num(out, "\\u", c > 32767 ? int(c) - 65536 : int(c));
                out += '?';
            }
        }
    }

    const QTextDocument* doc_;
    QString defaultFamily_;
    double defaultPoints_ = 12.0;
    QHash<QString, int> fonts_;
    QStringList fontList_;
    QHash<QRgb, int> colors_;
    std::vector<QRgb> colorList_;
};

} // namespace

// Covers the final paragraph mark too, so the last paragraph ends with \par.
QByteArray write(const QTextDocument* doc) { return write(doc, 0, doc->characterCount()); }

QByteArray write(const QTextDocument* doc, int start, int length)
{
    Writer w(doc);
    return w.run(start, length);
}

} // namespace platform::rtf
