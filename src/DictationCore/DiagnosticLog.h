#pragma once

#include <string>
#include <utility>
#include <vector>

namespace DictationCore {

// The diagnostic log of dictation: one line per event (a name and ordered key/value pairs) in a
// file of its own. Held by std::shared_ptr; `log` may be called from any thread, returns at once
// and never fails (the file work happens later, elsewhere).
class DiagnosticLog {
public:
    using Fields = std::vector<std::pair<std::string, std::string>>;

    virtual ~DiagnosticLog() = default;
    virtual void log(std::string event, Fields fields) = 0;
};

} // namespace DictationCore
