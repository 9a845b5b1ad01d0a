#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "DictationCore/DiagnosticLog.h"
#include "Support/Clock.h"
#include "Support/SerialQueue.h"

namespace DictationCore {

// The diagnostic log file of dictation and insertion: "fn-diag.log" in the application's data
// folder, one line per event ("<UTC time> <event> key=value ..."), rotated to "fn-diag.log.1"
// once it reaches 256 KiB (one predecessor kept). `log` takes the time and queues the line on
// the serial queue "corvelle.fndiag"; the file work happens there, and every file-system error
// is ignored (the line is lost at worst). The folder is created with mode 0700, the files with
// 0600.
class FNDiagLog final : public DiagnosticLog {
public:
    static constexpr std::uintmax_t rotationThreshold = 262'144;
    static constexpr const char* fileName = "fn-diag.log";
    static constexpr const char* rotatedFileName = "fn-diag.log.1";

    // Without a clock the system's is used.
    explicit FNDiagLog(std::filesystem::path folder, std::shared_ptr<Support::Clock> clock = nullptr);

    // $XDG_DATA_HOME/Corvelle, else ~/.local/share/Corvelle.
    static std::filesystem::path defaultFolder();

    void log(std::string event, Fields fields) override;

    // Blocks until every line logged before the call is written. Not on the UI thread.
    void waitUntilWritten();

    const std::filesystem::path& folder() const { return folder_; }

    // The line of one event, line feed included; keys and values go in unchanged.
    static std::string formatLine(const std::string& timestamp, const std::string& event, const Fields& fields);

private:
    std::filesystem::path folder_;
    std::shared_ptr<Support::Clock> clock_;
    std::shared_ptr<Support::SerialQueue> queue_;
};

} // namespace DictationCore
