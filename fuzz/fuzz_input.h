// What both reader fuzzers share: the input as a file the readers can open by
// path, kept in memory, and standard output and error that keep nothing, so
// that a message per input does not slow fuzzing down.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <string_view>

namespace TalvineFuzz {

// A file in memory, reached by a path like any other regular file.
class MemoryFile {
public:
    MemoryFile() : fd(::memfd_create("talvine-fuzz", MFD_CLOEXEC))
    {
        if (fd < 0)
            throw std::runtime_error("memfd_create failed");
    }
    ~MemoryFile() { ::close(fd); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // Replaces the file's content and returns its path.
    std::string hold(std::string_view content) const
    {
        if (::ftruncate(fd, 0) != 0 ||
            ::pwrite(fd, content.data(), content.size(), 0) != static_cast<ssize_t>(content.size()))
            throw std::runtime_error("cannot write the memory file");
        return "/proc/self/fd/" + std::to_string(fd);
    }

private:
    int fd;
};

// A stream buffer that takes everything and keeps nothing.
class Discard : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Silences standard output and error for the life of the fuzzer.
inline void silenceOutput()
{
    static Discard discard;
    std::cout.rdbuf(&discard);
    std::cerr.rdbuf(&discard);
}

inline std::string_view bytes(const std::uint8_t* data, std::size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace TalvineFuzz
