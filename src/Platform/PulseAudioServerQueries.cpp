#include "Platform/PulseAudioServerQueries.h"

#include <charconv>

#include <pulse/pulseaudio.h>

#include "Platform/PulseAudioLibrary.h"

#include "Platform/PulseAudioConnection.h"
#include "Platform/PulseAudioRequest.h"

namespace Platform::PulseAudioServerQueries {

namespace {

using namespace PulseAudioRequest;

std::string property(const pa_proplist* properties, const char* key)
{
    const char* value = properties != nullptr ? pulse().proplist_gets(properties, key) : nullptr;
    return value != nullptr ? value : "";
}

CallCapture::AudioClientStream describeClient(CallCapture::AudioClientStream::Direction direction, std::uint32_t index,
    bool corked, const pa_proplist* properties)
{
    CallCapture::AudioClientStream stream;
    stream.direction = direction;
    stream.index = index;
    stream.corked = corked;
    const auto pid = property(properties, PA_PROP_APPLICATION_PROCESS_ID);
    std::uint32_t processID = 0;
    if (std::from_chars(pid.data(), pid.data() + pid.size(), processID).ec == std::errc()) {
        stream.processID = processID;
    }
    stream.processBinary = property(properties, PA_PROP_APPLICATION_PROCESS_BINARY);
    stream.applicationName = property(properties, PA_PROP_APPLICATION_NAME);
    stream.applicationID = property(properties, PA_PROP_APPLICATION_ID);
    return stream;
}

SinkInput describeSinkInput(const pa_sink_input_info& info)
{
    return { describeClient(
                 CallCapture::AudioClientStream::Direction::playback, info.index, info.corked != 0, info.proplist),
        info.sink };
}

SourceOutput describeSourceOutput(const pa_source_output_info& info)
{
    return { describeClient(
                 CallCapture::AudioClientStream::Direction::record, info.index, info.corked != 0, info.proplist),
        info.source };
}

Sink describeSink(const pa_sink_info& info)
{
    return { info.index, info.name != nullptr ? info.name : "",
        info.monitor_source_name != nullptr ? info.monitor_source_name : "" };
}

constexpr auto collectSinkInput = collectList<pa_sink_input_info, describeSinkInput>;
constexpr auto collectSourceOutput = collectList<pa_source_output_info, describeSourceOutput>;
constexpr auto collectSink = collectList<pa_sink_info, describeSink>;

} // namespace

std::vector<SinkInput> sinkInputs(const PulseAudioConnection& connection)
{
    Reply<std::vector<SinkInput>> reply;
    return await(connection, reply, "list sink inputs",
        [&] { return pulse().context_get_sink_input_info_list(connection.context(), collectSinkInput, &reply); });
}

std::optional<SinkInput> sinkInput(const PulseAudioConnection& connection, std::uint32_t index)
{
    Reply<std::vector<SinkInput>> reply;
    return awaitFirst(connection, reply, "sink input",
        [&] { return pulse().context_get_sink_input_info(connection.context(), index, collectSinkInput, &reply); });
}

std::vector<SourceOutput> sourceOutputs(const PulseAudioConnection& connection)
{
    Reply<std::vector<SourceOutput>> reply;
    return await(connection, reply, "list source outputs",
        [&] { return pulse().context_get_source_output_info_list(connection.context(), collectSourceOutput, &reply); });
}

std::optional<Sink> sink(const PulseAudioConnection& connection, std::uint32_t index)
{
    Reply<std::vector<Sink>> reply;
    return awaitFirst(connection, reply, "sink by index",
        [&] { return pulse().context_get_sink_info_by_index(connection.context(), index, collectSink, &reply); });
}

std::optional<Sink> sink(const PulseAudioConnection& connection, const std::string& name)
{
    Reply<std::vector<Sink>> reply;
    return awaitFirst(connection, reply, "sink by name",
        [&] { return pulse().context_get_sink_info_by_name(connection.context(), name.c_str(), collectSink, &reply); });
}

} // namespace Platform::PulseAudioServerQueries
