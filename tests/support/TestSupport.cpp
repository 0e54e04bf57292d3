#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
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

QImage noise(int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator g(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, g.generate() | 0xFF000000u);
    return img;
}

QString dataPath(const QString& relative) { return QStringLiteral(CORVANE_TEST_DATA "/") + relative; }

QString offscreenPlatformWithScreens(const QString& dir, const QList<ScreenSpec>& screens)
{
    QString json = QStringLiteral("{\"screens\":[");
    for (int i = 0; i < screens.size(); ++i) {
        const ScreenSpec& s = screens[i];
        if (i)
            json += QLatin1Char(',');
        json += QStringLiteral("{\"name\":\"screen%1\",\"x\":%2,\"y\":%3,\"width\":%4,\"height\":%5,\"dpr\":1,"
                               "\"logicalDpi\":96}")
                    .arg(i).arg(s.x).arg(s.y).arg(s.width).arg(s.height);
    }
    json += QStringLiteral("]}");
    const QString path = QDir(dir).filePath(QStringLiteral("screens.json"));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(json.toUtf8());
    return QStringLiteral("offscreen:configfile=") + path;
}

int runSelfInChild(const QString& filter, const QString& platform, QString* output, const QStringList& extraEnv)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.insert(QStringLiteral("CORVANE_CHILD"), QStringLiteral("1"));
    for (const QString& kv : extraEnv) {
        const int eq = kv.indexOf(QLatin1Char('='));
        if (eq > 0)
            env.insert(kv.left(eq), kv.mid(eq + 1));
    }
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        if (output)
            *output += QStringLiteral("child timed out\n");
        return -1;
    }
    if (output)
        *output += QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool isChild() { return qEnvironmentVariableIsSet("CORVANE_CHILD"); }

XvfbServer::~XvfbServer()
{
    if (pid_ > 0)
        QProcess::execute(QStringLiteral("kill"), {QString::number(pid_)});
}

bool XvfbServer::start(int w, int h, bool twoMonitors)
{
    if (!requireTool(QStringLiteral("Xvfb"), QStringLiteral("xvfb")))
        return false;
    if (twoMonitors && !requireTool(QStringLiteral("xrandr"), QStringLiteral("x11-xserver-utils")))
        return false;
    const int totalW = twoMonitors ? 2 * w : w;
    // A display number no other server (or parallel test) holds.
    int num = 100 + static_cast<int>(QCoreApplication::applicationPid() % 800);
    while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(num)) ||
           QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(num)))
        ++num;
    qint64 pid = 0;
    if (!QProcess::startDetached(QStringLiteral("Xvfb"),
                                 {QStringLiteral(":%1").arg(num), QStringLiteral("-screen"), QStringLiteral("0"),
                                  QStringLiteral("%1x%2x24").arg(totalW).arg(h), QStringLiteral("-noreset"),
                                  QStringLiteral("-nolisten"), QStringLiteral("tcp")},
                                 QString(), &pid)) {
        ADD_FAILURE() << "Xvfb did not start (install xvfb)";
        return false;
    }
    pid_ = pid;
    display_ = QStringLiteral(":%1").arg(num);
    const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(num);
    for (int i = 0; i < 100 && !QFile::exists(socket); ++i)
        QProcess::execute(QStringLiteral("sleep"), {QStringLiteral("0.1")});
    if (!QFile::exists(socket)) {
        ADD_FAILURE() << "Xvfb did not open " << display_.toStdString();
        return false;
    }
    if (twoMonitors) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display_);
        auto xr = [&](const QStringList& args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(QStringLiteral("xrandr"), args);
            p.waitForFinished(10000);
            return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        const QString mm = QStringLiteral("%1/%2x%3/%4").arg(w).arg(w * 254 / 960).arg(h).arg(h * 254 / 960);
        if (!xr({QStringLiteral("--setmonitor"), QStringLiteral("*LEFT"), mm + QStringLiteral("+0+0"),
                 QStringLiteral("screen")}) ||
            !xr({QStringLiteral("--setmonitor"), QStringLiteral("RIGHT"), mm + QStringLiteral("+%1+0").arg(w),
                 QStringLiteral("none")})) {
            ADD_FAILURE() << "xrandr could not split the Xvfb screen into two monitors";
            return false;
        }
    }
    return true;
}

int XvfbServer::runChild(const QString& filter, QString* output, const QStringList& extraEnv)
{
    QStringList env = extraEnv;
    env << QStringLiteral("DISPLAY=") + display_;
    return runSelfInChild(filter, QStringLiteral("xcb"), output, env);
}

} // namespace testsupport
