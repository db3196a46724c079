#pragma once

// The components Delvescope is built with, their versions as the libraries report them while
// the program runs (or as the build found them, for those that do not tell), and the notices
// page of the about box made from them.

#include <QString>

#include <vector>

struct TComponentNotice {
    QString name;
    QString version;   ///< empty when neither the library nor the build tells it
    QString role;      ///< what the program uses it for
    QString copyright; ///< holders, as the component names them
    QString licence;   ///< the licence's name
    QString licenceFile; ///< where the full text is on a Debian system (empty: none)
};

/// Every component the program links or ships with, in the order the notices page lists them.
std::vector<TComponentNotice> ComponentNotices();

/// The notices page: acknowledgements, then one notice per component (HTML).
QString NoticesPage();
