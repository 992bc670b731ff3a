/*
 * Counts refusals per kind and decides, by the time the caller passes in, when a count becomes a
 * line for the sink, all under one mutex.
 */
#include "refusal_log.h"

namespace quorvex::board {

void RefusalLog::write(const std::string& kind, Kind& k, Clock::time_point now) {
    const std::string count = std::to_string(k.waiting);
    sink_("quorvex-board: refused " + count + (k.waiting == 1 ? " request" : " requests") +
          (k.told ? " in the last minute" : "") + ": " + kind);
    k.waiting = 0;
    k.last = now;
    k.told = true;
}

void RefusalLog::refused(const std::string& kind, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    Kind& k = kinds_[kind];
    ++k.waiting;
    // At 60 seconds, refusals at 0, 10 and 61 with no flush between give a line for 1, then one
    // for 2.
    if (!k.told || now - k.last >= every_) write(kind, k, now);
}

void RefusalLog::flush(Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (auto& [kind, k] : kinds_)
        if (k.waiting > 0 && now - k.last >= every_) write(kind, k, now);
}

}  // namespace quorvex::board
