#pragma once

// The excavation records' commands: browsing all finds or all samples, and locating a number.

#include <QObject>

class DatasetSession;
class QAction;

class TRecordActions : public QObject {
    Q_OBJECT
public:
    /// Commands for `session`'s dataset (it must outlive this object).
    explicit TRecordActions(DatasetSession &session, QObject *parent = nullptr);

    QAction *aFinds;
    QAction *aSamples;
    QAction *aMapLocate;

    /// Every command works while a dataset is open.
    void updateActions();

private:
    DatasetSession &m_session;
};
