#pragma once

// The program's last line of defence: an error that no handler caught is written to a report
// (with a stack trace) in the per-user data folder, and the user is told where it is.

#include <QApplication>
#include <QString>

/// The application object: an exception that escapes an event handler is reported and the
/// program goes on.
class TDelvescopeApplication : public QApplication {
public:
    /// Also gives the program its name and version (setIdentity()).
    TDelvescopeApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    /// The program's name and version. No display name is set: Qt would add it to every
    /// window's caption (" — Delvescope" on X11 and Wayland), and captions are the program's
    /// own texts. The name stands in wherever Qt asks for a display name.
    static void setIdentity();
};

namespace crashreport {

/// Sets the folder reports go to and installs the handlers for fatal signals and for
/// exceptions that end the program.
void install(const QString &folder);

/// What to do first when the program ends on a fatal signal or an error nobody caught (give
/// a dataset's files back their installed names). It runs inside a signal handler: only calls
/// that are safe there.
void setLastWords(void (*action)());

/// Writes a report about `what` with the current stack trace; returns the report's path
/// (empty when it could not be written).
QString writeReport(const QString &what);

/// Writes a report and tells the user, in a message box when windows can be shown.
void reportUnexpected(const QString &what);

} // namespace crashreport
