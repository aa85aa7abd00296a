// The host's language: parsing, printing and reading back, evaluation, errors with
// their exit statuses, and plug-in calls, in-process and through the tessel program.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../host/src/lang_builtins.hpp"
#include "../host/src/lang_interpreter.hpp"
#include "../host/src/lang_parser.hpp"
#include "../host/src/lang_printer.hpp"
#include "harness.hpp"
#include "program.hpp"
#include "tessel/host.hpp"

namespace {

using tessel::Interpreter;
using tessel::Value;
using tessel::lang::Expr;
using tessel::lang::Statement;

using th::kInf;
using th::kNaN;

// Copies the object representation with memcpy, since reading a double through a uint64_t pointer
// would break the aliasing rules. Comparing the results tells -0 from 0, which == holds equal.
uint64_t bits(double d)
{
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}

// One run of a program text. For runs in this process status is what Interpreter::run returned.
// For runs of the built program it is the status th::run_program reports, or -1 when no
// pseudo-terminal could be had.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// GoogleTest builds a new fixture object for each test, so each TEST_F starts with an interpreter
// that has no variables. The host is shared through Host::instance(), so functions registered by
// one test stay registered for the tests after it.
class Language : public ::testing::Test {
protected:
    // Runs once before the first test of this suite. zeros, ones, eye and logical are functions of
    // the host, so interpreters made inside the tests find them too without registering anything.
    static void SetUpTestSuite() { tessel::register_language_functions(tessel::Host::instance()); }

    // Collects both streams in memory. Calls within one test share interp, so a later text can
    // read variables that an earlier one assigned.
    Outcome run(const std::string &text)
    {
        std::ostringstream out, err;
        int status = interp.run(text, out, err);
        return {status, out.str(), err.str()};
    }

