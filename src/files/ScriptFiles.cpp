#include "files/ScriptFiles.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <cmath>
#include <new>
#include <optional>
#include <vector>

#include "core/RunValues.h"
#include "core/TextCleaning.h"
#include "core/Settings.h"
#include "files/EditorText.h"
#include "platform/Rounding.h"
#include "platform/SafeRead.h"
#include "platform/SafeWrite.h"
#include "files/TextCodec.h"
#include "files/WordConverter.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Pump.h"
#include "platform/RichTextBox.h"
#include "platform/rtf/RtfReader.h"
#include "platform/rtf/RtfWriter.h"

namespace files {

namespace {

namespace D = platform::Dialogs;

const QString kOpenFilter =
    QStringLiteral("Supported Formats (*.txt *.rtf *.doc *.docx *.TXT *.RTF *.DOC *.DOCX);;All Documents (*)");
const QString kTextFilter = QStringLiteral("Text Files (*.txt *.TXT)");
const QString kRtfFilter = QStringLiteral("Rich Text (*.rtf *.RTF)");

// Colour of a character format; text without a colour of its own shows in
// the control's default, black.
unsigned rgbOf(const QTextCharFormat& f)
{
    if (!f.hasProperty(QTextFormat::ForegroundBrush))
        return kBlack;
    return f.foreground().color().rgb() & 0xFFFFFF;
}

struct Range {
    int start;
    int length;
};

// Fragments whose colour matches, as ranges, merged where they touch.
std::vector<Range> rangesWithColor(const QTextDocument& doc, const std::function<bool(unsigned)>& match)
{
    std::vector<Range> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || !match(rgbOf(frag.charFormat())))
                continue;
            if (!out.empty() && out.back().start + out.back().length == frag.position())
                out.back().length += frag.length();
            else
                out.push_back({frag.position(), frag.length()});
        }
    }
    return out;
}

// Merges `f` into each range, in one edit.
void mergeFormat(QTextDocument& doc, const std::vector<Range>& ranges, const QTextCharFormat& f)
{
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const Range& r : ranges) {
        c.setPosition(r.start);
        c.setPosition(r.start + r.length, QTextCursor::KeepAnchor);
        c.mergeCharFormat(f);
    }
    c.endEditBlock();
}

void recolor(QTextDocument& doc, const std::vector<Range>& ranges, const QColor& to)
{
    QTextCharFormat f;
    f.setForeground(to);
    mergeFormat(doc, ranges, f);
}

// A text file's lines end in "\n" whatever ended them ("\r\n", "\r"), and
// its tabs become blanks, as pasted text's do. One pass, in place: a
// script of megabytes is not copied again for each.
void cleanPlainText(QString& text)
{
    QChar* d = text.data();
    const qsizetype n = text.size();
    qsizetype out = 0;
    for (qsizetype i = 0; i < n; ++i) {
        QChar ch = d[i];
        if (ch == u'\r') {
            if (i + 1 < n && d[i + 1] == u'\n')
                continue;
            ch = u'\n';
        } else if (ch == u'\t') {
            ch = u' ';
        }
        d[out++] = ch;
    }
    text.truncate(out);
}

// Typing after a script's last character continues its format. The line
// breaks that end a rich-text script often have another one: word
// processors write the text's format inside a group and the paragraph
// marks after a reset to the defaults. Those marks take the format of the
// last character; where the caret goes after the end, it takes theirs.
void continueLastFormat(QTextDocument& doc)
{
    QTextBlock last = doc.lastBlock();
    while (last.isValid() && last.length() == 1)
        last = last.previous();
    if (!last.isValid() || last == doc.lastBlock())
        return; // no text, or no line break after it
    QTextCursor end(&doc);
    end.setPosition(last.position() + last.length() - 1);
    const QTextCharFormat format = end.charFormat();
    for (QTextBlock b = last.next(); b.isValid(); b = b.next())
        QTextCursor(b).setBlockCharFormat(format);
}

using platform::roundHalfEven;

