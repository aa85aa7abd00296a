// The small shared routines of the polyhedral operations: norms, quotients, identity,
// arithmetic shift and the floating-point colon, run as a plug-in call would run them.
#include "harness.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "asr_s32.h"
#include "extreme_skip_nan.h"
#include "eye.h"
#include "norm.h"
#include "norm_row.h"
#include "rdivide.h"
#include "rdivide_matrix.h"
#include "tq_float_colon.h"

namespace {

using th::kInf;
using th::kNaN;


} // namespace

// Calls small numeric array routines directly and checks their values, result shapes and edge
// cases. Where arrays are needed, th::record fills them from a rank, two extents and a list of
// elements, inside the callback given to th::in_frame; the test then calls the routine and frees
// its arrays in reverse order of creation. Several tests loop over a local table of cases. The eye
// and colon tests pass one result array through their whole table, so each call meets the size and
// contents left by the one before.
TEST(Poly1Utils, NormsOfColumnsAndRows)
{
    th::in_frame([] {
        tqxArray_real_T *e = nullptr;
        th::record(&e, 1, 0, 1, {});
        tqxArray_real_T *c = nullptr;
        th::record(&c, 1, 2, 1, {3, 4});
        tqxArray_real_T *r0 = nullptr;
        th::record(&r0, 2, 1, 0, {});
        tqxArray_real_T *r = nullptr;
        th::record(&r, 2, 1, 2, {3, 4});
        // A 1-by-n row: the length comes from the second extent, not the first.
        tqxArray_real_T *r5 = nullptr;
        // Taking the first extent as the length would give a norm of 1 here instead of sqrt(5).
        th::record(&r5, 2, 1, 5, {1, 1, 1, 1, 1});
        EXPECT_EQ(0.0, norm(e));
        EXPECT_EQ(5.0, norm(c));
        EXPECT_EQ(0.0, norm_row(r0));
        EXPECT_EQ(5.0, norm_row(r));
        EXPECT_DOUBLE_EQ(std::sqrt(5.0), norm_row(r5));
        tqxFree_real_T(&r5);
        tqxFree_real_T(&r);
        tqxFree_real_T(&r0);
        tqxFree_real_T(&c);
        tqxFree_real_T(&e);
    });
}

TEST(Poly1Utils, RdivideFollowsIeeeAndResizesItsResult)
{
    th::in_frame([] {
        tqxArray_real_T *x = nullptr;
        th::record(&x, 1, 3, 1, {1, 0, -1});
        tqxArray_real_T *y = nullptr;
        // The zeros are positive, so the numerator alone sets the sign: 1/0 is Inf, 0/0 is NaN and
        // -1/0 is -Inf.
        th::record(&y, 1, 3, 1, {0, 0, 0});
        // A result that held ten elements is reused and shrinks to three.
        tqxArray_real_T *z = nullptr;
        th::record(&z, 1, 10, 1, std::vector<double>(10, 7.0));
        rdivide(x, y, z);
        EXPECT_EQ(3, z->size[0]);
        EXPECT_EQ(kInf, z->data[0]);
        EXPECT_TRUE(std::isnan(z->data[1]));
        EXPECT_EQ(-kInf, z->data[2]);

        // An empty numerator reads nothing of the divisor (here a record without data).
        tqxArray_real_T *e = nullptr;
        th::record(&e, 1, 0, 1, {});
        tqxArray_real_T *nodata = nullptr;
        tqxInit_real_T(&nodata, 1, true);
        rdivide(e, nodata, z);
        EXPECT_EQ(0, z->size[0]);
        tqxFree_real_T(&nodata);
        tqxFree_real_T(&e);
        tqxFree_real_T(&z);
        tqxFree_real_T(&y);
        tqxFree_real_T(&x);
    });
}

