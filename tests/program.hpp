// Test support: runs the built tessel program in a child process.
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

namespace th {

struct ProgramRun {
    int status = -1; // exit status; -1 when a signal ended it
    int signal = 0;  // the signal that ended it, or 0
    std::string out, err;
};

struct ProgramSetup {
    std::string stdin_path = "/dev/null";
    const char *tessel_path = nullptr;     // TESSEL_PATH; unset when null
    rlim_t address_space = RLIM_INFINITY;  // RLIMIT_AS of the child
    unsigned timeout_seconds = 120;        // a hang ends in SIGALRM
};

ProgramRun run_program(const std::vector<std::string> &args, const ProgramSetup &setup = {});

// A path in the test's temporary directory, distinct per process.
std::string temp_path(const std::string &name);
// The bytes of a file ("" when it cannot be read).
std::string slurp(const std::string &path);

} // namespace th
