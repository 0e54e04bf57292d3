#pragma once
#include <QString>
#include <QTemporaryDir>

#include "platform/Clock.h"

namespace testsupport {

// Installs a fake clock for the life of the object.
class ScopedFakeClock {
public:
    ScopedFakeClock() { platform::setClock(&clock); }
    ~ScopedFakeClock() { platform::setClock(nullptr); }
    platform::FakeClock clock;
};

// Path of a tool on PATH, or empty. A test that needs the tool calls
// requireTool, which records a failure naming the Debian package to install.
QString findTool(const QString& name);
// True when the tool exists; otherwise adds a test failure saying which
// package provides it.
bool requireTool(const QString& name, const QString& package);

QString dataPath(const QString& relative);

} // namespace testsupport

#define REQUIRE_TOOL(name, package)                                   \
    do {                                                              \
        if (!::testsupport::requireTool(name, package))               \
            return;                                                   \
    } while (0)
