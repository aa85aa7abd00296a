// The host against a hostile user: "fprintf" formats, "error" identifiers, file names
// holding NUL, bare variable names, the deep copy of an empty array, things on the
// plug-in search path that are not plug-ins, damaged plug-in files, plug-ins that
// fail in foreign ways, and scripts too large for memory.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../host/src/graphics.hpp"
#include "../host/src/lang_builtins.hpp"
#include "../host/src/lang_interpreter.hpp"
#include "../host/src/plugin_file.hpp"
#include "harness.hpp"
#include "program.hpp"

namespace {

using tessel::Value;

using th::kInf;
using th::kNaN;

using th::slurp;
using th::temp_path;

// ---- "fprintf" ----

// What "fprintf" prints for the format and arguments; raises as the host does.
std::string printed(const std::string &format, const std::vector<Value> &args)
{
    // The host is one shared instance, so its output is pointed at local buffers for this call
    // only. It must be detached again on both ways out, or the host would go on writing to streams
    // that no longer exist.
    tessel::Host &h = tessel::Host::instance();
    std::ostringstream out, err;
    h.set_streams(&out, &err);
    std::vector<Value> all = {tessel::make_char(format)};
    // Callers write "\\n" in C++, so the host receives a backslash and an n, and it is "fprintf"
    // that turns them into a newline.
    all.insert(all.end(), args.begin(), args.end());
    try {
        h.call("fprintf", 0, all);
    } catch (...) {
        h.set_streams(nullptr, nullptr);
        // Every refusal that passes through here is also tested for being all or nothing: output
        // from elements that came before the bad one counts as a failure. The error is then
        // rethrown for the caller to inspect.
        EXPECT_EQ(out.str(), "") << format << ": a refused format prints nothing";
        throw;
    }
    h.set_streams(nullptr, nullptr);
    return out.str();
}

// The range cases sit on the edge of a signed 64-bit integer. 2^63 is one past the largest, so it
// prints in exponent form, while -2^63 is the smallest and prints as an integer; 2^63 - 1024 is
// the largest double below 2^63. Flags, width and precision survive the change of form: "%+.2d" of
// -0.5 gives "-5.00e-01".
TEST(HostFprintf, IntegerConversionsOfValuesThatAreNotWholeNumbersInRange)
{
    struct Case {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"%d", kNaN, "nan"},
        {"%d", kInf, "inf"},
        {"%i", -kInf, "-inf"},
        {"%5d", kNaN, "  nan"},
        {"%d", 1e300, "1.000000e+300"},
        {"%d", 0x1p63, "9.223372e+18"},
        {"%d", -0x1p63, "-9223372036854775808"},
        {"%d", 0x1p63 - 1024, "9223372036854774784"},
        {"%d", 2.5, "2.500000e+00"},
        {"%+.2d", -0.5, "-5.00e-01"},
        {"%d", 3, "3"},
        {"%05i", -42, "-0042"},
        {"%d", -0.0, "0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(printed(c.format, {th::num(c.value)}), c.expected) << c.format << " of " << c.value;
        // The same form as %f gives for NaN and Inf.
        if (!std::isfinite(c.value) && c.format[1] == 'd') {
            // Only a bare "%d" gets here, because the test looks at the character right after the
            // percent sign. "%5d" has a 5 there, and its padding would not match that of a plain
            // "%f".
            EXPECT_EQ(printed(c.format, {th::num(c.value)}), printed("%f", {th::num(c.value)}));
        }
    }
}

// The arguments act as one stream of elements, and the format restarts until the stream is used
// up. For "%d,%d;" with the rows 1 2 and 3 4, the elements arrive column by column as 1, 3, 2, 4,
// which gives "1,3;2,4;".
TEST(HostFprintf, TheFormatRunsOverEveryElementOfItsArgumentsInColumnOrder)
{
    using tessel::make_char;
    // 72 and 105 are the character codes of H and i. As a numeric row they are two items for "%s",
    // so "%s|" gives "H|i|", where a char argument would be a single item.
    const Value hi = th::mat(1, 2, {72, 105});
    struct Case {
        const char *format;
        std::vector<Value> args;
        std::string expected;
    };
    // Expected texts that contain a NUL are built with an explicit length, since a plain literal
    // would end at the first NUL and hide whatever the host printed after it.
    const std::vector<Case> cases = {
        {"%d\\n", {th::mat(1, 3, {1, 2, 3})}, "1\n2\n3\n"},
        {"%d,%d;", {th::mat_rows({{1, 2}, {3, 4}})}, "1,3;2,4;"},
        {"%g %g|", {th::num(1), th::col({2, 3}), th::num(4)}, "1 2|3 4|"},
        // Elements run out: the text up to the first conversion left without one.
        {"%d,%d;\\n", {th::mat(1, 3, {1, 2, 3})}, "1,2;\n3,"},
        {"<%d>", {tessel::make_logical(1, 2, {true, false})}, "<1><0>"},
        // Empty arguments give no elements; with none at all the format prints once.
        {"%d\\n", {th::mat(0, 0, {}), th::col({4, 5}), th::mat(0, 3, {})}, "4\n5\n"},
        {"a %d b\\n", {th::mat(0, 0, {})}, "a  b\n"},
        {"a %d b\\n", {}, "a  b\n"},
        // No conversion: printed once whatever the arguments; "%%" is text.
        {"hi\\n", {th::num(1), th::col({2, 3})}, "hi\n"},
        {"100%%\\n", {th::col({2, 3})}, "100%\n"},
        {"%d%%\\n", {th::col({1, 2})}, "1%\n2%\n"},
        // %s: a char argument is one item, numbers are character codes.
        {"%s", {hi}, "Hi"},
        {"%s|", {hi}, "H|i|"},
        {"%s=%d\\n", {make_char("ab"), th::num(5), make_char("c"), th::num(6)}, "ab=5\nc=6\n"},
        {"[%4s][%-3s][%.1s]", {make_char("ab"), make_char("c"), make_char("xyz")}, "[  ab][c  ][x]"},
        {"%s|", {make_char(std::string("a\0b", 3))}, std::string("a\0b|", 4)},
        {"%s|", {th::mat(1, 3, {0, 255, 10})}, std::string("\0|\xff|\n|", 6)},
        // A number that is no character code prints as %d prints it (-0 is the code 0).
        {"%s|", {th::mat(1, 6, {2.5, 256, -1, -0.0, kNaN, -kInf})}, std::string("2.500000e+00|256|-1|\0|nan|-inf|", 31)},
        {"%5s|", {th::num(256)}, "  256|"},
        // A char argument met by a numeric conversion gives its codes, one per conversion.
        {"%d ", {make_char("ab")}, "97 98 "},
        {"%d %s\\n", {make_char("abc")}, "97 bc\n"},
        {"%s %d\\n", {make_char("ab"), th::num(1), make_char("cd"), th::num(2)}, "ab 1\ncd 2\n"},
        {"%.1f;", {make_char("A"), th::mat(2, 1, {0.25, -1})}, "65.0;0.2;-1.0;"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(printed(c.format, c.args), c.expected) << c.format;
    }
    // The count returned is the number of bytes printed.
    std::ostringstream out, err;
    // This call bypasses printed(), which drops the return value. Two digits and a newline for
    // each of the two elements make the 6 bytes expected below.
    tessel::Host::instance().set_streams(&out, &err);
    auto r = tessel::Host::instance().call("fprintf", 1, {make_char("%d\\n"), th::col({10, 20})});
    tessel::Host::instance().set_streams(nullptr, nullptr);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].scalar(), 6.0);
    EXPECT_EQ(out.str(), "10\n20\n");
}

