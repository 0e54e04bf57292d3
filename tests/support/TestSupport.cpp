#include "TestSupport.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace testsupport {

QString findTool(const QString& name) { return QStandardPaths::findExecutable(name); }

bool requireTool(const QString& name, const QString& package)
{
    if (!findTool(name).isEmpty())
        return true;
    ADD_FAILURE() << "this test needs '" << name.toStdString() << "': install the Debian package "
                  << package.toStdString() << " (./test.sh installs it)";
    return false;
}

QString dataPath(const QString& relative) { return QStringLiteral(CORVANE_TEST_DATA "/") + relative; }

} // namespace testsupport
