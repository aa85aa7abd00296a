// The cost-saving paths of the dense solves and their storage: solves that keep their
// work records from one to the next (and factorise in place) give the bits of fresh
// solves, the NaN scans that stand in for LAPACKE's tests, products into records that
// hold stale values, growth without zero-fill, slices of one block, and host blocks
// kept from one call to the next.
#include <cstring>

#include "any_nan.h"
#include "entries_bounded.h"
#include "harness.hpp"
#include "mldivide.h"
#include "mtimes.h"
#include "qr_workspace.h"

namespace {

using th::Borrowed;
using th::elems;
using th::expect_same_bits;
using th::in_frame;
using th::kInf;
using th::kNaN;

std::vector<double> seeded(int32_t count, uint32_t seed)
{
    std::vector<double> v(static_cast<size_t>(count));
    uint32_t s = seed;
    for (double &x : v) {
        s = s * 1664525u + 1013904223u;
        x = static_cast<double>(s >> 8) / 16777216.0 - 0.5;
    }
    return v;
}

} // namespace

TEST(LsqScans, NaNAndBoundTests)
{
    struct Case {
        const char *what;
        std::vector<double> x;
        bool nan, bounded;
    };
    const Case cases[] = {
        {"empty", {}, false, true},
        {"finite", {1, -2, 3, 0, -0.0}, false, true},
        {"NaN first of seven", {kNaN, 1, 2, 3, 4, 5, 6}, true, false},
        {"NaN in the four-wide body", {1, 2, kNaN, 3, 4, 5, 6}, true, false},
        {"NaN in the tail", {1, 2, 3, 4, 5, 6, kNaN}, true, false},
        {"NaN alone", {kNaN}, true, false},
        {"NaN last of an even run", {1, 2, 3, kNaN}, true, false},
        {"infinity", {1, kInf, 2}, false, false},
        {"minus infinity last", {1, 2, -kInf}, false, false},
        {"at the bound", {1e150, -1e150, 3}, false, true},
        {"just above the bound", {1, 1.0000000000000002e150}, false, false},
        {"just below minus the bound", {-1.0000000000000002e150, 1, 2}, false, false},
    };
    for (const Case &c : cases) {
        const int32_t n = static_cast<int32_t>(c.x.size());
        EXPECT_EQ(any_nan(c.x.data(), n), c.nan) << c.what;
        EXPECT_EQ(entries_bounded(c.x.data(), n, TQ_QR_SAFE_MAGNITUDE), c.bounded) << c.what;
    }
}

// One set of work records, sized once for 8 rows and 6 columns, serves solves of
// every shape up to that, in any order, with the matrix copied or factorised in place;
// each solve gives the bits of mldivide on fresh records.
TEST(LsqReuse, KeptWorkRecordsGiveTheBitsOfFreshSolves)
{
    struct Shape {
        int32_t m, k;
        bool in_place;
        double poison; // written into one entry of A (0: none)
    };
    const Shape shapes[] = {
        {8, 6, false, 0}, {8, 1, true, 0},  {8, 3, true, 0},    {5, 5, true, 0},    {5, 6, false, 0},
        {8, 6, true, 0},  {2, 2, false, 0}, {8, 2, true, kNaN}, {8, 4, true, kInf}, {3, 6, true, 0},
        {8, 5, false, 0}, {1, 1, true, 0},  {8, 0, true, 0},    {0, 3, false, 0},
    };
    in_frame([&] {
        tqxArray_real_T *factor = nullptr, *tau = nullptr, *QtB = nullptr, *lapack = nullptr, *Y = nullptr,
                        *Yfresh = nullptr;
        tqxArray_int32_T *perm = nullptr;
        TQX_INIT(&factor, 2);
        TQX_INIT(&tau, 1);
        TQX_INIT(&perm, 2);
        TQX_INIT(&QtB, 1);
        TQX_INIT(&lapack, 1);
        TQX_INIT(&Y, 1);
        TQX_INIT(&Yfresh, 1);
        tqx_resize_nofill(lapack, qr_workspace(8, 6), 1);
        uint32_t seed = 1;
        for (const Shape &s : shapes) {
            std::vector<double> a = seeded(s.m * s.k, seed++);
            if (s.poison != 0 && !a.empty()) a[a.size() / 2] = s.poison;
            Borrowed A(s.m, s.k, a);
            Borrowed B(seeded(s.m, seed++));
            mldivide(&A, &B, Yfresh);
            mldivide_work w = {factor, tau, perm, QtB, lapack, entries_bounded(a.data(), s.m * s.k, TQ_QR_SAFE_MAGNITUDE)};
            tqxArray_real_T *solved = &A;
            if (s.in_place) {
                // The caller builds the matrix in the factor record itself.
                tqx_resize(factor, s.m, s.k);
                if (!a.empty()) std::memcpy(factor->data, a.data(), a.size() * sizeof(double));
                solved = factor;
            }
            mldivide_with(solved, &B, Y, &w);
            const std::string what = std::to_string(s.m) + "x" + std::to_string(s.k) + (s.in_place ? " in place" : "");
            expect_same_bits(elems(Y), elems(Yfresh), what);
            if (!s.in_place) expect_same_bits(A.d, a, what + ": A unchanged");
        }
        TQX_FREE(&Yfresh);
        TQX_FREE(&Y);
        TQX_FREE(&lapack);
        TQX_FREE(&QtB);
        TQX_FREE(&perm);
        TQX_FREE(&tau);
        TQX_FREE(&factor);
    });
}

