// The shared plug-in frame through the host, on the deliverables: count checks, input
// checks, protection, hand-over, unwinding, lifecycle and exports.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include "frame.h"
#include "harness.hpp"

using tessel::Value;

namespace {

// posfit on the identity: one solve, x = [1; 0], w = [0; 1], 1 iteration.
std::vector<Value> posfit_args()
{
    // The order is A, b, maxiter, nnlstol, the names the input checks report. The tests below
    // replace entries by their position in this list.
    return {th::mat_rows({{1, 0}, {0, 1}}), th::col({1, -1}), th::num(100), th::num(1e-9)};
}

// regionsolid on the square |x|, |y| <= 1 from a given start point: a ball of radius
// 0.5 fits, x is the start point.
std::vector<Value> regionsolid_args()
{
    // The ball round (0.25, 0) reaches x = 0.75 on the right and 0.5 up and down, inside the
    // square, so the start point can be returned unchanged. It is entry 3, which the protection
    // test later empties.
    return {th::mat_rows({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}), th::col({1, 1, 1, 1}), th::num(0.5),
            th::col({0.25, 0}), th::num(1e-9), th::num(100), th::num(50)};
}

// args is a function and not a list of values, because kEntries is built during static
// initialisation. The host values are then made when a test runs.
struct Entry {
    const char *name;
    int n_in;  // N
    int n_out; // K
    std::vector<Value> (*args)();
};

const Entry kEntries[] = {{"posfit", 4, 3, posfit_args}, {"regionsolid", 7, 2, regionsolid_args}};

TEST(FrameCounts, WrongInputCountNamesCountAndEntryWhateverOutputs)
{
    for (const Entry &en : kEntries) {
        // The message states the expected count and the entry's name, for example "posfit takes
        // exactly 4 inputs." It says nothing of how many inputs were given.
        const std::string text = std::string(en.name) + " takes exactly " + std::to_string(en.n_in) + " inputs.";
        struct Case { int n_in; int n_out; };
        // Too few, too many, both counts wrong (the inputs are reported), none at all.
        for (Case c : {Case{en.n_in - 1, 1}, Case{en.n_in + 1, 1}, Case{en.n_in - 1, en.n_out + 1},
                       Case{en.n_in + 1, 0}, Case{0, 0}}) {
            std::vector<Value> args = en.args();
            // Cuts the valid list short or pads it with zeros. The count has to be refused
            // whatever the values are, and before a wrong number of outputs is reported.
            args.resize(static_cast<size_t>(c.n_in), th::num(0));
            tessel::Error e = th::call_error(en.name, c.n_out, args);
            EXPECT_EQ(e.id(), "TQRT:runTime:WrongNumberOfInputs") << en.name << ": " << c.n_in << " inputs";
            EXPECT_EQ(std::string(e.what()), text);
        }
    }
}

TEST(FrameCounts, OutputCounts)
{
    for (const Entry &en : kEntries) {
        tessel::Error e = th::call_error(en.name, en.n_out + 1, en.args());
        EXPECT_EQ(e.id(), "TQRT:runTime:TooManyOutputArguments") << en.name;
        EXPECT_NE(std::string(e.what()).find(en.name), std::string::npos) << e.what();
        // Asking for no output still gives one value, so the expected size is the larger of n_out
        // and 1.
        for (int n_out = 0; n_out <= en.n_out; ++n_out) {
            std::vector<Value> r = th::call(en.name, n_out, en.args());
            ASSERT_EQ(r.size(), static_cast<size_t>(std::max(n_out, 1))) << en.name << " n_out " << n_out;
        }
    }
    // The values must not depend on how many outputs are requested. x is checked for each count, w
    // and the iteration count when all three come back.
    for (int n_out : {0, 1, 3}) {
        std::vector<Value> r = th::call("posfit", n_out, posfit_args());
        ASSERT_EQ(r.size(), static_cast<size_t>(std::max(n_out, 1)));
        EXPECT_EQ(th::vec(r[0]), (std::vector<double>{1, 0}));
        if (n_out == 3) {
            EXPECT_EQ(th::vec(r[1]), (std::vector<double>{0, 1}));
            EXPECT_EQ(r[2].scalar(), 1);
        }
    }
    for (int n_out : {0, 2}) {
        std::vector<Value> r = th::call("regionsolid", n_out, regionsolid_args());
        ASSERT_EQ(r.size(), static_cast<size_t>(std::max(n_out, 1)));
        // Fatal, so that logicals() isn't read from a value of another class.
        ASSERT_EQ(r[0].cls(), tessel::ClassId::Logical) << "n_out " << n_out;
        EXPECT_EQ(r[0].numel(), 1);
        EXPECT_TRUE(r[0].logicals()[0]);
        if (n_out == 2) {
            EXPECT_EQ(th::vec(r[1]), (std::vector<double>{0.25, 0}));
        }
    }
}

TEST(FrameReaders, FirstBadInputIsReported)
{
    // slot is the zero-based position of the input to replace, and name is what the message must
    // call it.
    struct Case { const char *entry; int slot; Value v; const char *id; const char *name; };
    // Class and size are told apart by inputs that are wrong in just one way. The 2x1 logical has
    // a column's shape and fails on class, while the 1x3 double has the right class and fails on
    // shape. Logical values aren't converted to double, and a 0x0 array doesn't count as a scalar.
    const Case cases[] = {
        {"posfit", 0, tessel::make_char("ab"), "TQRT:runTime:WrongClass", "A"},
        {"posfit", 0, tessel::make_bool(true), "TQRT:runTime:WrongClass", "A"},
        {"posfit", 1, th::mat(1, 3, {1, 2, 3}), "TQRT:runTime:WrongSize", "b"},
        {"posfit", 1, th::mat(2, 2, {1, 2, 3, 4}), "TQRT:runTime:WrongSize", "b"},
        {"posfit", 1, tessel::make_logical(2, 1, {true, false}), "TQRT:runTime:WrongClass", "b"},
        {"posfit", 2, th::col({1, 2}), "TQRT:runTime:WrongSize", "maxiter"},
        {"posfit", 2, th::mat(0, 0, {}), "TQRT:runTime:WrongSize", "maxiter"},
        {"posfit", 2, tessel::make_bool(true), "TQRT:runTime:WrongClass", "maxiter"},
        {"posfit", 3, tessel::make_bool(false), "TQRT:runTime:WrongClass", "nnlstol"},
        {"regiondraw", 2, th::mat(1, 2, {1, 2}), "TQRT:runTime:WrongSize", "color"},
        {"regiondraw", 2, th::mat(3, 1, {1, 2, 3}), "TQRT:runTime:WrongSize", "color"},
        {"regiondraw", 2, tessel::make_logical(1, 3, {true, false, true}), "TQRT:runTime:WrongClass", "color"},
    };
    for (const Case &c : cases) {
        // The arguments are built anew for each case, so a bad value from one case can't carry
        // over to the next.
        std::vector<Value> args = std::string(c.entry) == "posfit"
            ? posfit_args()
            : std::vector<Value>{th::mat_rows({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}), th::col({1, 1, 1, 1}),
                                 th::mat(1, 3, {1, 0.5, 0}), th::num(0)};
        args[static_cast<size_t>(c.slot)] = c.v;
        tessel::Error e = th::call_error(c.entry, 1, args);
        EXPECT_EQ(e.id(), c.id) << c.entry << " " << c.name;
        // The quotes are part of the search, since a single letter such as b would be found in
        // nearly any message.
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.name + "\""), std::string::npos) << e.what();
    }
    // Two bad inputs: the first in input order is the one named.
    std::vector<Value> args = posfit_args();
    args[2] = th::col({1, 2});
    // b is spoiled after maxiter here but comes before it in the input list, so b is the one that
    // has to be named.
    args[1] = th::mat(2, 2, {1, 2, 3, 4});
    EXPECT_NE(std::string(th::call_error("posfit", 3, args).what()).find("\"b\""), std::string::npos);
}

