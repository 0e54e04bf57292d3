#pragma once
#include <QList>
#include <QString>

namespace runorder {

// A place a user keeps scripts in, listed by the folder panel where a drive
// list would stand: the home folder, the root, and mounted removable media.
// Every path ends with "/".
struct Place {
    QString label;
    QString path;
};

// Folder paths of this program end with exactly one "/".
QString withSlash(const QString& path);

// The places: home, the root, then each folder under <root>media/<user>/,
// <root>run/media/<user>/ and <root>mnt/ (where removable media are mounted),
// in that order and sorted within each. fsRoot lets a test stand in for "/".
QList<Place> userPlaces(const QString& home, const QString& user, const QString& fsRoot = QStringLiteral("/"));
// The places of the user running the program.
QList<Place> currentUserPlaces();

// The folder the folder panel opens on for the run-order folder `folder`:
// the folder itself when it exists. The Scripts folder beside the program
// (the first run-order folder) is created when missing, as an installer
// would have made it; where it cannot be, the panel opens on `home` instead.
// Any other missing folder is returned as it is.
QString openingFolder(const QString& folder, const QString& programFolder, const QString& home);

// The index of the place that holds `path` (the longest matching place
// path), or -1 when none does.
int placeOf(const QList<Place>& places, const QString& path);

} // namespace runorder
