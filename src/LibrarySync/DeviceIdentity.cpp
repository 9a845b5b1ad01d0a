#include "LibrarySync/DeviceIdentity.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string_view>

#include <unistd.h>

#include "Support/Uuid.h"

namespace LibrarySync {

namespace {

// A machine-info value: shell-like, optionally in double or single quotes, with backslash escapes.
std::string unquoted(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size())
            ++i;
        out.push_back(value[i]);
    }
    return out;
}

} // namespace

std::string DeviceIdentity::resolve(const std::function<std::optional<std::string>()>& read,
    const std::function<void(const std::string&)>& write, const std::function<std::string()>& generate)
{
    std::optional<std::string> stored;
    try {
        stored = read ? read() : std::nullopt;
    } catch (...) {
        return generate();
    }
    if (stored && Support::Uuid::parse(*stored))
        return *stored;
    auto made = generate();
    if (write)
        write(made);
    return made;
}

std::string DeviceIdentity::generate()
{
    auto text = Support::newUuidString();
    std::transform(
        text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string prettyHostName(const std::string& machineInfo)
{
    std::ifstream file(machineInfo);
    std::string line;
    while (std::getline(file, line)) {
        static constexpr std::string_view key = "PRETTY_HOSTNAME=";
        if (line.rfind(key, 0) == 0) {
            auto value = unquoted(std::string_view(line).substr(key.size()));
            if (!value.empty())
                return value;
        }
    }
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) == 0 && name[0] != '\0')
        return name;
    return "localhost";
}

} // namespace LibrarySync
