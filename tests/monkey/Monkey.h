#pragma once

// The random exerciser's driver: seeded random mouse clicks, double clicks, drags, wheel
// turns, key presses and window resizes at random points of the program's visible windows,
// with the popup menus it opens either picked from or closed, and every modal window it
// opens closed again. Each action is written to a log file as one line before it is sent, so
// the log survives a crash.

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <random>

class QAction;
class QMenu;
class QWidget;

class Monkey {
public:
    struct Options {
        quint64 seed = 1;
        double seconds = 10;
        /// The window the run is about; its other top-level windows join in as they open.
        QWidget *mainWindow = nullptr;
        /// Never triggered by the run (the command that ends the program).
        QAction *forbidden = nullptr;
        /// Files a file dialog may be answered with: opened, or offered as a name to save to
        /// (the program must refuse to write over them).
        QStringList files;
        /// Where a save dialog may be answered with a new file (exports run there).
        QString saveFolder;
        /// Where each action is written, one line each.
        QString logFile;
    };

    explicit Monkey(Options options);

    /// Starts the run; `finished` is called once the time is up and no popup or modal
    /// window remains open.
    void start(std::function<void()> finished);

    int actionCount() const { return m_count; }

private:
    void step();
    void schedule();
    bool handlePopup(QWidget *popup);
    bool handleModal(QWidget *modal);
    void act(const QList<QWidget *> &targets);

    void click(QWidget *target, const QPoint &at, bool twice);
    void rightClick(QWidget *target, const QPoint &at);
    void drag(QWidget *target, const QPoint &from, const QPoint &to);
    void wheel(QWidget *target, const QPoint &at);
    void key(QWidget *window);
    void resizeMainWindow();
    void pickFromMenu(QMenu *menu);

    QList<QWidget *> visibleWidgetsOf(QWidget *window) const;
    QWidget *pick(const QList<QWidget *> &widgets);
    QPoint somewhereIn(const QWidget *widget);
    int below(int n) { return n <= 0 ? 0 : int(m_random() % quint64(n)); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    void log(const QString &text);
    static QString nameOf(const QWidget *widget);

    Options m_options;
    std::mt19937_64 m_random;
    QElapsedTimer m_clock;
    QFile m_log;
    int m_count = 0;
    int m_saved = 0;
    bool m_finishing = false;
    std::function<void()> m_finished;
};
