#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "AccountKit/SessionSecretStore.h"
#include "Support/KeyringItem.h"
#include "Support/SecretStore.h"

namespace AccountKit {

// The session as one item of the desktop's keyring, identified by (`service`, `account`): the
// program uses the service "com.corvelle.supabase.session" and the login name as account. The
// blob is kept with a written-through copy (`Support::KeyringItem`): after the first successful
// read, which the launch makes off the UI thread, reads never wait on the keyring. A keyring that
// could not be read (locked at launch) leaves no copy: the next read asks it again.
class KeychainSessionStore final : public SessionSecretStore {
public:
    static constexpr const char* programService = "com.corvelle.supabase.session";

    KeychainSessionStore(std::shared_ptr<Support::SecretStore> secrets, std::string service, std::string account);

    const std::string& service() const { return item_.service(); }
    const std::string& account() const { return item_.account(); }

    std::optional<Blob> read() override { return item_.read(); }
    Reading readReporting() override
    {
        auto reading = item_.readReporting();
        return { std::move(reading.blob), reading.failed };
    }
    void write(const Blob& blob) override { item_.write(blob); }
    void remove() override { item_.remove(); }
    bool replaceIf(const Condition& condition, const std::optional<Blob>& replacement) override
    {
        return item_.replaceIf(condition, replacement);
    }

    // Whether a read would answer from the copy (no keyring call).
    bool holdsCopy() const { return item_.holdsCopy(); }

private:
    Support::KeyringItem item_;
};

} // namespace AccountKit
