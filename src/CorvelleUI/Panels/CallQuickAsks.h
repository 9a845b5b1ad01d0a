#pragma once

#include <string>
#include <vector>

namespace CorvelleUI {

// A fixed question about the running call, asked of the companion with one click.
struct CallQuickAsk {
    std::string label; // the button's text
    std::string prompt; // what is sent, in the user's voice
    bool operator==(const CallQuickAsk&) const = default;
};

// The four presets; readable from any thread (they never change).
namespace CallQuickAsks {

const CallQuickAsk& answer();
const CallQuickAsk& meaning();
const CallQuickAsk& summary();
const CallQuickAsk& search();
// answer, meaning, summary, search.
const std::vector<CallQuickAsk>& all();

} // namespace CallQuickAsks

} // namespace CorvelleUI
