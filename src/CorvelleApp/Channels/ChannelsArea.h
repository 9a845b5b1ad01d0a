#pragma once

#include <memory>

#include "AccountKit/SupabaseConfig.h"
#include "ChannelsKit/ChannelsClient.h"
#include "Support/Http.h"

namespace CorvelleApp {

// The team channels' road to the backend: the one channel client of the application, over the
// backend's REST root and publishable key, the accounts' two channel identity providers and the
// application's transport. Exists only when accounts do; builds nothing else and sends nothing
// by itself.
class ChannelsArea {
public:
    struct Dependencies {
        AccountKit::SupabaseConfig config;
        ChannelsKit::ChannelsIdentityProvider identityProvider;
        ChannelsKit::ChannelsIdentityProvider forceRefresh;
        Support::HttpTransport http;
    };

    explicit ChannelsArea(Dependencies dependencies);

    const std::shared_ptr<ChannelsKit::ChannelsClient>& client() const { return client_; }

private:
    std::shared_ptr<ChannelsKit::ChannelsClient> client_;
};

} // namespace CorvelleApp
