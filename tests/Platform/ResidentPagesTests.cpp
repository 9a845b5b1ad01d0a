// The read-only file mappings chosen give their resident pages back and read the same afterwards,
// those another process maps too included; the others, a writable mapping of a chosen file and a
// read-only one holding pages written before it was made read-only keep theirs and what was
// written to them.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Platform/ResidentPages.h"
#include "TestSupport/ScratchFolder.h"

namespace {

constexpr std::size_t length = 1 << 20;

// The resident kilobytes of the mapping that starts at `start`, from /proc/self/smaps; -1 when
// it is not listed.
long residentKB(const void* start)
{
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    while (std::getline(smaps, line)) {
        const auto dash = line.find('-');
        if (dash != std::string::npos && dash > 0 && std::isxdigit(static_cast<unsigned char>(line[0]))
            && line.find(' ') > dash) {
            inside = std::stoull(line.substr(0, dash), nullptr, 16) == address;
        } else if (inside && line.rfind("Rss:", 0) == 0) {
            return std::stol(line.substr(4));
        }
    }
    return -1;
}

// A file of `length` bytes, each page filled with its own index.
std::filesystem::path writePages(const std::filesystem::path& path)
{
    std::vector<char> bytes(length);
    for (std::size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<char>('a' + (i / 4096) % 26);
    }
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

struct Mapping {
    void* start = MAP_FAILED;
    explicit Mapping(const std::filesystem::path& path, int protection)
    {
        const int descriptor = ::open(path.c_str(), O_RDONLY);
        start = ::mmap(nullptr, length, protection, MAP_PRIVATE, descriptor, 0);
        ::close(descriptor);
    }
    ~Mapping()
    {
        if (start != MAP_FAILED) {
            ::munmap(start, length);
        }
    }
    const char* bytes() const { return static_cast<const char*>(start); }
    // Reads every page, so that each is resident; the sum keeps the reads.
    long touch() const
    {
        long sum = 0;
        for (std::size_t i = 0; i < length; i += 4096) {
            sum += bytes()[i];
        }
        return sum;
    }
};

TEST(ResidentPages, ChosenReadOnlyMappingsGiveTheirPagesBackAndReadTheSame)
{
    // Beside the test program, on the disk: pages of a file in memory (tmpfs) have nowhere to go.
    const TestSupport::ScratchFolder scratch(
        "resident-pages", std::filesystem::canonical("/proc/self/exe").parent_path());
    struct statfs disk { };
    constexpr long tmpfsMagic = 0x01021994;
    ASSERT_EQ(::statfs(scratch.path().c_str(), &disk), 0);
    if (static_cast<long>(disk.f_type) == tmpfsMagic) {
        GTEST_SKIP() << "the build folder is in memory (tmpfs): its files' pages have nowhere to go";
    }
    const Mapping chosen(writePages(scratch / "chosen.bin"), PROT_READ);
    const Mapping other(writePages(scratch / "other.bin"), PROT_READ);
    const Mapping written(writePages(scratch / "chosen-written.bin"), PROT_READ | PROT_WRITE);
    ASSERT_NE(chosen.start, MAP_FAILED);
    ASSERT_NE(other.start, MAP_FAILED);
    ASSERT_NE(written.start, MAP_FAILED);
    const long sum = chosen.touch();
    other.touch();
    std::memset(written.start, 'Z', length);
    constexpr long wholeKB = length / 1024;
    ASSERT_GE(residentKB(chosen.start), wholeKB);
    ASSERT_GE(residentKB(other.start), wholeKB);
    ASSERT_GE(residentKB(written.start), wholeKB);

    std::vector<std::string> asked;
    const int advised = Platform::pageOutFileMappings([&](std::string_view file) {
        asked.emplace_back(file);
        return file.find("chosen") != std::string_view::npos;
    });

    EXPECT_EQ(advised, 1);
    EXPECT_LT(residentKB(chosen.start), wholeKB / 4);
    EXPECT_GE(residentKB(other.start), wholeKB) << "a mapping not chosen keeps its pages";
    EXPECT_GE(residentKB(written.start), wholeKB) << "a writable mapping is never advised";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), (scratch / "chosen-written.bin").string()), 0)
        << "a writable mapping is not even asked about";
    EXPECT_EQ(std::count(asked.begin(), asked.end(), (scratch / "other.bin").string()), 1);
    // Read again from the file, as it was.
    EXPECT_EQ(chosen.touch(), sum);
    EXPECT_EQ(chosen.bytes()[length - 1], static_cast<char>('a' + (length / 4096 - 1) % 26));
    for (std::size_t i = 0; i < length; i += 4096) {
        ASSERT_EQ(static_cast<const char*>(written.start)[i], 'Z') << "what was written stays, at " << i;
    }
}

TEST(ResidentPages, PagesAnotherProcessMapsTooAreLetGoAndPagesWrittenBeforeAMappingWasMadeReadOnlyStay)
{
    const TestSupport::ScratchFolder scratch("resident-shared", "/tmp");
    const auto shared = writePages(scratch / "chosen-shared.bin");
    const Mapping ours(shared, PROT_READ);
    // Written while writable, then made read-only: the loader leaves a library's relocated data so.
    const Mapping relocated(writePages(scratch / "chosen-relocated.bin"), PROT_READ | PROT_WRITE);
    ASSERT_NE(ours.start, MAP_FAILED);
    ASSERT_NE(relocated.start, MAP_FAILED);
    std::memset(relocated.start, 'R', length);
    ASSERT_EQ(::mprotect(relocated.start, length, PROT_READ), 0);
    const long sum = ours.touch();
    // A second process holds the same pages while this one lets go of them.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // Gone with the test, whichever way it ends.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const Mapping theirs(shared, PROT_READ);
        theirs.touch();
        char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        ::pause();
        ::_exit(0);
    }
    struct Reaped {
        pid_t pid;
        ~Reaped()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } reaped { other };
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    constexpr long wholeKB = length / 1024;
    ASSERT_GE(residentKB(ours.start), wholeKB);
    ASSERT_GE(residentKB(relocated.start), wholeKB);

    const int advised = Platform::pageOutFileMappings(
        [](std::string_view file) { return file.find("chosen") != std::string_view::npos; });

    EXPECT_GE(advised, 1);
    EXPECT_LT(residentKB(ours.start), wholeKB / 4) << "pages the other process maps too stay in this one";
    EXPECT_GE(residentKB(relocated.start), wholeKB) << "a mapping with pages of its own was let go";
    for (std::size_t i = 0; i < length; i += 4096) {
        ASSERT_EQ(static_cast<const char*>(relocated.start)[i], 'R') << "what was written is gone, at " << i;
    }
    EXPECT_EQ(ours.touch(), sum);
}

} // namespace
