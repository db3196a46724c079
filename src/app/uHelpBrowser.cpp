/*
 * Builds one help window, a toolbar over a text view, and steers it by the view's own signals: its
 * history enables the buttons and its document's title becomes the caption. Followed links are
 * sorted here into pages for the view and addresses for the desktop.
 */
#include "uHelpBrowser.h"

#include "uikit/CloseKeys.h"
#include "uikit/uAppIcons.h"

#include <QAction>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

THelpBrowser::THelpBrowser(const QUrl &home, QWidget *parent) : QWidget(parent, Qt::Window), m_home(home)
{
    setObjectName(QStringLiteral("HelpBrowser"));
    setWindowTitle(QStringLiteral("Delvescope Help"));
    setWindowIcon(appIcon(QStringLiteral("app")));
    // Wide enough for the pictures of the window at their own size.
    resize(900, 700);
    closekeys::addCloseKeys(this, true);

    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("HelpView"));
    // Pages are local files; an address elsewhere is the desktop's to open, never fetched here.
    m_view->setOpenLinks(false);
    connect(m_view, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (url.isLocalFile() || url.isRelative())
            m_view->setSource(m_view->source().resolved(url));
        else
            QDesktopServices::openUrl(url);
    });

    auto *bar = new QToolBar(this);
    QAction *back = bar->addAction(QIcon::fromTheme(QStringLiteral("go-previous")), QStringLiteral("Back"));
    QAction *forward = bar->addAction(QIcon::fromTheme(QStringLiteral("go-next")), QStringLiteral("Forward"));
    QAction *contents = bar->addAction(QIcon::fromTheme(QStringLiteral("go-home")), QStringLiteral("Contents"));
    back->setShortcut(QKeySequence::Back);
    forward->setShortcut(QKeySequence::Forward);
    // There is no history yet; the view's signals connected below switch these two on and off.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, m_view, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, m_view, &QTextBrowser::forward);
    connect(contents, &QAction::triggered, this, [this]() { m_view->setSource(m_home); });
    connect(m_view, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(m_view, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    connect(m_view, &QTextBrowser::sourceChanged, this, [this]() {
        // The pages' titles name the help already.
        const QString title = m_view->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Delvescope Help") : title);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);
}

void THelpBrowser::showPage(const QUrl &page)
{
    // The page goes through setSource like a followed link, so Back returns to the page shown
    // before.
    m_view->setSource(page);
    show();
    raise();
    activateWindow();
}
