// regionshadow through the host: projections whose result is known, the empty case, the
// order of combined rows, the growth warning, errors for bad inputs; unique and the
// coefficient classes of one elimination step as internal routines.
#include "harness.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "one_projection.h"
#include "regionshadow.h"

using tessel::Value;

namespace {

using th::kInf;
using th::kNaN;

const double kPi = 3.14159265358979323846;

struct Shadow {
    Value A, b;
    double is_empty = -1;
};

Shadow shadow(const Value &A, const Value &b, const Value &I)
{
    std::vector<Value> r = th::call("regionshadow", 3, {A, b, I});
    if (r.size() != 3) return {};
    return {r[0], r[1], r[2].scalar()};
}

using Rows = std::vector<std::vector<double>>;

// Each row a x <= b scaled to a unit normal, then sorted: two systems that describe
// the same polyhedron without redundant rows compare equal this way.
Rows normalised(const Value &A, const Value &b)
{
    Rows out;
    const int64_t m = A.rows(), n = A.cols();
    const double *a = A.doubles();
    const std::vector<double> bv = th::vec(b);
    for (int64_t i = 0; i < m; i++) {
        double s = 0;
        for (int64_t j = 0; j < n; j++) s += a[i + j * m] * a[i + j * m];
        s = std::sqrt(s);
        std::vector<double> row;
        for (int64_t j = 0; j < n; j++) row.push_back(a[i + j * m] / s);
        row.push_back(bv[static_cast<size_t>(i)] / s);
        out.push_back(row);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void expect_same_polyhedron(const Shadow &s, const Value &A_want, const Value &b_want, const char *what)
{
    ASSERT_TRUE(s.A) << what;
    EXPECT_EQ(s.is_empty, 0.0) << what;
    ASSERT_EQ(s.A.cols(), A_want.cols()) << what;
    Rows got = normalised(s.A, s.b), want = normalised(A_want, b_want);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++)
        for (size_t j = 0; j < got[i].size(); j++) EXPECT_NEAR(got[i][j], want[i][j], 1e-9) << what << " row " << i;
}

// The box |x| <= 1, |y| <= 2, |z| <= 3.
const Value kBoxA = th::mat_rows({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}});
const Value kBoxB = th::col({1, 1, 2, 2, 3, 3});

TEST(Poly2Shadow, KnownProjections)
{
    expect_same_polyhedron(shadow(kBoxA, kBoxB, th::col({3})), th::mat_rows({{1, 0}, {-1, 0}, {0, 1}, {0, -1}}),
                           th::col({1, 1, 2, 2}), "box onto (x, y)");

    // The simplex x, y, z >= 0, x + y + z <= 1 onto (x, y): the triangle.
    expect_same_polyhedron(shadow(th::mat_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {1, 1, 1}}), th::col({0, 0, 0, 1}),
                                  th::col({3})),
                           th::mat_rows({{-1, 0}, {0, -1}, {1, 1}}), th::col({0, 0, 1}), "simplex onto (x, y)");

    // The octahedron |x| + |y| + |z| <= 1 onto (x, y): the diamond |x| + |y| <= 1. Of
    // the 16 combined rows the pruning keeps the four sides.
    Rows oct;
    for (double sx : {1, -1})
        for (double sy : {1, -1})
            for (double sz : {1, -1}) oct.push_back({sx, sy, sz});
    expect_same_polyhedron(shadow(th::mat_rows(oct), th::col(std::vector<double>(8, 1.0)), th::col({3})),
                           th::mat_rows({{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}), th::col({1, 1, 1, 1}),
                           "octahedron onto (x, y)");

    // The same octahedron onto the z axis, eliminating x then y.
    expect_same_polyhedron(shadow(th::mat_rows(oct), th::col(std::vector<double>(8, 1.0)), th::col({1, 2})),
                           th::mat_rows({{1}, {-1}}), th::col({1, 1}), "octahedron onto z");
}

// unique gives [1; 3]; eliminating column 1 makes the second entry 2, which then names
// the input's column 3: what is left is the input's column 2. The caller's I is kept.
TEST(Poly2Shadow, RepeatedAndUnsortedCoordinates)
{
    const Value I = th::col({3, 1, 3});
    Shadow s = shadow(kBoxA, kBoxB, I);
    expect_same_polyhedron(s, th::mat_rows({{1}, {-1}}), th::col({2, 2}), "box onto y");
    EXPECT_EQ(th::vec(I), (std::vector<double>{3, 1, 3}));
}