// The limit is 10000 for width and precision alike, and the limit itself is still accepted; the
// refusals start at 10001, in the next test.
TEST(HostFprintf, WidthsAndPrecisionsAreHonouredUpToTheLimit)
{
    EXPECT_EQ(printed("%600s|", {tessel::make_char("a")}), std::string(599, ' ') + "a|");
    // One digit, the point and 10000 decimals make 10002 characters, so a fixed-size buffer inside
    // the host would show up here as a shorter text.
    const std::string wide = printed("%.10000f", {th::num(1)});
    EXPECT_EQ(wide.size(), 10002u);
    EXPECT_EQ(wide.substr(0, 3), "1.0");
    EXPECT_EQ(printed("%-10000d|", {th::num(7)}), "7" + std::string(9999, ' ') + "|");
}

TEST(HostFprintf, RefusedFormatsNameTheConversion)
{
    struct Case {
        const char *format;
        std::vector<Value> args;
        const char *id;
        const char *fragment;
    };
    // A format is checked even when no argument would reach the conversion, as "%x" with no
    // arguments shows. The width of 23 digits does not fit a 64-bit integer, so it must be refused
    // as too wide rather than wrap to a small number. Arguments are counted with the format as
    // number 1, which makes the struct in the last case argument 3.
    const std::vector<Case> cases = {
        {"%.2147483647f|\\n", {th::num(1)}, "Tessel:host:FormatTooWide", "%.2147483647f"},
        {"%10001s", {tessel::make_char("a")}, "Tessel:host:FormatTooWide", "%10001s"},
        {"%99999999999999999999999d", {th::num(1)}, "Tessel:host:FormatTooWide", "%99999999999999999999999d"},
        {"%x", {th::num(3)}, "Tessel:host:FormatConversion", "%x"},
        {"a %c b", {tessel::make_char("z")}, "Tessel:host:FormatConversion", "%c"},
        {"%lf", {th::num(1)}, "Tessel:host:FormatConversion", "%l"},
        {"%x", {}, "Tessel:host:FormatConversion", "%x"},
        {"%d %s", {th::num(1), tessel::make_struct({{"a", th::num(1)}})}, "Tessel:host:FormatArgument", "%s"},
        {"%f", {tessel::make_cell(1, 1, {th::num(1)})}, "Tessel:host:FormatArgument", "cell"},
        {"%d\\n", {th::col({1, 2}), tessel::make_cell(1, 1, {th::num(1)})}, "Tessel:host:FormatArgument", "%d"},
        {"no conversion", {th::num(1), tessel::make_struct({{"a", th::num(1)}})}, "Tessel:host:WrongArgument",
         "argument 3 is of class struct"},
    };
    for (const Case &c : cases) {
        try {
            // printed() also asserts that nothing was written. In the case of a column followed by
            // a cell, the two good numbers must therefore not appear before the cell is refused.
            printed(c.format, c.args);
            ADD_FAILURE() << c.format << " was accepted";
        } catch (const tessel::Error &e) {
            EXPECT_EQ(e.id(), c.id) << c.format;
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << c.format << ": " << e.what();
        }
    }
}