    Interpreter interp;
};

// ---- parsing ----

TEST(LanguageParse, SeparatorsCommentsAndShowFlags)
{
    // The second "d = 5; e = 6" stands behind a percent sign and is skipped up to the line's end.
    // The lone separators ";;," add no statements, which leaves five. The percent sign inside the
    // quotes of the last line belongs to the string.
    auto p = tessel::lang::parse("a = 1; b = 2, c = 3\n d = 4 % d = 5; e = 6\n\n% a comment line\n;;,\ne = 'x%y'");
    ASSERT_EQ(p.size(), 5u);
    const char *names[] = {"a", "b", "c", "d", "e"};
    // Only a semicolon hides a result. A comma, a newline, a comment after the statement and the
    // end of the text all leave it shown.
    const bool shown[] = {false, true, true, true, true};
    for (size_t k = 0; k < p.size(); ++k) {
        EXPECT_EQ(p[k].kind, Statement::Kind::Assign);
        EXPECT_EQ(p[k].names[0], names[k]);
        EXPECT_EQ(p[k].show, shown[k]) << k;
    }
    // Lines and columns count from 1, and the blank before d on the second line takes column 1.
    EXPECT_EQ(p[3].line, 2);
    EXPECT_EQ(p[3].column, 2);
    EXPECT_EQ(p[4].expr.kind, Expr::Kind::String);
    EXPECT_EQ(p[4].expr.text, "x%y");
}

// The innermost open group decides what a newline means. The matrix inside the call's parentheses
// still gets two rows from its line break, while the breaks after the commas of the call mean
// nothing.
TEST(LanguageParse, NewlineContinuesInParensAndStartsARowInBrackets)
{
    auto p = tessel::lang::parse("f(1,\n  [2 3\n   4 5], % comment inside\n  g(\n))\n[1, 2; 3, 4\n\n;5 6\n]");
    ASSERT_EQ(p.size(), 2u);
    const Expr &call = p[0].expr;
    ASSERT_EQ(call.kind, Expr::Kind::Call);
    ASSERT_EQ(call.args.size(), 3u);
    EXPECT_EQ(call.args[1].rows.size(), 2u);
    EXPECT_EQ(call.args[2].kind, Expr::Kind::Call);
    EXPECT_TRUE(call.args[2].args.empty());
    const Expr &m = p[1].expr;
    ASSERT_EQ(m.kind, Expr::Kind::Matrix);
    ASSERT_EQ(m.rows.size(), 3u); // empty rows are dropped
    for (const auto &row : m.rows) EXPECT_EQ(row.size(), 2u);
}

TEST(LanguageParse, Literals)
{
    // A sign before a number is folded into the literal, even with a blank between them as in "-
    // 7", so these texts give a Number node and not an operation on one. "1e999" overflows to Inf
    // and "-1e-999" underflows to negative zero, and neither is an error.
    struct Case {
        const char *text;
        double value;
    } cases[] = {
        {"3", 3},        {"-2.5", -2.5},   {"1e-9", 1e-9},  {".5", 0.5},    {"1.", 1},
        {"1E+3", 1000},  {"+4", 4},        {"- 7", -7},     {"Inf", kInf},  {"-Inf", -kInf},
        {"-0", -0.0},    {"1e999", kInf},  {"-1e-999", -0.0},
        {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"0.30000000000000004", 0.1 + 0.2},
    };
    for (const Case &c : cases) {
        auto p = tessel::lang::parse(c.text);
        ASSERT_EQ(p.size(), 1u) << c.text;
        ASSERT_EQ(p[0].expr.kind, Expr::Kind::Number) << c.text;
        // Bits are compared because == would accept +0 where "-0" and "-1e-999" must give -0.
        EXPECT_EQ(bits(p[0].expr.number), bits(c.value)) << c.text;
    }
    // Commas outside brackets separate statements, so this text has nine. Inside brackets a blank
    // before a sign and none after it starts a new entry: [1 -2 +3] has three entries.
    auto p = tessel::lang::parse("NaN, -NaN, true, false, 'it''s', '', [], [1 -2 +3], [f(1) g]");
    ASSERT_EQ(p.size(), 9u);
    EXPECT_TRUE(std::isnan(p[0].expr.number));
    EXPECT_TRUE(std::isnan(p[1].expr.number));
    EXPECT_EQ(p[2].expr.kind, Expr::Kind::Bool);
    EXPECT_TRUE(p[2].expr.flag);
    EXPECT_FALSE(p[3].expr.flag);
    EXPECT_EQ(p[4].expr.text, "it's");
    EXPECT_EQ(p[5].expr.text, "");
    EXPECT_TRUE(p[6].expr.rows.empty());
    // at(0) throws when there is no row, so a matrix parsed as empty fails the test instead of
    // being read out of bounds.
    ASSERT_EQ(p[7].expr.rows.at(0).size(), 3u);
    EXPECT_EQ(p[7].expr.rows[0][1].number, -2);
    EXPECT_EQ(p[7].expr.rows[0][2].number, 3);
    ASSERT_EQ(p[8].expr.rows.at(0).size(), 2u);
    EXPECT_EQ(p[8].expr.rows[0][0].kind, Expr::Kind::Call);
    EXPECT_EQ(p[8].expr.rows[0][1].kind, Expr::Kind::Name);
}

// A bracketed list is a list of targets only when an equals sign follows. "[x y]" alone is a
// matrix expression with two names as its entries. Targets may be parted by commas or blanks, as
// matrix entries are.
TEST(LanguageParse, AssignmentForms)
{
    auto p = tessel::lang::parse("[a, b] = f(1)\n[c d] = g()\n[x y]\n[e] = h(2);");
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].kind, Statement::Kind::MultiAssign);
    EXPECT_EQ(p[0].names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p[1].names, (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(p[1].expr.text, "g");
    EXPECT_EQ(p[2].kind, Statement::Kind::Bare);
    EXPECT_EQ(p[2].expr.kind, Expr::Kind::Matrix);
    EXPECT_EQ(p[3].names, (std::vector<std::string>{"e"}));
    EXPECT_FALSE(p[3].show);
}

TEST(LanguageParse, SyntaxErrorsNameLineAndColumn)
{
    struct Case {
        const char *text;
        int line, column;
        const char *detail; // a part of the text
    } cases[] = {
        {"f(1", 1, 2, "'(' is not closed"},
        {"x = [1 2\n3", 1, 5, "'[' is not closed"},
        {"x = 1 2", 1, 7, "expected ';', ','"},
        {"x = [1 - 2]", 1, 8, "sign"},
        {"x = [1-2]", 1, 7, "separated"},
        {"y = -x", 1, 5, "sign can only stand before a number"},
        {"x = 'abc\ny = 1", 1, 5, "not closed"},
        {"a\n  b = ]", 2, 7, "']' has no opening"},
        {"f(1]", 1, 4, "cannot close the '('"},
        {"[a, b] = 3", 1, 10, "must be a call"},
        {"x = 1x", 1, 5, "malformed number"},
        {"x = 1.2.3", 1, 5, "malformed number"},
        {"x = 1e+", 1, 6, "exponent"},
        {"Inf = 3", 1, 1, "cannot be assigned"},
        {"[a, NaN] = f(1)", 1, 5, "cannot be assigned"},
        {"x = @", 1, 5, "unexpected character '@'"},
        {"x = \"s\"", 1, 5, "unexpected character"},
        {"[1,,2]", 1, 4, "','"},
        {"x =", 1, 4, "expected a value"},
        {"f(1,)", 1, 5, "expected a value"},
        {"x = [g (1)]", 1, 8, "expected a value"},
    };
    for (const Case &c : cases) {
        // A text that parses is recorded as a failure without leaving the loop, so the remaining
        // cases still run.
        try {
            tessel::lang::parse(c.text);
            ADD_FAILURE() << "no syntax error for: " << c.text;
        } catch (const tessel::lang::SyntaxError &e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            EXPECT_EQ(e.column(), c.column) << c.text;
            // Looks for a part of the message, so its wording can change around the words that
            // matter to the user.
            EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << c.text << ": " << e.what();
        }
    }
}

TEST(LanguageParse, DeepNestingIsASyntaxErrorNotACrash)
{
    // A parser that recursed once for each of the 100000 brackets could run out of stack, so the
    // depth has to be refused with an ordinary error.
    const std::string deep = "x = " + std::string(100000, '[') + "1" + std::string(100000, ']');
    try {
        tessel::lang::parse(deep);
        ADD_FAILURE() << "no syntax error";
    } catch (const tessel::lang::SyntaxError &e) {
        EXPECT_NE(std::string(e.what()).find("nested"), std::string::npos) << e.what();
    }
    // The limit must leave room for 200 levels. Nested brackets around one number still make a
    // single statement.
    EXPECT_EQ(tessel::lang::parse("x = " + std::string(200, '[') + "1" + std::string(200, ']')).size(), 1u);
}

// input_complete tells a reader of lines whether to wait for more before parsing. An open
// parenthesis or bracket asks for more, but those inside a string or a comment do not count. An
// unmatched closing one counts as complete, because no further line could repair it and the parser
// can report it at once.
TEST(LanguageParse, InputCompleteFollowsOpenGroups)
{
    EXPECT_TRUE(tessel::lang::input_complete("x = 1\n"));
    EXPECT_FALSE(tessel::lang::input_complete("f(1,\n"));
    EXPECT_FALSE(tessel::lang::input_complete("x = [1 2\n"));
    EXPECT_TRUE(tessel::lang::input_complete("x = '(['\n"));
    EXPECT_TRUE(tessel::lang::input_complete("x = 1 % (\n"));
    EXPECT_TRUE(tessel::lang::input_complete("x = )\n")); // complete, and a syntax error
}

// ---- printing ----

TEST(LanguagePrint, Doubles)
{
    // The text is the shortest decimal that reads back as the same double, so the smallest
    // subnormal prints as 5e-324 while 0.1 + 0.2 needs 17 digits. The cases pin both switches of
    // notation: 1e15 is written out but 1e16 is not, and 0.0001 is written out but 1e-5 is not.
    // Exponents carry no plus sign and no leading zero.
    struct Case {
        double v;
        const char *text;
    } cases[] = {
        {3, "3"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "-0"},
        {0.0, "0"},
        {kNaN, "NaN"},
        {kInf, "Inf"},
        {-kInf, "-Inf"},
        {1e-9, "1e-9"},
        {1e-5, "1e-5"},
        {0.0001, "0.0001"},
        {100000, "100000"},
        {1e15, "1000000000000000"},
        {1e16, "1e16"},
        {1e21, "1e21"},
        {-1.25e-300, "-1.25e-300"},
        {4.9406564584124654e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
    };
    for (const Case &c : cases) EXPECT_EQ(tessel::lang::format_double(c.v), c.text);
}

TEST_F(Language, PrintsEveryClass)
{
    using namespace tessel;
    // Elements are given column by column, so {1, 3, 2, 4} as 2 by 2 prints as [1 2; 3 4]. One
    // logical prints as true or false, while a logical array is wrapped in logical(...) to keep it
    // apart from doubles. A cell that is a struct field gets a second pair of braces, so the
    // printed struct call does not spread it.
    struct Case {
        Value v;
        const char *text;
    } cases[] = {
        {make_double(2, 2, {1, 3, 2, 4}), "[1 2; 3 4]"},
        {make_column({1, 2}), "[1; 2]"},
        {make_row({1, -0.0, kNaN, -kInf}), "[1 -0 NaN -Inf]"},
        {make_double(0, 3), "zeros(0, 3)"},
        {make_double(0, 0), "zeros(0, 0)"},
        {make_bool(true), "true"},
        {make_bool(false), "false"},
        {make_logical(1, 2, {true, false}), "logical([1 0])"},
        {make_logical(2, 1, {false, true}), "logical([0; 1])"},
        {make_logical(0, 2), "logical(zeros(0, 2))"},
        {make_char("it's"), "'it''s'"},
        {make_char(""), "''"},
        {make_struct({{"A", make_scalar(1)}, {"Name", make_char("x")}}), "struct('A', 1, 'Name', 'x')"},
        {make_struct({{"C", make_cell(1, 1, {make_scalar(2)})}}), "struct('C', {{2}})"},
        {make_cell(1, 2, {make_scalar(1), make_char("a")}), "{1, 'a'}"},
        {make_cell(2, 1, {make_row({1, 2}), make_bool(true)}), "{[1 2]; true}"},
        {make_cell(0, 0, {}), "{}"},
    };
    for (const Case &c : cases) EXPECT_EQ(tessel::lang::format_value(c.v), c.text);
}

// ---- reading back what was printed ----

std::vector<double> awkward_doubles()
{
    // The list gathers values where printing or reading tends to go wrong: both zeros, the
    // infinities, the largest subnormal next to the smallest normal, the extremes of the range and
    // numbers close to the switches of notation. The literal 9007199254740993 is 2^53 + 1, which
    // no double holds, so it is stored rounded.
    std::vector<double> v = {0.0, -0.0, kInf, -kInf, 0.1 + 0.2, 0.1, 1.0 / 3, 2.0 / 3, 1e-9,
                             123456.789, 1e15 + 0.5, 9007199254740993.0, 1e16, 1e22, 1e23,
                             4.9406564584124654e-324, 2.2250738585072009e-308, 2.2250738585072014e-308,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                             1 - std::numeric_limits<double>::epsilon(), 0.00012345, 9.999999999999999e-5};
    // The standard fixes the output of mt19937_64 for a given seed, so each run tests the same
    // values and a failure can be repeated.
    std::mt19937_64 rng(20240611);
    for (int k = 0; k < 2000; ++k) {
        uint64_t u = rng();
        double d;
        std::memcpy(&d, &u, sizeof d);
        // Any NaN prints as "NaN", which drops its sign and payload, so a random one could not be
        // expected back bit for bit.
        if (std::isnan(d)) continue;
        v.push_back(d);
        // The shift leaves 53 bits, which a double holds exactly. The only rounding is that of the
        // product with 1e-3.
        v.push_back(static_cast<double>(static_cast<int64_t>(u >> 11)) * 1e-3); // decimal-looking
    }
    return v;
}

// Covers two ways back from text to doubles: one scalar literal per statement, then one long
// matrix literal whose echo must equal the line that was typed.
TEST_F(Language, PrintedDoublesReadBackBitForBit)
{
    const std::vector<double> values = awkward_doubles();
    // As scalars, one statement each.
    std::string program;
    // The semicolons keep these thousands of assignments from printing. All of them go through one
    // run, so a single value that does not parse would stop the whole text.
    for (size_t k = 0; k < values.size(); ++k)
        program += "x" + std::to_string(k) + " = " + tessel::lang::format_double(values[k]) + ";\n";
    ASSERT_EQ(run(program).status, 0);
    for (size_t k = 0; k < values.size(); ++k) {
        Value x = interp.variable("x" + std::to_string(k));
        // variable() gives a Value that tests false for a name that was not assigned, so this
        // stands before scalar() is asked for.
        ASSERT_TRUE(x);
        EXPECT_EQ(bits(x.scalar()), bits(values[k])) << tessel::lang::format_double(values[k]);
    }
    // As one matrix, 3 rows, through the printed "NAME = VALUE" line.
    const int64_t cols = static_cast<int64_t>(values.size() / 3);
    std::vector<double> m(values.begin(), values.begin() + 3 * cols);
    std::string line = "m = " + tessel::lang::format_value(tessel::make_double(3, cols, m));
    Outcome r = run(line);
    ASSERT_EQ(r.status, 0);
    // Equal text here means that printing undoes reading for a whole matrix, including the row and
    // column breaks.
    EXPECT_EQ(r.out, line + "\n");
    Value back = interp.variable("m");
    ASSERT_EQ(back.rows(), 3);
    ASSERT_EQ(back.cols(), cols);
    // Both sides hold the elements by columns, so one index walks them together. A mismatch in the
    // layout would show here even if each number was read correctly.
    for (size_t k = 0; k < m.size(); ++k) ASSERT_EQ(bits(back.doubles()[k]), bits(m[k])) << k;
}

TEST_F(Language, PrintedValuesOfEveryReadableClassReadBack)
{
    // Each right side prints as itself, so printing the reread value gives the same line.
    const char *lines[] = {
        "v = NaN",
        "v = [NaN 1; -0 Inf]",
        "v = [1; 2; 3]",
        "v = zeros(0, 3)",
        "v = zeros(2, 0)",
        "v = zeros(0, 0)",
        "v = true",
        "v = logical([1 0; 0 1])",
        "v = logical(zeros(0, 2))",
        "v = 'it''s 50% off'",
        "v = ''",
    };
    for (const char *line : lines) {
        // The output of the first run, with its newline, is the program of the second. Equal
        // outputs show that the printed form is a fixed point.
        Outcome r = run(line);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string(line) + "\n");
        Outcome again = run(r.out);
        EXPECT_EQ(again.out, r.out);
    }
}

// ---- evaluation ----

TEST_F(Language, ShowsWhatEachStatementAssigns)
{
    // Empty entries and rows written as [] add nothing, so [[] 1 []; []] is the scalar 1, while
    // two 1 by 0 rows still add up to a 2 by 0 result. One double among logicals makes the whole
    // matrix double. A statement without a target is shown as ans, and a 1 by 1 result prints
    // without brackets, as in "e = 1".
    struct Case {
        const char *text;
        const char *out;
    } cases[] = {
        {"x = 3", "x = 3\n"},
        {"x = 3;", ""},
        {"3", "ans = 3\n"},
        {"x = 1, y = 2; z = 3", "x = 1\nz = 3\n"},
        {"x = 1; y = x", "y = 1\n"},
        {"zeros(2, 3)", "ans = [0 0 0; 0 0 0]\n"},
        {"z = zeros(0, 3)", "z = zeros(0, 3)\n"},
        {"ones(1, 2)", "ans = [1 1]\n"},
        {"eye(2)", "ans = [1 0; 0 1]\n"},
        {"eye(0)", "ans = zeros(0, 0)\n"},
        {"e = eye(true)", "e = 1\n"},
        {"logical([1 0 -2])", "ans = logical([1 0 1])\n"},
        {"logical(zeros(0, 2))", "ans = logical(zeros(0, 2))\n"},
        {"logical(true)", "ans = true\n"},
        {"a = [1 2]; b = [a 3; 4, 5 6]", "b = [1 2 3; 4 5 6]\n"},
        {"c = [[1; 2] eye(2)]", "c = [1 1 0; 2 0 1]\n"},
        {"[true false]", "ans = logical([1 0])\n"},
        {"[true 2]", "ans = [1 2]\n"},
        {"[[] 1 []; []]", "ans = 1\n"},
        {"[]", "ans = zeros(0, 0)\n"},
        {"[zeros(1, 0); zeros(1, 0)]", "ans = zeros(2, 0)\n"},
    };
    for (const Case &c : cases) {
        // A new interpreter for each case keeps x, a or ans of an earlier case from standing in
        // for a name the text should have set itself.
        Interpreter fresh;
        std::ostringstream out, err;
        EXPECT_EQ(fresh.run(c.text, out, err), 0) << c.text << ": " << err.str();
        EXPECT_EQ(out.str(), c.out) << c.text;
    }
}

TEST_F(Language, AnsIsAVariable)
{
    // The semicolon hides the first result but ans is still set, which the second line relies on.
    // Naming ans alone shows it under its own name.
    Outcome r = run("eye(1);\nx = ans\nans");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "x = 1\nans = 1\n");
}

