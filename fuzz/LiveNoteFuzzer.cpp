// The model's live notes and an agenda's text: reading never fails and what it reads keeps the
// promises of its header.

#include <cstddef>
#include <cstdint>
#include <string>

#include "CallPipeline/LiveNote.h"
#include "CallPipeline/PautaCoverage.h"
#include "FuzzCheck.h"

using CallPipeline::LiveNote;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bytes = Fuzz::bytes(data, size);
    const LiveNote note = LiveNote::parse(bytes);
    for (std::size_t i = 0; i < note.blocks.size(); ++i) {
        const auto& block = note.blocks[i];
        Fuzz::check(!block.bullets.empty(), "a block without bullets");
        if (i > 0)
            Fuzz::check(note.blocks[i - 1].section < block.section, "blocks out of section order");
        for (const auto& bullet : block.bullets) {
            Fuzz::check(!bullet.runs.empty(), "a bullet without runs");
            Fuzz::check(!bullet.text().empty(), "an empty bullet");
            if (bullet.refSeconds)
                Fuzz::check(*bullet.refSeconds >= 0, "a negative time reference");
        }
    }
    Fuzz::check(LiveNote::parse(bytes) == note, "parsing the same text twice differs");

    const auto items = CallPipeline::PautaCoverage::items(std::string(bytes));
    for (const auto& item : items)
        Fuzz::check(!item.empty(), "an empty agenda item");
    const auto [covered, count] = CallPipeline::PautaCoverage::score(items, bytes);
    Fuzz::check(covered <= count && count == items.size(), "a score beyond its items");
    return 0;
}
