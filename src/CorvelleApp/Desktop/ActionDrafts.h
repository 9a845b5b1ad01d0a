#pragma once

#include "ZibboCore/ActionDrafts.h"

namespace CorvelleApp {

// The desktop's calendar and mail actions take the assistant's own drafts as its reply parser
// builds them; they only read them.
using ZibboCore::EmailDraft;
using ZibboCore::EventDraft;

} // namespace CorvelleApp
