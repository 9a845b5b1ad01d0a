#pragma once

#include <string_view>

// Labels of the serial queues this module's owners create for themselves, one queue per
// owner, made when the owner is constructed.
namespace VoiceClient::QueueLabels {

inline constexpr std::string_view liveOpenAI = "corvelle.liveopenai"; // LiveOpenAITranscriber
inline constexpr std::string_view liveSoniox = "corvelle.livesoniox"; // LiveSonioxTranscriber
inline constexpr std::string_view mockStreamer = "corvelle.mockstreamer"; // MockStreamingTranscriber
inline constexpr std::string_view realtimeConnection = "corvelle.realtime.pool.conn"; // one per realtime connection
inline constexpr std::string_view realtimeEnhanceStall
    = "corvelle.realtime.enhance.stall"; // RealtimeTextEnhancer's stall timer
inline constexpr std::string_view realtime = "corvelle.realtime"; // LiveRealtimeTranscriber

} // namespace VoiceClient::QueueLabels
