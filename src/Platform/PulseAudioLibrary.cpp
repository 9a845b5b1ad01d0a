#include "Platform/PulseAudioLibrary.h"

#include <dlfcn.h>

#include "CaptureKit/MicCaptureError.h"
#include "Support/LibrarySymbols.h"

namespace Platform {

std::unique_ptr<const PulseAudioLibrary> PulseAudioLibrary::open(const char* soname)
{
    void* handle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    auto opened = std::make_unique<PulseAudioLibrary>();
    auto& library = *opened;
    Support::LibrarySymbols bind(handle);
    bind(library.channel_map_init_extend, "pa_channel_map_init_extend");
    bind(library.channel_map_valid, "pa_channel_map_valid");
    bind(library.context_connect, "pa_context_connect");
    bind(library.context_disconnect, "pa_context_disconnect");
    bind(library.context_errno, "pa_context_errno");
    bind(library.context_get_server_info, "pa_context_get_server_info");
    bind(library.context_get_sink_info_by_index, "pa_context_get_sink_info_by_index");
    bind(library.context_get_sink_info_by_name, "pa_context_get_sink_info_by_name");
    bind(library.context_get_sink_input_info, "pa_context_get_sink_input_info");
    bind(library.context_get_sink_input_info_list, "pa_context_get_sink_input_info_list");
    bind(library.context_get_source_info_by_index, "pa_context_get_source_info_by_index");
    bind(library.context_get_source_info_by_name, "pa_context_get_source_info_by_name");
    bind(library.context_get_source_info_list, "pa_context_get_source_info_list");
    bind(library.context_get_source_output_info_list, "pa_context_get_source_output_info_list");
    bind(library.context_get_state, "pa_context_get_state");
    bind(library.context_new, "pa_context_new");
    bind(library.context_set_state_callback, "pa_context_set_state_callback");
    bind(library.context_set_subscribe_callback, "pa_context_set_subscribe_callback");
    bind(library.context_subscribe, "pa_context_subscribe");
    bind(library.context_unref, "pa_context_unref");
    bind(library.frame_size, "pa_frame_size");
    bind(library.operation_cancel, "pa_operation_cancel");
    bind(library.operation_unref, "pa_operation_unref");
    bind(library.proplist_gets, "pa_proplist_gets");
    bind(library.sample_spec_valid, "pa_sample_spec_valid");
    bind(library.stream_connect_record, "pa_stream_connect_record");
    bind(library.stream_disconnect, "pa_stream_disconnect");
    bind(library.stream_drop, "pa_stream_drop");
    bind(library.stream_get_context, "pa_stream_get_context");
    bind(library.stream_get_device_index, "pa_stream_get_device_index");
    bind(library.stream_get_state, "pa_stream_get_state");
    bind(library.stream_new, "pa_stream_new");
    bind(library.stream_peek, "pa_stream_peek");
    bind(library.stream_readable_size, "pa_stream_readable_size");
    bind(library.stream_set_monitor_stream, "pa_stream_set_monitor_stream");
    bind(library.stream_set_read_callback, "pa_stream_set_read_callback");
    bind(library.stream_set_state_callback, "pa_stream_set_state_callback");
    bind(library.stream_unref, "pa_stream_unref");
    bind(library.strerror, "pa_strerror");
    bind(library.threaded_mainloop_free, "pa_threaded_mainloop_free");
    bind(library.threaded_mainloop_get_api, "pa_threaded_mainloop_get_api");
    bind(library.threaded_mainloop_lock, "pa_threaded_mainloop_lock");
    bind(library.threaded_mainloop_new, "pa_threaded_mainloop_new");
    bind(library.threaded_mainloop_set_name, "pa_threaded_mainloop_set_name");
    bind(library.threaded_mainloop_start, "pa_threaded_mainloop_start");
    bind(library.threaded_mainloop_stop, "pa_threaded_mainloop_stop");
    bind(library.threaded_mainloop_unlock, "pa_threaded_mainloop_unlock");
    if (!bind.complete()) {
        ::dlclose(handle);
        return nullptr;
    }
    return opened;
}

const PulseAudioLibrary* PulseAudioLibrary::load()
{
    static const PulseAudioLibrary* const loaded = open("libpulse.so.0").release();
    return loaded;
}

const PulseAudioLibrary& pulse()
{
    const auto* library = PulseAudioLibrary::load();
    if (library == nullptr) {
        throw CaptureKit::AudioSystemError("pulse", PA_ERR_NOTSUPPORTED, "the PulseAudio library could not be loaded");
    }
    return *library;
}

} // namespace Platform
