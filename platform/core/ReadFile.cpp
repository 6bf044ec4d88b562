#include "platform/core/ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace td {

namespace {

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

std::string reason(int err) {
    return "cannot be read (" + std::string(std::strerror(err)) + ")";
}

std::string kind_of(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    return "is not a regular file (a pipe, a device or a socket)";
}

}  // namespace

std::string read_regular_file(const std::filesystem::path& file, std::string& out,
                              std::uintmax_t limit) {
    out.clear();
    // Look before opening: opening a FIFO for reading blocks until a writer comes.
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return "no such file";
        return reason(errno);
    }
    if (!S_ISREG(st.st_mode)) return kind_of(st.st_mode);
    // O_NONBLOCK in case the file was swapped for a pipe since; O_NOFOLLOW is not wanted, as
    // links inside assets/ are allowed (where they lead is checked by the caller).
    Fd f;
    f.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (f.fd < 0) return reason(errno);
    if (::fstat(f.fd, &st) != 0) return reason(errno);
    if (!S_ISREG(st.st_mode)) return kind_of(st.st_mode);
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    if (size > limit)
        return "is " + std::to_string(size) + " bytes, more than the limit of " +
               std::to_string(limit);
    std::string bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return "cannot be read (out of memory)";
    }
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(f.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return reason(errno);
        }
        if (n == 0) break;  // shrank while being read: keep what is there
        got += size_t(n);
    }
    bytes.resize(got);
    // A file that grew since it was measured is read up to the limit only.
    if (got == size && size < limit) {
        char extra[4096];
        for (;;) {
            const ssize_t n = ::read(f.fd, extra, sizeof extra);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (bytes.size() + size_t(n) > limit)
                return "grew past the limit of " + std::to_string(limit) + " bytes while read";
            bytes.append(extra, size_t(n));
        }
    }
    out = std::move(bytes);
    return "";
}

}  // namespace td