QString tooLongForTheEditor() { return QStringLiteral("The script is too long for the editor at this screen size."); }

} // namespace

// Marks a load as running, and the editor window (when it is one of the
// program's windows) as busy, for the life of the object.
struct ScriptFiles::Loading {
    explicit Loading(ScriptFiles& f) : files(f), busy(dynamic_cast<platform::FormBase*>(f.a_.owner))
    {
        files.loading_ = true;
    }
    ~Loading() { files.loading_ = false; }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;
    ScriptFiles& files;
    const platform::FormBase::BusyGuard busy;
};

void WhiteToBlack(QTextDocument& doc)
{
    recolor(doc, rangesWithColor(doc, [](unsigned c) { return c == kWhite; }), QColor(Qt::black));
}

// ---------------------------------------------------------------------------

ScriptFiles::ScriptFiles(EditorAccess access, QObject* parent)
    : QObject(parent), a_(std::move(access)), converter_(std::make_unique<WordConverter>())
{
    if (a_.FileList) {
        a_.FileList->installEventFilter(this);
        connect(a_.FileList, &QListWidget::itemSelectionChanged, this, [this] {
            if (!fillingList_)
                LoadRecentFile();
        });
    }
}

ScriptFiles::~ScriptFiles() = default;

const QString& ScriptFiles::AppendSeparator()
{
    static const QString s = QStringLiteral("~\n^----\n");
    return s;
}

int ScriptFiles::typeFromPath(const QString& path)
{
    const QString up = path.toUpper();
    if (up.endsWith(QLatin1String("RTF")))
        return ScriptTypeRtf;
    if (up.endsWith(QLatin1String("TXT")))
        return ScriptTypeText;
    if (up.endsWith(QLatin1String("DOC")))
        return ScriptTypeDoc;
    if (up.endsWith(QLatin1String("DOCX")))
        return ScriptTypeDocx;
    return ScriptTypeText;
}

QString ScriptFiles::folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString ScriptFiles::recentFilesPath() const
{
    QString folder = core::run().ProgramFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + u'/';
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder + QStringLiteral("files.ini");
}

void ScriptFiles::setEditorFontSize(QTextCharFormat& f) const
{
    // A size list that shows no number leaves the size as it is.
    const double size = a_.fontSize ? a_.fontSize() : core::settings().EditorFontSize;
    if (size > 0)
        f.setFontPointSize(size);
}

void ScriptFiles::focusEditor()
{
    if (a_.rtb1)
        a_.rtb1->setFocus();
}

void ScriptFiles::zoom()
{
    if (a_.applyZoom)
        a_.applyZoom();
}

void ScriptFiles::status(const QString& text)
{
    // The status window repaints and pumps events itself.
    if (a_.showStatus)
        a_.showStatus(text);
    else
        platform::pumpEvents();
}

void ScriptFiles::closeStatus()
{
    if (a_.closeStatus)
        a_.closeStatus();
    else
        platform::pumpEvents();
}

// ---- loading ----------------------------------------------------------------

void ScriptFiles::LoadScript()
{
    if (loading_)
        return;
    const QString path =
        D::getOpenFileName(a_.owner, QStringLiteral("Open"), core::settings().LastScriptFolder, kOpenFilter);
    if (path.isEmpty()) {
        endQuietly();
        return;
    }
    loadPath(path);
}

void ScriptFiles::endQuietly()
{
    focusEditor();
    zoom();
    closeStatus();
}

