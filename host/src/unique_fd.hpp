// A file descriptor owned by one object and closed with it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace tessel {

class UniqueFd {
public:
    explicit UniqueFd(const std::string &path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~UniqueFd()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

} // namespace tessel
