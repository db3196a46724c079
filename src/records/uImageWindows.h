#pragma once

// Opens the image windows of the feature record windows: connect their request for a
// feature's photographs or section drawings to open(). The windows show the dataset that is
// open now and are closed when it closes.
//
//   connect(recordWindow, &TfrmDBText::imagesRequested, imageWindows, &TImageWindows::open);

#include <QList>
#include <QObject>
#include <QPointer>

class DatasetSession;
class QWidget;
class TADOModule;
class TfrmImageWrapper;

class TImageWindows : public QObject {
    Q_OBJECT
public:
    /// Windows for `session`'s dataset read through `module`, above `owner` (all three must
    /// outlive this object).
    TImageWindows(DatasetSession &session, TADOModule &module, QWidget *owner, QObject *parent = nullptr);

    /// Opens and shows a window for the images of `kind` ("Photos" or "Sections") of
    /// `feature`; it starts loading at once. Nothing when no dataset is open.
    TfrmImageWrapper *open(const QString &kind, int feature);
    /// The windows open now.
    QList<TfrmImageWrapper *> windows() const;

private:
    DatasetSession &m_session;
    TADOModule &m_module;
    QWidget *m_owner;
    QList<QPointer<TfrmImageWrapper>> m_windows;
};
