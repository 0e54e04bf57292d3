#pragma once
#include <deque>
#include <functional>
#include <utility>

namespace display {

// Runs actions that pump events one at a time. An action asked for while
// one runs (a quick second key press arriving inside the first one's pump)
// is queued and runs once the running one has finished, in order: run
// nested, the two would interleave their moves.
class OneAtATime {
public:
    void run(std::function<void()> action)
    {
        pending_.push_back(std::move(action));
        if (running_)
            return;
        running_ = true;
        while (!pending_.empty()) {
            const std::function<void()> next = std::move(pending_.front());
            pending_.pop_front();
            next();
        }
        running_ = false;
    }

private:
    bool running_ = false;
    std::deque<std::function<void()>> pending_;
};

} // namespace display
