#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace files {

// Converts a DOC or DOCX document to RTF with a headless LibreOffice. The
// process gets an argument list (never a shell), a throwaway folder for its
// profile, output and temporary files, and a time limit. LibreOffice's
// launcher starts worker processes of its own, so the converter runs in a
// process group of its own, and the whole group is ended when the
// conversion is over: finished, timed out, failed, the program exiting or
// being ended by SIGTERM, SIGINT or SIGHUP. When the program is killed
// outright, a watcher process of the group ends the group, and the next
// start removes the folder left behind.
// The user's clipboard is never touched. The document is first checked by
// its magic bytes; the converter works on a copy of the bytes the caller
// read, and LibreOffice's output is read within the script files' bound.
class WordConverter {
public:
    enum class Failure {
        None,
        NotWordDocument,  // neither a DOC nor a DOCX
        NoOffice,         // LibreOffice is not installed
        CouldNotStart,    // LibreOffice did not start, or no temporary folder
        TimeLimit,        // the conversion ran past timeoutMs
        ConversionFailed, // LibreOffice ended without producing RTF
    };
    struct Result {
        bool ok = false;
        QByteArray rtf;
        Failure failure = Failure::None;
        QString error; // why it failed, as a sentence for the operator
    };

    // The LibreOffice program: CORVANE_SOFFICE when set, else soffice or
    // libreoffice on PATH. Empty when none is found.
    static QString findOffice();

    // True when the bytes start as a DOC (OLE compound file) or a DOCX (zip).
    static bool looksLikeWordFile(const QByteArray& head);

    // Converts the document's bytes, as read from its file (the file is not
    // opened again). While it waits, pump() is called every few milliseconds
    // so the status window keeps painting.
    Result convert(const QByteArray& document, const std::function<void()>& pump = {});

    // The process group of the conversion running now or last run (0: none
    // started yet).
    qint64 processGroup() const { return group_; }
    // The folder of the conversion running now or last run; it is removed
    // when the conversion ends.
    QString workFolder() const { return work_; }

    // The start of the name of every conversion folder that the running
    // process pid makes (empty when no such process runs). The name holds
    // the pid and its start time, so a reused pid is not taken for the owner.
    static QString folderStem(qint64 pid);
    // Removes the conversion folders in tempFolder that a program of this
    // user left behind when it was killed during an import: folders of ours
    // by name whose program no longer runs. Returns how many went.
    static int removeStaleFolders(const QString& tempFolder);

    // True while a process that is not a zombie belongs to the group.
    static bool processGroupAlive(qint64 group);

    int timeoutMs = 60000;
    QString office; // empty: findOffice()

private:
    qint64 group_ = 0;
    QString work_;
};

} // namespace files