bool ScriptFiles::loadPath(const QString& path)
{
    // The current file as it was: a load that fails gives it back, so the
    // next save does not offer the failed file's name and type for text
    // that came from elsewhere.
    const QString pathBefore = CurrentScriptPath;
    const QString folderBefore = core::settings().LastScriptFolder;
    const int typeBefore = ScriptFileType;

    CurrentScriptPath = path;
    core::settings().LastScriptFolder = folderOf(path);
    ScriptFileType = typeFromPath(path);

    // The load pumps events (a Word import for seconds): meanwhile the
    // editor window counts as busy, so it neither closes nor starts a run,
    // and the file commands wait for the load to end.
    const Loading loading(*this);

    auto& rv = core::run();
    rv.LastAnswer = 0;
    if (text::length(a_.rtb1) > 0)
        rv.LastAnswer = D::message(a_.owner, QStringLiteral("Append Text"),
                                   QStringLiteral("Append New Text To The End Of Existing Text?"), D::Icon::None,
                                   D::Buttons::YesNoCancel, D::Yes);
    if (rv.LastAnswer == D::Cancel) {
        focusEditor();
        zoom();
        return false;
    }
    const bool append = rv.LastAnswer == D::Yes;
    if (append) {
        text::setCaret(a_.rtb1, text::length(a_.rtb1));
        focusEditor();
        for (int i = 0; i < 4; ++i)
            platform::pumpEvents();
    }

    status(ScriptFileType > ScriptTypeText ? QStringLiteral("Converting Word File.") : QStringLiteral("Loading File."));

    QString why;
    bool inserted = false;
    try {
        inserted = readAndInsert(append, why);
    } catch (const std::bad_alloc&) {
        // A script that memory cannot hold fails like any other load.
        why = QStringLiteral("There is not enough memory to load it.");
    }
    if (!inserted) {
        CurrentScriptPath = pathBefore;
        core::settings().LastScriptFolder = folderBefore;
        ScriptFileType = typeBefore;
        loadFailed(path, why);
        return false;
    }

    // The text is in: a recent list that cannot be written is not a failed
    // load. The exit tries again and tells the operator when it still fails.
    const int pairs = append ? 5 : 10;
    unsavedRecentPairs_ = UpdateRecentFiles(path, pairs) ? 0 : pairs;
    closeStatus();
    return true;
}

bool ScriptFiles::readAndInsert(bool append, QString& why)
{
    // The file is read and prepared in a scratch document, then inserted as a
    // whole, so a failure leaves the editor untouched.
    QTextDocument scratch;
    QString plainText;
    bool plain = false;
    if (!readIntoScratch(scratch, plainText, plain, why))
        return false;

    const int insertAt = append ? text::length(a_.rtb1) : text::selStart(a_.rtb1);
    bool fits = true;
    if (plain) {
        fits = insertPlain(std::move(plainText), append, insertAt);
    } else {
        prepareScratch(scratch, false, append);
        fits = a_.rtb1->insertWithinHeight([&](QTextCursor& c) { c.insertFragment(QTextDocumentFragment(&scratch)); },
                                           insertAt, insertAt);
    }
    if (!fits) {
        why = tooLongForTheEditor();
        return false;
    }
    text::setCaret(a_.rtb1, insertAt);
    focusEditor();
    zoom();
    return true;
}

bool ScriptFiles::readIntoScratch(QTextDocument& doc, QString& plainText, bool& plain, QString& why)
{
    // A script that cannot fit in the editor is refused as soon as that is
    // certain, before all of it is read, decoded or put into a document:
    // plain text is counted while it is read, rich text while it is read
    // into the scratch document.
    platform::HeightFloor floor = a_.rtb1->heightFloor();
    const QFont plainFont = plainFormat().font().resolve(a_.rtb1->document()->defaultFont());
    const bool word = ScriptFileType == ScriptTypeDoc || ScriptFileType == ScriptTypeDocx;
    QByteArray bytes;
    // A Word file is counted once converted.
    if (!platform::readScriptFile(CurrentScriptPath, bytes, &why, [&](QByteArrayView soFar, qsizetype) {
            return word || floor.addFileReadSoFar(soFar, plainFont, false);
        })) {
        if (floor.reached())
            why = tooLongForTheEditor();
        return false;
    }
    auto readRtf = [&](const QByteArray& rtf) {
        platform::rtf::ReadOptions rtfOptions;
        floor.countRtf(rtfOptions, rtf, a_.rtb1->document()->defaultFont());
        platform::rtf::read(rtf, &doc, rtfOptions);
        if (!floor.reached())
            return true;
        doc.clear();
        why = tooLongForTheEditor();
        return false;
    };
    // What the file holds decides, not its ending: RTF saved as ".doc" or
    // ".txt" is read as the rich text it is.
    if (platform::rtf::looksLikeRtf(bytes)) {
        plain = false;
        return readRtf(bytes);
    }
    if (word) {
        const WordConverter::Result r = converter_->convert(bytes, [] { platform::pumpEvents(); });
        if (!r.ok) {
            why = r.error;
            return false;
        }
        plain = false;
        return readRtf(r.rtf);
    }
    // Anything else, also a ".rtf" that holds plain text, is read as text.
    plain = true;
    plainText = decodeText(bytes);
    bytes = QByteArray();
    cleanPlainText(plainText);
    return true;
}

