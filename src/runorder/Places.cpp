/*
 * Builds the folder panel's list of places, and decides which folder the panel opens on and which
 * place holds a given path. Every place path is cleaned and ends with one "/", so placeOf can
 * compare paths by plain string prefix. userPlaces skips any place whose path repeats an earlier
 * one, so the first label found for a path is kept.
 */
#include "runorder/Places.h"

#include "core/SettingsFile.h"

#include <QDir>
#include <QStandardPaths>

namespace runorder {

QString withSlash(const QString& path) { return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'); }

// An existing folder comes back unchanged. A missing one is created only when it is the program's
// default run-order folder. If that creation fails, the home folder, slash-ended, comes back
// instead.
QString openingFolder(const QString& folder, const QString& programFolder, const QString& home)
{
    if (QDir(folder).exists())
        return folder;
    if (programFolder.isEmpty() || withSlash(folder) != core::DefaultRunOrderFolder(programFolder))
        return folder;
    return QDir().mkpath(folder) ? folder : withSlash(home);
}

QList<Place> userPlaces(const QString& home, const QString& user, const QString& fsRoot)
{
    QList<Place> out;
    // Duplicates are dropped after cleaning. For example, a home of "/" makes Root the same path,
    // so only "Home" is listed.
    auto addPlace = [&out](const QString& label, const QString& path) {
        const QString p = withSlash(QDir::cleanPath(path));
        for (const Place& known : out)
            if (known.path == p)
                return;
        out.push_back({label, p});
    };
    if (!home.isEmpty() && QDir(home).exists())
        addPlace(QStringLiteral("Home"), home);
    addPlace(QStringLiteral("Root"), fsRoot);
    const QString root = withSlash(fsRoot);
    QStringList mountParents;
    // The per-user media folders are looked at only when a user name is known; <root>mnt always
    // is.
    if (!user.isEmpty())
        mountParents << root + QStringLiteral("media/") + user << root + QStringLiteral("run/media/") + user;
    mountParents << root + QStringLiteral("mnt");
    for (const QString& parent : mountParents) {
        const QDir d(parent);
        if (!d.exists())
            continue;
        // Each mount parent's folders are sorted ignoring case; hidden ones are not listed.
        const QStringList subs = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QString& s : subs)
            addPlace(s, d.filePath(s));
    }
    return out;
}

QList<Place> currentUserPlaces()
{
    // The user name comes from USER; when that is empty, the name of the home folder is used.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir(QDir::homePath()).dirName();
    return userPlaces(QDir::homePath(), user);
}

int placeOf(const QList<Place>& places, const QString& path)
{
    // Longest prefix wins. With places "/" and "/home/a/", path "/home/a/x" gives the second. The
    // slash added first makes "/home/a" match "/home/a/".
    const QString p = withSlash(path);
    int best = -1;
    for (int i = 0; i < places.size(); ++i) {
        if (p.startsWith(places[i].path) && (best < 0 || places[i].path.size() > places[best].path.size()))
            best = i;
    }
    return best;
}

} // namespace runorder
