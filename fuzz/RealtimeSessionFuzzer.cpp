// The transcription session's machine fed a sequence of server messages (one per line of the
// input, each decoded as received): its state keeps the promises its header makes after
// every event.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzCheck.h"
#include "VoiceClient/RealtimeProtocol.h"

using VoiceClient::RealtimeServerEvent;
using VoiceClient::RealtimeSessionMachine;

namespace {

void checkState(const RealtimeSessionMachine& machine)
{
    const std::set<std::string> unique(machine.commitOrder.begin(), machine.commitOrder.end());
    Fuzz::check(unique.size() == machine.commitOrder.size(), "an item appears twice in the commit order");
    for (const auto& [itemId, text] : machine.completed)
        Fuzz::check(unique.contains(itemId), "a completed item is missing from the commit order");

    Fuzz::check(!machine.finalTranscript(false).has_value(), "a final transcript of an uncommitted session");
    const auto final = machine.finalTranscript(true);
    Fuzz::check(final.has_value() == !machine.hasPendingCompletions(),
        "a final transcript exists exactly when no completion is pending");
    if (machine.hasUntranscribedItems())
        Fuzz::check(machine.hasPendingCompletions(), "an untranscribed item is not pending");
    const auto partial = machine.partialTranscript();
    for (const auto* text : { &partial, final ? &*final : nullptr }) {
        if (text)
            Fuzz::check(VoiceClient::trimmedHorizontalSpace(*text) == *text, "a transcript is not trimmed");
    }
    if (final)
        Fuzz::check(*final == partial, "with every item final, the partial transcript is the final one");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::Reader input(Fuzz::bytes(data, size));
    RealtimeSessionMachine machine;
    while (!input.empty()) {
        const auto event = RealtimeServerEvent::decode(input.until('\n'));
        const RealtimeSessionMachine before = machine;
        machine.apply(event);
        Fuzz::check(!before.isReady || machine.isReady, "the session became unready");
        Fuzz::check(machine.commitOrder.size() >= before.commitOrder.size()
                && std::equal(before.commitOrder.begin(), before.commitOrder.end(), machine.commitOrder.begin()),
            "the commit order changed its past");
        if (event.is<RealtimeServerEvent::Ignored>())
            Fuzz::check(machine == before, "an ignored event changed the session");
        if (const auto* error = event.as<RealtimeServerEvent::ServerError>())
            Fuzz::check(machine.lastError == error->message, "the latest error is not the one just reported");
        checkState(machine);
    }
    return 0;
}
