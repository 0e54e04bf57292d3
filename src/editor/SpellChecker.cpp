/*
 * Wraps Hunspell for the editor: load tries preferred languages and then any installed .dic, and
 * every lookup converts words to and from the dictionary's own encoding. Check picks a range of
 * the control given to setControl and walks it with a SpellCheckSession inside SpellCheckDialog;
 * it does nothing until a control and a dictionary are both set. The session splits the control's
 * current text into words by a regular expression, skips correct and ignored ones, selects the
 * next misspelt one, and rewrites words recorded by Change All as it reaches them, shifting its
 * end by each change in length.
 */
#include "editor/SpellChecker.h"

#include "editor/SpellCheckDialog.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <hunspell/hunspell.hxx>

namespace editor {

SpellChecker::SpellChecker(QObject* parent) : QObject(parent) {}
SpellChecker::~SpellChecker() = default;

QStringList SpellChecker::dictionaryFolders()
{
    return {QDir::homePath() + QStringLiteral("/.local/share/hunspell"), QStringLiteral("/usr/local/share/hunspell"),
            QStringLiteral("/usr/share/hunspell"), QStringLiteral("/usr/share/myspell"),
            QStringLiteral("/usr/share/myspell/dicts")};
}

bool SpellChecker::loadFiles(const QString& affPath, const QString& dicPath)
{
    if (!QFileInfo(affPath).isFile() || !QFileInfo(dicPath).isFile())
        return false;
    // Paths are passed in the file-system encoding that QFile::encodeName gives.
    auto h = std::make_unique<Hunspell>(QFile::encodeName(affPath).constData(), QFile::encodeName(dicPath).constData());
    // The encoding named in the .aff file decides how encode and decode convert words.
    encoding_ = QString::fromStdString(h->get_dict_encoding());
    hunspell_ = std::move(h);
    dicPath_ = dicPath;
    return true;
}

bool SpellChecker::load(const QStringList& folders)
{
    // Each language is tried in every folder before the next language: with a de_DE locale, all
    // five folders are searched for de_DE before en_US.
    QStringList wanted{QLocale::system().name(), QStringLiteral("en_US"), QStringLiteral("en_GB")};
    for (const QString& lang : wanted)
        for (const QString& dir : folders)
            if (loadFiles(dir + '/' + lang + QStringLiteral(".aff"), dir + '/' + lang + QStringLiteral(".dic")))
                return true;
    for (const QString& dir : folders) {
        // Fallback: in each folder the .dic files are tried in name order, each with the .aff of
        // the same base name.
        const QStringList dics = QDir(dir).entryList({QStringLiteral("*.dic")}, QDir::Files, QDir::Name);
        for (const QString& d : dics) {
            // completeBaseName keeps any dots before the last suffix, so "en_US.dic" gives
            // "en_US".
            const QString base = dir + '/' + QFileInfo(d).completeBaseName();
            if (loadFiles(base + QStringLiteral(".aff"), base + QStringLiteral(".dic")))
                return true;
        }
    }
    return false;
}

QByteArray SpellChecker::encode(const QString& s) const
{
    // UTF-8 and an empty encoding name both convert as UTF-8; an encoding name Qt does not know
    // falls back to Latin-1.
    if (encoding_.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0 || encoding_.isEmpty())
        return s.toUtf8();
    QStringEncoder enc(encoding_.toLatin1().constData());
    if (!enc.isValid())
        return s.toLatin1();
    return enc(s);
}

QString SpellChecker::decode(const std::string& s) const
{
    const QByteArray b = QByteArray::fromStdString(s);
    if (encoding_.compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0 || encoding_.isEmpty())
        return QString::fromUtf8(b);
    QStringDecoder dec(encoding_.toLatin1().constData());
    if (!dec.isValid())
        return QString::fromLatin1(b);
    return dec(b);
}

bool SpellChecker::isCorrect(const QString& word) const
{
    // With no dictionary loaded every word counts as correct, so nothing is flagged.
    if (!hunspell_)
        return true;
    return hunspell_->spell(encode(word).toStdString());
}

QStringList SpellChecker::suggestions(const QString& word) const
{
    QStringList out;
    if (!hunspell_)
        return out;
    for (const std::string& s : hunspell_->suggest(encode(word).toStdString()))
        out << decode(s);
    return out;
}

bool SpellChecker::setControl(platform::RichTextBox* rtb)
{
    // The first setControl loads a dictionary from the standard folders when none is loaded yet.
    if (!hunspell_)
        load();
    if (!hunspell_)
        return false;
    control_ = rtb;
    return rtb != nullptr;
}

std::vector<SpellChecker::Word> SpellChecker::words(const QString& text, int start, int end)
{
    // Letters and combining marks, joined by straight or curly apostrophes: "don't" is one word,
    // while a leading or trailing apostrophe is left out.
    static const QRegularExpression re(QStringLiteral("[\\p{L}\\p{M}]+(?:['\\x{2019}][\\p{L}\\p{M}]+)*"));
    std::vector<Word> out;
    end = std::min<int>(end, text.size());
    if (start < 0)
        start = 0;
    // Start at the beginning of a word that the range starts inside.
    while (start > 0 && start < text.size() && text.at(start - 1).isLetter())
        --start;
    auto it = re.globalMatch(text, start);
    while (it.hasNext()) {
        const auto m = it.next();
        // Words starting at or past end are dropped, but a word starting before end may still run
        // past it.
        if (m.capturedStart() >= end)
            break;
        out.push_back({int(m.capturedStart()), int(m.capturedLength()), m.captured()});
    }
    return out;
}

void SpellChecker::Check(bool fromStart)
{
    if (!control_ || !hunspell_)
        return;
    int start = control_->SelStart();
    int end = start + control_->SelLength();
    // No selection checks the whole text; with fromStart the range runs from 0 to the selection's
    // end.
    if (control_->SelLength() == 0) {
        start = 0;
        end = control_->textLength();
    } else if (fromStart) {
        start = 0;
    }
    SpellCheckSession session(*this, control_, start, end);
    SpellCheckDialog dialog(session, control_->window());
    dialog.run();
}

// ---- SpellCheckSession ----

SpellCheckSession::SpellCheckSession(SpellChecker& checker, platform::RichTextBox* rtb, int start, int end)
    : checker_(checker), rtb_(rtb), pos_(start), end_(end)
{
}

bool SpellCheckSession::next()
{
    // The text is read again after every automatic replacement, because positions after it have
    // moved.
    for (;;) {
        const QString text = rtb_->Text();
        const auto ws = SpellChecker::words(text, pos_, end_);
        bool replaced = false;
        for (const auto& w : ws) {
            // A word that crosses end_ ends the session instead of being checked.
            if (w.pos + w.len > end_)
                return false;
            // Words recorded by Change All are replaced as soon as they are reached and are never
            // shown or spell checked.
            if (changeAll_.contains(w.text)) {
                current_ = w;
                replaceCurrent(changeAll_.value(w.text));
                replaced = true; // positions after it moved: read the text again
                break;
            }
            // pos_ moves past the word before it is checked, so the next call starts after it and
            // ignore() needs nothing.
            pos_ = w.pos + w.len;
            if (ignored_.contains(w.text) || checker_.isCorrect(w.text))
                continue;
            current_ = w;
            rtb_->select(w.pos, w.len);
            return true;
        }
        if (!replaced)
            return false;
    }
}

QStringList SpellCheckSession::suggestions() const { return checker_.suggestions(current_.text); }

void SpellCheckSession::ignore() {}

void SpellCheckSession::ignoreAll() { ignored_.insert(current_.text); }

void SpellCheckSession::replaceCurrent(const QString& replacement)
{
    rtb_->select(current_.pos, current_.len);
    rtb_->setSelText(replacement);
    // Replacing "alot" (4) with "a lot" (5) gives a delta of +1: end_ grows by 1 and pos_ lands 5
    // past the word's start.
    const int delta = int(replacement.size()) - current_.len;
    end_ += delta;
    pos_ = current_.pos + int(replacement.size());
}

void SpellCheckSession::change(const QString& replacement) { replaceCurrent(replacement); }

void SpellCheckSession::changeAll(const QString& replacement)
{
    // Keyed by the exact text, so case variants of a word are separate entries; later occurrences
    // are handled by next().
    changeAll_.insert(current_.text, replacement);
    replaceCurrent(replacement);
}

} // namespace editor
