#pragma once

// What the call walks share: a process posing as a call application on the private desktop's
// sound server (its player of the other side's voice, and any other of its streams), and the
// spoken words the walks play into the virtual microphone.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CaptureKit/WAV.h"
#include "CorvelleApp/ProgramRun.h"
#include "SpawnWithLog.h"

namespace CallWalks {

inline constexpr int sampleRate = 16000;

// The process properties under which the radar's table knows the call application.
inline const std::vector<std::string> callApplicationProperties { "PULSE_PROP=application.process.binary=zoom" };

// The samples of a 16 kHz mono PCM16 file written by sox.
inline std::vector<std::uint8_t> pcmOf(const std::filesystem::path& file)
{
    const auto text = CorvelleAppTests::readFile(file);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const auto contents = CaptureKit::WAV::read(bytes);
    return contents ? contents->pcm : std::vector<std::uint8_t> {};
}

// Writes `words` spoken by espeak-ng into `file` (16 kHz mono PCM16), after a breath of silence;
// false when either tool failed.
inline bool speakInto(const std::filesystem::path& file, const std::string& words)
{
    const auto raw = file.parent_path() / (file.stem().string() + "-raw.wav");
    return std::system(("espeak-ng -w '" + raw.string() + "' '" + words + "' && sox '" + raw.string()
               + "' -r 16000 -c 1 -b 16 '" + file.string() + "' pad 0.5 0.3")
                           .c_str())
        == 0;
}

// Starts `arguments[0]` with this process's environment plus `extra` ("NAME=value"), its standard
// input read from `input` when one is given; `closed` is a descriptor the child must not keep.
// The pid, or -1.
inline pid_t spawnWith(
    std::vector<std::string> arguments, const std::vector<std::string>& extra, int input = -1, int closed = -1)
{
    return spawnChild(std::move(arguments), extra, [&](posix_spawn_file_actions_t& actions) {
        if (input >= 0) {
            posix_spawn_file_actions_adddup2(&actions, input, 0);
        }
        if (closed >= 0) {
            posix_spawn_file_actions_addclose(&actions, closed);
        }
    });
}

// The call application's side of the call: one process that plays what the other party says
// into the speaker, presenting itself the way the radar's table knows it. Between the words it
// plays silence, so its stream lasts from its start to `hangUp`.
class CallApplicationSpeaker {
public:
    explicit CallApplicationSpeaker(const std::vector<std::string>& properties)
    {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            return;
        }
        // A small pipe keeps what is written close to what is heard.
        ::fcntl(fds[1], F_SETPIPE_SZ, 4096);
        pid_ = spawnWith({ "/usr/bin/pacat", "--playback", "--raw", "--format=s16le", "--rate=16000", "--channels=1",
                             "--client-name=Zoom", "--device=spk", "--latency-msec=40" },
            properties, fds[0], fds[1]);
        ::close(fds[0]);
        pipe_ = fds[1];
        writer_ = std::thread([this] { play(); });
    }
    ~CallApplicationSpeaker() { hangUp(); }
    CallApplicationSpeaker(const CallApplicationSpeaker&) = delete;
    CallApplicationSpeaker& operator=(const CallApplicationSpeaker&) = delete;

    pid_t pid() const { return pid_; }

    // The other party says `pcm` (16 kHz mono PCM16) once the silence already written has played.
    void say(const std::vector<std::uint8_t>& pcm)
    {
        std::lock_guard lock(mutex_);
        pending_.insert(pending_.end(), pcm.begin(), pcm.end());
    }
    // Whether everything said has been handed to the player.
    bool saidEverything() const
    {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

    // The call application's stream ends: the pipe closes and the player exits.
    void hangUp()
    {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) {
                return;
            }
            stopping_ = true;
        }
        if (writer_.joinable()) {
            writer_.join();
        }
        if (pipe_ >= 0) {
            ::close(pipe_);
            pipe_ = -1;
        }
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    // Writes 20 ms at a time: the words when there are some, silence otherwise. The writes block
    // once the pipe and the player's buffer are full, so the loop keeps the player's pace.
    void play()
    {
        // A player that is gone makes a write fail here instead of ending the whole test.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        constexpr std::size_t block = sampleRate / 50 * 2;
        for (;;) {
            std::vector<std::uint8_t> bytes(block, 0);
            {
                std::lock_guard lock(mutex_);
                if (stopping_) {
                    return;
                }
                const auto take = std::min(block, pending_.size());
                std::copy(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take), bytes.begin());
                pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(take));
            }
            std::size_t written = 0;
            while (written < bytes.size()) {
                const auto n = ::write(pipe_, bytes.data() + written, bytes.size() - written);
                if (n <= 0) {
                    return;
                }
                written += static_cast<std::size_t>(n);
            }
        }
    }

    pid_t pid_ = -1;
    int pipe_ = -1;
    std::thread writer_;
    mutable std::mutex mutex_;
    std::deque<std::uint8_t> pending_;
    bool stopping_ = false;
};

// A program running in the background until the destructor ends it.
class Background {
public:
    Background(std::vector<std::string> arguments, const std::vector<std::string>& properties)
        : pid_(spawnWith(std::move(arguments), properties))
    {
    }
    ~Background() { end(); }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool started() const { return pid_ > 0; }
    void end()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
};

// A Zoom call on the desktop as the radar meets one: the application listens to the microphone
// and plays the other side, until the call goes.
struct ZoomCall {
    const std::vector<std::string> application { "PULSE_PROP=application.process.binary=zoom" };
    Background listening { { "/usr/bin/parecord", "--client-name=Zoom", "--device=vmic", "--raw", "/dev/null" },
        application };
    CallApplicationSpeaker speaker { application };
};

} // namespace CallWalks
