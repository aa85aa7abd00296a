// The controller's QP set-up: the linear term, the unconstrained road, the 16-bit
// counts, the flags written back, and a clean unwinding at every failed allocation.
#include <cmath>
#include <limits>

#include "harness.hpp"
#include "qp_fixtures.hpp"
#include "rhc_solveQP.h"
#include "tq_round_int16.h"

namespace {

using th::Borrowed;
using th::kNaN;
using th::kInf;

struct Mat {
    int32_t r = 0, c = 0;
    std::vector<double> d;
};

// Everything rhc_solveQP reads; by default two variables, H = I, rows z1 >= 1 and
// z2 >= 1, zero gains of one row.
struct Ctl {
    std::vector<double> xQP{0}, r{0}, u{0}, vv{0}, ut{0};
    Mat Kx{1, 2, {0, 0}}, Kr{1, 2, {0, 0}}, Ku1{1, 2, {0, 0}}, Kv{1, 2, {0, 0}}, Kut{1, 2, {0, 0}};
    Mat Linv{2, 2, {1, 0, 0, 1}}, Hinv{2, 2, {1, 0, 0, 1}}, Ac{2, 2, {1, 0, 0, 1}};
    std::vector<double> b{1, 1};
    double m = 2, degrees = 2, maxiter = 100;
    bool isQP = true;
};

using Out = qpfx::SolveQpOut;

// One call of rhc_solveQP inside a host call; it leaves no block and no reference.
Out run(const Ctl &c, const std::vector<bool> &flags)
{
    Borrowed xQP(c.xQP), r(c.r), u(c.u), vv(c.vv), ut(c.ut), b(c.b);
    Borrowed Kx(c.Kx.r, c.Kx.c, c.Kx.d), Kr(c.Kr.r, c.Kr.c, c.Kr.d), Ku1(c.Ku1.r, c.Ku1.c, c.Ku1.d),
        Kv(c.Kv.r, c.Kv.c, c.Kv.d), Kut(c.Kut.r, c.Kut.c, c.Kut.d), Linv(c.Linv.r, c.Linv.c, c.Linv.d),
        Hinv(c.Hinv.r, c.Hinv.c, c.Hinv.d), Ac(c.Ac.r, c.Ac.c, c.Ac.d);
    const qpfx::SolveQpIn in{&xQP, &Kx, &Kr, &r, &Ku1, &u, &Kv, &vv, &Kut, &ut, &Linv, &Hinv, &Ac, &b,
                             c.m,  c.degrees, c.maxiter, c.isQP};
    Out o = qpfx::run_solveQP(in, flags);
    EXPECT_EQ(o.stats.blocks_left, 0);
    EXPECT_EQ(o.stats.refs_left, 0);
    return o;
}

TEST(QpSolve, RoundedLowSixteenBits)
{
    struct Case {
        double v;
        int16_t k;
    };
    const Case cases[] = {
        {2.6, 3},           {2.5, 3},          {2.4, 2},         {-2.5, -3},        {-0.4, 0},
        {32767, 32767},     {32768, -32768},   {65535, -1},      {65536, 0},        {65539, 3},
        {-32769, 32767},    {2147483647.0, -1}, {-2147483648.0, 0}, {2147483648.0, 0}, {1e300, 0},
        {kNaN, 0},          {kInf, 0},         {-kInf, 0},
    };
    for (Case c : cases) EXPECT_EQ(tq_round_int16(c.v), c.k) << c.v;
}

TEST(QpSolve, LinearTermAndTheUnconstrainedRoad)
{
    Ctl c;
    c.isQP = false;
    c.xQP = {0.1, 0.2};
    c.r = {0.3};
    c.u = {1, 2, 3};
    c.Kx = {2, 2, {1, 2, 3, 4}};
    c.Kr = {1, 2, {3, -1}};   // one row: 0.0 + the single product
    c.Ku1 = {3, 2, {1, 1, 1, 0.5, 0.5, 0.5}};
    c.Kv = {0, 2, {}};        // no rows: 0.0
    c.vv = {};
    c.Kut = {0, 2, {}};
    c.ut = {};
    c.Hinv = {2, 2, {2, 0.5, 0.5, 1}};
    Out o = run(c, {true, false});
    ASSERT_EQ(o.f.size(), 2u);
    const double f1 = (((0.1 * 1 + 0.2 * 2) + (0.0 + 0.3 * 3)) + (1.0 + 2.0 + 3.0)) + 0.0;
    const double f2 = (((0.1 * 3 + 0.2 * 4) + (0.0 + 0.3 * -1)) + (0.5 + 1.0 + 1.5)) + 0.0;
    EXPECT_NEAR(o.f[0], f1, 1e-15);
    EXPECT_NEAR(o.f[1], f2, 1e-15);
    // -Hinv f summed in j order from zero, bit for bit.
    EXPECT_EQ(o.zopt[0], (0.0 - 2 * o.f[0]) - 0.5 * o.f[1]);
    EXPECT_EQ(o.zopt[1], (0.0 - 0.5 * o.f[0]) - 1 * o.f[1]);
    EXPECT_EQ(o.status, 1.0);
    EXPECT_EQ(o.flags, (std::vector<bool>{true, false})); // untouched

    Ctl one; // a single-row gain alone: exactly 0.0 + its product
    one.isQP = false;
    one.degrees = 1;
    one.xQP = {0.1};
    one.Kx = {1, 1, {3}};
    for (Mat *k : {&one.Kr, &one.Ku1, &one.Kv, &one.Kut}) *k = {1, 1, {0}};
    one.Hinv = {1, 1, {1}};
    Out s = run(one, {});
    EXPECT_EQ(s.f, std::vector<double>{0.30000000000000004});
    EXPECT_EQ(s.zopt, std::vector<double>{-0.30000000000000004});

    Ctl none;
    none.isQP = false;
    none.degrees = 0;
    Out e = run(none, {});
    EXPECT_TRUE(e.f.empty());
    EXPECT_TRUE(e.zopt.empty());
    EXPECT_EQ(e.status, 1.0);
}

TEST(QpSolve, ConstrainedRoad)
{
    Ctl c;
    c.xQP = {1};
    c.Kx = {1, 2, {-3, 5}}; // f(2) is never computed on this road
    Out o = run(c, {false, false});
    EXPECT_EQ(o.f, (std::vector<double>{-3, 0}));
    // z1 >= 1 binds against f1 = -3 (z1 = 3), z2 >= 1 enters.
    EXPECT_EQ(o.status, 2.0);
    EXPECT_EQ(o.zopt, (std::vector<double>{3, 1}));
    EXPECT_EQ(o.flags, (std::vector<bool>{false, true}));
    // Passing the flags back starts warm: solved at once.
    Out w = run(c, o.flags);
    EXPECT_EQ(w.status, 1.0);
    EXPECT_EQ(w.zopt, (std::vector<double>{3, 1}));
    EXPECT_EQ(w.flags, o.flags);

    // One variable, z >= 1 and -z >= 0: -1.0, zopt zero, the flags as the solver stopped.
    Ctl inf;
    inf.degrees = 1;
    for (Mat *k : {&inf.Kx, &inf.Kr, &inf.Ku1, &inf.Kv, &inf.Kut}) *k = {1, 1, {0}};
    inf.Linv = inf.Hinv = {1, 1, {1}};
    inf.Ac = {2, 1, {1, -1}};
    inf.b = {1, 0};
    Out f = run(inf, {false, false});
    EXPECT_EQ(f.status, -1.0);
    EXPECT_EQ(f.zopt, std::vector<double>{0.0});
    EXPECT_EQ(f.flags, (std::vector<bool>{true, false}));
}

// A step that cannot give a finite move holds it: -3.0 for a NaN or infinite linear term
// or solution and a NaN right side, -1.0 for a +Inf right side (a row met nowhere); the
// flags are left as they came when the solver did not run. -Inf is a row that never
// binds.
TEST(QpSolve, NonFiniteStepsHoldTheMove)
{
    struct Case {
        const char *what;
        bool isQP;
        double xQP;
        std::vector<double> b;
        std::vector<double> Hinv;
        double status;
        std::vector<double> zopt;
        std::vector<bool> flags;
    };
    const std::vector<double> I = {1, 0, 0, 1};
    const Case cases[] = {
        {"NaN state, constrained", true, kNaN, {1, 1}, I, -3.0, {0, 0}, {true, false}},
        {"infinite state, constrained", true, kInf, {1, 1}, I, -3.0, {0, 0}, {true, false}},
        {"NaN right side", true, 1, {kNaN, 1}, I, -3.0, {0, 0}, {true, false}},
        {"+Inf right side: infeasible", true, 1, {1, kInf}, I, -1.0, {0, 0}, {true, false}},
        // The flagged row of -Inf is dropped by the warm start, then z2 >= 1 enters.
        {"-Inf right side never binds", true, 1, {-kInf, 1}, I, 3.0, {2, 1}, {false, true}},
        {"NaN state, unconstrained", false, kNaN, {0, 0}, I, -3.0, {0, 0}, {true, false}},
        {"solution overflows, unconstrained", false, 1, {0, 0}, {1e308, 0, 0, 1e308}, -3.0, {0, 0},
         {true, false}},
        {"solution overflows, constrained", true, 1, {-kInf, -kInf}, {1e308, 0, 0, 1e308}, -3.0, {0, 0},
         {false, false}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        Ctl c;
        c.isQP = k.isQP;
        c.xQP = {k.xQP};
        c.Kx = {1, 2, {-2, -3}}; // f = (-2, -3) xQP; f(2) = 0 on the constrained road
        c.b = k.b;
        c.Hinv = {2, 2, k.Hinv};
        Out o = run(c, {true, false});
        EXPECT_EQ(o.status, k.status);
        EXPECT_EQ(o.zopt, k.zopt);
        EXPECT_EQ(o.flags, k.flags);
    }
}

// z1 >= 1 and z2 >= 1 from f = 0 take two main-phase steps (status 3.0), so the
// iteration limit shows how maxiter was converted; m is converted the same way.
TEST(QpSolve, CountsReachTheSolverAsSixteenBits)
{
    struct Case {
        double maxiter, m;
        double status;
        std::vector<double> zopt;
    };
    const Case cases[] = {
        {2.4, 2, 0.0, {0, 0}},       {2.5, 2, 3.0, {1, 1}},     {2.6, 2, 3.0, {1, 1}},
        {32767, 2, 3.0, {1, 1}},     {32768, 2, 0.0, {0, 0}},   {65538, 2, 0.0, {0, 0}},
        {65539, 2, 3.0, {1, 1}},     {kNaN, 2, 0.0, {0, 0}},    {-kInf, 2, 0.0, {0, 0}},
        {100, 65537, 2.0, {1, 0}},   {100, 65536, 1.0, {0, 0}}, {100, 1.6, 3.0, {1, 1}},
        {100, -65535, 2.0, {1, 0}},  {100, -1, 1.0, {0, 0}},    {0, -1, 0.0, {0, 0}},
    };
    for (const Case &k : cases) {
        Ctl c;
        c.maxiter = k.maxiter;
        c.m = k.m;
        Out o = run(c, {false, false});
        EXPECT_EQ(o.status, k.status) << "maxiter " << k.maxiter << ", m " << k.m;
        EXPECT_EQ(o.zopt, k.zopt) << "maxiter " << k.maxiter << ", m " << k.m;
        EXPECT_EQ(o.flags.size(), 2u);
    }
}

TEST(QpSolve, FractionalDegreesSizeFAndTheSolverAlike)
{
    Ctl c; // 2.6 variables: f, zopt and the solver all take 2
    c.degrees = 2.6;
    c.Kx = {1, 2, {-3, 5}};
    c.xQP = {1};
    Out o = run(c, {false, false});
    EXPECT_EQ(o.f.size(), 2u);
    EXPECT_EQ(o.zopt, (std::vector<double>{3, 1}));
    for (double d : {-1.0, kNaN, -kInf}) {
        Ctl z;
        z.degrees = d;
        z.m = 0;
        Out e = run(z, {false, false});
        EXPECT_TRUE(e.f.empty()) << d;
        EXPECT_TRUE(e.zopt.empty()) << d;
        EXPECT_EQ(e.status, 1.0) << d;
    }
}

TEST(QpSolve, EveryFailedAllocationUnwindsCleanly)
{
    tessel::Host &h = tessel::Host::instance();
    Ctl c;
    c.xQP = {1};
    c.Kx = {1, 2, {-3, 5}};
    c.Ac = {3, 2, {1, 0, 1, 0, 1, 1}};
    c.b = {1, 1, 0};
    c.m = 3;
    for (const std::vector<bool> &flags : {std::vector<bool>{false, false, false}, std::vector<bool>{true, false, true}}) {
        int64_t n = 1;
        for (; n < 100000; ++n) {
            h.fail_allocation_at(n);
            std::string id = "none";
            try {
                run(c, flags);
            } catch (const tessel::Error &e) {
                id = e.id();
            }
            EXPECT_EQ(h.last_stats().blocks_left, 0) << "allocation " << n;
            EXPECT_EQ(h.last_stats().refs_left, 0) << "allocation " << n;
            if (h.last_stats().allocations < n) break;
            EXPECT_EQ(id, "TQRT:runTime:OutOfMemory") << "allocation " << n;
        }
        h.fail_allocation_at(0);
        EXPECT_GT(n, 20) << "the solve allocated suspiciously little";
    }
}

} // namespace