TEST(Poly1Utils, RdivideMatrixIsShapedAsTheNumerator)
{
    th::in_frame([] {
        tqxArray_real_T *X = nullptr;
        th::record(&X, 2, 2, 3, {1, 2, 3, 4, 5, 6});
        tqxArray_real_T *Y = nullptr;
        th::record(&Y, 2, 3, 2, {2, 4, 8, 16, 32, 64}); // another shape, six elements
        tqxArray_real_T *Z = nullptr;
        th::record(&Z, 2, 1, 1, {9});
        rdivide_matrix(X, Y, Z);
        EXPECT_EQ(2, Z->size[0]);
        EXPECT_EQ(3, Z->size[1]);
        // Elements pair up in storage order, whatever the two shapes: the third quotient is 3/8.
        // The divisors are powers of two, so the quotients are exact and can be compared bit for
        // bit.
        th::expect_same_bits(th::elems(Z), {0.5, 0.5, 3.0 / 8, 0.25, 5.0 / 32, 6.0 / 64});
        tqxFree_real_T(&Z);
        tqxFree_real_T(&Y);
        tqxFree_real_T(&X);
    });
}

TEST(Poly1Utils, EyeTruncatesItsOrderAndOverwritesOldContents)
{
    th::in_frame([] {
        tqxArray_real_T *I = nullptr;
        // Filled with 7 so that an eye that wrote only the ones would leave visible leftovers off
        // the diagonal.
        th::record(&I, 2, 4, 4, std::vector<double>(16, 7.0));
        // The order n drops its fraction (2.9 gives 2), and NaN or a negative n gives a 0-by-0
        // result. Going from 0 to 2.9 also makes the emptied array grow again.
        struct Case { double n; int32_t k; } cases[] = {{3, 3}, {0, 0}, {2.9, 2}, {1, 1}, {kNaN, 0}, {-2, 0}};
        for (const Case &c : cases) {
            eye(c.n, I);
            // A failed ASSERT returns from the lambda, so the loops below never index an array of
            // the wrong size.
            ASSERT_EQ(c.k, I->size[0]) << "n = " << c.n;
            ASSERT_EQ(c.k, I->size[1]);
            for (int32_t j = 0; j < c.k; j++)
                for (int32_t i = 0; i < c.k; i++)
                    EXPECT_EQ(i == j ? 1.0 : 0.0, I->data[i + j * c.k]) << "n = " << c.n;
        }
        tqxFree_real_T(&I);
    });
}

TEST(Poly1Utils, ArithmeticShiftRight)
{
    // Only the low five bits of the count matter: 33 shifts by 1 and 32 by 0. Negative values
    // round towards minus infinity, so -5 shifted by 1 is -3, not -2.
    struct Case { int32_t a; uint32_t s; int32_t want; } cases[] = {
        {5, 1, 2},     {-5, 1, -3},  {-1, 31, -1}, {256, 8, 1},   {5, 33, 2},   {-5, 33, -3},
        {7, 0, 7},     {-7, 32, -7}, {INT32_MIN, 31, -1},          {INT32_MAX, 30, 1},
        {-8, 2, -2},   {-9, 2, -3},
    };
    // The second check holds the table itself against the formula, not the routine: -9 / 4 is
    // -2.25, whose floor is -3. A 32-bit integer over a power of two is exact in double, so floor
    // sees no rounding error.
    for (const Case &c : cases) {
        EXPECT_EQ(c.want, asr_s32(c.a, c.s)) << c.a << " >> " << c.s;
        // floor(a / 2^(s mod 32)) for every a.
        EXPECT_EQ((int64_t)std::floor((double)c.a / std::ldexp(1.0, (int)(c.s & 31u))), c.want);
    }
}

