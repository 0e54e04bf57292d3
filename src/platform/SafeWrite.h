#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Writes data to path through a temporary file beside it that replaces the
// target only once every byte is on disk, so a failed write (full disk, no
// permission, the file-size limit) keeps the previous file whole. False with
// *error set to the system's reason on failure.
//
// The temporary file is hidden and has a short name of its own (see
// temporaryNameFor), so a target whose name is at the file system's limit
// can be saved again and again; one left behind by a crash is replaced on
// the next save of the same file.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// Name (without folder) of the temporary file writeFileAtomically uses for
// a target file name: a leading dot, at most 20 characters of the name and a
// hash of the whole name, well under any file system's name limit.
QString temporaryNameFor(const QString& fileName);

// A write past the process's file-size limit must fail with EFBIG, not end
// the program with SIGXFSZ and lose the unsaved script. Called once at start.
void ignoreFileSizeSignal();

} // namespace platform