TEST_F(Language, CallsThatReturnNothingShowNothing)
{
    // A host function that returns no result, whatever it is asked for.
    tessel::Host::instance().register_function("tqlangnothing", [](int, const std::vector<Value> &) {
        // Ignores the number of outputs asked for, so the language itself has to notice that
        // nothing came back.
        return std::vector<Value>{};
    });
    // One that returns one result, whatever it is asked for.
    tessel::Host::instance().register_function("tqlangone", [](int, const std::vector<Value> &) {
        return std::vector<Value>{tessel::make_scalar(1)};
    });
    // A bare call without a result must leave ans alone: the 5 set before it is still there
    // afterwards.
    Outcome r = run("ans = 5;\ntqlangnothing(1)\nans");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ans = 5\n");
    // Three places that need a value: a single target, a second target when one result came back,
    // and an entry of a matrix.
    for (const char *text : {"x = tqlangnothing()", "[a, b] = tqlangone()", "y = [1 tqlangnothing()]"}) {
        r = run(text);
        EXPECT_EQ(r.status, Interpreter::kError) << text;
        // rfind with position 0 can match only at the start, so this tests for the prefix without
        // searching the rest of the message.
        EXPECT_EQ(r.err.rfind("error: Tessel:lang:TooFewResults: ", 0), 0u) << text << ": " << r.err;
    }
}

