#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "Support/SecretStore.h"

namespace Support {

// A secret store in memory, for tests and the smoke harness. Counts its reads so a test can
// tell whether the store was asked at all, and can be told to fail.
class MemorySecretStore final : public SecretStore {
public:
    std::optional<std::string> read(std::string_view service, std::string_view account) override;
    void write(std::string_view service, std::string_view account, std::string_view secret) override;
    void remove(std::string_view service, std::string_view account) override;

    // Number of `read` calls for this service so far, failed ones included.
    int readCount(std::string_view service) const;
    // While set, every call throws SecretStoreError, as a locked or absent keyring would.
    void setFailing(bool failing);

private:
    using Key = std::pair<std::string, std::string>;

    mutable std::mutex mutex_;
    std::map<Key, std::string> items_;
    std::map<std::string, int, std::less<>> reads_;
    bool failing_ = false;
};

} // namespace Support
