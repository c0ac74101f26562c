#pragma once
// A process-wide object that is built on first use and never destroyed, for state that
// other objects' destructors may still reach while the process exits.
#include <utility>

namespace platform {

template <typename T>
class Immortal {
public:
    template <typename... Args>
    explicit Immortal(Args&&... args) : value_(std::forward<Args>(args)...) {}
    ~Immortal() {}  // deliberately leaves value_ alive: the process's end reclaims it
    Immortal(const Immortal&) = delete;
    Immortal& operator=(const Immortal&) = delete;

    T& get() { return value_; }

private:
    union {
        T value_;
    };
};

}  // namespace platform
