#include "CallPipeline/SpokenSegment.h"

namespace CallPipeline {

using Support::Json::json;

void to_json(json& out, const SpokenSegment& segment)
{
    out = json::object();
    out["start"] = segment.start;
    out["end"] = segment.end;
    out["text"] = segment.text;
}

void from_json(const json& in, SpokenSegment& segment)
{
    using Support::Json::require;
    segment.start = require<double>(in, "start");
    segment.end = require<double>(in, "end");
    segment.text = require<std::string>(in, "text");
}

} // namespace CallPipeline
