#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace Platform {

// One running copy of the application per user. The running copy listens on a local socket in a
// private folder under $XDG_RUNTIME_DIR; a later start hands its requests (a URL to open, or a
// request to show itself) to it over that socket and exits. Both ends check that the peer runs
// as the same user (SO_PEERCRED), and the folder must belong to the user with mode 0700.
//
// The wire: the starting copy writes one request per line and closes its sending side; the
// running copy answers "ok\n" once it has read every line. A request is at most 8 KiB, a
// connection at most 64 KiB; anything longer is dropped unanswered.
class SingleInstance {
public:
    // "$XDG_RUNTIME_DIR/corvelle/instance.socket"; without that variable a folder of this user
    // under /tmp ("/tmp/corvelle-<uid>").
    static std::filesystem::path defaultSocketPath();

    // Makes the socket's folder (mode 0700) when it is missing, and checks it: it must be a
    // folder, not a link, of this user, closed to everyone else. A folder of ours open to others
    // is closed when the folder above it is this user's alone (the runtime folder), refused in a
    // folder others may write to (/tmp). None when it is fit, else why not ("it belongs to
    // another user (uid 1001)"). Called before the first hand-off, so that nothing is handed to
    // a socket in a folder someone else controls.
    static std::optional<std::string> prepareFolder(const std::filesystem::path& socket);
    // The log line of a folder `prepareFolder` refused: says that the program does not start,
    // the reason, the folder and what to do.
    static std::string unfitFolderMessage(const std::filesystem::path& socket, const std::string& problem);
    // Whether `socket` fits a socket's address (107 bytes): a longer one can neither be listened
    // on nor reached, and the program says so instead of taking it for another copy's.
    static bool fitsSocketAddress(const std::filesystem::path& socket);

    enum class HandOff {
        delivered, // a running copy took every request
        noInstance, // nothing listens: this copy is the first
        refused, // something listens but is not a copy of ours for this user, or did not answer
    };

    // The starting copy's side. Blocks for at most about two seconds (it runs before the event
    // loop starts).
    static HandOff handOff(const std::filesystem::path& socket, const std::vector<std::string>& requests);

    // The running copy's side: takes the instance lock beside the socket and listens. Null when
    // another copy holds the lock (hand off to it instead), the folder is unfit (`prepareFolder`,
    // logged) or the socket cannot be made. Requests
    // reach `onRequest` on the UI thread, in the order they were written; each start is answered
    // from a thread of the listener's own, whatever the UI thread is doing. Made and deleted on
    // the UI thread (its requests come through the Qt event loop); the socket and the lock go
    // away with the object.
    static std::unique_ptr<SingleInstance> listen(
        const std::filesystem::path& socket, std::function<void(const std::string&)> onRequest);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    static constexpr std::size_t maxRequestBytes = 8 * 1024;
    static constexpr std::size_t maxConnectionBytes = 64 * 1024;

private:
    SingleInstance(std::filesystem::path socket, int lockDescriptor, int listenDescriptor,
        std::function<void(const std::string&)> onRequest);
    // The listener thread's loop, and its steps over the open connections and what each has sent.
    void serve();
    void accept(std::map<int, std::string>& connections);
    void read(int descriptor, std::map<int, std::string>& connections);

    std::filesystem::path socket_;
    int lockDescriptor_ = -1;
    int listenDescriptor_ = -1;
    std::function<void(const std::string&)> onRequest_;
    // Lives on the UI thread: the receiver of the requests the listener has read.
    std::unique_ptr<QObject> uiThread_;
    int wake_[2] = { -1, -1 };
    std::atomic<bool> stopping_ = false;
    std::jthread listener_;
};

} // namespace Platform
