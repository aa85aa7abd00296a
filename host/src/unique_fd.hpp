// A file descriptor owned by one object and closed with it.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <string>

namespace tessel {

class UniqueFd {
public:
    explicit UniqueFd(const std::string &path, int flags = O_RDONLY | O_CLOEXEC, mode_t mode = 0)
        : fd_(::open(path.c_str(), flags, mode))
    {
    }
    ~UniqueFd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Gives up ownership: the caller closes the descriptor.
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

} // namespace tessel
