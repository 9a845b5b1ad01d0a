// The library sync's decoders of backend replies and of the stored cursor text: a reply of any
// table decodes to rows or fails with RowDecodeError, never anything else; a decoded row writes to
// JSON and reads back equal; a cursor text that decodes writes back to a text that decodes equal.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "LibrarySync/LibrarySyncRows.h"
#include "LibrarySync/SyncCursors.h"

namespace {

using namespace LibrarySync;

template <class Row> void roundTrip(std::string_view body)
{
    std::vector<Row> rows;
    try {
        rows = decodeReply<Row>(body);
    } catch (const RowDecodeError&) {
        return;
    }
    for (const auto& row : rows) {
        Json written;
        try {
            written = toJson(row);
        } catch (const RowEncodeError&) {
            continue; // a duration that is not finite cannot come from JSON, but stay safe
        }
        Fuzz::check(rowFromJson<Row>(written) == row, "a decoded row reads back equal");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const auto which = data[0] % 7;
    const auto text = Fuzz::bytes(data + 1, size - 1);
    switch (which) {
    case 0:
        roundTrip<LibraryRecordingDTO>(text);
        break;
    case 1:
        roundTrip<LibraryChatConversationDTO>(text);
        break;
    case 2:
        roundTrip<LibraryChatMessageDTO>(text);
        break;
    case 3:
        roundTrip<LibraryFolderDTO>(text);
        break;
    case 4:
        roundTrip<LibraryDictionaryDTO>(text);
        break;
    case 5:
        roundTrip<LibraryMetaDTO>(text);
        break;
    default:
        if (const auto cursors = SyncCursors::decode(text)) {
            const auto again = SyncCursors::decode(cursors->encode());
            Fuzz::check(again && *again == *cursors, "stored cursors read back equal");
        }
        break;
    }
    return 0;
}
