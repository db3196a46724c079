#pragma once

// A progress bar drawn over one panel of the status bar while the map is busy.

#include <QObject>
#include <QPointer>
#include <QProgressBar>

class TStatusPanels;

/// Covers panel `panel` of a status bar with a progress bar for as long as it lives. It owns
/// the progress bar; it never owns the status bar or the panel, which must outlive it.
class TQBStatusPBar : public QObject {
    Q_OBJECT
public:
    /// Creates the progress bar over the panel and shows it.
    TQBStatusPBar(TStatusPanels &statusBar, int panel);
    /// Sets the position to 0, frees the progress bar, repaints the status bar and lets
    /// pending window messages run.
    ~TQBStatusPBar() override;

    void SetMax(int maximum);
    int Max() const;
    void SetPosition(int position);
    int Position() const;
    /// The progress bar (for tests and for placing it).
    QProgressBar *ProgressBar() const { return FProgressBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeOverPanel();

    bool FDestroying = false;
    int FPanel;
    TStatusPanels &FStatusBar;
    QPointer<QProgressBar> FProgressBar;
};
