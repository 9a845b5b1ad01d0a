#include "ChannelsKit/RecordingSegment.h"

#include "ChannelsKit/Vocabulary.h"

namespace ChannelsKit {

using Support::Json::json;

namespace {

constexpr RawValueTable<RecordingSegment::Track, 2> trackTexts { { { RecordingSegment::Track::self_, "self" },
    { RecordingSegment::Track::far, "far" } } };

} // namespace

std::string_view toString(RecordingSegment::Track track)
{
    return rawValue(trackTexts, track);
}

std::optional<RecordingSegment::Track> trackFromString(std::string_view raw)
{
    return fromRawValue(trackTexts, raw);
}

void to_json(json& out, const RecordingSegment& segment)
{
    out = json::object();
    out["t0"] = segment.t0;
    out["t1"] = segment.t1;
    out["track"] = toString(segment.track);
    out["text"] = segment.text;
}

void from_json(const json& in, RecordingSegment& segment)
{
    using Support::Json::require;
    segment.t0 = require<double>(in, "t0");
    segment.t1 = require<double>(in, "t1");
    segment.track
        = require<std::string>(in, "track") == "self" ? RecordingSegment::Track::self_ : RecordingSegment::Track::far;
    segment.text = require<std::string>(in, "text");
}

} // namespace ChannelsKit
