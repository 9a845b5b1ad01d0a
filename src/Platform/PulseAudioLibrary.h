#pragma once

// libpulse, loaded when the first connection to the audio server is made rather than when the
// program starts: the launch does not need it, and with its own dependencies (the sound file
// codecs among them) it is a dozen libraries to load and bind. Only .cpp files of this folder
// include it (it brings in libpulse's headers).

#include <memory>

#include <pulse/pulseaudio.h>

namespace Platform {

struct PulseAudioLibrary {
    decltype(&::pa_channel_map_init_extend) channel_map_init_extend = nullptr;
    decltype(&::pa_channel_map_valid) channel_map_valid = nullptr;
    decltype(&::pa_context_connect) context_connect = nullptr;
    decltype(&::pa_context_disconnect) context_disconnect = nullptr;
    decltype(&::pa_context_errno) context_errno = nullptr;
    decltype(&::pa_context_get_server_info) context_get_server_info = nullptr;
    decltype(&::pa_context_get_sink_info_by_index) context_get_sink_info_by_index = nullptr;
    decltype(&::pa_context_get_sink_info_by_name) context_get_sink_info_by_name = nullptr;
    decltype(&::pa_context_get_sink_input_info) context_get_sink_input_info = nullptr;
    decltype(&::pa_context_get_sink_input_info_list) context_get_sink_input_info_list = nullptr;
    decltype(&::pa_context_get_source_info_by_index) context_get_source_info_by_index = nullptr;
    decltype(&::pa_context_get_source_info_by_name) context_get_source_info_by_name = nullptr;
    decltype(&::pa_context_get_source_info_list) context_get_source_info_list = nullptr;
    decltype(&::pa_context_get_source_output_info_list) context_get_source_output_info_list = nullptr;
    decltype(&::pa_context_get_state) context_get_state = nullptr;
    decltype(&::pa_context_new) context_new = nullptr;
    decltype(&::pa_context_set_state_callback) context_set_state_callback = nullptr;
    decltype(&::pa_context_set_subscribe_callback) context_set_subscribe_callback = nullptr;
    decltype(&::pa_context_subscribe) context_subscribe = nullptr;
    decltype(&::pa_context_unref) context_unref = nullptr;
    decltype(&::pa_frame_size) frame_size = nullptr;
    decltype(&::pa_operation_cancel) operation_cancel = nullptr;
    decltype(&::pa_operation_unref) operation_unref = nullptr;
    decltype(&::pa_proplist_gets) proplist_gets = nullptr;
    decltype(&::pa_sample_spec_valid) sample_spec_valid = nullptr;
    decltype(&::pa_stream_connect_record) stream_connect_record = nullptr;
    decltype(&::pa_stream_disconnect) stream_disconnect = nullptr;
    decltype(&::pa_stream_drop) stream_drop = nullptr;
    decltype(&::pa_stream_get_context) stream_get_context = nullptr;
    decltype(&::pa_stream_get_device_index) stream_get_device_index = nullptr;
    decltype(&::pa_stream_get_state) stream_get_state = nullptr;
    decltype(&::pa_stream_new) stream_new = nullptr;
    decltype(&::pa_stream_peek) stream_peek = nullptr;
    decltype(&::pa_stream_readable_size) stream_readable_size = nullptr;
    decltype(&::pa_stream_set_monitor_stream) stream_set_monitor_stream = nullptr;
    decltype(&::pa_stream_set_read_callback) stream_set_read_callback = nullptr;
    decltype(&::pa_stream_set_state_callback) stream_set_state_callback = nullptr;
    decltype(&::pa_stream_unref) stream_unref = nullptr;
    decltype(&::pa_strerror) strerror = nullptr;
    decltype(&::pa_threaded_mainloop_free) threaded_mainloop_free = nullptr;
    decltype(&::pa_threaded_mainloop_get_api) threaded_mainloop_get_api = nullptr;
    decltype(&::pa_threaded_mainloop_lock) threaded_mainloop_lock = nullptr;
    decltype(&::pa_threaded_mainloop_new) threaded_mainloop_new = nullptr;
    decltype(&::pa_threaded_mainloop_set_name) threaded_mainloop_set_name = nullptr;
    decltype(&::pa_threaded_mainloop_start) threaded_mainloop_start = nullptr;
    decltype(&::pa_threaded_mainloop_stop) threaded_mainloop_stop = nullptr;
    decltype(&::pa_threaded_mainloop_unlock) threaded_mainloop_unlock = nullptr;

    // The library, loaded once by the first caller (any thread); null when libpulse or one of
    // these functions could not be found. Never closed: connections may live until the end.
    static const PulseAudioLibrary* load();
    // Loads the library of that name each time it is called, for `load` and the tests; null
    // when it cannot be loaded or lacks one of the functions.
    static std::unique_ptr<const PulseAudioLibrary> open(const char* soname);
};

// The loaded library. Throws `CaptureKit::AudioSystemError` (domain "pulse") when it could not be
// loaded; every connection asks for it before anything else, so code that already holds a
// connection always finds it.
const PulseAudioLibrary& pulse();

} // namespace Platform
