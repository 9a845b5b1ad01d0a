#include "CallCapture/SystemAudioTapping.h"

#include <fmt/format.h>

namespace CallCapture {

namespace {

const char* kindName(TapError::Kind kind)
{
    switch (kind) {
    case TapError::Kind::tapCreation:
        return "tapCreation";
    case TapError::Kind::aggregate:
        return "aggregate";
    case TapError::Kind::ioProc:
        return "ioProc";
    }
    return "tapCreation";
}

} // namespace

TapError::TapError(Kind kind, std::int32_t status)
    : kind_(kind)
    , status_(status)
    , message_(fmt::format("system audio tap: {} status={}", kindName(kind), status))
{
}

} // namespace CallCapture