TEST(Poly2Shadow, EmptyPolyhedronAndEmptyList)
{
    // x1 <= 0 and -x1 <= -1: empty. Result 1-by-n of NaN, whatever I lists.
    Shadow s = shadow(th::mat_rows({{1, 0, 0}, {-1, 0, 0}}), th::col({0, -1}), th::col({1}));
    EXPECT_EQ(s.is_empty, 1.0);
    ASSERT_EQ(s.A.rows(), 1);
    ASSERT_EQ(s.A.cols(), 3);
    for (double v : th::vec(s.A)) EXPECT_TRUE(std::isnan(v));
    ASSERT_EQ(s.b.numel(), 1);
    EXPECT_TRUE(std::isnan(th::vec(s.b)[0]));

    // The pre-test's threshold is 1e-6: x <= 0, -x <= -gap has the residual gap/sqrt(2).
    struct Gap { double gap, is_empty; };
    for (Gap g : {Gap{1e-7, 0}, Gap{1.3e-6, 0}, Gap{1.5e-6, 1}}) {
        s = shadow(th::mat_rows({{1, 0}, {-1, 0}}), th::col({0, -g.gap}), th::col({2}));
        EXPECT_EQ(s.is_empty, g.is_empty) << "gap " << g.gap;
        EXPECT_EQ(s.A.cols(), g.is_empty == 1 ? 2 : 1) << "gap " << g.gap;
    }

    // Nothing to eliminate: the system comes back as it was, bit for bit.
    const Value A = th::mat_rows({{1, -0.0}, {0, 1}, {1, 1}});
    s = shadow(A, th::col({1, 2, 5}), th::col({}));
    EXPECT_EQ(s.is_empty, 0.0);
    EXPECT_EQ(s.A.rows(), 3);
    EXPECT_EQ(0, std::memcmp(s.A.doubles(), A.doubles(), 6 * sizeof(double)));
    EXPECT_EQ(th::vec(s.b), (std::vector<double>{1, 2, 5}));

    // The interval |x| <= 1 loses its only coordinate: one row of no columns, 0 <= 2.
    s = shadow(th::col({1, -1}), th::col({1, 1}), th::col({1}));
    EXPECT_EQ(s.A.rows(), 1);
    EXPECT_EQ(s.A.cols(), 0);
    EXPECT_EQ(th::vec(s.b), std::vector<double>{2});
}

// Rows with a positive coefficient p1, p2 and a negative one q1, q2 combine in the order
// (p1,q1), (p1,q2), (p2,q1), (p2,q2); here none of them is redundant.
TEST(Poly2Shadow, OrderOfCombinedRows)
{
    Shadow s = shadow(th::mat_rows({{1, 1, 0}, {1, -1, 0}, {-1, 0, 1}, {-1, 0, -1}}), th::col({1, 1, 1, 1}),
                      th::col({1}));
    ASSERT_EQ(s.A.rows(), 4);
    EXPECT_EQ(th::vec(s.A), (std::vector<double>{1, 1, -1, -1, 1, -1, 1, -1}));
    for (double v : th::vec(s.b)) EXPECT_NEAR(v, 2.0, 1e-15);

    // x1 + x2 <= 2 and -x1 + x2 <= 0: the one row 2 x2 <= 2, exactly.
    s = shadow(th::mat_rows({{1, 1}, {-1, 1}}), th::col({2, 0}), th::col({1}));
    EXPECT_EQ(th::vec(s.A), std::vector<double>{2});
    EXPECT_EQ(th::vec(s.b), std::vector<double>{2});
}

