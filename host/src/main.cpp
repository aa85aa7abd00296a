// The tessel program: runs statements of the host's language from a file, from the
// command line, or from standard input.
//
//   tessel FILE        run the statements of FILE
//   tessel -e 'TEXT'   run the statements in TEXT
//   tessel             read statements from standard input
//
// Exit status: 0 when every statement ran, 1 after an error, 2 after a syntax error
// or a wrong command line.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <new>
#include <string>

#include "lang_builtins.hpp"
#include "lang_interpreter.hpp"
#include "lang_lexer.hpp"
#include "tessel/host.hpp"

#include "graphics.hpp"
#include "unique_fd.hpp"

namespace {

int usage()
{
    std::cerr << "usage: tessel [FILE | -e TEXT]\n";
    return tessel::Interpreter::kSyntaxError;
}

void report(const std::string &id, const std::vector<std::string> &args = {})
{
    std::cerr << "error: " << id << ": " << tessel::message_text(id, args) << '\n';
}

// Appends everything fd holds to text; false when a read fails. A text too large for
// memory throws std::bad_alloc: a script is run whole or not at all.
bool read_all(int fd, std::string &text)
{
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        text.reserve(static_cast<size_t>(st.st_size));
    }
    std::string chunk(size_t{1} << 16, '\0');
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.append(chunk.data(), static_cast<size_t>(n));
    }
}

// The statements of the file at path; false (after reporting it) when it cannot be read.
bool read_script(const std::string &path, std::string &text)
{
    const tessel::UniqueFd fd(path);
    struct stat st {};
    const bool ok = fd && ::fstat(fd.get(), &st) == 0 && !S_ISDIR(st.st_mode) && read_all(fd.get(), text);
    if (!ok) report("Tessel:lang:CannotRead", {path});
    return ok;
}

// At a terminal, each statement runs as soon as its lines are complete.
int run_interactive(tessel::Interpreter &interp)
{
    std::string pending, line;
    int first_line = 1, line_no = 0;
    while (std::getline(std::cin, line)) {
        ++line_no;
        pending += line;
        pending += '\n';
        if (!tessel::lang::input_complete(pending)) continue;
        int status = interp.run(pending, std::cout, std::cerr, first_line);
        if (status != tessel::Interpreter::kOk) return status;
        pending.clear();
        first_line = line_no + 1;
    }
    return pending.empty() ? tessel::Interpreter::kOk : interp.run(pending, std::cout, std::cerr, first_line);
}

int run(int argc, char **argv)
{
    tessel::Host &host = tessel::Host::instance();
    tessel::register_language_functions(host);
    tessel::register_graphics_functions(host);

    tessel::Interpreter interp;
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 3 && first == "-e") return interp.run(argv[2], std::cout, std::cerr);
    if (argc != 2 && argc != 1) return usage();
    if (argc == 2 && (first == "-e" || (first.size() > 1 && first[0] == '-'))) return usage();

    std::string text;
    if (argc == 2) {
        if (!read_script(first, text)) return tessel::Interpreter::kError;
        return interp.run(text, std::cout, std::cerr);
    }
    if (isatty(STDIN_FILENO)) return run_interactive(interp);
    if (!read_all(STDIN_FILENO, text)) {
        report("Tessel:lang:CannotRead", {"standard input"});
        return tessel::Interpreter::kError;
    }
    return interp.run(text, std::cout, std::cerr);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::cout.flush();
        report("TQRT:runTime:OutOfMemory");
        return tessel::Interpreter::kError;
    }
}
