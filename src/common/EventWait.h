#pragma once

// Waiting on the interface thread without re-entering the event loop by hand: a QEventLoop
// that a timer or the awaited condition ends. For the few places that must wait for the
// window to settle (a splash screen painted, a picture taken once a scene is drawn); long work
// runs as a concurrency::Job instead.

#include <functional>

namespace concurrency {

/// Runs the events until `done` holds (checked every few milliseconds) or `milliseconds` have
/// passed; returns done().
bool waitUntil(const std::function<bool()> &done, int milliseconds);

/// Runs the events queued now (paints, layouts, posted calls), then returns.
void runQueuedEvents();

} // namespace concurrency
