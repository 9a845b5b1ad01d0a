#pragma once

#include "Support/SecretBlobStore.h"

namespace AccountKit {

// The store of the encoded session: one secret blob (see Support::SecretBlobStore).
using SessionSecretStore = Support::SecretBlobStore;
// The session for the life of the process only: a drop-in store for tests and the smoke run.
using MemorySessionSecretStore = Support::MemorySecretBlobStore;

} // namespace AccountKit
