// Test support: runs the built tessel program in a child process.
#include "program.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace th {

std::string temp_path(const std::string &name)
{
    return ::testing::TempDir() + "tessel_test_" + std::to_string(getpid()) + "_" + name;
}

std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramRun run_program(const std::vector<std::string> &args, const ProgramSetup &setup)
{
    // Built before the fork, so both paths carry the parent's pid and the parent can find what the
    // child wrote. Runs within one process share them and must not overlap.
    const std::string out = temp_path("stdout"), err = temp_path("stderr");
    const pid_t pid = fork();
    if (pid == 0) {
        const int fi = open(setup.stdin_path.c_str(), O_RDONLY);
        const int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // _exit skips the exit handlers and stream flushes inherited from the test process. Status
        // 127 also reports a failed execv below.
        if (fi < 0 || fo < 0 || fe < 0) _exit(127);
        dup2(fi, 0);
        dup2(fo, 1);
        dup2(fe, 2);
        if (setup.tessel_path != nullptr) setenv("TESSEL_PATH", setup.tessel_path, 1);
        else unsetenv("TESSEL_PATH");
        const rlimit as{setup.address_space, setup.address_space};
        if (setrlimit(RLIMIT_AS, &as) != 0) _exit(126);
        // A pending alarm survives execv, as the address-space limit does, so both bind the
        // program itself.
        alarm(setup.timeout_seconds);
        std::string prog = TESSEL_PROGRAM;
        std::vector<std::string> copy = args;
        std::vector<char *> argv = {prog.data()};
        // execv takes pointers to writable strings, which the const args cannot give; copy must
        // not change size once they are taken.
        for (std::string &a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramRun r;
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    // Read only after waitpid, when the child has finished writing.
    r.out = slurp(out);
    r.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

} // namespace th
