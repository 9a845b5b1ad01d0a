#pragma once

#include <functional>
#include <memory>

namespace CorvelleUI {

// A view action's closure for a controller's callback field: it holds the controller weakly and
// runs the callback the field holds when the action runs (the controller's current one, so the
// application may set it any time before), nothing once the controller is gone or the field is
// empty.
template <class Owner>
std::function<void()> callbackOf(const std::shared_ptr<Owner>& owner, std::function<void()> Owner::*field)
{
    std::weak_ptr<Owner> weak = owner;
    return [weak, field] {
        if (const auto self = weak.lock()) {
            if (const std::function<void()> callback = (*self).*field) {
                callback();
            }
        }
    };
}

} // namespace CorvelleUI
