// A small multicast event: handlers subscribe, the owner raises. Used for slider changes, colour
// picks and the rewarded-video events. Raised on the main thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace qr {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    void Subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
    void Clear() { handlers_.clear(); }
    [[nodiscard]] bool Empty() const { return handlers_.empty(); }

    void Raise(Args... args) const {
        // A handler may subscribe another one; walk a copy so that cannot invalidate the loop.
        const auto handlers = handlers_;
        for (const auto& handler : handlers) {
            handler(args...);
        }
    }

private:
    std::vector<Handler> handlers_;
};

}  // namespace qr
