#include "box_line_thread.h"

#include "extended.h"

namespace csvtotav {

namespace {

std::vector<Point> EmptyBatch()
{
    std::vector<Point> batch;
    batch.reserve(kBoxLineBatchPoints);
    return batch;
}

}  // namespace

// The batch is reserved before the thread starts: a failure to allocate in
// the body would destroy a thread still joinable, which ends the process.
BoxLineThread::BoxLineThread(BoxScriptWriter& writer, double half, char separator)
    : writer_(writer)
    , half_(half)
    , separator_(separator)
    , batch_(EmptyBatch())
    , thread_(&BoxLineThread::Work, this)
{
}

BoxLineThread::~BoxLineThread() { Finish(); }

bool BoxLineThread::Hand(std::vector<Point>& points)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !handed_ && !busy_; });
    if (failure_) {
        return false;
    }
    batch_.swap(points);  // the thread left batch_ empty
    handed_ = true;
    changed_.notify_all();
    return true;
}

std::exception_ptr BoxLineThread::Finish()
{
    {
        std::lock_guard lock(mutex_);
        if (finished_) {
            return failure_;
        }
        finished_ = true;
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    return failure_;
}

void BoxLineThread::Work()
{
    // The control word is the thread's own: the extended steps of the
    // corners that need them must round as on the run's thread.
    ExtendedPrecisionScope precision;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return handed_ || stopping_; });
        if (!handed_) {
            return;  // stopping, every batch written
        }
        handed_ = false;
        busy_ = true;
        lock.unlock();
        std::exception_ptr failure;
        try {
            for (const Point& point : batch_) {
                WriteBoxLine(writer_, point.x, point.y, half_, separator_);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        batch_.clear();
        lock.lock();
        busy_ = false;
        if (failure) {
            failure_ = failure;
        }
        changed_.notify_all();
    }
}

}  // namespace csvtotav