TEST(Poly1Utils, FloatColon)
{
    // The step is 1, and lo > hi gives an empty row, even for lo = Inf. Otherwise a NaN or
    // infinite end gives a single NaN. From 0.5 to 3.2 the row stops at 2.5, as 3.5 would
    // overshoot. When hi is within rounding of a whole step, it becomes the last element and the
    // upper half is counted back from it, hence 1.9999999999999996 as hi - 1.
    struct Case { double lo, hi; std::vector<double> want; } cases[] = {
        {1, 0, {}},
        {1, 3, {1, 2, 3}},
        {2, 2, {2}},
        {1, 6, {1, 2, 3, 4, 5, 6}},
        {-3, 4, {-3, -2, -1, 0, 1, 2, 3, 4}},
        {0.5, 3.2, {0.5, 1.5, 2.5}},
        {0, 2.9999999999999996, {0, 1, 1.9999999999999996, 2.9999999999999996}}, // ends at hi
        {kNaN, 3, {kNaN}},
        {1, kNaN, {kNaN}},
        {-kInf, 3, {kNaN}},
        {1, kInf, {kNaN}},
        {kInf, 1, {}},
    };
    th::in_frame([&] {
        tqxArray_real_T *y = nullptr;
        th::record(&y, 2, 1, 12, std::vector<double>(12, 7.0));
        for (const Case &c : cases) {
            tq_float_colon(c.lo, c.hi, y);
            EXPECT_EQ(1, y->size[0]);
            ASSERT_EQ((int32_t)c.want.size(), y->size[1]) << c.lo << ":" << c.hi;
            std::vector<double> got = th::elems(y);
            // NaN compares unequal to itself and its bit pattern is not fixed, so it is tested
            // with isnan instead of by bits.
            if (c.want.size() == 1 && std::isnan(c.want[0])) {
                EXPECT_TRUE(std::isnan(got[0]));
            } else {
                th::expect_same_bits(got, c.want);
            }
        }
        // A long row of whole numbers is exact at both ends and in the middle.
        tq_float_colon(1, 1001, y);
        ASSERT_EQ(1001, y->size[1]);
        for (int32_t j = 0; j < 1001; j++) EXPECT_EQ(1.0 + j, y->data[j]);
        tqxFree_real_T(&y);
    });
}

TEST(Poly1Utils, ExtremeSkipsLeadingNaNAndKeepsTheFirstStrictExtreme)
{
    struct Case {
        std::vector<double> v;
        bool largest;
        double want;
        int32_t at;
    };
    // Positions are zero-based. In {NaN, NaN, 4, NaN, 2} the search starts from 4 at index 2 and
    // ends with 2 at index 4. All-NaN and empty input both give NaN at position 0, so that
    // position alone does not prove that an element was found.
    const Case cases[] = {
        {{3, 1, 2}, false, 1, 1},
        {{3, 1, 2}, true, 3, 0},
        // Ties keep the first; -0 and 0 tie, so the earlier one's sign survives.
        {{2, 1, 1, 5}, false, 1, 1},
        {{0.0, -0.0}, false, 0.0, 0},
        {{-0.0, 0.0}, true, -0.0, 0},
        // Leading NaNs are skipped; a later NaN never replaces the running extreme.
        {{kNaN, kNaN, 4, kNaN, 2}, false, 2, 4},
        {{kNaN, 4, kNaN, 7}, true, 7, 3},
        {{kNaN, -kInf, 1}, false, -kInf, 1},
        {{kInf, kNaN}, true, kInf, 0},
        {{kNaN, kNaN}, false, kNaN, 0},
        {{kNaN}, true, kNaN, 0},
        {{}, true, kNaN, 0},
    };
    th::in_frame([&] {
        for (const Case &c : cases) {
            const int32_t n = (int32_t)c.v.size();
            // No case expects -1, so a call that leaves the position unwritten fails the check
            // below.
            int32_t at = -1;
            double got = extreme_skip_nan(c.v.data(), n, c.largest, &at);
            // The position is optional.
            double again = extreme_skip_nan(c.v.data(), n, c.largest, nullptr);
            if (std::isnan(c.want)) {
                EXPECT_TRUE(std::isnan(got) && std::isnan(again));
            } else {
                // Bits are compared because 0.0 == -0.0 holds, and an ordinary equality check
                // would miss a lost sign in the tie cases.
                th::expect_same_bits({got, again}, {c.want, c.want});
            }
            EXPECT_EQ(c.at, at) << n << (c.largest ? " largest" : " smallest");
        }
    });
}
