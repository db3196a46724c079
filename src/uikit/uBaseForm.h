#pragma once

#include <QWidget>

#include <functional>

/// The base of the program's small record and filter windows. When any of them closes, the
/// main window's layer legend is repainted (the window may have changed what it shows).
class TBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget *parent = nullptr);

    /// What every base window does when it closes; the main window installs the legend repaint.
    static void setCloseHook(std::function<void()> hook);

protected:
    void closeEvent(QCloseEvent *event) override;
};