TEST_F(Language, RuntimeErrorsStopTheRunWithTheirIdentifiers)
{
    // The identifier is compared in full and the message by a fragment naming the input or
    // variable at fault. Sizes must be finite, whole and not negative scalars of a numeric kind,
    // so 1.5, NaN, Inf, [1 2] and 'a' share one identifier. A valid size can still be too much:
    // 100000 by 100000 doubles would take 80 GB.
    struct Case {
        const char *text;
        const char *id;
        const char *fragment;
    } cases[] = {
        {"y = nope", "Tessel:lang:UndefinedVariable", "\"nope\""},
        {"x = 1; x(1)", "Tessel:lang:NoIndexing", "\"x\""},
        {"zeros(-1, 2)", "Tessel:lang:SizeInput", "zeros: input \"r\""},
        {"ones(2, 1.5)", "Tessel:lang:SizeInput", "ones: input \"c\""},
        {"zeros(1, NaN)", "Tessel:lang:SizeInput", "\"c\""},
        {"zeros(1, Inf)", "Tessel:lang:SizeInput", "\"c\""},
        {"zeros([1 2], 1)", "Tessel:lang:SizeInput", "\"r\""},
        {"eye('a')", "Tessel:lang:SizeInput", "eye: input \"n\""},
        {"zeros(100000, 100000)", "Tessel:lang:TooLarge", "100000 by 100000"},
        {"zeros(1)", "TQRT:runTime:WrongNumberOfInputs", "zeros"},
        {"eye()", "TQRT:runTime:WrongNumberOfInputs", "eye"},
        {"[a, b] = zeros(1, 1)", "TQRT:runTime:TooManyOutputArguments", "zeros"},
        {"logical(NaN)", "Tessel:lang:LogicalNaN", "NaN"},
        {"logical('a')", "Tessel:lang:LogicalClass", "char"},
        {"[1 2; 3]", "Tessel:lang:RowWidths", "columns"},
        {"[[1; 2] 3]", "Tessel:lang:RowHeights", "row 1"},
        {"['a' 1]", "Tessel:lang:MatrixEntry", "Entry 1"},
    };
    for (const Case &c : cases) {
        Interpreter fresh;
        std::ostringstream out, err;
        EXPECT_EQ(fresh.run(c.text, out, err), Interpreter::kError) << c.text;
        const std::string e = err.str();
        EXPECT_EQ(e.rfind(std::string("error: ") + c.id + ": ", 0), 0u) << c.text << ": " << e;
        EXPECT_NE(e.find(c.fragment), std::string::npos) << c.text << ": " << e;
        EXPECT_EQ(e.back(), '\n');
        // With the check before it, this fixes the report at exactly one line: the message has one
        // newline and it stands at the end.
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
}

// Execution and parsing fail at different times. A runtime error comes after the earlier
// statements have run and printed, while a syntax error anywhere is found before the first
// statement runs.
TEST_F(Language, AnErrorStopsTheRunAndASyntaxErrorRunsNothing)
{
    Outcome r = run("x = 1\ny = nope\nz = 3");
    EXPECT_EQ(r.status, Interpreter::kError);
    EXPECT_EQ(r.out, "x = 1\n");
    EXPECT_EQ(r.err, "error: Tessel:lang:UndefinedVariable: Undefined variable \"nope\".\n");
    // The third line was not reached, so z has no value.
    EXPECT_FALSE(interp.variable("z"));

    Interpreter other;
    std::ostringstream out, err;
    EXPECT_EQ(other.run("w = 1\n\nw = (2", out, err), Interpreter::kSyntaxError);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "error: Tessel:lang:Syntax: line 3, column 5: '(' is not closed\n");
    EXPECT_FALSE(other.variable("w"));
}

