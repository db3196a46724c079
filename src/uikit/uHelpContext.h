#pragma once

// Help contexts: the number of the help topic that explains a window or control. A window sets
// its own with setHelpContext() in its constructor; the help key (F1) of the application opens
// the topic of the focused control's nearest context within its window (app/uHelp).

#include <QWidget>

namespace help {

/// The program's help contexts. Each has a page in the installed help (app/uHelp lists them).
enum Context : int {
    NoContext = 0,
    MainWindow = 1,
    DisplayProperties = 2,
    ExportLayer = 3,
    LegendFilter = 4,
    LabelToolbar = 5,
    DateChart = 6,
    ImageWindows = 7,
    CategoryTree = 8,
    FeatureRecord = 9,
    LandscapesFilter = 10,
    OpenProject = 12,
    Map = 13,
    RecordBrowser = 14,
    LocateWindow = 15,
    MeasuringWindow = 16,
    CheckDataset = 17,
    ExplorePanel = 18,
    DistributionWindow = 19,
};

/// Gives `widget` the help context `context` (NoContext takes it away).
void setHelpContext(QWidget *widget, int context);
/// The context `widget` was given itself; NoContext when none.
int helpContext(const QWidget *widget);
/// The context of `widget` or of its nearest parent that has one, looking no further than the
/// window `widget` is in; NoContext when none.
int helpContextWithinWindow(const QWidget *widget);

} // namespace help
