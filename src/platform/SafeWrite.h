#pragma once
#include <QByteArray>
#include <QString>

namespace platform {

// Writes data to path through a temporary file beside it that replaces the
// target only once every byte is on disk, so a failed write (full disk, no
// permission) keeps the previous file whole. False with *error set on failure.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace platform