// ---- plug-in calls through the language ----

void expect_call_left_nothing()
{
    // Reads the host's record of its last call, so it belongs right after the run being checked.
    // When a run makes two calls, this looks at the second.
    const tessel::CallStats &s = tessel::Host::instance().last_stats();
    EXPECT_EQ(s.blocks_left, 0);
    EXPECT_EQ(s.refs_left, 0);
}

TEST_F(Language, CallsAPluginForAsManyOutputsAsNames)
{
    // Three names on the left ask the plug-in for three outputs. With the identity as A, the entry
    // of b at -1 comes back as 0 in x, and w holds A'(A*x - b) = [0; 1].
    Outcome r = run("A = [1 0; 0 1]; b = [1; -1];\n"
                    "[x, w, it] = posfit(A, b, 100, 1e-9)");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_call_left_nothing();
    EXPECT_EQ(r.out, "x = [1; 0]\nw = [0; 1]\nit = 1\n");
    // Held by the variable and by the copy taken here, nothing else.
    for (const char *name : {"x", "w", "it"}) EXPECT_EQ(interp.variable(name).use_count(), 2) << name;

    // regionprune works on its A and b in place; the caller's variables stay as they were.
    r = run("P = [1; 1]; q = [2; 1];\n"
            "[Pr, qr, kept] = regionprune(P, q, 0.01, 1e-9, 100, 1)");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_call_left_nothing();
    // Both rows of P are 1, so the row with bound 1 makes the one with bound 2 needless. kept
    // counts rows from 1 and names the second.
    EXPECT_EQ(r.out, "Pr = 1\nqr = 1\nkept = 2\n");
    EXPECT_EQ(tessel::lang::format_value(interp.variable("P")), "[1; 1]");
    EXPECT_EQ(tessel::lang::format_value(interp.variable("q")), "[2; 1]");

    // Empty results print with their shapes.
    r = run("x = posfit(zeros(3, 0), [1; 2; 3], 10, 1e-9)\n"
            "[Pr, qr] = regionprune(zeros(0, 2), zeros(0, 1), 0.01, 1e-9, 100, 1)");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_call_left_nothing();
    EXPECT_EQ(r.out, "x = zeros(0, 1)\nPr = zeros(0, 2)\nqr = zeros(0, 1)\n");

    // No names: asked for no outputs, the one result shown as ans.
    r = run("posfit(eye(2), [1; -1], 100, 1e-9)");
    ASSERT_EQ(r.status, 0) << r.err;
    expect_call_left_nothing();
    EXPECT_EQ(r.out, "ans = [1; 0]\n");
    EXPECT_EQ(interp.variable("ans").use_count(), 2);
}