QTextCharFormat ScriptFiles::plainFormat() const
{
    // Plain text takes the editor's font and a colour that shows on its screen.
    const unsigned screen = a_.rtb1->BackColor().rgb() & 0xFFFFFF;
    QColor color;
    if (screen == kWhite)
        color = Qt::black;
    else if (screen == kBlack)
        color = Qt::white;
    else
        color = core::colorFromSetting(core::settings().EditorTextColor);
    QTextCharFormat f;
    f.setForeground(color);
    f.setFontWeight(QFont::Normal);
    f.setFontItalic(false);
    f.setFontUnderline(false);
    f.setFontStrikeOut(false);
    f.setFontFamilies({a_.fontName ? a_.fontName() : core::settings().EditorFontName});
    setEditorFontSize(f);
    return f;
}

bool ScriptFiles::insertPlain(QString text, bool append, int insertAt)
{
    const QTextCharFormat f = plainFormat();
    return a_.rtb1->insertWithinHeight(
        [&](QTextCursor& c) {
            if (append)
                c.insertText(AppendSeparator(), f);
            c.insertText(text, f);
        },
        insertAt, insertAt);
}

void ScriptFiles::prepareScratch(QTextDocument& doc, bool /*plain*/, bool append)
{
    if (append) {
        QTextCursor c(&doc);
        c.setPosition(0);
        // The separator takes the format of the text it precedes.
        QTextCursor first(&doc);
        first.setPosition(0);
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        c.insertText(AppendSeparator(), first.charFormat());
    }
    continueLastFormat(doc);
    // A loaded script gets the same clean-up as pasted text.
    core::tabsToBlanks(&doc);
    core::normalizeLoadedTextColors(&doc, a_.rtb1->BackColor());
    // A loaded script sits on the base line, as pasted text does.
    core::toBaseLine(&doc);
}

void ScriptFiles::loadFailed(const QString& path, const QString& why)
{
    focusEditor();
    zoom();
    closeStatus();
    QString text = QStringLiteral("I could not load ") + path + u'.';
    if (!why.isEmpty())
        text += QStringLiteral("\r\n\r\n") + why;
    core::run().LastAnswer =
        D::message(a_.owner, QStringLiteral("Could Not Load File"), text, D::Icon::Critical, D::Buttons::Ok);
}

// ---- recent files -----------------------------------------------------------

bool ScriptFiles::UpdateRecentFiles(const QString& path, int pairs)
{
    const QString file = recentFilesPath();
    recent_.ensureLoaded(file);
    recent_.update(path);
    return recent_.write(file, pairs);
}

bool ScriptFiles::writeUnsavedRecentFiles(QString* error)
{
    if (unsavedRecentPairs_ == 0)
        return true;
    if (!recent_.write(recentFilesPath(), unsavedRecentPairs_, error))
        return false;
    unsavedRecentPairs_ = 0;
    return true;
}

