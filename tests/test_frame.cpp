// The shared plug-in frame through the host, on the test deliverable tqxecho:
// count checks, input checks, protection, hand-over, unwinding and exports.
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <sstream>

#include "frame.h"
#include "harness.hpp"

using tessel::Value;

namespace {

std::vector<Value> good_args()
{
    return {th::mat_rows({{1, 2}, {3, 4}}), th::col({1, 2, 3}), th::num(0.5), th::mat(1, 3, {1, 2, 3})};
}

TEST(FrameCounts, WrongInputCountNamesCountAndEntryWhateverOutputs)
{
    struct Case { int n_in; int n_out; };
    for (Case c : {Case{3, 1}, Case{5, 1}, Case{3, 4}, Case{0, 0}}) {
        std::vector<Value> args = good_args();
        args.resize(static_cast<size_t>(c.n_in), th::num(0));
        tessel::Error e = th::call_error("tqxecho", c.n_out, args);
        EXPECT_EQ(e.id(), "TQRT:runTime:WrongNumberOfInputs") << c.n_in << " inputs";
        EXPECT_STREQ(e.what(), "tqxecho takes exactly 4 inputs.");
    }
}

TEST(FrameCounts, OutputCounts)
{
    tessel::Error e = th::call_error("tqxecho", 4, good_args());
    EXPECT_EQ(e.id(), "TQRT:runTime:TooManyOutputArguments");
    EXPECT_NE(std::string(e.what()).find("tqxecho"), std::string::npos);

    for (int n_out : {0, 1, 2, 3}) {
        std::vector<Value> r = th::call("tqxecho", n_out, good_args());
        ASSERT_EQ(r.size(), static_cast<size_t>(std::max(n_out, 1)));
        EXPECT_EQ(th::vec(r[0]), (std::vector<double>{1, 3, 2, 4}));
        if (n_out == 3) {
            EXPECT_EQ(th::vec(r[1]), (std::vector<double>{2, 4, 6}));
            EXPECT_EQ(r[2].scalar(), 6.5);
        }
    }
}

TEST(FrameReaders, FirstBadInputIsReported)
{
    struct Case { int slot; Value v; const char *id; const char *name; };
    const Case cases[] = {
        {0, tessel::make_char("ab"), "TQRT:runTime:WrongClass", "A"},
        {0, tessel::make_bool(true), "TQRT:runTime:WrongClass", "A"},
        {1, th::mat(1, 3, {1, 2, 3}), "TQRT:runTime:WrongSize", "b"},
        {1, th::mat(2, 2, {1, 2, 3, 4}), "TQRT:runTime:WrongSize", "b"},
        {2, th::col({1, 2}), "TQRT:runTime:WrongSize", "s"},
        {2, th::mat(0, 0, {}), "TQRT:runTime:WrongSize", "s"},
        {2, tessel::make_bool(true), "TQRT:runTime:WrongClass", "s"},
        {3, th::mat(1, 2, {1, 2}), "TQRT:runTime:WrongSize", "t"},
        {3, th::mat(3, 1, {1, 2, 3}), "TQRT:runTime:WrongSize", "t"},
    };
    for (const Case &c : cases) {
        std::vector<Value> args = good_args();
        args[static_cast<size_t>(c.slot)] = c.v;
        tessel::Error e = th::call_error("tqxecho", 3, args);
        EXPECT_EQ(e.id(), c.id) << c.name;
        EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.name + "\""), std::string::npos) << e.what();
    }
    // Two bad inputs: the first in input order is the one named.
    std::vector<Value> args = good_args();
    args[2] = th::col({1, 2});
    args[1] = th::mat(2, 2, {1, 2, 3, 4});
    EXPECT_NE(std::string(th::call_error("tqxecho", 1, args).what()).find("\"b\""), std::string::npos);
}

TEST(FrameReaders, EmptyArraysAreEmptyColumnsAndMatrices)
{
    std::vector<Value> args = {th::mat(0, 3, {}), th::mat(0, 0, {}), th::num(1), th::mat(1, 3, {0, 0, 0})};
    std::vector<Value> r = th::call("tqxecho", 3, args);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].rows(), 0);
    EXPECT_EQ(r[0].cols(), 3);
    EXPECT_EQ(r[0].doubles(), nullptr); // never grown: no block handed over
    EXPECT_EQ(r[1].rows(), 0);
    EXPECT_EQ(r[1].cols(), 1);
}