TEST_F(Language, PluginErrorsReachTheUser)
{
    // Wrong inputs have to be reported under the plug-in's own name for them. In the first case [1
    // -1] has the right number of elements but is a row where a column is required.
    struct Case {
        const char *text;
        const char *id;
        const char *fragment;
    } cases[] = {
        {"posfit(eye(2), [1 -1], 100, 1e-9)", "TQRT:runTime:WrongSize", "\"b\""},
        {"posfit(eye(2), [1; -1], 'a', 1e-9)", "TQRT:runTime:WrongClass", "\"maxiter\""},
        {"regiondraw([1 0; 0 1; -1 0; 0 -1], [1; 1; 1; 1], [1 0], 0)", "TQRT:runTime:WrongSize", "\"color\""},
        {"posfit(eye(2), [1; -1], 100)", "TQRT:runTime:WrongNumberOfInputs", "posfit"},
        {"[a, b, c, d] = posfit(eye(2), [1; -1], 100, 1e-9)", "TQRT:runTime:TooManyOutputArguments", "posfit"},
        {"nosuchplugin(1)", "Tessel:host:PluginNotFound", TESSEL_PLUGIN_DIR},
    };
    for (const Case &c : cases) {
        Outcome r = run(c.text);
        EXPECT_EQ(r.status, Interpreter::kError) << c.text;
        EXPECT_EQ(r.err.rfind(std::string("error: ") + c.id + ": ", 0), 0u) << c.text << ": " << r.err;
        EXPECT_NE(r.err.find(c.fragment), std::string::npos) << c.text << ": " << r.err;
        // When the plug-in is not found no call took place, so there are no counts of that call to
        // check.
        if (std::string(c.id) != "Tessel:host:PluginNotFound") expect_call_left_nothing();
    }
}

