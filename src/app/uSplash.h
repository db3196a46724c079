#pragma once

#include <QTimer>
#include <QWidget>

#include <functional>

/// The window shown while the program starts. Two seconds after its timer is enabled it
/// closes itself and, once gone, runs the action given to it (opening the first dataset).
/// Closed for any other reason (the program ending) it runs nothing.
class TfrmSplash : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSplash(QWidget *mainWindow = nullptr);

    QTimer *Timer1() { return &m_timer; }
    /// What runs after the timer has ended the splash.
    void setOnTimedClose(std::function<void()> action) { m_onTimedClose = std::move(action); }

    /// The two pictures, drawn by the program.
    static QPixmap landscapePicture(QSize size);
    static QPixmap spearheadPicture(QSize size);

private:
    void Timer1Timer();

    QTimer m_timer;
    std::function<void()> m_onTimedClose;
};
