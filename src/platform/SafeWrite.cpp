#include "platform/SafeWrite.h"

#include <QSaveFile>

namespace platform {

bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error)
{
    QSaveFile f(path);
    // The explicit flush matters: data still in the write buffer is only
    // written when commit() closes the file, and commit() does not notice a
    // failure there, so a short file would replace the good one.
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.flush() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace platform