// ---- the tessel program ----

using th::temp_path;

// Runs the built program with args, stdin_text on its standard input and, when
// given, TESSEL_PATH set to tessel_path.
Outcome run_program(const std::vector<std::string> &args, const std::string &stdin_text = "",
                const char *tessel_path = nullptr)
{
    // Standard input comes from a temporary file, which has to exist until the program has ended
    // and is removed after that.
    th::ProgramSetup setup;
    setup.stdin_path = temp_path("stdin");
    setup.tessel_path = tessel_path;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program starts. Binary mode keeps the bytes as given.
    std::ofstream(setup.stdin_path, std::ios::binary) << stdin_text;
    th::ProgramRun r = th::run_program(args, setup);
    std::remove(setup.stdin_path.c_str());
    return {r.status, r.out, r.err};
}

// The same text goes in by -e, by standard input and by a named file, and must give the same
// output. The matrix spans two lines, so none of these ways may split the text at newlines.
TEST(LanguageProgram, ReadsTextFileAndStandardInput)
{
    const std::string text = "x = 0.30000000000000004\ny = [1 2\n3 4];\ns = 'it''s'\n";
    const std::string expected = "x = 0.30000000000000004\ns = 'it''s'\n";

    Outcome e = run_program({"-e", text});
    EXPECT_EQ(e.status, 0) << e.err;
    EXPECT_EQ(e.out, expected);
    EXPECT_EQ(e.err, "");

    Outcome s = run_program({}, text);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.out, expected);

    const std::string file = temp_path("prog.tsl");
    std::ofstream(file) << text;
    Outcome f = run_program({file});
    EXPECT_EQ(f.status, 0) << f.err;
    EXPECT_EQ(f.out, expected);
    std::remove(file.c_str());
}

