/*
 * Gives each test a fresh editor with script-file commands and a throwaway folder tree, where
 * "prog" holds files.ini and "scripts" holds the scripts. SetUp resets settings, run values and
 * queued dialog state, then builds the rich-text control before the ScriptFiles object, because
 * access() hands ScriptFiles the control's raw pointer plus the two counter fields. The helpers
 * read back what a command left behind: raw bytes, files.ini lines, the plain text, and the format
 * or colour of single characters. They also return the last message box recorded by the test
 * dialogs.
 */
#pragma once
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>

#include "core/RunValues.h"
#include "core/Settings.h"
#include "files/EditorText.h"
#include "files/ScriptFiles.h"
#include "platform/Dialogs.h"
#include "platform/RichTextBox.h"

// An editor (a bare rich-text control) with the script-file commands attached,
// a temporary program folder for files.ini and a folder for scripts.
class FilesFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Settings, run values and the queued dialog answers are cleared first, so no file name,
        // answer or setting carries over from an earlier test.
        core::resetSettings();
        core::resetRunValues();
        platform::Dialogs::clearTestState();
        ASSERT_TRUE(tmp.isValid());
        QDir(tmp.path()).mkpath(QStringLiteral("prog"));
        QDir(tmp.path()).mkpath(QStringLiteral("scripts"));
        // The trailing slash matters because iniPath() appends "files.ini" straight onto
        // ProgramFolder.
        core::run().ProgramFolder = tmp.filePath(QStringLiteral("prog")) + u'/';
        rtb = std::make_unique<platform::RichTextBox>();
        rtb->resize(900, 600);
        rtb->setBackColor(Qt::black);
        // This has to come after rtb exists, since access() copies rtb.get() into the EditorAccess
        // that ScriptFiles keeps.
        files = std::make_unique<files::ScriptFiles>(access());
    }
    void TearDown() override
    {
        // ScriptFiles is released before the control because its EditorAccess still points at rtb.
        files.reset();
        rtb.reset();
        platform::Dialogs::clearTestState();
    }

    files::EditorAccess access()
    {
        files::EditorAccess a;
        a.rtb1 = rtb.get();
        a.fontName = [] { return QStringLiteral("Liberation Serif"); };
        a.fontSize = [] { return 20.0; };
        // ScriptFiles gets the addresses of these two fixture fields, so a test can set or read
        // them directly around a command.
        a.ScriptChanged = &scriptChanged;
        a.SaveFailed = &saveFailed;
        return a;
    }

    QString script(const QString& name) const { return tmp.filePath(QStringLiteral("scripts/") + name); }
    QString iniPath() const { return core::run().ProgramFolder + QStringLiteral("files.ini"); }

    static void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray readBytes(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as an empty array, so a missing files.ini compares as
        // empty and does not fail here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QStringList iniLines(const QString& path)
    {
        QString s = QString::fromUtf8(readBytes(path));
        // Only one trailing CRLF is dropped, so "a\r\nb\r\n" gives the two lines a and b rather
        // than a third, empty one.
        if (s.endsWith(QStringLiteral("\r\n")))
            s.chop(2);
        return s.split(QStringLiteral("\r\n"));
    }
    // Colour of the character at pos as 0xRRGGBB.
    unsigned colorAt(int pos) const
    {
        const QTextCharFormat f = formatAt(pos);
        // The mask drops the alpha byte, so opaque red 0xFFFF0000 reads as 0xFF0000; a character
        // with no foreground of its own reads as 0.
        return f.hasProperty(QTextFormat::ForegroundBrush) ? (f.foreground().color().rgb() & 0xFFFFFF) : 0;
    }
    QString text() const { return files::text::plain(rtb->document()); }
    QTextCharFormat formatAt(int pos) const
    {
        QTextCursor c(rtb->document());
        c.setPosition(pos);
        // The selection runs from pos to pos + 1, so charFormat reports the format of the
        // character at pos itself.
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    const platform::Dialogs::Shown* lastMessage() const
    {
        const auto& s = platform::Dialogs::shown();
        // The last dialog shown is the newest one, or null when no dialog was shown.
        return s.isEmpty() ? nullptr : &s.last();
    }

    QTemporaryDir tmp;
    std::unique_ptr<platform::RichTextBox> rtb;
    std::unique_ptr<files::ScriptFiles> files;
    // The counter starts at 1 rather than 0; a test that needs it clear sets it to 0 itself.
    int scriptChanged = 1;
    int saveFailed = 0;
};

// A small RTF with a white word, a red word, a black word and a tab.
inline QByteArray colourRtf()
{
    return QByteArrayLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                             "{\\colortbl ;\\red255\\green255\\blue255;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}"
                             "\\pard\\f0\\fs40\\cf1 White\\cf2  Red\\cf3  Black\\tab\\f1\\b Bold\\b0\\par}");
}