// ---- "error" ----

TEST(HostError, OnlyWellFormedIdentifiersAreKept)
{
    // A kept identifier has at least two parts joined by single colons, each made of letters,
    // digits and underscores. Anything else, even a trailing newline, is replaced by the general
    // user-error identifier, while the message text is passed on unchanged.
    struct Case {
        const char *id;
        const char *raised_as; // null: the identifier itself
    } cases[] = {
        {"", "Tessel:host:UserError"},     {"nocolon", "Tessel:host:UserError"},
        {":x", "Tessel:host:UserError"},   {"x:", "Tessel:host:UserError"},
        {"a::b", "Tessel:host:UserError"}, {"a b:c", "Tessel:host:UserError"},
        {"a:b-c", "Tessel:host:UserError"}, {"a:b\n", "Tessel:host:UserError"},
        {"A:B", nullptr},                  {"My:own:id", nullptr},
        {"_1:b2_:C", nullptr},
    };
    for (const Case &c : cases) {
        try {
            tessel::Host::instance().call("error", 0, {tessel::make_char(c.id), tessel::make_char("the text")});
            ADD_FAILURE() << "error did not raise";
        } catch (const tessel::Error &e) {
            EXPECT_EQ(e.id(), c.raised_as != nullptr ? c.raised_as : c.id) << '"' << c.id << '"';
            EXPECT_STREQ(e.what(), "the text");
        }
    }
}

// ---- print ----

TEST(HostPrint, AFileNameHoldingNulIsRefusedAndNoFileIsWritten)
{
    tessel::register_graphics_functions(tessel::Host::instance());
    // The first name below is this existing file's path, then a NUL, then ".svg". Code that
    // checked the extension on the whole string but opened it as a C string would overwrite this
    // file.
    const std::string victim = temp_path("tour.tsl");
    std::ofstream(victim) << "keep me";
    // The second name starts with the NUL, so as a C string it would be empty. Its length of 6 is
    // given because the literal would otherwise end at once.
    for (const std::string &name : {victim + std::string(1, '\0') + ".svg", std::string("\0x.png", 6)}) {
        try {
            tessel::Host::instance().call("print", 0, {tessel::make_char(name)});
            ADD_FAILURE() << "print accepted a NUL";
        } catch (const tessel::Error &e) {
            EXPECT_EQ(e.id(), "Tessel:graphics:NulInFileName");
        }
    }
    // The error alone does not prove that nothing was written first; the unchanged content does.
    EXPECT_EQ(slurp(victim), "keep me");
    std::remove(victim.c_str());
}

// ---- bare variable names ----

TEST(HostLanguage, ABareVariableShowsUnderItsOwnNameAndLeavesAnsAlone)
{
    tessel::register_language_functions(tessel::Host::instance());
    tessel::Interpreter interp;
    std::ostringstream out, err;
    // The bare 7 sets ans, and the later "P, ans" must still show 7, so showing P has not replaced
    // it. "P;" prints nothing. The call to zeros with a semicolon sets ans silently, and the last
    // P must leave that value in place for the check after the run.
    ASSERT_EQ(interp.run("P = [1 2];\n7\nP\nP;\nP, ans\nzeros(1, 2);\nP\n", out, err), 0) << err.str();
    EXPECT_EQ(out.str(), "ans = 7\nP = [1 2]\nP = [1 2]\nans = 7\nP = [1 2]\n");
    EXPECT_EQ(interp.variable("ans").scalar(), 0.0) << "a call still sets ans";
    // Literal names are values, not variables.
    std::ostringstream out2, err2;
    ASSERT_EQ(interp.run("NaN\ntrue\n", out2, err2), 0);
    EXPECT_EQ(out2.str(), "ans = NaN\nans = true\n");
    std::ostringstream out3, err3;
    EXPECT_EQ(interp.run("Q\n", out3, err3), tessel::Interpreter::kError);
    // rfind with position 0 can match only at the start, so this tests for a prefix. The same
    // idiom is used for the error texts further down.
    EXPECT_EQ(err3.str().rfind("error: Tessel:lang:UndefinedVariable: ", 0), 0u) << err3.str();
}

// ---- host values ----

TEST(HostValues, AnEmptyResultHoldingABlockCopiesCleanly)
{
    // regionshadow's q has no rows but a block; protecting it as an input of the
    // second call deep-copies it (the sanitizer tree checks the copy).
    auto first = th::call("regionshadow", 3, {th::mat_rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), th::col({1, 2, 3}),
                                              th::col({1, 2, 3})});
    ASSERT_EQ(first.size(), 3u);
    // The test depends on this result being empty; with elements in it, the second call would not
    // exercise the copy of an empty array.
    ASSERT_EQ(first[1].numel(), 0);
    // The empty result goes back in as the third input. The values checked afterwards show that
    // the call still computes normally with it.
    auto second = th::call("regionshadow", 3, {th::mat_rows({{1, 0}, {0, 1}}), th::col({1, 1}), first[1]});
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[0].rows(), 2);
    EXPECT_EQ(th::vec(second[1]), (std::vector<double>{1, 1}));
}

