#pragma once

#include "Support/AsyncFlow.h"

// The channel page's old names for Support's outcome of a blocking call; new code names Support.
namespace CorvelleUI::ChannelFlow {

using Support::attempt;
using Support::Done;
using Support::Outcome;

} // namespace CorvelleUI::ChannelFlow
