#pragma once
#include <QByteArray>
#include <QString>
#include <functional>

namespace files {

// Converts a DOC or DOCX document to RTF with a headless LibreOffice. The
// process gets an argument list (never a shell), a throwaway profile folder
// and a time limit after which it is killed. The user's clipboard is never
// touched. The document is first checked by its magic bytes, and the source
// file is only read.
class WordConverter {
public:
    struct Result {
        bool ok = false;
        QByteArray rtf;
        QString error; // why it failed, for the log
    };

    // The LibreOffice program: CORVANE_SOFFICE when set, else soffice or
    // libreoffice on PATH. Empty when none is found.
    static QString findOffice();

    // True when the bytes start as a DOC (OLE compound file) or a DOCX (zip).
    static bool looksLikeWordFile(const QByteArray& head);

    // Runs the conversion. While it waits, pump() is called every few
    // milliseconds so the status window keeps painting.
    Result convert(const QString& path, const std::function<void()>& pump = {}) const;

    int timeoutMs = 60000;
    QString office; // empty: findOffice()
};

} // namespace files
