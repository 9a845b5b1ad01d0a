#pragma once

#include <cstdint>
#include <string>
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

} // namespace GoogleKitTests
