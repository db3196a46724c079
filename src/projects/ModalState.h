#pragma once

// What holds the whole window while it lasts, read by every owner of commands when it sets
// their states: measuring (every command of the main window is off until the measuring window
// ends) and the long jobs that work on the open dataset's layers (an export), during which
// nothing may close the dataset, remove a layer or start another such job. Whoever starts or
// ends such a state says so here; the commands follow through changed().

#include <QObject>

class ModalState : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// True while the measuring window is open.
    bool measuring() const { return m_measuring; }
    void setMeasuring(bool measuring);

    /// True while a job that works on the dataset's layers runs.
    bool jobRunning() const { return m_jobs > 0; }
    /// A job started / ended (they may overlap; each start has its end).
    void jobStarted();
    void jobEnded();

    /// The commands of the map, the layers, the legends and the records may be used.
    bool allowsCommands() const { return !m_measuring; }
    /// The dataset may be closed or replaced, a layer removed, and a job started.
    bool allowsDatasetChanges() const { return !m_measuring && m_jobs == 0; }

Q_SIGNALS:
    /// Any of the states above changed.
    void changed();

private:
    bool m_measuring = false;
    int m_jobs = 0;
};