// When no pair combines (every coefficient of the coordinate zero, or all of one sign),
// the rows with a zero coefficient come back without that column, bit for bit and in
// their order, duplicates and redundant rows included: no pruning runs.
TEST(Poly2Shadow, StepsWithoutCombinedRowsKeepTheZeroRows)
{
    struct Case {
        const char *what;
        Rows A;
        std::vector<double> b, A_out, b_out;
    };
    const Case cases[] = {
        {"no coefficient", {{1, 0}, {1, 0}, {2, -0.0}, {-0.0, 0}}, {1, 1, 5, 3}, {1, 1, 2, -0.0}, {1, 1, 5, 3}},
        {"all positive", {{1, 1}, {-1, 0}, {1, 2}, {-1, 0}, {3, 1e-9}}, {4, 1, 4, 1, 9}, {-1, -1, 3}, {1, 1, 9}},
        {"all negative", {{1, -1}, {2, -0.0}, {1, -3}}, {0, 6, 1}, {2}, {6}},
    };
    for (const Case &c : cases) {
        Shadow s = shadow(th::mat_rows(c.A), th::col(c.b), th::col({2}));
        ASSERT_TRUE(s.A) << c.what;
        EXPECT_EQ(s.is_empty, 0.0) << c.what;
        ASSERT_EQ(s.A.cols(), 1) << c.what;
        ASSERT_EQ(s.A.rows(), static_cast<int64_t>(c.b_out.size())) << c.what;
        EXPECT_EQ(0, std::memcmp(s.A.doubles(), c.A_out.data(), c.A_out.size() * sizeof(double))) << c.what;
        EXPECT_EQ(th::vec(s.b), c.b_out) << c.what;
    }
}

// The pruning after a step runs with removetol 1e-4 and zerotol 1e-6. Eliminating x
// from x + (s/2) y <= 1/2 and twice -x + (s/2) y <= 1/2 gives the row s y <= 1 twice;
// the earlier copy's residual is 1e-4 s / sqrt(2), so it stays exactly when s is below
// about 0.01414, and the later copy always stays.
TEST(Poly2Shadow, PruningSettingsOfAnEliminationStep)
{
    struct Case { double s; int64_t rows; };
    for (Case c : {Case{1, 1}, Case{0.0148, 1}, Case{0.0135, 2}, Case{0.001, 2}}) {
        Shadow r = shadow(th::mat_rows({{1, c.s / 2}, {-1, c.s / 2}, {-1, c.s / 2}}), th::col({0.5, 0.5, 0.5}),
                          th::col({1}));
        ASSERT_TRUE(r.A) << "s " << c.s;
        ASSERT_EQ(r.A.rows(), c.rows) << "s " << c.s;
        for (double v : th::vec(r.A)) EXPECT_EQ(v, c.s) << "s " << c.s;
        // The kept right side is (1 + t) - t, t = 1e-4 |s|: not always 1 in its last bits.
        volatile double t = 1e-4 * c.s;
        const double kept_b = (1.0 + t) - t;
        for (double v : th::vec(r.b)) EXPECT_EQ(0, std::memcmp(&v, &kept_b, sizeof v)) << "s " << c.s;
    }
}

// A combined row holding NaN or Inf makes every pruning test that sees it NaN: such a
// test decides nothing, so the row and every row tested while it is kept stay.
// Eliminating x from x + y <= 1 and two rows -x + c y <= 1 gives (1 + c) y <= 2 for
// each; the right side of a row with a non-finite norm becomes (2 + t) - t = NaN. The
// pruning used to drop such rows, and the rows before them, leaving nothing or less
// than the projection: Inf y <= 2 stands for y <= 0, which 3 y <= 2 does not imply.
// got and want bit for bit, but any NaN for a NaN: its sign and payload are not fixed.
void expect_same_or_nan(const std::vector<double> &got, const std::vector<double> &want, const char *what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) {
        EXPECT_TRUE(std::isnan(want[i]) ? std::isnan(got[i]) : std::memcmp(&got[i], &want[i], sizeof(double)) == 0)
            << what << " entry " << i + 1 << ": " << got[i] << ", want " << want[i];
    }
}

