#pragma once

// Writes the BOX lines of batches of points on a thread of its own, in the
// order the batches are handed over, while the run reads the next batch.
// What reaches the file is what one thread writing each line as it is read
// would write, write by write.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "box_script.h"
#include "point.h"
#include "thread_separation.h"

namespace csvtotav {

// Whether a run may write its BOX lines on a second thread at all. Not in
// the WebAssembly build, by choice: it has no threads (a browser gives them
// only to a page its host isolates with cross-origin headers), so there
// the run's own thread writes them, to the same bytes.
#ifdef CSVTOTAV_ONE_THREAD
inline constexpr bool kBoxLineThreadBuilt = false;
#else
inline constexpr bool kBoxLineThreadBuilt = true;
#endif

// Points per batch: enough that handing a batch over (a wake-up of the
// other thread) costs next to nothing per point; the two batches take 1 MiB.
inline constexpr std::size_t kBoxLineBatchPoints = 32768;

// Aligned to lines of its own (thread_separation.h): the thread reads its
// members for every line, and the run's thread writes its batch and reader
// beside it on the stack.
class alignas(kThreadSeparation) BoxLineThread {
public:
    // The writer belongs to the thread until Finish returns.
    BoxLineThread(BoxScriptWriter& writer, double half, char separator);
    // Finishes if Finish was not called (and drops its failure).
    ~BoxLineThread();
    BoxLineThread(const BoxLineThread&) = delete;
    BoxLineThread& operator=(const BoxLineThread&) = delete;

    // Waits until the batch handed over before is written, then takes the
    // points (leaving `points` empty). False, taking nothing, once a write
    // has failed: the caller stops reading, as the failed write would have
    // stopped it.
    bool Hand(std::vector<Point>& points);

    // Waits until every batch handed over is written and ends the thread.
    // Gives the first failure (a RunFailure from a write, or std::bad_alloc),
    // or nothing.
    std::exception_ptr Finish();

private:
    void Work();

    BoxScriptWriter& writer_;
    const double half_;
    const char separator_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Point> batch_;  // the thread's while `busy_` or `handed_`
    bool handed_ = false;       // a batch waits for the thread
    bool busy_ = false;         // the thread is writing a batch
    bool stopping_ = false;
    bool finished_ = false;
    std::exception_ptr failure_;
    std::thread thread_;  // last: it starts once every member above exists
};

}  // namespace csvtotav