// ---- the tessel program in a child process ----

using Outcome = th::ProgramRun;
using th::run_program;

// A directory for files put on TESSEL_PATH, removed with its contents.
class ScratchDir {
public:
    // The directory must not exist yet and is created before any test puts files in it.
    ScratchDir() : path_(temp_path("dir")) { std::filesystem::create_directory(path_); }
    ~ScratchDir()
    {
        // The overload taking an error code does not throw on a file-system error, which matters
        // in a destructor that may run while a failed test unwinds.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would share the path, and whichever object died first would delete the directory
    // under the other.
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void write_file(const std::string &path, const std::string &bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before a child process is started to read it. Truncation lets one path be reused for a
    // series of contents.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(HostPluginSearch, OnlyRegularFilesAreCandidates)
{
    ScratchDir dir;
    // Opening a FIFO for reading waits until a writer appears. A search that tried to open every
    // matching name would hang here, which is why the run is bounded and its signal is checked.
    ASSERT_EQ(mkfifo(dir.file("f.tsxa64").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("g.tsxa64").c_str(), 0700), 0);
    for (const char *name : {"f", "g"}) {
        Outcome r = run_program({"-e", std::string(name) + "(1)"}, {"/dev/null", dir.path().c_str(), RLIM_INFINITY, 20});
        EXPECT_EQ(r.signal, 0) << name << ": the search blocked";
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_EQ(r.err.rfind("error: Tessel:host:PluginNotFound: ", 0), 0u) << r.err;
    }
    // A directory on the path still holding the real plug-in after them is searched on.
    const std::string path = dir.path() + ":" + TESSEL_PLUGIN_DIR;
    // The FIFO now carries the name of a real plug-in and stands earlier on the path. The search
    // must pass over it and go on to the next directory instead of reporting failure at the first
    // match by name.
    ASSERT_EQ(mkfifo(dir.file("posfit.tsxa64").c_str(), 0600), 0);
    Outcome r = run_program({"-e", "posfit(1, 1, 10, 1e-9)"}, {"/dev/null", path.c_str(), RLIM_INFINITY, 20});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ans = 1\n");
}

// posfit.tsxa64 with one change made by edit.
struct Damage {
    // The label appears in failure messages and also tells the control entry apart in
    // expect_refused_but_the_first, so each entry needs its own text.
    const char *what;
    std::function<void(std::string &)> edit;
};

template <typename T>
T &at(std::string &bytes, uint64_t offset)
{
    // No bounds are checked: the caller must know that a whole T lies at the offset. The reference
    // points into the string's buffer and is invalid once the string is resized or reassigned.
    return *reinterpret_cast<T *>(&bytes[offset]);
}

ElfW(Ehdr) &header(std::string &b) { return at<ElfW(Ehdr)>(b, 0); }
// The program headers of one type in file order.
std::vector<ElfW(Phdr) *> segments(std::string &b, unsigned type)
{
    // The count and offset come from the header as it is now, so an edit has to look up its
    // segments before it damages these fields.
    ElfW(Ehdr) &h = header(b);
    std::vector<ElfW(Phdr) *> found;
    for (int k = 0; k < h.e_phnum; ++k) {
        auto &p = at<ElfW(Phdr)>(b, h.e_phoff + static_cast<uint64_t>(k) * sizeof(ElfW(Phdr)));
        if (p.p_type == type) found.push_back(&p);
    }
    // Throwing here means the result is never empty, so first() and last() can take the front and
    // back without a check. It also makes a plug-in with an unexpected layout stop the test
    // instead of leaving a damage unapplied.
    if (found.empty()) throw std::runtime_error("posfit.tsxa64 has no such segment");
    return found;
}
ElfW(Phdr) &first(std::string &b, unsigned type) { return *segments(b, type).front(); }
ElfW(Phdr) &last(std::string &b, unsigned type) { return *segments(b, type).back(); }
ElfW(Phdr) &code(std::string &b)
{
    for (ElfW(Phdr) *p : segments(b, PT_LOAD))
        if (p->p_flags & PF_X) return *p;
    throw std::runtime_error("posfit.tsxa64 has no code segment");
}

// Runs the call with each damaged copy of the plug-in NAME (bytes good) first on the
// search path: the first damage (no damage) prints expected, every other one is
// refused with the plug-in-load error and the host survives.
void expect_refused_but_the_first(const std::string &good, const std::string &name, const std::string &call,
                                  const std::string &expected, const std::vector<Damage> &damages)
{
    ScratchDir dir;
    for (const Damage &d : damages) {
        // Each damage starts from a fresh copy of the good bytes, so a refusal can be traced to
        // that one change and not to an earlier one.
        std::string bytes = good;
        d.edit(bytes);
        write_file(dir.file(name + ".tsxa64"), bytes);
        // The call runs in a child process because a bad file may crash the dynamic loader. That
        // would end the child by a signal, which is reported below, and leave the test program
        // running.
        Outcome r = run_program({"-e", call}, {"/dev/null", dir.path().c_str(), RLIM_INFINITY, 60});
        EXPECT_EQ(r.signal, 0) << d.what << ": the host died";
        // This compares the pointers, not the characters, and is true for the first entry. Without
        // that control, a host that refused every file would pass all the other cases.
        if (d.what == damages[0].what) {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.out, expected);
        } else {
            EXPECT_EQ(r.status, 1) << d.what << ": " << r.err;
            EXPECT_EQ(r.err.rfind("error: Tessel:host:PluginLoad: ", 0), 0u) << d.what << ": " << r.err;
        }
    }
}

TEST(HostPluginLoad, DamagedFilesAreRefusedBeforeTheLoaderMapsThem)
{
    const std::string good = slurp(std::string(TESSEL_PLUGIN_DIR) + "/posfit.tsxa64");
    // resize() extends a shorter string with zeros, so the case "cut to 3000 bytes" is a cut only
    // if the file is longer than that.
    ASSERT_GT(good.size(), 3000u);
    // Some values are chosen so that a sum wraps. A header offset of 2^64 - 5 plus one 56-byte
    // program header comes to 51, which looks well inside the file to a check that compares only
    // the sum with the file size. The offset 8 bytes before the end tests the plainer mistake of
    // checking where a header starts but not where it ends.
    const std::vector<Damage> damages = {
        {"no damage (control)", [](std::string &) {}},
        {"empty", [](std::string &b) { b.clear(); }},
        {"text", [](std::string &b) { b = "posfit = 1\n"; }},
        {"cut inside the ELF header", [](std::string &b) { b.resize(40); }},
        {"cut after the ELF header", [](std::string &b) { b.resize(sizeof(ElfW(Ehdr))); }},
        {"cut to 3000 bytes", [](std::string &b) { b.resize(3000); }},
        {"cut inside the last loadable segment", [](std::string &b) { b.resize(last(b, PT_LOAD).p_offset + 8); }},
        {"32-bit class", [](std::string &b) { header(b).e_ident[EI_CLASS] = ELFCLASS32; }},
        {"other byte order", [](std::string &b) { header(b).e_ident[EI_DATA] = ELFDATA2MSB; }},
        {"other machine", [](std::string &b) { header(b).e_machine = EM_ARM; }},
        {"an executable", [](std::string &b) { header(b).e_type = ET_EXEC; }},
        {"program headers past the end", [](std::string &b) { header(b).e_phoff = b.size() - 8; }},
        {"program header offset overflowing", [](std::string &b) { header(b).e_phoff = ~uint64_t{0} - 4; }},
        {"too many program headers", [](std::string &b) { header(b).e_phnum = 0xfffe; }},
        {"no program headers", [](std::string &b) { header(b).e_phnum = 0; }},
        {"segment offset past the end", [](std::string &b) { last(b, PT_LOAD).p_offset = b.size() + 4096; }},
        {"segment larger than the file", [](std::string &b) { code(b).p_filesz = b.size(); }},
        {"segment size overflowing", [](std::string &b) { first(b, PT_LOAD).p_filesz = ~uint64_t{0}; }},
        {"code segment dropped", [](std::string &b) { code(b).p_type = PT_NULL; }},
        {"first segment unreadable", [](std::string &b) { first(b, PT_LOAD).p_flags = 0; }},
        {"first segment shortened in the file", [](std::string &b) { first(b, PT_LOAD).p_filesz /= 2; }},
        {"dynamic section moved", [](std::string &b) { first(b, PT_DYNAMIC).p_vaddr += 0x57; }},
        {"relro huge", [](std::string &b) { first(b, PT_GNU_RELRO).p_memsz = ~uint64_t{0} >> 8; }},
    };
    expect_refused_but_the_first(good, "posfit", "posfit(1, 1, 10, 1e-9)", "ans = 1\n", damages);
}

// The entry of a tag in the dynamic section.
ElfW(Dyn) &dynamic_entry(std::string &b, int64_t tag)
{
    // The walk uses the segment's file offset, as the bytes are a file image and not a mapped
    // library. It returns the first entry with the tag, which matters for DT_NEEDED since that may
    // occur several times, and it relies on the DT_NULL entry to stop.
    for (uint64_t offset = first(b, PT_DYNAMIC).p_offset;; offset += sizeof(ElfW(Dyn))) {
        auto &e = at<ElfW(Dyn)>(b, offset);
        if (e.d_tag == tag) return e;
        if (e.d_tag == DT_NULL) throw std::runtime_error("regionvoid.tsxa64 has no such dynamic entry");
    }
}
// The bytes of the table a dynamic entry names, read as T.
template <typename T>
T &table(std::string &b, int64_t tag, uint64_t index = 0)
{
    // The dynamic section gives the table's virtual address. T is both the type read and the
    // stride, so index 3 of a table of 2-byte entries lies 6 bytes in.
    const uint64_t vaddr = dynamic_entry(b, tag).d_un.d_ptr + index * sizeof(T);
    for (ElfW(Phdr) *p : segments(b, PT_LOAD)) {
        // The loadable segment that holds the address gives the file position. With a segment at
        // address 0x2000 and file offset 0x1000, the address 0x2010 is found at 0x1010. Testing
        // the start first keeps the subtraction from wrapping, and using the file size leaves out
        // memory that has no bytes in the file.
        if (vaddr >= p->p_vaddr && vaddr - p->p_vaddr < p->p_filesz) return at<T>(b, p->p_offset + vaddr - p->p_vaddr);
    }
    throw std::runtime_error("the table is not in the file");
}

TEST(HostPluginLoad, DamagedLoaderTablesAreRefused)
{
    const std::string good = slurp(std::string(TESSEL_PLUGIN_DIR) + "/regionvoid.tsxa64");
    ASSERT_GT(good.size(), 3000u);
    // This builds an edit that redirects the first relocation of a table to another address. The
    // inner lambda captures by value because it is stored in the list and runs long after this
    // call has returned.
    auto relocate_to = [](int64_t tag, uint64_t vaddr) {
        return [tag, vaddr](std::string &b) { table<ElfW(Rela)>(b, tag).r_offset = vaddr; };
    };
    // code() needs a string it may modify, so the address is read from a copy. Going 16 bytes past
    // the segment's start gives a target inside the code, which is mapped but not writable.
    const uint64_t code_at = [&] { std::string b = good; return code(b).p_vaddr + 16; }();
    // Each entry breaks one rule and keeps the rest plausible. Adding 0x100000 * 24 to DT_RELASZ
    // adds whole 24-byte entries, so only the table's extent is wrong; taking away 8 leaves a last
    // entry of 16 bytes, so only its divisibility is wrong.
    const std::vector<Damage> damages = {
        {"no damage (control)", [](std::string &) {}},
        // Without their symbol versions the needed versions are read through a null table.
        {"DT_VERSYM tag unknown", [](std::string &b) { dynamic_entry(b, DT_VERSYM).d_tag = 0x1c6ffff0; }},
        {"DT_VERSYM tag turned into DT_DEBUG", [](std::string &b) { dynamic_entry(b, DT_VERSYM).d_tag = DT_DEBUG; }},
        {"DT_VERNEEDNUM dropped", [](std::string &b) { dynamic_entry(b, DT_VERNEEDNUM).d_tag = DT_DEBUG; }},
        {"version need chain running off the file",
         [](std::string &b) { table<ElfW(Verneed)>(b, DT_VERNEED).vn_next = 0x100000; }},
        {"version need entries running off the file",
         [](std::string &b) {
             // A next offset of 0 ends the chain at this entry, so the bad offset of its auxiliary
             // entries is the one thing left to find.
             table<ElfW(Verneed)>(b, DT_VERNEED).vn_next = 0;
             table<ElfW(Verneed)>(b, DT_VERNEED).vn_aux = 0x100000;
         }},
        {"version need naming a string past the table",
         [](std::string &b) { table<ElfW(Verneed)>(b, DT_VERNEED).vn_file = 0x7fffffff; }},
        {"relocated symbol of a version past those defined",
         [](std::string &b) {
             // The version table runs parallel to the symbol table, one half-word per symbol. The
             // symbol is taken from the first PLT relocation so that the damaged version belongs
             // to a symbol the loader has to look up.
             const uint64_t sym = ELF64_R_SYM(table<ElfW(Rela)>(b, DT_JMPREL).r_info);
             table<ElfW(Half)>(b, DT_VERSYM, sym) = 0x7fff;
         }},
        {"needed versions without an index",
         [](std::string &b) {
             auto &vn = table<ElfW(Verneed)>(b, DT_VERNEED);
             for (uint64_t aux = 0, k = 0; k < vn.vn_cnt; ++k) {
                 // The auxiliary entries are linked by relative offsets: vn_aux counts from the
                 // need entry, and each vna_next from the entry before it. Subtracting b.data()
                 // turns the address of the need entry back into a file offset for at().
                 auto &a = at<ElfW(Vernaux)>(b, reinterpret_cast<char *>(&vn) - b.data() + vn.vn_aux + aux);
                 a.vna_other = 0;
                 aux += a.vna_next;
             }
         }},
        {"needed library named past the string table",
         [](std::string &b) { dynamic_entry(b, DT_NEEDED).d_un.d_val = 0x7fffffff; }},
        // The loader asserts on these and aborts.
        {"DT_RELAENT wrong", [](std::string &b) { dynamic_entry(b, DT_RELAENT).d_un.d_val = 16; }},
        {"DT_PLTREL names DT_REL", [](std::string &b) { dynamic_entry(b, DT_PLTREL).d_un.d_val = DT_REL; }},
        // Relocations writing outside the writable segments.
        {"relocation past the segments", relocate_to(DT_RELA, 0x100000)},
        {"relocation into the code", relocate_to(DT_RELA, code_at)},
        {"PLT relocation into the headers", relocate_to(DT_JMPREL, 8)},
        {"PLT relocation astride the end of the data",
         [](std::string &b) {
             const ElfW(Phdr) &data = last(b, PT_LOAD);
             // The slot starts 4 bytes before the end of the segment's memory, so an 8-byte write
             // begins inside and ends 4 bytes outside. A check of the start address alone would
             // accept it.
             table<ElfW(Rela)>(b, DT_JMPREL).r_offset = data.p_vaddr + data.p_memsz - 4;
         }},
        {"relocation table past the file", [](std::string &b) { dynamic_entry(b, DT_RELASZ).d_un.d_val += 0x100000 * 24; }},
        {"relocation table of part entries", [](std::string &b) { dynamic_entry(b, DT_RELASZ).d_un.d_val -= 8; }},
        {"PLT relocation of a symbol past the symbol table",
         [](std::string &b) {
             auto &r = table<ElfW(Rela)>(b, DT_JMPREL);
             // The relocation type is put back unchanged, so the symbol index is the only thing
             // wrong with the entry.
             r.r_info = ELF64_R_INFO(0xfffff, ELF64_R_TYPE(r.r_info));
         }},
    };
    expect_refused_but_the_first(good, "regionvoid", "regionvoid([1 0], 1, 1e-9, 10)", "ans = false\n", damages);
}

// This is the counterpart of the damage tests: the check must not be so strict that it refuses a
// plug-in the loader accepts.
TEST(HostPluginLoad, EveryBuiltAndFixturePluginPassesTheCheckAndLoads)
{
    int seen = 0;
    for (const char *dir : {TESSEL_PLUGIN_DIR, TESSEL_FIXTURE_DIR}) {
        for (const auto &e : std::filesystem::directory_iterator(dir)) {
            if (e.path().extension() != ".tsxa64") continue;
            ++seen;
            EXPECT_EQ(tessel::detail::shared_object_problem(e.path()), "") << e.path();
            // RTLD_NOW resolves every function symbol during the load, so a missing one fails here
            // and not at a later call. RTLD_LOCAL keeps the symbols of one plug-in from being used
            // to resolve those of the next.
            void *h = dlopen(e.path().c_str(), RTLD_NOW | RTLD_LOCAL);
            EXPECT_NE(h, nullptr) << e.path() << ": " << dlerror();
            if (h != nullptr) dlclose(h);
        }
    }
    // Without a minimum count the test would pass on empty directories, having checked nothing.
    EXPECT_GE(seen, 12);
}

// ---- print to what is not a regular file ----

TEST(HostPrint, APathThatIsNotARegularFileIsRefusedWithoutBlocking)
{
    ScratchDir dir;
    // The plain names and the links lead to the same kinds of target, so the reason reported has
    // to describe what the link points to and not the link itself.
    ASSERT_EQ(mkfifo(dir.file("f.svg").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(dir.file("d.svg").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.file("f.svg").c_str(), dir.file("to_fifo.png").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", dir.file("to_device.pdf").c_str()), 0);
    write_file(dir.file("r.svg"), "old");
    ASSERT_EQ(symlink(dir.file("r.svg").c_str(), dir.file("to_file.svg").c_str()), 0);
    // Each print runs in its own bounded child process, so one that blocks on the FIFO fails its
    // case without hanging the test program.
    auto print_to = [](const std::string &path) {
        return run_program({"-e", "clf(); print('" + path + "')"}, {"/dev/null", nullptr, RLIM_INFINITY, 20});
    };
    struct Case {
        const char *name;
        const char *reason;
    } cases[] = {
        {"f.svg", "it is a FIFO"},
        {"d.svg", "it is a directory"},
        {"to_fifo.png", "it is a FIFO"},
        {"to_device.pdf", "it is a device"},
    };
    // A reader on the FIFO: a print that opened it would write there.
    const int reader = open(dir.file("f.svg").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const Case &c : cases) {
        Outcome r = print_to(dir.file(c.name));
        EXPECT_EQ(r.signal, 0) << c.name << ": print blocked";
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err.rfind("error: Tessel:graphics:CannotWrite: ", 0), 0u) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << ": " << r.err;
    }
    char byte = 0;
    // The descriptor does not block: read gives 0 when no writer is connected and -1 when one is
    // but has sent nothing, and both are fine. A result of 1 means that a print left data in the
    // FIFO.
    EXPECT_LE(read(reader, &byte, 1), 0) << "print wrote into the FIFO";
    // With the reader gone, an ordinary open for writing would wait for a new one, so the next
    // call tests the blocking case that the open reader had masked.
    close(reader);
    // Without a reader either.
    Outcome r = print_to(dir.file("f.svg"));
    EXPECT_EQ(r.signal, 0) << "print blocked on a FIFO without a reader";
    EXPECT_EQ(r.status, 1);
    // Through a link to a regular file the file is written, the link kept.
    r = print_to(dir.file("to_file.svg"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(slurp(dir.file("r.svg")).rfind("<?xml", 0), 0u);
    // lstat examines the link itself, where stat would follow it. A print that replaced the link
    // with a new regular file would fail this check.
    struct stat st {};
    ASSERT_EQ(lstat(dir.file("to_file.svg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Puts the test plug-ins first on the search path for the life of the object.
class FixturePath {
public:
    FixturePath()
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        // The flag keeps an unset variable apart from one set to an empty string, so the
        // destructor can restore either state.
        const char *old = std::getenv("TESSEL_PATH");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TESSEL_PATH", TESSEL_FIXTURE_DIR, 1);
    }
    ~FixturePath()
    {
        if (had_) setenv("TESSEL_PATH", old_.c_str(), 1);
        else unsetenv("TESSEL_PATH");
    }
    FixturePath(const FixturePath &) = delete;
    FixturePath &operator=(const FixturePath &) = delete;

private:
    bool had_ = false;
    std::string old_;
};

TEST(HostPluginLoad, ForeignThrowsAndDataEntriesAreReported)
{
    {
        // The inner scope ends before the final posfit call, which therefore runs with the
        // previous search path restored.
        FixturePath path;
        tessel::Error e = th::call_error("throwing_entry", 1, {th::num(1)});
        EXPECT_EQ(e.id(), "Tessel:host:PluginFault");
        EXPECT_NE(std::string(e.what()).find("throwing_entry"), std::string::npos) << e.what();
        try {
            // An entry symbol that names data can be found by lookup just like a function, so the
            // host has to tell them apart before calling it.
            tessel::Host::instance().call_plugin("data_entry", 1, {});
            ADD_FAILURE() << "a data tsxFunction was called";
        } catch (const tessel::Error &e2) {
            EXPECT_EQ(e2.id(), "Tessel:host:PluginLoad");
            EXPECT_NE(std::string(e2.what()).find("not a function"), std::string::npos) << e2.what();
        }
    }
    // The host goes on working.
    auto r = th::call("posfit", 1, {th::num(2), th::num(4), th::num(10), th::num(1e-9)});
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].scalar(), 2.0);
}

// Scripts that do not fit in memory: the whole script or nothing runs, and the
// error is the host's out-of-memory error. An address-space limit cannot apply to
// the sanitizer build, whose shadow memory alone exceeds it.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_UNDER_SANITIZER() GTEST_SKIP() << "address-space limits do not apply under the sanitizer"
#else
#define SKIP_UNDER_SANITIZER() (void)0
#endif

// 256 shifted left by 20 is 268435456 bytes, or 256 MiB of address space for the child.
constexpr rlim_t kScriptLimit = rlim_t{256} << 20;

void expect_out_of_memory(const Outcome &r, const std::string &what)
{
    EXPECT_EQ(r.signal, 0) << what;
    EXPECT_EQ(r.status, 1) << what << ": " << r.err;
    // The scripts begin with statements that could run, so empty output shows that the host read
    // and parsed the whole script before it executed anything.
    EXPECT_EQ(r.out, "") << what << ": part of the script ran";
    // The whole error output is compared, not just its start, so a second message or an incomplete
    // one fails too.
    EXPECT_EQ(r.err, "error: TQRT:runTime:OutOfMemory: " + tessel::message_text("TQRT:runTime:OutOfMemory") + "\n")
        << what;
}

TEST(HostScripts, TooLargeForMemoryIsTheOutOfMemoryError)
{
    SKIP_UNDER_SANITIZER();
    // An endless file.
    expect_out_of_memory(run_program({"/dev/zero"}, {"/dev/null", nullptr, kScriptLimit, 60}), "/dev/zero");
    // With no arguments the program takes its script from standard input, so the same endless
    // source is tried through the other way of reading.
    expect_out_of_memory(run_program({}, {"/dev/zero", nullptr, kScriptLimit, 60}), "/dev/zero on standard input");

    // A comment line larger than the limit between two statements; the file is
    // sparse, so it costs no disk.
    const std::string big = temp_path("big.tsl");
    {
        // The closing percent sign opens a comment, and everything truncate adds after it belongs
        // to that comment. The stream is a temporary, so these bytes are written out before the
        // file is extended.
        std::ofstream(big, std::ios::binary) << "fprintf('first\\n')\n%";
        // Twice the limit is 512 MiB, so the comment cannot be held in memory even though it
        // contains nothing to run.
        const off_t body = static_cast<off_t>(2 * kScriptLimit);
        ASSERT_EQ(truncate(big.c_str(), body), 0);
        // The newline ends the comment and a second statement follows it. A host that gave up
        // reading partway and ran what it had would print "first", which the check on the output
        // would catch.
        std::ofstream(big, std::ios::binary | std::ios::app) << "\nfprintf('second\\n')\n";
    }
    expect_out_of_memory(run_program({big}, {"/dev/null", nullptr, kScriptLimit, 60}), "huge comment");
    std::remove(big.c_str());

    // Statements that fit as text but not once parsed.
    const std::string many = temp_path("many.tsl");
    {
        std::ofstream f(many, std::ios::binary);
        std::string block;
        // 1024 statements of 4 bytes make a 4096-byte line, and 2048 such lines hold 2097152
        // statements in about 8 MiB. The text is far below the limit, so it is the parsed form
        // that has to exceed it.
        for (int k = 0; k < 1024; ++k) block += "x=1;";
        for (int k = 0; k < 2048; ++k) f << block << '\n';
    }
    expect_out_of_memory(run_program({many}, {"/dev/null", nullptr, kScriptLimit, 60}), "2 million statements");
    std::remove(many.c_str());

    // The limit itself leaves room for a small script.
    Outcome r = run_program({"-e", "fprintf('ok\\n')"}, {"/dev/null", nullptr, kScriptLimit, 60});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ok\n");
}

} // namespace