// A product written into a record that still holds NaN from before: every element is
// overwritten, by the loop, by dgemm or, for an empty inner dimension, by zeros.
TEST(LsqReuse, ProductsOverwriteStaleElements)
{
    struct Case {
        int32_t r, k, c;
        std::vector<double> l, rr, want;
    };
    const Case cases[] = {
        {2, 2, 1, {1, 3, 2, 4}, {5, 6}, {17, 39}},
        {2, 1, 2, {1, 2}, {3, 4}, {3, 6, 4, 8}},
        {2, 0, 3, {}, {}, {0, 0, 0, 0, 0, 0}},
        {3, 2, 2, {1, 0, 2, 0, 1, -1}, {1, 1, 2, -1}, {1, 1, 1, 2, -1, 5}},
    };
    for (const Case &c : cases) {
        in_frame([&] {
            Borrowed L(c.r, c.k, c.l);
            Borrowed R(c.k, c.c, c.rr);
            tqxArray_real_T *C = nullptr;
            TQX_INIT(&C, 2);
            tqx_resize(C, c.r, c.c);
            for (int32_t i = 0; i < c.r * c.c; ++i) C->data[i] = kNaN;
            mtimes(&L, &R, C);
            EXPECT_EQ(elems(C), c.want) << c.r << "x" << c.k << " times " << c.k << "x" << c.c;
            TQX_FREE(&C);
        });
    }
}

// Growth without zero-fill follows the capacity rule of tqxEnsureCapacity, keeps the
// old elements, copies a borrowed block without freeing or changing it.
TEST(DynamicArray, GrowthWithoutFillKeepsTheRuleAndTheElements)
{
    in_frame([] {
        tqxArray_real_T *X = nullptr;
        TQX_INIT(&X, 1);
        tqx_resize_nofill(X, 0, 1);
        EXPECT_EQ(X->data, nullptr);
        EXPECT_EQ(X->capacity, 0);
        tqx_resize_nofill(X, 16, 1);
        EXPECT_EQ(X->capacity, 16);
        for (int32_t i = 0; i < 16; ++i) X->data[i] = i + 1;
        tqx_resize_nofill(X, 17, 1);
        EXPECT_EQ(X->capacity, 32);
        for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(X->data[i], i + 1);
        real_T *kept = X->data;
        tqx_resize_nofill(X, 3, 1);
        EXPECT_EQ(X->data, kept);
        EXPECT_EQ(X->capacity, 32);
        TQX_FREE(&X);

        std::vector<double> host = {1, 2, 3, 4, 5};
        int32_t sz = 5;
        tqxArray_real_T B = {host.data(), &sz, 5, 1, false};
        sz = 6;
        tqxEnsureCapacityNoFill(&B, 5, 8);
        EXPECT_TRUE(B.owns_data);
        EXPECT_EQ(B.capacity, 16);
        EXPECT_EQ(std::vector<double>(B.data, B.data + 5), (std::vector<double>{1, 2, 3, 4, 5}));
        EXPECT_EQ(host, (std::vector<double>{1, 2, 3, 4, 5}));
        tqrtFreeTsx(B.data);
    });
}

// A view resized within its slice stays on the slice and owns nothing; the elements
// around it are not touched.
TEST(DynamicArray, ViewsStayOnTheirSlice)
{
    in_frame([] {
        std::vector<double> block(10, -1.0);
        int32_t ext[2];
        tqxArray_real_T V;
        tqx_view(&V, ext, 2, &block[2], 6);
        EXPECT_EQ(V.size[0], 0);
        EXPECT_EQ(V.size[1], 0);
        tqx_resize(&V, 2, 3);
        EXPECT_EQ(V.data, &block[2]);
        EXPECT_FALSE(V.owns_data);
        for (int32_t i = 0; i < 6; ++i) V.data[i] = i;
        tqx_resize(&V, 3, 1);
        EXPECT_EQ(V.data, &block[2]);
        EXPECT_EQ(block, (std::vector<double>{-1, -1, 0, 1, 2, 3, 4, 5, -1, -1}));
    });
}

// Large blocks go back to the host's allocator when a call frees them and can serve
// the next call: that call still counts them, can still be made to fail on them, and
// a zero-filled block is zero whatever the block held before.
TEST(HostBlocks, LargeBlocksKeptAcrossCallsAreCountedFailableAndZeroed)
{
    tessel::Host &h = tessel::Host::instance();
    void *root = nullptr;
    const size_t bytes = 200000;
    h.run_in_call(&root, [&] {
        void *p = tqrtMallocTsx(bytes);
        std::memset(p, 0xab, bytes);
        tqrtFreeTsx(p);
    });
    bool zero = false;
    tessel::CallStats st = h.run_in_call(&root, [&] {
        auto *q = static_cast<unsigned char *>(tqrtCallocTsx(bytes / 8, 8));
        zero = true;
        for (size_t i = 0; i < bytes; ++i) zero = zero && q[i] == 0;
        tqrtFreeTsx(q);
    });
    EXPECT_TRUE(zero);
    EXPECT_EQ(st.blocks_allocated, 1);
    EXPECT_EQ(st.bytes_allocated, static_cast<int64_t>(bytes));
    EXPECT_EQ(st.blocks_left, 0);

    h.fail_allocation_at(1);
    std::string id;
    try {
        h.run_in_call(&root, [&] { tqrtFreeTsx(tqrtMallocTsx(bytes)); });
    } catch (const tessel::Error &e) {
        id = e.id();
    }
    h.fail_allocation_at(0);
    EXPECT_EQ(id, "TQRT:runTime:OutOfMemory");
    EXPECT_EQ(h.last_stats().blocks_left, 0);
}
