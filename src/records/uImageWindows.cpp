#include "records/uImageWindows.h"

#include "records/ufrmImageWrapper.h"
#include "projects/DatasetSession.h"

TImageWindows::TImageWindows(DatasetSession &session, TADOModule &module, QWidget *owner, QObject *parent)
    : QObject(parent), m_session(session), m_module(module), m_owner(owner)
{
    // The images and the highlight belong to the dataset that is going.
    connect(&session, &DatasetSession::closing, this, [this]() {
        // Freed now, while the map they highlight on still holds the dataset.
        for (TfrmImageWrapper *window : windows()) {
            window->close();
            delete window;
        }
        m_windows.clear();
    });
}

TfrmImageWrapper *TImageWindows::open(const QString &kind, int feature)
{
    if (!m_session.isOpen())
        return nullptr;
    auto *window = new TfrmImageWrapper(kind, feature, m_module, m_session.root(), m_owner);
    m_windows.removeAll(nullptr);
    m_windows << window;
    window->show();
    return window;
}

QList<TfrmImageWrapper *> TImageWindows::windows() const
{
    QList<TfrmImageWrapper *> open;
    for (const QPointer<TfrmImageWrapper> &window : m_windows)
        if (window)
            open << window.data();
    return open;
}
