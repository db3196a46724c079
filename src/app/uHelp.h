#pragma once

// The program's help: HTML pages installed with the program (share/delvescope/help beside the
// program's bin folder), one topic per help context. The main window's "Delvescope Help Topics"
// (F1) opens the default topic; F1 in any other window opens the topic of that window (or of its
// focused control). Pages are shown through an opener, by default the program's own help
// browser; nothing is fetched from the network.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QWidget;
class THelpBrowser;

/// One page of the help: the context that opens it (0: a page reached from the contents only),
/// its file name in the help folder and its title.
struct THelpTopic {
    int context;
    const char *page;
    const char *title;
};

class THelp : public QObject {
    Q_OBJECT
public:
    /// Shows the page at a local file address; false when it could not be shown.
    using Opener = std::function<bool(const QUrl &page)>;
    /// Tells the user something went wrong (an error box unless replaced).
    using MessageSink = std::function<void(const QString &text)>;

    /// Help read from `folder` (empty: DefaultFolder()). Without an opener the pages open in
    /// the program's help browser.
    explicit THelp(const QString &folder = {}, QObject *parent = nullptr);
    ~THelp() override;

    /// Every page of the help, the default topic first.
    static const std::vector<THelpTopic> &Topics();
    /// The file name of the default topic.
    static QString DefaultPage();
    /// The installed help folder: DELVESCOPE_HELP_DIR when set, else "share/delvescope/help"
    /// beside the program's own folder (as installed, and as the build lays it out).
    static QString DefaultFolder();

    QString folder() const { return m_folder; }
    void setOpener(Opener opener) { m_opener = std::move(opener); }
    void setMessageSink(MessageSink sink) { m_message = std::move(sink); }

    /// The full path of the page of `context`; the default topic for a context without a page.
    QString PagePath(int context) const;

    /// Opens the default topic (the help menu, F1 in the main window).
    bool ShowDefault();
    /// Opens the topic of `context`; the default topic when the context has no page of its own.
    bool ShowTopic(int context);

    /// Watches the key presses of the application: F1 in a window other than `mainWindow`
    /// opens the topic of the focused control's nearest help context within that window.
    void watchHelpKey(QWidget *mainWindow);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool showPage(const QString &path);

    QString m_folder;
    Opener m_opener;
    MessageSink m_message;
    QPointer<QWidget> m_mainWindow;
    QPointer<THelpBrowser> m_browser;
};