TEST(FrameReaders, EmptyArraysAreEmptyColumnsAndMatrices)
{
    struct Case { Value A, b; };
    // Three ways for the problem to have no unknowns. A 0x0 b passes as an empty column, and in
    // the last case b has three entries but A has no columns, so x and w are still empty.
    for (const Case &c : {Case{th::mat(0, 0, {}), th::mat(0, 0, {})}, Case{th::mat(0, 0, {}), th::col({})},
                          Case{th::mat(3, 0, {}), th::col({1, 2, 3})}}) {
        std::vector<Value> r = th::call("posfit", 3, {c.A, c.b, th::num(10), th::num(1e-9)});
        ASSERT_EQ(r.size(), 3u);
        // Both vector outputs must come back as 0x1 and not 0x0, so that callers still see a
        // column.
        for (int k : {0, 1}) {
            EXPECT_EQ(r[k].rows(), 0) << c.A.rows() << "x" << c.A.cols();
            EXPECT_EQ(r[k].cols(), 1);
            EXPECT_EQ(r[k].doubles(), nullptr); // never grown: no block handed over
        }
        EXPECT_EQ(r[2].scalar(), 0);
    }
}

TEST(FrameProtection, CallersValuesAreUnchanged)
{
    // regionprune works on A and b in place; here it removes the row x <= 2.
    Value A = th::col({1, 1});
    Value b = th::col({2, 1});
    std::vector<Value> r = th::call("regionprune", 3, {A, b, th::num(0.01), th::num(1e-9), th::num(100), th::num(1)});
    EXPECT_EQ(th::vec(r[0]), (std::vector<double>{1}));
    EXPECT_EQ(th::vec(r[1]), (std::vector<double>{1}));
    EXPECT_EQ(th::vec(r[2]), (std::vector<double>{2}));
    EXPECT_EQ(th::vec(A), (std::vector<double>{1, 1}));
    EXPECT_EQ(th::vec(b), (std::vector<double>{2, 1}));
    // The argument list for the call was a temporary and has been destroyed by now, so a count
    // above 1 would mean that something still holds the value.
    EXPECT_EQ(A.use_count(), 1); // only ours: the call kept nothing
    EXPECT_EQ(b.use_count(), 1);

    // regionsolid fills an empty x0 with its interior point; the caller's stays empty.
    Value x0 = th::col({});
    std::vector<Value> args = regionsolid_args();
    args[3] = x0;
    r = th::call("regionsolid", 2, args);
    // The result has two rows, one per dimension, while the caller's array below still has none.
    // The plug-in must have filled storage of its own.
    EXPECT_EQ(r[1].rows(), 2);
    EXPECT_EQ(x0.rows(), 0);
    EXPECT_EQ(x0.cols(), 1);
    EXPECT_EQ(x0.doubles(), nullptr);
    EXPECT_EQ(x0.use_count(), 2); // ours and the argument list's
}

