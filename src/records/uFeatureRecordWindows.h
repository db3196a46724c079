#pragma once

// Makes the feature record windows: one for each feature chosen on its own in the session's
// selection (a select click on the map). The main window connects imagesRequested to the image
// viewer.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class DatasetSession;
class QWidget;
class TADOModule;
class TfrmDBText;

class TFeatureRecordWindows : public QObject {
    Q_OBJECT
public:
    /// Windows reading through `module` on `session`'s dataset; `mainWindow` (may be null)
    /// takes the focus back when one closes. All must outlive this object. Open windows close
    /// when the dataset closes and when this object goes.
    TFeatureRecordWindows(DatasetSession &session, TADOModule &module, QWidget *mainWindow, QObject *parent = nullptr);
    ~TFeatureRecordWindows() override;

    /// Opens a window for feature `feature` (the shape's "Feature" value as text), loads it and
    /// shows it. A text that is no number, or a narrative that cannot be read, is reported and
    /// leaves no window.
    void ShowFeatureRecord(const QString &feature);
    /// The same for a feature number; returns the window (null when the load failed).
    TfrmDBText *ShowFeatureRecord(int feature);

    /// The open windows, oldest first.
    QList<TfrmDBText *> windows() const;
    /// Closes every open window.
    void closeAll();

    /// Shows a message to the user (an error box unless replaced, as tests do); the windows
    /// made take it too.

signals:
    /// A window asked for the photographs ("Photos") or section drawings ("Sections") of
    /// feature `feature`.
    void imagesRequested(const QString &kind, int feature);
    /// A window was made and loaded (for whoever adds to it, and for tests).
    void windowOpened(TfrmDBText *window);

private:
    void showMessage(const QString &text);

    TADOModule &m_module;
    QPointer<QWidget> m_mainWindow;
    QList<QPointer<TfrmDBText>> m_windows;
    bool m_ending = false;
};
