// The explicit piecewise-affine law and the signal-window reader of the closed-loop
// simulation, called directly as the loop calls them.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "harness.hpp"
#include "rhc_getrv.h"
#include "rhcblock_pwa_evaluate.h"

namespace {

using Vec = std::vector<double>;
using th::kInf;
using th::kNaN;

// Records made inside one call (th::record), freed in reverse order at the end of a
// normal run; a raised error frees them through their registrations.
struct Records {
    std::vector<tqxArray_real_T *> made = std::vector<tqxArray_real_T *>(64, nullptr);
    size_t used = 0;
    tqxArray_real_T *make(int nd, int32_t r, int32_t c, const Vec &v)
    {
        th::record(&made[used], nd, r, c, v);
        return made[used++];
    }
    tqxArray_real_T *column(const Vec &v) { return make(1, static_cast<int32_t>(v.size()), 1, v); }
    ~Records()
    {
        while (used > 0) TQX_FREE(&made[--used]);
    }
};

// One law: the inputs of rhcblock_pwa_evaluate, matrices as (rows, column-major data).
struct Law {
    Vec r, v, x, lastu, uoff, xoff;
    double nu = 1, nr = 0, np = 0;
    int32_t Frows = 0, Hrows = 0;
    Vec F, G, H, K, i1, i2;
    Vec xidx{0}, ridx{0}, uidx{0}, vidx{0};
    Vec thmin, thmax;
};

struct Move {
    Vec u;
    double status = 99, region = 99;
};

Move evaluate(const Law &w)
{
    Move m;
    th::in_frame([&] {
        Records R;
        {
            const int32_t npk = static_cast<int32_t>(w.np);
            tqxArray_real_T *u = R.column({});
            tqxArray_real_T *F = R.make(2, w.Frows, npk, w.F);
            tqxArray_real_T *H = R.make(2, w.Hrows, npk, w.H);
            rhcblock_pwa_evaluate(R.column(w.r), R.column(w.v), R.column(w.x), R.column(w.lastu), w.nu,
                                  R.column(w.uoff), F, R.column(w.G), H, R.column(w.K), R.column(w.i1),
                                  R.column(w.i2), w.nr, w.np, R.column(w.xidx), R.column(w.ridx),
                                  R.column(w.uidx), R.column(w.vidx), R.column(w.thmin), R.column(w.thmax),
                                  R.column(w.xoff), u, &m.status, &m.region);
            m.u = th::elems(u);
        }
    });
    return m;
}

// Two regions on th = x(1) in the box [-1, 1]: region 1 is th <= 0, region 2 is -th <= 0,
// with laws z = 2 th + 10 and z = 3 th + 20.
Law two_regions(double x1)
{
    Law w;
    w.x = {x1, 7};
    w.xoff = {0, 0};
    w.lastu = {0.25};
    w.uoff = {100};
    w.nu = 1;
    w.nr = 2;
    w.np = 1;
    w.Frows = 2;
    w.F = {2, 3};
    w.G = {10, 20};
    w.Hrows = 2;
    w.H = {1, -1};
    w.K = {0, 0};
    w.i1 = {1, 2};
    w.i2 = {1, 2};
    w.xidx = {1};
    w.thmin = {-1};
    w.thmax = {1};
    return w;
}

TEST(PwaLaw, RegionSearchBoxAndLaw)
{
    struct Case {
        const char *what;
        Law law;
        double status, region, u;
    };
    Law box = two_regions(1.5);
    Law nan_th = two_regions(kNaN); // would pass the box and every region row: refused
    Law inf_th = two_regions(kInf);
    inf_th.thmax = {kInf}; // inside the box, but not a number the law can use
    Law overflow = two_regions(0.5);
    overflow.F = {2, 1e308};
    overflow.G = {10, 1.7e308}; // region 2's law value overflows
    Law outside = two_regions(0.5); // both regions exclude th: the smaller worst wins
    outside.K = {-0.25, -0.75};     // worsts 0.75 and 0.25 -> region 2
    Law tie = two_regions(0.5);
    tie.H = {1, 1};
    tie.K = {0, 0}; // both worst 0.5: the earlier region keeps the tie
    Law empty = two_regions(0.5);
    empty.i1 = {1, 2};
    empty.i2 = {1, 1}; // region 2 has i2 < i1: found as soon as it is reached
    Law deep = two_regions(-5.0);
    deep.thmin = {-10};
    deep.K = {3, 0}; // region 1 row gives -8: its worst stays -1.0, still found
    Law nanrow = two_regions(0.5);
    nanrow.H = {kNaN, -1};
    const Case cases[] = {
        {"boundary th = 0 goes to region 1", two_regions(0.0), 1, 1, (0.25 + (10 + 2 * 0.0)) + 100},
        {"th = 0.5 in region 2", two_regions(0.5), 1, 2, (0.25 + (20 + 3 * 0.5)) + 100},
        {"outside the box: held", box, 0, 0, (0.25 + 0.0) + 100},
        {"NaN th: held", nan_th, -3, 0, (0.25 + 0.0) + 100},
        {"infinite th within an unbounded box: held", inf_th, -3, 0, (0.25 + 0.0) + 100},
        {"law value not finite: held", overflow, -3, 0, (0.25 + 0.0) + 100},
        {"least violated region", outside, -1, 2, (0.25 + (20 + 3 * 0.5)) + 100},
        {"tie keeps the earlier region", tie, -1, 1, (0.25 + (10 + 2 * 0.5)) + 100},
        {"region without rows", empty, 1, 2, (0.25 + (20 + 3 * 0.5)) + 100},
        {"all rows far inside", deep, 1, 1, (0.25 + (10 + 2 * -5.0)) + 100},
        {"NaN rows never count", nanrow, 1, 1, (0.25 + (10 + 2 * 0.5)) + 100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Move m = evaluate(c.law);
        EXPECT_EQ(m.status, c.status);
        EXPECT_EQ(m.region, c.region);
        ASSERT_EQ(m.u.size(), 1u);
        EXPECT_EQ(m.u[0], c.u);
    }
}

TEST(PwaLaw, NoRegionChosenHoldsTheMove)
{
    // nr of 0 or NaN, or every region violated by realmax or more: status -2, region 0,
    // u = lastu + uoff, and no row of F or G is read (F and G are empty here).
    Law none = two_regions(0.5);
    none.nr = 0;
    none.Frows = 0;
    none.F = {};
    none.G = {};
    Law nan_nr = none;
    nan_nr.nr = kNaN;
    Law huge = two_regions(0.5);
    huge.K = {-kInf, -kInf};
    huge.Frows = 0;
    huge.F = {};
    huge.G = {};
    huge.i1 = {1, 1};
    huge.i2 = {1, 1};
    huge.nr = 2;
    for (const Law &w : {none, nan_nr, huge}) {
        Move m = evaluate(w);
        EXPECT_EQ(m.status, -2.0);
        EXPECT_EQ(m.region, 0.0);
        EXPECT_EQ(m.u, Vec{0.25 + 100});
    }
}

TEST(PwaLaw, ParameterVectorPacking)
{
    // th = [x(2) - xoff(2); r(1); lastu(2); v(2); 0]: five entries, the last unfilled.
    // One region without rows; the law z_k = F(k, :) . th reads th back entry by entry.
    Law w;
    w.x = {1, 2};
    w.xoff = {0.5, 0.25};
    w.r = {30, 40};
    w.lastu = {5, 6};
    w.v = {700, 800};
    w.uoff = {0, 0};
    w.nu = 2;
    w.nr = 1;
    w.np = 5;
    w.Frows = 2;
    w.F = {1, 0, 0, 1, 0, 0, 0, 0, 0, 0}; // row 1 picks th(1), row 2 th(2)
    w.G = {0, 0};
    w.Hrows = 0;
    w.i1 = {1};
    w.i2 = {0};
    w.xidx = {2};
    w.ridx = {1};
    w.uidx = {2};
    w.vidx = {2};
    w.thmin = Vec(5, -1e9);
    w.thmax = Vec(5, 1e9);
    Move m = evaluate(w);
    EXPECT_EQ(m.u, (Vec{5 + 1.75, 6 + 30}));
    // Unused state part: th starts with the references.
    w.xidx = {0};
    m = evaluate(w);
    EXPECT_EQ(m.u, (Vec{5 + 30, 6 + 6}));
    // The fifth entry stays 0.0: a box that excludes 0 there sends th outside.
    w.thmin[4] = 1;
    m = evaluate(w);
    EXPECT_EQ(m.status, 0.0);
    EXPECT_EQ(m.u, (Vec{5, 6}));
}

TEST(PwaLaw, RowOffsetBeyondInt32RaisesOverflow)
{
    // Region 32769 found after 32768 violated ones, nu = 65536: (32769 - 1) * 65536 = 2^31.
    const int32_t nr = 32769;
    Law w = two_regions(0.5);
    w.nu = 65536;
    w.lastu = Vec(65536, 0.0);
    w.uoff = Vec(65536, 0.0);
    w.nr = nr;
    w.H = {1};
    w.Hrows = 1;
    w.K = {0};
    w.i1 = Vec(nr, 1.0);
    w.i2 = Vec(nr, 1.0);
    w.i2.back() = 0.0;
    w.Frows = 0;
    w.F = {};
    w.G = {};
    try {
        evaluate(w);
        ADD_FAILURE() << "no overflow error";
    } catch (const tessel::Error &e) {
        EXPECT_EQ(e.id(), "TQRT:runTime:IntegerOverflow");
    }
}

// dest after rhc_getrv on a 2-row signal of three columns (columns 1|2, 3|4, 5|6).
Vec window(double first, double last, double pad, int32_t n, int32_t rows = 2, int32_t cols = 3)
{
    Vec out;
    th::in_frame([&] {
        Records R;
        {
            Vec s;
            for (int32_t i = 0; i < rows * cols; ++i) s.push_back(i + 1);
            tqxArray_real_T *sig = R.make(2, rows, cols, s);
            tqxArray_real_T *dest = R.column(Vec(static_cast<size_t>(n), -1.0));
            rhc_getrv(dest, sig, first, last, pad);
            out = th::elems(dest);
        }
    });
    return out;
}

TEST(SignalWindow, BlocksPaddingAndLastColumn)
{
    EXPECT_EQ(window(1, 1, 0, 3), (Vec{3, 4, -1}));                       // one column
    EXPECT_EQ(window(1, 3, 0, 6), (Vec{3, 4, 5, 6, 5, 6}));               // past the end: the last column
    EXPECT_EQ(window(0, 1, 1, 7), (Vec{1, 2, 1, 3, 4, 1, -1}));           // each block ends in 1.0
    EXPECT_EQ(window(5, 6, 1, 6), (Vec{5, 6, 1, 5, 6, 1}));               // window wholly past the end
    EXPECT_EQ(window(2, 1, 1, 3), (Vec{-1, -1, -1}));                     // last < first: nothing
    EXPECT_EQ(window(kNaN, 1, 1, 3), (Vec{-1, -1, -1}));                  // NaN: nothing
    EXPECT_EQ(window(0, 2, 1, 4, 0, 0), (Vec{1, 1, 1, -1}));              // no rows: only the ones
}

} // namespace
