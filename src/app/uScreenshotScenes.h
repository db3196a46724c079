#pragma once

// The scenes the screenshot mode can picture (delvescope --screenshot FILE --scene NAME), for
// the pictures of the help. Each scene sets the window up once the dataset has opened and the
// map has drawn, and says what to picture. To picture a new window, add a scene here and a line
// to scripts/help-screenshots.sh.

#include <QImage>

#include <functional>
#include <vector>

class TfrmMainForm;

struct TScreenshotScene {
    const char *name;
    const char *what;
    /// Sets the scene up on the open dataset's window; returns false when it cannot.
    std::function<bool(TfrmMainForm &window)> prepare;
    /// The picture, taken once the map has drawn again after prepare().
    std::function<QImage(TfrmMainForm &window)> picture;
};

/// Every scene, "main-window" (the whole window as the dataset opened) first.
const std::vector<TScreenshotScene> &ScreenshotScenes();
/// The scene named `name`; null when none is.
const TScreenshotScene *FindScreenshotScene(const QString &name);
