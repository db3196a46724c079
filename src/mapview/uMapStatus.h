#pragma once

// The status bar's map texts and the scale bar: the progress bar over panel 0 while the map
// draws or a long command runs, the session's progress texts in panel 0 and its status text in
// panel 1, the scale bar's place over the map and its show/hide command.

#include <QMetaObject>
#include <QPointer>

#include <functional>
#include <memory>

class DatasetSession;
class QAction;
class TQBStatusPBar;
class TStatusPanels;

namespace gis {
class GisControlScale;
class GisViewerWnd;
} // namespace gis

class TMapStatus {
public:
    /// None of the objects is owned; all must outlive this one. `scaleBar` and `aShowScaleBar`
    /// may be null. Panel 1 shows the session's status text.
    TMapStatus(gis::GisViewerWnd &viewer, TStatusPanels &statusBar, DatasetSession &session, gis::GisControlScale *scaleBar,
               QAction *aShowScaleBar);
    ~TMapStatus();

    /// The map's busy report: (0, 0) or any start with end <= 0 and position 0 shows the
    /// progress bar on panel 0, (-1, -1) removes it, anything else moves it. Lets pending
    /// window messages run every time.
    void GISBusy(int position, int end);
    /// The progress bar, while the map is busy; null otherwise.
    TQBStatusPBar *ProgressBar() const { return FProgress.get(); }

    /// Places the scale bar over the map: from the middle to 90% of its width, one twelfth of
    /// its height above its bottom edge.
    void GISResize();
    /// Shows or hides the scale bar, checks the command to match and says so in the session's
    /// status text.
    void aShowScaleBarExecute();
    bool ScaleBarVisible() const;

    static QString ScaleBarText(bool visible);

private:
    gis::GisViewerWnd &FViewer;
    TStatusPanels &FStatusBar;
    DatasetSession &FSession;
    QPointer<gis::GisControlScale> FScaleBar;
    QPointer<QAction> FShowScaleBar;
    std::unique_ptr<TQBStatusPBar> FProgress;
    QMetaObject::Connection FStatusFollower;
    QMetaObject::Connection FBusyFollower;
    QMetaObject::Connection FProgressFollower;
};
