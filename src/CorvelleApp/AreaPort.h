#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace CorvelleApp {

// What one area offers the others, handed to them before the area itself exists: the
// controller makes each port with the controller, hands it to the areas that use it, and binds
// its area once the launch has made it. A port holds its area weakly, and the controller
// closes every port as it goes, so each of a port's calls does nothing (or answers its "none")
// before the area is made and once the controller lets the areas go, as the controller's own
// weak callbacks did. UI thread only.
template <class Area> class AreaPort {
public:
    void bind(const std::shared_ptr<Area>& area) { area_ = area; }
    void close() { area_.reset(); }

protected:
    std::shared_ptr<Area> area() const { return area_.lock(); }

private:
    std::weak_ptr<Area> area_;
};

// A callback that calls `member` on `port` and answers what it answers; the port keeps its area
// weakly, so the callback may be held by any area.
template <class Port, class Member> auto through(std::shared_ptr<Port> port, Member member)
{
    return [port = std::move(port), member = std::move(member)](auto&&... arguments) {
        return std::invoke(member, *port, std::forward<decltype(arguments)>(arguments)...);
    };
}

} // namespace CorvelleApp
