#pragma once

// The program's thread pools, the only ones it has. Work that runs side by side goes through
// Qt Concurrent or QThreadPool on one of these; no code starts threads or pools of its own
// (scripts/check-rules.sh fails on a QThreadPool named anywhere else). Long work that the user
// starts and may cancel runs as a concurrency::Job (common/Job.h).
//
//  - QThreadPool::globalInstance() (the default of Qt Concurrent): one thread per core, for
//    independent work that only the caller waits for (layers opened side by side, pictures
//    made side by side). Its tasks must not wait for other tasks of the same pool: with
//    every thread waiting, the tasks they wait for would never start.
//  - concurrency::immediatePool(): for work that another thread waits for while it holds a
//    thread of its own (the stages of a pipeline, the half of a read that the other half
//    joins). It has threads enough that a task started there runs at once, so a wait for it
//    can never starve, whichever pool the waiting thread belongs to.
//  - concurrency::backgroundPool(): one thread per core, for long work in the background that
//    nobody waits for (thumbnails of an image window). Kept apart from the global pool, which
//    Qt itself uses for short work it waits for (the raster engine splits large fills across
//    it): long tasks there would hold up painting until they end.
//  - concurrency::drawingPool(): the one thread maps are drawn on, one draw after the other
//    (a draw may use the global pool for the halves of large layers).

// The program's pools are waited for when the application object is destroyed, as Qt waits
// for its own pool then (so no task still runs while statics are destroyed): a task must not
// wait for the interface thread.

#include <QThreadPool>

namespace concurrency {

/// The pool whose tasks start at once (see above). Its threads end after a while unused;
/// it waits for its tasks when the program ends.
QThreadPool *immediatePool();

/// The pool for long background work (see above). It waits for its tasks when the program ends.
QThreadPool *backgroundPool();

/// Qt's own pool (QThreadPool::globalInstance(), see above).
QThreadPool *globalPool();

/// The single thread of the map draws (see above). Its thread stays for the program's life;
/// the pool waits for its task when the program ends.
QThreadPool *drawingPool();

/// Lowers the scheduling priority of the calling thread for the guard's life, so that work in
/// the background (drawing a map) leaves the cores to the interface thread first when both
/// want them. Does nothing where threads have no priority of their own.
class BackgroundPriority {
public:
    BackgroundPriority();
    ~BackgroundPriority();
    BackgroundPriority(const BackgroundPriority &) = delete;
    BackgroundPriority &operator=(const BackgroundPriority &) = delete;

private:
    int m_before = 0;
    bool m_changed = false;
};

} // namespace concurrency
