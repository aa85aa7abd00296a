// The tessel program: runs statements of the host's language from a file, from the
// command line, or from standard input.
//
//   tessel FILE        run the statements of FILE
//   tessel -e 'TEXT'   run the statements in TEXT
//   tessel             read statements from standard input
//
// Exit status: 0 when every statement ran, 1 after an error, 2 after a syntax error
// or a wrong command line.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "lang_builtins.hpp"
#include "lang_interpreter.hpp"
#include "lang_lexer.hpp"
#include "tessel/host.hpp"

#include "graphics.hpp"

namespace {

int usage()
{
    std::cerr << "usage: tessel [FILE | -e TEXT]\n";
    return tessel::Interpreter::kSyntaxError;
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

} // namespace

int main(int argc, char **argv)
{
    tessel::Host &host = tessel::Host::instance();
    tessel::register_language_functions(host);
    tessel::register_graphics_functions(host);

    tessel::Interpreter interp;
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 3 && first == "-e") return interp.run(argv[2], std::cout, std::cerr);
    if (argc != 2 && argc != 1) return usage();
    if (argc == 2 && (first == "-e" || (first.size() > 1 && first[0] == '-'))) return usage();

    if (argc == 2) {
        std::error_code ec;
        std::ifstream in(first, std::ios::binary);
        std::ostringstream text;
        const bool readable = in && !std::filesystem::is_directory(first, ec);
        if (readable) text << in.rdbuf();
        if (!readable || in.bad()) {
            std::cerr << "error: Tessel:lang:CannotRead: "
                      << tessel::message_text("Tessel:lang:CannotRead", {first}) << '\n';
            return tessel::Interpreter::kError;
        }
        return interp.run(text.str(), std::cout, std::cerr);
    }
    if (isatty(STDIN_FILENO)) return run_interactive(interp);
    std::ostringstream text;
    text << std::cin.rdbuf();
    return interp.run(text.str(), std::cout, std::cerr);
}
