#pragma once

#include <QList>
#include <QString>

namespace Platform {

// A folder the operating system's file-system layout defines.
struct TSystemFolder {
    enum class TCovers {
        Itself,   // the folder (programs may have folders of their own in it)
        Children, // the folder and everything directly in it
        Tree,     // the folder and everything below it
    };
    QString Path; // as the layout names it; may lead through links (/lib, /bin)
    TCovers Covers = TCovers::Itself;
};

// The system folders of this machine: the top-level folders (/, /usr, /etc,
// /var, /opt, /srv, /boot, /proc, /sys, /dev, /run, /home ...), the folders
// the standard layout defines below them (/usr/share/applications,
// /usr/local/bin, /var/lib/dpkg ...) and the multiarch library folders
// (/usr/lib/<triplet>) found here. Product folders such as /opt/<name> or
// /usr/local/<name> are not in it.
QList<TSystemFolder> SystemFolders();

} // namespace Platform
