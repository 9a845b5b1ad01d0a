#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include "Support/AsyncFlow.h"

namespace CorvelleUI::ChannelFlow {

// A blocking call's result or its failure, carried back to the UI thread.
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;

    bool ok() const { return !error; }
};

struct Done {};

template <class Call> auto attempt(Call&& call)
{
    using Result = std::invoke_result_t<Call>;
    using Value = std::conditional_t<std::is_void_v<Result>, Done, Result>;
    Outcome<Value> outcome;
    try {
        if constexpr (std::is_void_v<Result>) {
            call();
            outcome.value = Done {};
        } else {
            outcome.value = call();
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    return outcome;
}

} // namespace CorvelleUI::ChannelFlow
