#pragma once

#include <optional>
#include <stop_token>

namespace Support {

// On a thread of a `ThreadPoolExecutor`, a token that is stopped when that executor shuts down
// (the program's quit), and by nothing else; none on any other thread. Lets code that runs as
// spawned work, called without a token of its own, end a blocking call that must outlive any
// single caller's stop request but not the program.
std::optional<std::stop_token> executorShutdownToken();

} // namespace Support