void ScriptFiles::ShowRecentFiles()
{
    if (loading_)
        return;
    QListWidget* list = a_.FileList;
    if (!list || !a_.RecentFilesButton) {
        focusEditor();
        return;
    }
    const auto& rv = core::run();
    const double dpiScale = 96.0 / std::max(1, list->logicalDpiX());
    const double dpiScaleY = 96.0 / std::max(1, list->logicalDpiY());
    const double points =
        rv.LayoutScaleX <= rv.LayoutScaleY ? 8 * rv.LayoutScaleX * dpiScale : 8 * rv.LayoutScaleY * dpiScaleY;
    QFont font(QStringLiteral("Arial"));
    font.setBold(false);
    font.setPointSizeF(std::max(1.0, points));
    list->setFont(font);

    fillingList_ = true;
    list->clear();
    const RecentPaths::ReadResult r = recent_.read(recentFilesPath(), 5);
    if (!r.exists || r.broken || r.pairs == 0) {
        fillingList_ = false;
        list->hide();
        focusEditor();
        return;
    }
    const QFontMetricsF fm(font, list);
    int widest = 0;
    for (int k = 1; k <= r.pairs; ++k) {
        const QString p = recent_.path(k);
        if (p.isEmpty())
            continue;
        list->addItem(p);
        widest = std::max(widest, roundHalfEven(fm.horizontalAdvance(p)));
    }
    list->clearSelection();
    list->setCurrentRow(-1);
    fillingList_ = false;

    QWidget* host = list->parentWidget();
    const QPoint buttonPos = host ? a_.RecentFilesButton->mapTo(host, QPoint(0, 0)) : a_.RecentFilesButton->pos();
    const int width = widest + 25;
    // The smallest height the list takes is one row; the list is one such
    // row per entry.
    const int row = std::max(list->sizeHintForRow(0), QFontMetrics(font).height()) + 2 * list->frameWidth();
    list->setGeometry(buttonPos.x() - width, buttonPos.y(), width, row * list->count());
    list->show();
    list->raise();
    list->setFocus();
}

void ScriptFiles::LoadRecentFile()
{
    if (loading_)
        return;
    QListWidget* list = a_.FileList;
    const QList<QListWidgetItem*> sel = list ? list->selectedItems() : QList<QListWidgetItem*>();
    if (sel.isEmpty()) {
        focusEditor();
        return;
    }
    QString path;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->isSelected()) {
            path = list->item(i)->text();
            break;
        }
    }
    list->hide();
    loadPath(path);
}