TEST(LanguageProgram, ExitStatuses)
{
    // Status 1 stands for an error while running or reading, status 2 for a text that does not
    // parse or wrong arguments. Output printed before a runtime error is kept.
    Outcome r = run_program({"-e", "x = 1\ny = nope\nz = 2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "x = 1\n");
    EXPECT_EQ(r.err, "error: Tessel:lang:UndefinedVariable: Undefined variable \"nope\".\n");

    // Standard input that is a file is parsed as a whole, so x = 1 prints nothing here. Typed at a
    // terminal, the same two lines would show x first.
    r = run_program({}, "x = 1\n  y = )\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: Tessel:lang:Syntax: line 2, column 7: ')' has no opening '('\n");

    const std::string file = temp_path("bad.tsl");
    std::ofstream(file) << "% header\nm = [1 2\n";
    r = run_program({file});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "error: Tessel:lang:Syntax: line 2, column 5: '[' is not closed\n");
    std::remove(file.c_str());

    // A directory exists but cannot be read as a program text, and has to end in the same error as
    // a missing file.
    for (const std::string &path : {temp_path("missing.tsl"), ::testing::TempDir()}) {
        r = run_program({path});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("error: Tessel:lang:CannotRead: ", 0), 0u) << r.err;
    }

    // -e without its text, two files at once, and an unknown option.
    for (const auto &args : std::vector<std::vector<std::string>>{{"-e"}, {"a", "b"}, {"-x"}}) {
        r = run_program(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("usage: tessel"), std::string::npos);
    }
}

// The program with a terminal as standard input: text is typed into a pseudo-terminal
// (no echo), followed by the end-of-file character.
Outcome run_at_terminal(const std::string &text)
{
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process.
    // The other side can be opened only after grantpt and unlockpt have succeeded.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {-1, "", ""};
    }
    // Copied at once, because ptsname returns a pointer to storage that a later call may
    // overwrite.
    const std::string slave_name = ptsname(master);
    // Held open until the program has ended, so that the settings made below and the text already
    // typed are there when the program opens the same terminal by name.
    const int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(slave, &t);
    // Clears this one flag and leaves the rest, so the terminal still hands over its input line by
    // line. With echo on, the typed text would also come back on the master side.
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(slave, TCSANOW, &t);
    // Takes the end-of-file character from the terminal's own settings. It means end of input only
    // at the start of a line, so the typed texts have to end with a newline.
    const std::string typed = text + static_cast<char>(t.c_cc[VEOF]);
    // The whole text waits in the terminal before the program starts, which makes the test
    // independent of timing. A short write would cut the session, so the count is checked.
    EXPECT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    th::ProgramSetup setup;
    setup.stdin_path = slave_name;
    setup.timeout_seconds = 30;
    th::ProgramRun r = th::run_program({}, setup);
    close(slave);
    close(master);
    return {r.status, r.out, r.err};
}

// At a terminal each statement runs once its lines are complete: a later syntax error
// leaves the earlier results shown, and names its line in the whole session.
TEST(LanguageProgram, TerminalInputRunsEachCompleteStatement)
{
    struct Case {
        const char *typed;
        int status;
        const char *out, *err;
    } cases[] = {
        {"x = 1\ny = [1 2\n3 4]\nz = posfit(eye(2),\n [1; -1], 100, 1e-9)\nw = y\n", 0,
         "x = 1\ny = [1 2; 3 4]\nz = [1; 0]\nw = [1 2; 3 4]\n", ""},
        {"x = 1\n  y = )\nz = 2\n", 2, "x = 1\n",
         "error: Tessel:lang:Syntax: line 2, column 7: ')' has no opening '('\n"},
        {"x = 1\ny = nope\nz = 2\n", 1, "x = 1\n",
         "error: Tessel:lang:UndefinedVariable: Undefined variable \"nope\".\n"},
        {"% a comment\nx = 1;\nm = [1 2\n", 2, "",
         "error: Tessel:lang:Syntax: line 3, column 5: '[' is not closed\n"},
    };
    for (const Case &c : cases) {
        Outcome r = run_at_terminal(c.typed);
        EXPECT_EQ(r.status, c.status) << c.typed << r.err;
        EXPECT_EQ(r.out, c.out) << c.typed;
        EXPECT_EQ(r.err, c.err) << c.typed;
    }
}

TEST(LanguageProgram, CallsPluginsAndNamesTheDirectoriesSearched)
{
    Outcome r = run_program({"-e", "[x, w, it] = posfit(eye(2), [1; -1], 100, 1e-9)"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "x = [1; 0]\nw = [0; 1]\nit = 1\n");

    // A colon parts the directories in TESSEL_PATH. Neither of the two is created here, so the
    // search has to go past both.
    const std::string dirs = temp_path("plugA") + ":" + temp_path("plugB");
    r = run_program({"-e", "x = 1\nnosuchplugin(x)"}, "", dirs.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "x = 1\n");
    EXPECT_EQ(r.err.rfind("error: Tessel:host:PluginNotFound: ", 0), 0u) << r.err;
    // The message must name the two directories from the variable as well as the built-in one, so
    // that a user can see where the program looked.
    for (const std::string &d : {temp_path("plugA"), temp_path("plugB"), std::string(TESSEL_PLUGIN_DIR)})
        EXPECT_NE(r.err.find(d), std::string::npos) << d << " in " << r.err;
}

} // namespace