TEST(Poly2Shadow, PruningKeepsRowsWhoseTestsAreNaN)
{
    struct Case { const char *what; double c2, c3; std::vector<double> A_out, b_out; };
    volatile double t = 3.0 * 1e-4;
    const double kept_b = (2.0 + t) - t;
    const Case cases[] = {
        {"NaN row first", kNaN, 2, {kNaN, 3}, {kNaN, kept_b}},
        {"NaN row last", 2, kNaN, {3, kNaN}, {kept_b, kNaN}},
        {"Inf row first", kInf, 2, {kInf, 3}, {kNaN, kept_b}},
    };
    for (const Case &c : cases) {
        Shadow s = shadow(th::mat_rows({{1, 1}, {-1, c.c2}, {-1, c.c3}}), th::col({1, 1, 1}), th::col({1}));
        ASSERT_TRUE(s.A) << c.what;
        EXPECT_EQ(s.is_empty, 0.0) << c.what;
        EXPECT_EQ(s.A.cols(), 1) << c.what;
        expect_same_or_nan(th::vec(s.A), c.A_out, c.what);
        expect_same_or_nan(th::vec(s.b), c.b_out, c.what);
    }

    // From finite input: eliminating x1 combines 1e-8 x1 + 1e301 x2 <= 1 with two rows
    // into rows whose x2 coefficient overflows to Inf. x2 <= 1 and x3 <= 1 pass through
    // the step untouched and are facets of the projection; they used to be dropped with
    // the overflowed rows, leaving no row at all.
    Shadow s = shadow(th::mat_rows({{1e-8, 1e301, 0, 0}, {-1, 0, 1, 0}, {-1, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0}}),
                      th::col({1, 1, 1, 1, 1}), th::col({1}));
    ASSERT_TRUE(s.A);
    EXPECT_EQ(s.is_empty, 0.0);
    ASSERT_EQ(s.A.rows(), 4);
    th::expect_same_bits(th::vec(s.A), {1, 0, kInf, kInf, 0, 1, 1, 0, 0, 0, 0, 1}, "overflowed rows");
    volatile double t1 = 1e-4;
    const double kept_1 = (1.0 + t1) - t1;
    expect_same_or_nan(th::vec(s.b), {kept_1, kept_1, kNaN, kNaN}, "overflowed rows");
}

// A 6-variable system (x1, y1..y4, z): six rows x1 + a_j.y <= 1 with a_j in the (y1, y2)
// plane, five rows -x1 + c_q.y <= 1 with c_q in the (y3, y4) plane, and `extra`
// redundant bounds on y. Eliminating x1 gives 30 non-redundant rows; z appears nowhere.
void growth_system(int extra, Value &A, Value &b)
{
    Rows rows;
    std::vector<double> rhs;
    for (int j = 0; j < 6; j++) {
        const double t = 2 * kPi * j / 6 + 0.1;
        rows.push_back({1, std::cos(t), std::sin(t), 0, 0, 0});
        rhs.push_back(1);
    }
    for (int q = 0; q < 5; q++) {
        const double t = 2 * kPi * q / 5 + 0.2;
        rows.push_back({-1, 0, 0, std::cos(t), std::sin(t), 0});
        rhs.push_back(1);
    }
    for (int k = 0; k < extra; k++) {
        std::vector<double> r(6, 0.0);
        r[static_cast<size_t>(1 + k % 4)] = k % 8 < 4 ? 1 : -1;
        rows.push_back(r);
        rhs.push_back(100 + k);
    }
    A = th::mat_rows(rows);
    b = th::col(rhs);
}

// What "fprintf" printed during one call of regionshadow.
std::string printed(const Value &A, const Value &b, const Value &I, Shadow *s = nullptr)
{
    std::ostringstream out;
    tessel::Host::instance().set_streams(&out, nullptr);
    Shadow r = shadow(A, b, I);
    tessel::Host::instance().set_streams(nullptr, nullptr);
    if (s != nullptr) *s = r;
    return out.str();
}

// Eliminating y from y <= 0, then x - y <= 1 and 60 rows x - y <= 1.00015 gives the
// facet x <= 1 ahead of 60 copies of x <= 1.00015. The pruning's test of the facet used
// to stop its solve after no step (every gradient entry above -1e-6) and read it as
// redundant, returning x <= 1.00015: the projection is exactly x <= 1.
TEST(Poly2Shadow, AFacetAheadOfManyNearCopiesStays)
{
    Rows rows = {{0, 1}, {1, -1}};
    std::vector<double> rhs = {0, 1};
    for (int k = 0; k < 60; k++) {
        rows.push_back({1, -1});
        rhs.push_back(1.00015);
    }
    Shadow s;
    printed(th::mat_rows(rows), th::col(rhs), th::col({2}), &s);
    ASSERT_TRUE(s.A);
    EXPECT_EQ(s.is_empty, 0.0);
    EXPECT_EQ(th::vec(s.A), std::vector<double>{1.0});
    EXPECT_EQ(th::vec(s.b), std::vector<double>{1.0});
}