bool ScriptFiles::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == a_.FileList) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (k->key() == Qt::Key_Escape) {
                a_.FileList->hide();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                if (!a_.FileList->selectedItems().isEmpty())
                    QApplication::beep();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            a_.FileList->hide();
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- saving -----------------------------------------------------------------

void ScriptFiles::SaveScript()
{
    if (loading_)
        return;
    platform::RichTextBox* rtb = a_.rtb1;
    if (text::length(rtb) == 0) {
        if (a_.ScriptChanged)
            *a_.ScriptChanged = 0;
        focusEditor();
        return;
    }
    auto failed = [this] {
        focusEditor();
        if (a_.SaveFailed)
            *a_.SaveFailed = 1;
        closeStatus();
    };

    if (CurrentScriptPath.isEmpty())
        CurrentScriptPath = QStringLiteral("Untitled.rtf");
    QString selected =
        CurrentScriptPath.right(4).compare(QLatin1String(".TXT"), Qt::CaseInsensitive) == 0 ? kTextFilter : kRtfFilter;
    QString start = CurrentScriptPath;
    if (!QFileInfo(start).isAbsolute())
        start = core::settings().LastScriptFolder + start;
    const QString chosen = D::getSaveFileName(a_.owner, QStringLiteral("Save"), start,
                                              kTextFilter + QStringLiteral(";;") + kRtfFilter, &selected);
    if (chosen.isEmpty()) {
        failed();
        return;
    }
    status(QStringLiteral("Saving Document"));

    // The path, its folder and its type become the current ones only once
    // the file is written: after a failed save the next one proposes the
    // same file.
    // A name typed with ".rtf" or ".txt" says the type itself, whatever
    // filter is left selected; any other name gets the filter's type and
    // ending. A Word file's ending gives way to it (a loaded Word script is
    // saved beside it as RTF or text); any other ending is part of the name:
    // "Show 12.5" is saved as "Show 12.5.txt", not as "Show 12.txt".
    QString target = chosen;
    const qsizetype slash = target.lastIndexOf(u'/');
    const qsizetype dot = target.lastIndexOf(u'.');
    const QStringView ending = dot > slash ? QStringView(target).mid(dot) : QStringView();
    auto is = [&](const char16_t* e) { return ending.compare(QStringView(e), Qt::CaseInsensitive) == 0; };
    bool rtf;
    if (is(u".rtf")) {
        rtf = true;
    } else if (is(u".txt")) {
        rtf = false;
    } else {
        rtf = selected.startsWith(QLatin1String("Rich Text"));
        if (is(u".doc") || is(u".docx"))
            target.truncate(dot);
        target += rtf ? QStringLiteral(".rtf") : QStringLiteral(".txt");
    }

    // The dialog only confirmed the name the user typed; a different file
    // that the changed extension would replace needs its own yes.
    if (target != chosen && QFileInfo::exists(target)) {
        const int answer = D::message(a_.owner, QStringLiteral("Save Text"),
                                      QStringLiteral("%1 already exists.\r\nDo you want to replace it?").arg(target),
                                      D::Icon::Warning, D::Buttons::YesNo, D::No); // Enter keeps the file
        if (answer != D::Yes) {
            failed();
            return;
        }
    }

    QByteArray data;
    if (rtf) {
        // The saved copy prints and reads well on paper and white screens:
        // white text becomes black; the editor keeps its colours.
        std::unique_ptr<QTextDocument> copy(rtb->document()->clone());
        WhiteToBlack(*copy);
        data = platform::rtf::write(copy.get());
    } else {
        QString plain = text::plain(rtb->document());
        plain.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        data = plain.toUtf8();
    }
    QString error;
    if (!platform::writeFileAtomically(target, data, &error)) {
        failed();
        D::message(a_.owner, QStringLiteral("Could Not Save File"),
                   QStringLiteral("I could not save ") + target + QStringLiteral(".\r\n\r\n") + error + u'.',
                   D::Icon::Critical, D::Buttons::Ok);
        return;
    }
    CurrentScriptPath = target;
    ScriptFileType = rtf ? ScriptTypeRtf : ScriptTypeText;
    core::settings().LastScriptFolder = folderOf(target);
    if (a_.ScriptChanged)
        *a_.ScriptChanged = 0;
    closeStatus();
    if (a_.SaveFailed && *a_.SaveFailed == 1)
        *a_.SaveFailed = 0;
    else
        focusEditor();
}

// ---- clearing ---------------------------------------------------------------

void ScriptFiles::ClearScript()
{
    if (loading_)
        return;
    platform::RichTextBox* rtb = a_.rtb1;
    auto& rv = core::run();
    rv.LastAnswer = 0;
    if (text::length(rtb) > 0)
        rv.LastAnswer = D::message(a_.owner, QStringLiteral("Erase Text?"),
                                   QStringLiteral("Are You Sure You Want To Erase The Text?"), D::Icon::Critical,
                                   D::Buttons::OkCancel, D::Cancel); // Enter keeps the text
    platform::pumpEvents();
    if (rv.LastAnswer != D::Cancel) {
        // An ordinary edit, so that undo brings the text back.
        QTextCursor all = rtb->textCursor();
        all.select(QTextCursor::Document);
        all.removeSelectedText();
        rtb->setTextCursor(all);
        QTextCharFormat f;
        f.setFontFamilies({a_.fontName ? a_.fontName() : core::settings().EditorFontName});
        setEditorFontSize(f);
        f.setForeground(core::colorFromSetting(core::settings().EditorTextColor));
        rtb->mergeCurrentCharFormat(f);
        zoom();
    }
    focusEditor();
}

} // namespace files
