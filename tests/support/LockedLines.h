#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace gasmixer::test {

// Lines told from the mixer's thread and read from the test's, handed over
// under a lock.
class LockedLines {
public:
    void Add(std::string line)
    {
        const std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> Lines() const
    {
        const std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace gasmixer::test
