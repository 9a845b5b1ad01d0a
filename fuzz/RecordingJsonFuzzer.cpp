// The JSON codecs of recordings, notes and an assistant message's sources: any JSON value is
// decoded or refused with the documented decoding error (no other exception escapes), and a
// decoded value written back reads as an equal value.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "AppCore/Recording.h"
#include "DateTolerance.h"
#include "FuzzCheck.h"
#include "Store/ChatRecords.h"
#include "Support/Json.h"

using AppCore::Note;
using AppCore::Recording;
using Support::Json::json;

namespace {

void checkRecording(const json& value)
{
    std::optional<Recording> recording;
    try {
        recording = Recording::fromJson(value);
    } catch (const Support::Json::DecodeError&) {
        return;
    }
    if (recording->highlights) {
        const auto& written = value.at("highlights");
        for (std::size_t i = 0; i < recording->highlights->size(); ++i)
            Fuzz::check(json((*recording->highlights)[i]) == written.at(i), "a highlight was read as another number");
    }
    // Through the value and through its text.
    const json encoded = *recording;
    const auto text = Support::Json::compact(encoded);
    for (const auto& again : { encoded, json::parse(text) }) {
        Recording back = Recording::fromJson(again);
        Fuzz::check(Fuzz::sameAfterSeconds(recording->createdAt, back.createdAt)
                && Fuzz::sameAfterSeconds(recording->updatedAt, back.updatedAt),
            "a recording's dates came back as others");
        back.createdAt = recording->createdAt;
        back.updatedAt = recording->updatedAt;
        Fuzz::check(back == *recording, "a recording written and read back differs");
    }
}

void checkNote(const json& value)
{
    std::optional<Note> note;
    try {
        note = Note::fromJson(value);
    } catch (const Support::Json::DecodeError&) {
        return;
    }
    const json encoded = *note;
    Note back = Note::fromJson(json::parse(Support::Json::compact(encoded)));
    Fuzz::check(Fuzz::sameAfterSeconds(note->createdAt, back.createdAt)
            && Fuzz::sameAfterSeconds(note->updatedAt, back.updatedAt),
        "a note's dates came back as others");
    back.createdAt = note->createdAt;
    back.updatedAt = note->updatedAt;
    Fuzz::check(back == *note, "a note written and read back differs");
}

void checkSources(const std::string& text)
{
    const auto sources = Store::ZibboSource::decodeList(text);
    const auto encoded = Store::ZibboSource::encodeList(sources);
    Fuzz::check(encoded.has_value() == !sources.empty(), "decoded sources that cannot be written again");
    auto back = Store::ZibboSource::decodeList(encoded);
    Fuzz::check(back.size() == sources.size(), "sources written and read back are another number");
    for (std::size_t i = 0; i < back.size(); ++i) {
        Fuzz::check(Fuzz::sameAfterSeconds(sources[i].date, back[i].date), "a source's date came back as another");
        back[i].date = sources[i].date;
    }
    Fuzz::check(back == sources, "sources written and read back differ");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(Fuzz::bytes(data, size));
    checkSources(text);
    const auto value = Support::Json::parse(text);
    if (!value)
        return 0;
    checkRecording(*value);
    checkNote(*value);
    // A recording's or note's decoder reads a single object of the list too.
    if (value->is_array() && !value->empty()) {
        checkRecording(value->front());
        checkNote(value->front());
    }
    return 0;
}