TEST(FrameProtection, CallersValueIsUnchanged)
{
    Value b = th::col({1, 2, 3});
    std::vector<Value> args = good_args();
    args[1] = b;
    std::vector<Value> r = th::call("tqxecho", 2, args);
    EXPECT_EQ(th::vec(r[1]), (std::vector<double>{2, 4, 6}));
    EXPECT_EQ(th::vec(b), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(b.use_count(), 2); // ours and the argument list's
}

TEST(FrameUnwinding, EveryFailedAllocationUnwindsCleanly)
{
    th::expect_clean_unwinding("tqxecho", 3, good_args());
    th::expect_clean_unwinding("tqxecho", 0, good_args());
}

TEST(FrameLifecycle, CallsThenUnloadRunTheAtExitRoutine)
{
    tessel::Host &h = tessel::Host::instance();
    th::call("tqxecho", 1, good_args());
    th::call("tqxecho", 1, good_args());
    const int64_t before = h.atexit_runs();
    h.unload("tqxecho");
    EXPECT_EQ(h.atexit_runs(), before + 1);
    th::call("tqxecho", 1, good_args()); // loads again
}

TEST(FrameExports, NamesAreExportedWithCLinkage)
{
    tessel::Host &h = tessel::Host::instance();
    const char *names[] = {"tsxFunction", "tqxecho", "tqxecho_initialize", "tqxecho_terminate",
                           "tqxecho_atexit", "tqxEnsureCapacity", "tqxInit_real_T", "tqxFree_real_T",
                           "tqrtTsxFcnProperties", "tqxInit_boolean_T", "tqxInit_int32_T",
                           "tqxInit_ptrdiff_t", "tqxInit_real_T1", "tqxFree_boolean_T",
                           "tqxFree_int32_T", "tqxFree_ptrdiff_t"};
    for (const char *n : names) EXPECT_NE(h.plugin_symbol("tqxecho", n), nullptr) << n;
    EXPECT_EQ(h.plugin_symbol("tqxecho", "tqxInit_real_T"), h.plugin_symbol("tqxecho", "tqxInit_boolean_T"));
    EXPECT_EQ(h.plugin_symbol("tqxecho", "tqxFree_real_T"), h.plugin_symbol("tqxecho", "tqxFree_ptrdiff_t"));
    for (const char *n : {"root_tls", "run_time_context", "tqx_dispatch", "read_double_matrix", "tqxecho_api"}) {
        EXPECT_EQ(h.plugin_symbol("tqxecho", n), nullptr) << n << " should stay internal";
    }
}

TEST(FrameExports, PropertiesRecord)
{
    auto props_fn = reinterpret_cast<tsxArray *(*)()>(tessel::Host::instance().plugin_symbol("tqxecho", "tqrtTsxFcnProperties"));
    ASSERT_NE(props_fn, nullptr);
    Value p = Value::adopt(props_fn());
    EXPECT_EQ(p.field_names(), (std::vector<std::string>{"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"}));
    Value e = p.field("EntryPoints");
    EXPECT_EQ(e.field("Name").text(), "tqxecho");
    EXPECT_EQ(e.field("NumberOfInputs").scalar(), 4);
    EXPECT_EQ(e.field("NumberOfOutputs").scalar(), 3);
    Value ci = e.field("ConstantInputs");
    EXPECT_EQ(ci.cls(), tessel::ClassId::Logical);
    EXPECT_EQ(ci.cols(), 4);
    EXPECT_EQ(th::vec(ci), (std::vector<double>{0, 0, 0, 0}));
}

TEST(FrameHost, MissingPluginNamesTheDirectoriesSearched)
{
    tessel::Error e = th::call_error("no_such_plugin", 1, {});
    EXPECT_EQ(e.id(), "Tessel:host:PluginNotFound");
    EXPECT_NE(std::string(e.what()).find(TESSEL_PLUGIN_DIR), std::string::npos) << e.what();
    EXPECT_EQ(th::call_error("../tqxecho", 1, {}).id(), "Tessel:host:PluginNotFound");
}

// ---- the dynamic array ----

tqxArray_real_T *fresh(int32_t ndims)
{
    tqxArray_real_T *X = nullptr;
    tqxInit_real_T(&X, ndims, false);
    return X;
}

TEST(DynamicArray, GrowthRules)
{
    th::in_call([] {
        tqxArray_real_T *X = fresh(1);
        tqxEnsureCapacity(X, 0, 8);
        EXPECT_EQ(X->data, nullptr);
        EXPECT_EQ(X->capacity, 0);

        X->size[0] = 1;
        tqxEnsureCapacity(X, 0, 8);
        EXPECT_EQ(X->capacity, 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(X->data[i], 0.0);
        for (int i = 0; i < 16; ++i) X->data[i] = i + 1;
        X->size[0] = 17;
        tqxEnsureCapacity(X, 16, 8);
        EXPECT_EQ(X->capacity, 32);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(X->data[i], i + 1);
        EXPECT_EQ(X->data[16], 0.0);
        real_T *kept = X->data;
        X->size[0] = 3; // smaller: nothing moves
        tqxEnsureCapacity(X, 17, 8);
        EXPECT_EQ(X->data, kept);
        EXPECT_EQ(X->capacity, 32);
        EXPECT_EQ(X->data[10], 11.0);
        tqxFree_real_T(&X);
        EXPECT_EQ(X, nullptr);
        tqxFree_real_T(&X); // null: nothing happens
    });
}

TEST(DynamicArray, BorrowedBlocksAreCopiedNeverFreed)
{
    th::in_call([] {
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
    for (Case k : {Case{65536, 65536}, Case{1 << 30, 2}, Case{-1, 4}, Case{(1 << 30) + 1, 1}}) {
        try {
            tessel::Host::instance().run_in_call(&root_tls, [&] {
                tqxArray_real_T *X = nullptr;
                tqxInit_real_T(&X, 2, true);
                X->size[0] = k.r;
                X->size[1] = k.c;
                tqxEnsureCapacity(X, 0, 8);
                ADD_FAILURE() << "no error for " << k.r << "x" << k.c;
            });
            ADD_FAILURE() << "returned";
        } catch (const tessel::Error &e) {
            EXPECT_EQ(e.id(), "TQRT:runTime:OutOfMemory");
        }
        EXPECT_EQ(tessel::Host::instance().last_stats().blocks_left, 0);
    }
}

} // namespace

namespace {

TEST(FrameHostFunctions, ErrorRaisedByNameUnwindsTheCall)
{
    std::vector<Value> args = good_args();
    args[2] = th::num(std::nan(""));
    tessel::Error e = th::call_error("tqxecho", 3, args);
    EXPECT_EQ(e.id(), "TQRT:runTime:IntegerOverflow");
    EXPECT_EQ(std::string(e.what()), tessel::message_text("TQRT:runTime:IntegerOverflow"));
    th::expect_clean_unwinding("tqxecho", 3, args);
}

TEST(FrameHostFunctions, MessageFprintfWaitbar)
{
    tessel::Host &h = tessel::Host::instance();
    std::ostringstream out, err;
    h.set_streams(&out, &err);
    Value msg = h.call("message", 1, {tessel::make_char("TQRT:runTime:OutOfMemory")})[0];
    Value txt = h.call("getString", 1, {msg})[0];
    EXPECT_EQ(txt.text(), tessel::message_text("TQRT:runTime:OutOfMemory"));
    h.call("fprintf", 0, {tessel::make_char("%s\\n"), txt});
    h.call("fprintf", 0, {tessel::make_char("%d of %g%%\\n"), th::num(3), th::num(0.5)});
    EXPECT_EQ(out.str(), txt.text() + "\n3 of 0.5%\n");
    h.call("waitbar", 0, {th::num(0.5)});
    h.call("waitbar", 0, {th::num(1.0)});
    EXPECT_NE(err.str().find("50%"), std::string::npos);
    EXPECT_NE(err.str().find("100%\n"), std::string::npos);
    h.set_streams(nullptr, nullptr);
    struct Bad { const char *fn; std::vector<Value> args; };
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
        h.call("error", 0, {tessel::make_char("My:own:id"), tessel::make_char("my text")});
        ADD_FAILURE();
    } catch (const tessel::Error &e) {
        EXPECT_EQ(e.id(), "My:own:id");
        EXPECT_STREQ(e.what(), "my text");
    }
}

} // namespace
