#include "Platform/PulseAudioIntrospection.h"

#include <charconv>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <pulse/pulseaudio.h>

#include "CaptureKit/MicCaptureError.h"
#include "Platform/PulseAudioConnection.h"
#include "Platform/PulseAudioRequest.h"

namespace Platform::PulseAudioIntrospection {

namespace {

using namespace PulseAudioRequest;

// Absent entities are "nothing" rather than failures.
template <class Value> std::optional<typename Value::value_type> firstOrNothing(const std::function<Value()>& query)
{
    try {
        auto values = query();
        if (values.empty()) {
            return std::nullopt;
        }
        return std::move(values.front());
    } catch (const CaptureKit::AudioSystemError& error) {
        if (error.code() == PA_ERR_NOENTITY) {
            return std::nullopt;
        }
        throw;
    }
}

std::string property(const pa_proplist* properties, const char* key)
{
    const char* value = properties != nullptr ? pa_proplist_gets(properties, key) : nullptr;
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

struct SinkInputValue {
    static SinkInput from(const pa_sink_input_info& info)
    {
        return { describeClient(
                     CallCapture::AudioClientStream::Direction::playback, info.index, info.corked != 0, info.proplist),
            info.sink };
    }
};

struct SourceOutputValue {
    static SourceOutput from(const pa_source_output_info& info)
    {
        return { describeClient(
                     CallCapture::AudioClientStream::Direction::record, info.index, info.corked != 0, info.proplist),
            info.source };
    }
};

struct SinkValue {
    static Sink from(const pa_sink_info& info)
    {
        return { info.index, info.name != nullptr ? info.name : "",
            info.monitor_source_name != nullptr ? info.monitor_source_name : "" };
    }
};

void collectSinkInput(pa_context* context, const pa_sink_input_info* info, int eol, void* userdata)
{
    auto& reply = *static_cast<Reply<std::vector<SinkInput>>*>(userdata);
    if (eol < 0) {
        reply.finish(pa_context_errno(context));
    } else if (eol > 0) {
        reply.finish(PA_OK);
    } else if (info != nullptr) {
        std::lock_guard lock(reply.mutex);
        reply.value.push_back(SinkInputValue::from(*info));
    }
}

void collectSourceOutput(pa_context* context, const pa_source_output_info* info, int eol, void* userdata)
{
    auto& reply = *static_cast<Reply<std::vector<SourceOutput>>*>(userdata);
    if (eol < 0) {
        reply.finish(pa_context_errno(context));
    } else if (eol > 0) {
        reply.finish(PA_OK);
    } else if (info != nullptr) {
        std::lock_guard lock(reply.mutex);
        reply.value.push_back(SourceOutputValue::from(*info));
    }
}

void collectSink(pa_context* context, const pa_sink_info* info, int eol, void* userdata)
{
    auto& reply = *static_cast<Reply<std::vector<Sink>>*>(userdata);
    if (eol < 0) {
        reply.finish(pa_context_errno(context));
    } else if (eol > 0) {
        reply.finish(PA_OK);
    } else if (info != nullptr) {
        std::lock_guard lock(reply.mutex);
        reply.value.push_back(SinkValue::from(*info));
    }
}

} // namespace

std::vector<SinkInput> sinkInputs(const PulseAudioConnection& connection)
{
    Reply<std::vector<SinkInput>> reply;
    return await(connection, reply, "list sink inputs",
        [&] { return pa_context_get_sink_input_info_list(connection.context(), collectSinkInput, &reply); });
}

std::optional<SinkInput> sinkInput(const PulseAudioConnection& connection, std::uint32_t index)
{
    return firstOrNothing<std::vector<SinkInput>>([&] {
        Reply<std::vector<SinkInput>> reply;
        return await(connection, reply, "sink input",
            [&] { return pa_context_get_sink_input_info(connection.context(), index, collectSinkInput, &reply); });
    });
}

std::vector<SourceOutput> sourceOutputs(const PulseAudioConnection& connection)
{
    Reply<std::vector<SourceOutput>> reply;
    return await(connection, reply, "list source outputs",
        [&] { return pa_context_get_source_output_info_list(connection.context(), collectSourceOutput, &reply); });
}

std::optional<Sink> sink(const PulseAudioConnection& connection, std::uint32_t index)
{
    return firstOrNothing<std::vector<Sink>>([&] {
        Reply<std::vector<Sink>> reply;
        return await(connection, reply, "sink by index",
            [&] { return pa_context_get_sink_info_by_index(connection.context(), index, collectSink, &reply); });
    });
}

std::optional<Sink> sink(const PulseAudioConnection& connection, const std::string& name)
{
    return firstOrNothing<std::vector<Sink>>([&] {
        Reply<std::vector<Sink>> reply;
        return await(connection, reply, "sink by name",
            [&] { return pa_context_get_sink_info_by_name(connection.context(), name.c_str(), collectSink, &reply); });
    });
}

std::string defaultSinkName(const PulseAudioConnection& connection)
{
    Reply<std::string> reply;
    static constexpr auto collectServer = [](pa_context*, const pa_server_info* info, void* userdata) {
        auto& reply = *static_cast<Reply<std::string>*>(userdata);
        {
            std::lock_guard lock(reply.mutex);
            if (info != nullptr && info->default_sink_name != nullptr) {
                reply.value = info->default_sink_name;
            }
        }
        reply.finish(PA_OK);
    };
    return await(connection, reply, "server info",
        [&] { return pa_context_get_server_info(connection.context(), collectServer, &reply); });
}

void subscribe(const PulseAudioConnection& connection, int mask)
{
    Reply<int> reply;
    static constexpr auto acknowledge = [](pa_context* context, int success, void* userdata) {
        static_cast<Reply<int>*>(userdata)->finish(success ? PA_OK : pa_context_errno(context));
    };
    await(connection, reply, "subscribe", [&] {
        return pa_context_subscribe(
            connection.context(), static_cast<pa_subscription_mask_t>(mask), acknowledge, &reply);
    });
}

} // namespace Platform::PulseAudioIntrospection