TEST(Poly2Shadow, GrowthWarningOncePerCall)
{
    const std::string warning = tessel::message_text("RHC:computation:ERHCRegionShadowWarning") + "\n";
    ASSERT_GT(warning.size(), 40u);

    // 26 rows warn before the first step; 25 do not.
    for (int m : {25, 26}) {
        Rows rows;
        for (int i = 0; i < m; i++) rows.push_back({1.0 + i, static_cast<double>(i % 3)});
        EXPECT_EQ(printed(th::mat_rows(rows), th::col(std::vector<double>(static_cast<size_t>(m), 1.0)), th::col({1})),
                  m > 25 ? warning : "")
            << m << " rows";
    }

    Value A, b;
    growth_system(14, A, b);
    ASSERT_EQ(A.rows(), 25);
    Shadow s;
    // Growth past 25 rows in the last step is never tested.
    EXPECT_EQ(printed(A, b, th::col({1}), &s), "");
    EXPECT_EQ(s.A.rows(), 30);
    EXPECT_EQ(s.A.cols(), 5);
    // The step after it sees 30 rows and warns; a further step does not warn again.
    EXPECT_EQ(printed(A, b, th::col({1, 6}), &s), warning);
    EXPECT_EQ(s.A.rows(), 30);
    EXPECT_EQ(s.A.cols(), 4);
    growth_system(0, A, b);
    EXPECT_EQ(printed(A, b, th::col({1, 6}), &s), warning);
    EXPECT_EQ(s.A.rows(), 30);

    // Nothing to eliminate, or an empty polyhedron: no step, so no warning.
    Rows big;
    for (int i = 0; i < 30; i++) big.push_back({1, static_cast<double>(i)});
    EXPECT_EQ(printed(th::mat_rows(big), th::col(std::vector<double>(30, 1.0)), th::col({})), "");
    big.push_back({-1, 0});
    std::vector<double> rhs(31, 1.0);
    rhs[30] = -2;
    EXPECT_EQ(printed(th::mat_rows(big), th::col(rhs), th::col({1}), &s), "");
    EXPECT_EQ(s.is_empty, 1.0);

    // Every call warns afresh.
    Rows many;
    for (int i = 0; i < 30; i++) many.push_back({1, static_cast<double>(i), 0});
    const Value Am = th::mat_rows(many), bm = th::col(std::vector<double>(30, 1.0));
    EXPECT_EQ(printed(Am, bm, th::col({3, 1})), warning);
    EXPECT_EQ(printed(Am, bm, th::col({3, 1})), warning);
}

TEST(Poly2Shadow, BadCoordinatesAreRejectedBeforeAnyStep)
{
    struct Case { std::vector<double> I; const char *shown; };
    const Case cases[] = {
        {{kNaN}, "NaN"}, {{kInf}, "Inf"}, {{-kInf}, "-Inf"}, {{1, 2.5}, "2.5"},
        {{0}, "0"}, {{4}, "4"}, {{-1}, "-1"}, {{2, 1, 3, 7}, "7"},
    };
    for (const Case &c : cases) {
        std::ostringstream out;
        tessel::Host::instance().set_streams(&out, nullptr);
        tessel::Error e = th::call_error("regionshadow", 3, {kBoxA, kBoxB, th::col(c.I)});
        tessel::Host::instance().set_streams(nullptr, nullptr);
        EXPECT_EQ(e.id(), "RHC:computation:ERHCRegionShadowBadIndex") << c.shown;
        const std::string what = e.what();
        EXPECT_NE(what.find("\"I\""), std::string::npos) << what;
        EXPECT_NE(what.find(std::string(" ") + c.shown + "."), std::string::npos) << what;
        EXPECT_NE(what.find(" 3,"), std::string::npos) << what;
        EXPECT_EQ(out.str(), "");
    }
    // An empty polyhedron does not excuse a bad list.
    tessel::Error e = th::call_error("regionshadow", 3, {th::mat_rows({{1}, {-1}}), th::col({0, -1}), th::col({2})});
    EXPECT_EQ(e.id(), "RHC:computation:ERHCRegionShadowBadIndex");
}

TEST(Poly2Shadow, RowCountOfBMustMatchA)
{
    tessel::Error e = th::call_error("regionshadow", 3, {kBoxA, th::col({1, 1, 2}), th::col({1})});
    EXPECT_EQ(e.id(), "RHC:computation:SizeMismatch");
    EXPECT_NE(std::string(e.what()).find("\"b\""), std::string::npos) << e.what();
}

