// The entry table through a test-only deliverable (tests/fixtures/tqxtable) that uses
// every input and output kind, a check routine and two protected inputs.
#include <cstdlib>

#include "harness.hpp"

using tessel::Value;

namespace {

// Fixture plug-ins are found through TESSEL_PATH for the test's duration.
struct FixturePath {
    FixturePath() { setenv("TESSEL_PATH", TESSEL_FIXTURE_DIR, 1); }
    ~FixturePath() { unsetenv("TESSEL_PATH"); }
};

std::vector<Value> table_args()
{
    return {th::mat_rows({{3, 0}, {0, 1}}), th::mat_rows({{1, -2, 0.5}}), th::col({2, 5}), th::col({7, 8}),
            th::num(1.5), th::mat(1, 3, {0.25, 0.5, 1}), tessel::make_bool(true)};
}

TEST(EntryTable, EveryKindReadCalledAndHandedOver)
{
    FixturePath fp;
    std::vector<Value> args = table_args();
    std::vector<Value> r = th::call("tqxtable", 5, args);
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].rows(), 1);
    EXPECT_EQ(r[0].cols(), 3);
    EXPECT_EQ(th::vec(r[0]), (std::vector<double>{2, -4, 1}));
    EXPECT_EQ(r[1].rows(), 3);
    EXPECT_EQ(r[1].cols(), 1);
    EXPECT_EQ(th::vec(r[1]), (std::vector<double>{7, 8, 1.5}));
    EXPECT_EQ(r[2].scalar(), 1.5 + 1.75 + 6); // s + colour + A(1,1) c(1)
    for (int k : {3, 4}) {
        EXPECT_EQ(r[k].cls(), tessel::make_bool(true).cls());
        EXPECT_EQ(r[k].numel(), 1);
    }
    EXPECT_EQ(r[3].scalar(), 0); // not_flag
    EXPECT_EQ(r[4].scalar(), 1); // returned: flag and s > 0
    // The protected inputs were doubled and grown inside; the caller's are unchanged.
    EXPECT_EQ(th::vec(args[1]), (std::vector<double>{1, -2, 0.5}));
    EXPECT_EQ(th::vec(args[3]), (std::vector<double>{7, 8}));
    EXPECT_EQ(args[1].use_count(), 1);
    EXPECT_EQ(args[3].use_count(), 1);
    // Fewer outputs asked: the first max(n_out, 1) come back.
    EXPECT_EQ(th::call("tqxtable", 0, args).size(), 1u);
}

TEST(EntryTable, InputsAreNamedAndTheCheckRaises)
{
    FixturePath fp;
    struct Case { int slot; Value v; const char *id; const char *name; };
    const Case cases[] = {
        {6, th::num(1), "TQRT:runTime:WrongClass", "\"useFlag\""},
        {6, tessel::make_logical(1, 2, {true, true}), "TQRT:runTime:WrongSize", "\"useFlag\""},
        {1, tessel::make_char("ab"), "TQRT:runTime:WrongClass", "\"P\""},
        {3, th::mat(2, 2, {1, 2, 3, 4}), "TQRT:runTime:WrongSize", "\"d\""},
        {5, th::mat(1, 2, {1, 2}), "TQRT:runTime:WrongSize", "\"color\""},
        // c shorter than A's rows: the algorithm would read past it; the check stops it.
        {2, th::col({2}), "RHC:computation:SizeMismatch", "c"},
    };
    for (const Case &c : cases) {
        std::vector<Value> args = table_args();
        args[static_cast<size_t>(c.slot)] = c.v;
        tessel::Error e = th::call_error("tqxtable", 5, args);
        EXPECT_EQ(e.id(), c.id) << c.name;
        EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.what();
    }
}

TEST(EntryTable, CountsAndUnwinding)
{
    FixturePath fp;
    tessel::Error e = th::call_error("tqxtable", 1, {th::num(1)});
    EXPECT_EQ(e.id(), "TQRT:runTime:WrongNumberOfInputs");
    EXPECT_NE(std::string(e.what()).find('7'), std::string::npos) << e.what();
    EXPECT_EQ(th::call_error("tqxtable", 6, table_args()).id(), "TQRT:runTime:TooManyOutputArguments");
    th::expect_clean_unwinding("tqxtable", 5, table_args());
    auto props_fn = reinterpret_cast<tsxArray *(*)()>(
        tessel::Host::instance().plugin_symbol("tqxtable", "tqrtTsxFcnProperties"));
    ASSERT_NE(props_fn, nullptr);
    Value p = Value::adopt(props_fn());
    EXPECT_EQ(p.field("EntryPoints").field("NumberOfInputs").scalar(), 7);
    EXPECT_EQ(p.field("EntryPoints").field("NumberOfOutputs").scalar(), 5);
}

} // namespace
