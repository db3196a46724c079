#pragma once

// The program's own help browser: one window with back, forward and contents buttons over a
// QTextBrowser that shows the installed HTML pages. Links to other pages of the help follow
// in the window; it loads nothing from the network.

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolBar;

class THelpBrowser : public QWidget {
    Q_OBJECT
public:
    /// `home` is the default topic's address (the contents button goes there).
    explicit THelpBrowser(const QUrl &home, QWidget *parent = nullptr);

    /// Shows `page` and brings the window to the front.
    void showPage(const QUrl &page);
    QTextBrowser *view() const { return m_view; }

private:
    QUrl m_home;
    QTextBrowser *m_view;
};