TEST(FrameUnwinding, EveryFailedAllocationUnwindsCleanly)
{
    // Run once with all three outputs and once with none requested, as the two calls hand back
    // different numbers of values.
    th::expect_clean_unwinding("posfit", 3, posfit_args());
    th::expect_clean_unwinding("posfit", 0, posfit_args());
}

TEST(FrameLifecycle, CallsThenUnloadRunTheAtExitRoutine)
{
    tessel::Host &h = tessel::Host::instance();
    // Two calls come first, so that the check below would notice an exit routine registered once
    // per call: unloading would then run it twice.
    th::call("posfit", 1, posfit_args());
    th::call("posfit", 1, posfit_args());
    // The counter belongs to the host and other tests may already have moved it, so the difference
    // is what is compared.
    const int64_t before = h.atexit_runs();
    h.unload("posfit");
    EXPECT_EQ(h.atexit_runs(), before + 1);
    th::call("posfit", 1, posfit_args()); // loads again
}

TEST(FrameExports, NamesAreExportedWithCLinkage)
{
    tessel::Host &h = tessel::Host::instance();
    // The further names under which this group of plug-ins exports the array routines. The lists
    // differ between groups, and a name missing from a plug-in's list must be missing from its
    // exports too.
    const std::vector<std::string> solver = {"tqxInit_boolean_T", "tqxInit_int32_T", "tqxInit_ptrdiff_t",
                                             "tqxInit_real_T1",   "tqxFree_boolean_T", "tqxFree_int32_T",
                                             "tqxFree_ptrdiff_t"};
    std::vector<std::string> region = solver;
    region.push_back("tqxInit_int32_T1");
    const std::vector<std::string> draw = {"tqxInit_int32_T", "tqxInit_int32_T1", "tqxInit_ptrdiff_t",
                                           "tqxInit_real_T1", "tqxFree_int32_T",  "tqxFree_ptrdiff_t"};
    const std::vector<std::string> sim = {"tqxInit_boolean_T", "tqxInit_int16_T", "tqxInit_real_T1",
                                          "tqxFree_boolean_T", "tqxFree_int16_T"};
    const std::vector<std::string> all_aliases = {"tqxInit_boolean_T", "tqxInit_int32_T", "tqxInit_int32_T1",
                                                  "tqxInit_ptrdiff_t", "tqxInit_real_T1", "tqxFree_boolean_T",
                                                  "tqxFree_int32_T",   "tqxFree_ptrdiff_t", "tqxInit_int16_T",
                                                  "tqxFree_int16_T"};
    // aliases refers to one of the vectors above instead of copying it, so those vectors have to
    // outlive the table. extra is a copy, as its lists are written in place.
    struct Row {
        const char *name;
        const std::vector<std::string> &aliases;
        std::vector<std::string> extra;
    };
    const Row rows[] = {
        {"posfit", solver, {}},       {"mixfit", solver, {}},       {"regionvoid", solver, {}},
        {"regionseed", solver, {}},   {"regionshadow", region, {"asr_s32"}},
        {"regionprune", region, {}},  {"regionsolid", region, {}},  {"regiondraw", draw, {"c_error"}},
        {"closedsim", sim, {}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::string n = r.name;
        // These names have to be found in each plug-in of the table, four of them formed from the
        // plug-in's own name.
        std::vector<std::string> names = {"tsxFunction", n, n + "_initialize", n + "_terminate", n + "_atexit",
                                          "tqxEnsureCapacity", "tqxInit_real_T", "tqxFree_real_T",
                                          "tqrtTsxFcnProperties"};
        names.insert(names.end(), r.extra.begin(), r.extra.end());
        for (const std::string &s : names) EXPECT_NE(h.plugin_symbol(n, s), nullptr) << s;
        // The two functions the aliases are measured against. An alias must have the same address,
        // not just the same behaviour.
        void *init = h.plugin_symbol(n, "tqxInit_real_T");
        void *free_fn = h.plugin_symbol(n, "tqxFree_real_T");
        for (const std::string &a : all_aliases) {
            const bool listed = std::find(r.aliases.begin(), r.aliases.end(), a) != r.aliases.end();
            void *p = h.plugin_symbol(n, a);
            if (!listed) {
                EXPECT_EQ(p, nullptr) << a << " should not be exported";
            } else {
                // rfind with position 0 matches at the start of the string only. So
                // tqxInit_int32_T has to equal tqxInit_real_T, and tqxFree_int32_T has to equal
                // tqxFree_real_T.
                EXPECT_EQ(p, a.rfind("tqxInit_", 0) == 0 ? init : free_fn) << a;
                // Needed besides the comparison: if the function and its alias were both missing,
                // two null pointers would compare equal.
                EXPECT_NE(p, nullptr) << a;
            }
        }
        // The literals are wrapped in std::string because a braced list in a range-for needs
        // elements of one type, and n + "_api" is a string already.
        for (const std::string &s : {std::string("root_tls"), std::string("run_time_context"),
                                     std::string("tqx_dispatch"), std::string("read_double_matrix"),
                                     n + "_api", std::string("mldivide")}) {
            EXPECT_EQ(h.plugin_symbol(n, s), nullptr) << s << " should stay internal";
        }
    }
}

TEST(FrameExports, PropertiesRecord)
{
    auto props_fn = reinterpret_cast<tsxArray *(*)()>(tessel::Host::instance().plugin_symbol("posfit", "tqrtTsxFcnProperties"));
    ASSERT_NE(props_fn, nullptr);
    Value p = Value::adopt(props_fn());
    // Comparing the vectors checks the order of the fields as well as their names.
    EXPECT_EQ(p.field_names(), (std::vector<std::string>{"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"}));
    Value e = p.field("EntryPoints");
    EXPECT_EQ(e.field_names(), (std::vector<std::string>{"Name", "NumberOfInputs", "NumberOfOutputs", "ConstantInputs"}));
    EXPECT_EQ(e.field("Name").text(), "posfit");
    // These counts repeat the 4 and 3 of kEntries, so the record must agree with what the call
    // itself enforces.
    EXPECT_EQ(e.field("NumberOfInputs").scalar(), 4);
    EXPECT_EQ(e.field("NumberOfOutputs").scalar(), 3);
    Value ci = e.field("ConstantInputs");
    EXPECT_EQ(ci.cls(), tessel::ClassId::Logical);
    // One flag per input in a 1x4 row, all false.
    EXPECT_EQ(ci.rows(), 1);
    EXPECT_EQ(ci.cols(), 4);
    EXPECT_EQ(th::vec(ci), (std::vector<double>{0, 0, 0, 0}));
}

TEST(FrameHost, MissingPluginNamesTheDirectoriesSearched)
{
    tessel::Error e = th::call_error("no_such_plugin", 1, {});
    EXPECT_EQ(e.id(), "Tessel:host:PluginNotFound");
    EXPECT_NE(std::string(e.what()).find(TESSEL_PLUGIN_DIR), std::string::npos) << e.what();
    // posfit does exist, but a name with a path in it must be refused like an unknown plug-in
    // instead of being followed out of the directory.
    EXPECT_EQ(th::call_error("../posfit", 1, {}).id(), "Tessel:host:PluginNotFound");
}

// ---- the dynamic array ----

tqxArray_real_T *fresh(int32_t ndims)
{
    // The pointer starts out null and the init routine fills it in. The tests call this inside
    // th::in_call, so that the array routines run within a host call.
    tqxArray_real_T *X = nullptr;
    tqxInit_real_T(&X, ndims, false);
    return X;
}

TEST(DynamicArray, GrowthRules)
{
    th::in_call([] {
        tqxArray_real_T *X = fresh(1);
        // The caller sets the new extents first and then passes the old element count, followed by
        // the element size in bytes. An array without elements needs no block, so data stays null.
        tqxEnsureCapacity(X, 0, 8);
        EXPECT_EQ(X->data, nullptr);
        EXPECT_EQ(X->capacity, 0);

        X->size[0] = 1;
        tqxEnsureCapacity(X, 0, 8);
        // Growth starts at 16 elements even though one is needed, and the new block is filled with
        // zeros.
        EXPECT_EQ(X->capacity, 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(X->data[i], 0.0);
        for (int i = 0; i < 16; ++i) X->data[i] = i + 1;
        X->size[0] = 17;
        tqxEnsureCapacity(X, 16, 8);
        // 17 elements don't fit in 16, so the capacity doubles to 32. The first 16 values are
        // carried over and the rest is zero.
        EXPECT_EQ(X->capacity, 32);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(X->data[i], i + 1);
        EXPECT_EQ(X->data[16], 0.0);
        real_T *kept = X->data;
        X->size[0] = 3; // smaller: nothing moves
        tqxEnsureCapacity(X, 17, 8);
        EXPECT_EQ(X->data, kept);
        EXPECT_EQ(X->capacity, 32);
        // Index 10 lies beyond the new size of 3, but shrinking leaves the block alone, so the
        // value 10 + 1 is still there.
        EXPECT_EQ(X->data[10], 11.0);
        tqxFree_real_T(&X);
        EXPECT_EQ(X, nullptr);
        tqxFree_real_T(&X); // null: nothing happens
    });
}

TEST(DynamicArray, BorrowedBlocksAreCopiedNeverFreed)
{
    th::in_call([] {
        // The block lives on the stack. With owns_data false the array may read it but must not
        // free it, and growing has to move to a heap block that the array does own.
        double buf5[5] = {1, 2, 3, 4, 5};
        tqxArray_real_T *X = fresh(1);
        X->data = buf5;
        X->size[0] = 5;
        X->capacity = 5;
        X->owns_data = false;
        X->size[0] = 6;
        tqxEnsureCapacity(X, 5, 8);
        EXPECT_NE(X->data, buf5);
        EXPECT_EQ(X->capacity, 16);
        EXPECT_TRUE(X->owns_data);
        EXPECT_EQ(std::vector<double>(X->data, X->data + 6), (std::vector<double>{1, 2, 3, 4, 5, 0}));
        EXPECT_EQ(buf5[4], 5.0);
        tqxFree_real_T(&X);

        double buf6[6] = {1, 2, 3, 4, 5, 6}; // a borrowed 2x3 grown to 3x3: flat copy
        X = fresh(2);
        X->data = buf6;
        X->size[0] = 3;
        X->size[1] = 3;
        X->capacity = 6;
        X->owns_data = false;
        // Nine elements are needed and six exist, so six are copied and the remaining three are
        // zero. The copy ignores the extents, so elements change their row and column when the
        // number of rows changes.
        tqxEnsureCapacity(X, 6, 8);
        EXPECT_EQ(X->capacity, 16);
        EXPECT_EQ(X->data[0 + 1 * 3], 4.0); // was (1,2) of the 2x3, now (1,2) reads element 4
        EXPECT_EQ(X->data[2], 3.0);          // old (1,2) now reads as (3,1)
        EXPECT_EQ(std::vector<double>(X->data + 6, X->data + 9), (std::vector<double>{0, 0, 0}));
        tqxFree_real_T(&X);

        double buf20[20] = {};
        X = fresh(1);
        X->data = buf20;
        X->capacity = 20;
        X->owns_data = false;
        X->size[0] = 21;
        tqxEnsureCapacity(X, 20, 8);
        // Growth doubles the current capacity once it is above 16: 20 becomes 40, not the next
        // power of two, 32.
        EXPECT_EQ(X->capacity, 40);
        tqxFree_real_T(&X);

        X = fresh(1); // a borrowed record freed: only extents and record go
        X->data = buf20;
        X->owns_data = false;
        tqxFree_real_T(&X);
        EXPECT_EQ(X, nullptr);
    });
}

TEST(DynamicArray, OversizedRequestsRaiseOutOfMemory)
{
    struct Case { int32_t r; int32_t c; };
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would look like an empty array. 2^30
    // * 2 is one more than the largest int32_t, and -1 * 4 is negative. 2^30 + 1 fits, but
    // doubling from 16 reaches 2^30 and the next step, 2^31, no longer fits.
    for (Case k : {Case{65536, 65536}, Case{1 << 30, 2}, Case{-1, 4}, Case{(1 << 30) + 1, 1}}) {
        try {
            tessel::Host::instance().run_in_call(&root_tls, [&] {
                tqxArray_real_T *X = nullptr;
                tqxInit_real_T(&X, 2, true);
                X->size[0] = k.r;
                X->size[1] = k.c;
                tqxEnsureCapacity(X, 0, 8);
                // Reached only if the request was accepted. The failure after run_in_call covers
                // the other gap, where an error was raised inside but did not come out as an
                // exception.
                ADD_FAILURE() << "no error for " << k.r << "x" << k.c;
            });
            ADD_FAILURE() << "returned";
        } catch (const tessel::Error &e) {
            EXPECT_EQ(e.id(), "TQRT:runTime:OutOfMemory");
        }
        // Nothing in the lambda frees X. The unwinding has to release the record, and this count
        // shows that it did.
        EXPECT_EQ(tessel::Host::instance().last_stats().blocks_left, 0);
    }
}

} // namespace

namespace {

TEST(FrameHostFunctions, ErrorRaisedByNameUnwindsTheCall)
{
    // regiondraw raises these through "message", "getString" and "error" inside the call.
    struct Case { Value A, b; const char *id; };
    const Case cases[] = {
        {th::mat(0, 2, {}), th::col({}), "RHC:computation:ERHCRegionDrawError2"},
        {th::mat_rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), th::col({1, 1, 1}), "RHC:computation:ERHCRegionDrawError3"},
        {th::mat_rows({{1, 0}, {0, 1}, {-1, 0}}), th::col({1, 1, 1}), "RHC:computation:ERHCRegionDrawError4"},
    };
    for (const Case &c : cases) {
        std::vector<Value> args = {c.A, c.b, th::mat(1, 3, {1, 0.5, 0}), th::num(0.4)};
        tessel::Error e = th::call_error("regiondraw", 1, args);
        EXPECT_EQ(e.id(), c.id);
        // The whole text must match, so nothing may be added to the message on its way through the
        // host.
        EXPECT_EQ(std::string(e.what()), tessel::message_text(c.id));
        // Repeats the allocation check on a call that ends in an error of its own, since raising
        // that error also runs through the host.
        th::expect_clean_unwinding("regiondraw", 1, args);
    }
}

TEST(FrameHostFunctions, MessageFprintfWaitbar)
{
    tessel::Host &h = tessel::Host::instance();
    std::ostringstream out, err;
    h.set_streams(&out, &err);
    // The lookup takes two steps: message turns an id into a value, and getString turns that value
    // into text.
    Value msg = h.call("message", 1, {tessel::make_char("TQRT:runTime:OutOfMemory")})[0];
    Value txt = h.call("getString", 1, {msg})[0];
    EXPECT_EQ(txt.text(), tessel::message_text("TQRT:runTime:OutOfMemory"));
    // The doubled backslash passes a backslash and an n to the host, not a line break. fprintf has
    // to translate the pair itself, as the real line breaks expected below show.
    h.call("fprintf", 0, {tessel::make_char("%s\\n"), txt});
    h.call("fprintf", 0, {tessel::make_char("%d of %g%%\\n"), th::num(3), th::num(0.5)});
    EXPECT_EQ(out.str(), txt.text() + "\n3 of 0.5%\n");
    h.call("waitbar", 0, {th::num(0.5)});
    h.call("waitbar", 0, {th::num(1.0)});
    EXPECT_NE(err.str().find("50%"), std::string::npos);
    // The line break is expected after 100%, when the bar is complete. The bar goes to the error
    // stream, so it doesn't mix with the printed text.
    EXPECT_NE(err.str().find("100%\n"), std::string::npos);
    // Done before the local streams go out of scope, as the host was given their addresses.
    h.set_streams(nullptr, nullptr);
    struct Bad { const char *fn; std::vector<Value> args; };
    // Wrong class, unknown message id and missing format all lead to the same id, so callers can't
    // tell them apart by it.
    for (const Bad &b : {Bad{"message", {th::num(1)}}, Bad{"message", {tessel::make_char("No:such:id")}},
                         Bad{"getString", {th::num(1)}}, Bad{"waitbar", {tessel::make_char("x")}},
                         Bad{"fprintf", {}}}) {
        try {
            h.call(b.fn, 0, b.args);
            ADD_FAILURE() << b.fn << " accepted a bad argument";
        } catch (const tessel::Error &e) {
            EXPECT_EQ(e.id(), "Tessel:host:WrongArgument") << b.fn;
        }
    }
    try {
        // The id and the text are the caller's own and must come out of the exception unchanged.
        h.call("error", 0, {tessel::make_char("My:own:id"), tessel::make_char("my text")});
        ADD_FAILURE();
    } catch (const tessel::Error &e) {
        EXPECT_EQ(e.id(), "My:own:id");
        EXPECT_STREQ(e.what(), "my text");
    }
}

} // namespace