TEST(Poly2Shadow, CleanUnwinding)
{
    th::expect_clean_unwinding("regionshadow", 3, {th::mat_rows({{1, 1, 0}, {1, -1, 0}, {-1, 0, 1}, {-1, 0, -1}, {0, 1, 1}}),
                                                   th::col({1, 1, 1, 1, 5}), th::col({1})});
    // The warning's host calls unwind too.
    Rows rows;
    for (int i = 0; i < 26; i++) rows.push_back({1.0 + i, 1.0});
    std::ostringstream out;
    tessel::Host::instance().set_streams(&out, nullptr);
    th::expect_clean_unwinding("regionshadow", 3, {th::mat_rows(rows), th::col(std::vector<double>(26, 1.0)), th::col({1})});
    tessel::Host::instance().set_streams(nullptr, nullptr);
}

// unique by itself, as an internal routine.
std::vector<double> run_unique(const std::vector<double> &v)
{
    std::vector<double> out;
    th::in_call([&] {
        tqxArray_real_T *I = nullptr;
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);
        th::record(&I, 1, static_cast<int32_t>(v.size()), 1, v);
        unique(I);
        out.assign(I->data, I->data + I->size[0]);
        TQX_FREE(&I);
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    });
    return out;
}

double payload_nan(uint64_t p)
{
    uint64_t bits = 0x7ff8000000000000ULL | p;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

TEST(Poly2Shadow, Unique)
{
    struct Case { std::vector<double> in, out; };
    const Case cases[] = {
        {{}, {}},
        {{2, -0.0, 0.0, 2}, {-0.0, 2}},
        {{0.0, 2, -0.0}, {0.0, 2}},
        {{kNaN, 1, kNaN}, {1, kNaN, kNaN}},
        {{-kInf, 5, -kInf, kInf, 5}, {-kInf, 5, kInf}},
        {{payload_nan(1), kInf, payload_nan(2), 3, kInf, -kInf, 1, 3, 2, 1}, {-kInf, 1, 2, 3, kInf, payload_nan(1), payload_nan(2)}},
        {{5, 4, 3, 2, 1, 1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
        {{1, std::nextafter(1.0, 2.0), 1}, {1, std::nextafter(1.0, 2.0)}},
    };
    for (const Case &c : cases) {
        std::vector<double> got = run_unique(c.in);
        ASSERT_EQ(got.size(), c.out.size()) << "input of " << c.in.size();
        for (size_t i = 0; i < got.size(); i++)
            EXPECT_EQ(0, std::memcmp(&got[i], &c.out[i], sizeof(double))) << "input of " << c.in.size() << ", entry " << i;
    }
}

// The coefficient classes: 1e-8 counts as positive, -1e-8 as negative, 0.99e-8 and -0.0
// as zero, NaN as none. With only one sign present the result is the zero rows as given.
TEST(Poly2Shadow, CoefficientClassesOfOneStep)
{
    struct Case { double c1, c5; };
    for (Case c : {Case{1e-8, 2}, Case{-1e-8, -2}}) {
        std::vector<double> A_out, b_out;
        int32_t rows = -1, cols = -1;
        th::in_call([&] {
            tqxArray_real_T *A = nullptr, *b = nullptr, *Ao = nullptr, *bo = nullptr;
            tqrtHeapReferenceStackEnterFcnKv1(root_tls);
            th::record(&A, 2, 5, 2, {c.c1, 0.99e-8, -0.0, kNaN, c.c5, 3, 4, 5, 6, 7});
            th::record(&b, 1, 5, 1, {10, 11, 12, 13, 14});
            TQX_INIT(&Ao, 2);
            TQX_INIT(&bo, 1);
            one_projection(A, b, 1, 2, Ao, bo);
            rows = Ao->size[0];
            cols = Ao->size[1];
            A_out.assign(Ao->data, Ao->data + rows * cols);
            b_out.assign(bo->data, bo->data + bo->size[0]);
            TQX_FREE(&bo);
            TQX_FREE(&Ao);
            TQX_FREE(&b);
            TQX_FREE(&A);
            tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
        });
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(cols, 1);
        EXPECT_EQ(A_out, (std::vector<double>{4, 5}));
        EXPECT_EQ(b_out, (std::vector<double>{11, 12}));
    }
}

} // namespace
