#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace GoogleKitTests {

// What a browser does to the loopback listener, over real sockets on 127.0.0.1: sends the
// pieces one write each (a short pause between them) and reads until the listener closes.
// Gives the bytes received; empty when the listener closed without a reply.
// With `finishSending`, the stand-in closes its sending side after the last piece.
std::string exchangeWithListener(
    std::uint16_t port, const std::vector<std::string>& pieces, bool finishSending = false);

// Sends a GET of `target` ("/callback?…") as a browser's head.
std::string getFromListener(std::uint16_t port, const std::string& target);

// Whether anything accepts a connection on 127.0.0.1 and this port.
bool somethingListensOn(std::uint16_t port);

// What a connection to `address` (IPv4 or IPv6 text, a scope as "%eth0" allowed) and this port
// meets: 0 when accepted, else the errno of the refusal (ETIMEDOUT after two seconds without an
// answer). Throws for an address that does not parse.
int connectionErrorTo(const std::string& address, std::uint16_t port);

// Every address of this machine's interfaces but 127.0.0.1, as text for `connectionErrorTo`,
// with its interface's name.
std::vector<std::pair<std::string, std::string>> otherAddressesOfThisMachine();

// A socket of the test's own listening on 127.0.0.1 on a port the system picks; closed by the
// destructor.
class TakenPort {
public:
    TakenPort();
    ~TakenPort();
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

} // namespace GoogleKitTests
