#pragma once

// A window that is either free-standing or embedded in a host control of another window
// (a tab page, for example): the base of the record browser.

#include <QPointer>
#include <QWidget>

class TfrmChild : public QWidget {
    Q_OBJECT
public:
    /// Free-standing: a top-level window of its own, kept above `owner` when one is given
    /// (none: owned by the application). It frees itself when closed.
    explicit TfrmChild(QWidget *owner = nullptr);
    /// Embedded: a borderless child that fills `host` (added to the host's layout, one made
    /// when it has none) and lives until the host, or whoever created it, frees it. `owner`
    /// is kept for reference; the host is the parent.
    TfrmChild(QWidget *owner, QWidget *host);

    bool isEmbedded() const { return m_embedded; }
    /// The host control; null for a free-standing window.
    QWidget *host() const { return m_host; }
    /// The window given as owner at creation (may be null).
    QWidget *owner() const { return m_owner; }

private:
    bool m_embedded = false;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_owner;
};
