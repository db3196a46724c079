#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

/// The window shown while the program starts. Two seconds after its timer is enabled it
/// closes itself and, once gone, runs the action given to it (opening the first dataset).
/// Closed for any other reason (the program ending) it runs nothing. It stays centred on the
/// main window while that is maximised or moved.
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

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Timer1Timer();
    void centreOnMainWindow();

    QPointer<QWidget> m_mainWindow;
    QTimer m_timer;
    std::function<void()> m_onTimedClose;
};
