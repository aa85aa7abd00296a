// regionprune through the host: the worked one-dimensional systems on both roads, the
// exact kept right sides, a redundant 2-D system, protection of A and b, size errors.
#include "harness.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using tessel::Value;

namespace {

using th::kNaN;


struct Pruned {
    Value A, b, kept;
};

Pruned prune(const Value &A, const Value &b, double removetol, double zerotol, double maxiter,
             double method)
{
    std::vector<Value> r =
        th::call("regionprune", 3, {A, b, th::num(removetol), th::num(zerotol), th::num(maxiter), th::num(method)});
    if (r.size() != 3) return {};
    return {r[0], r[1], r[2]};
}

// One-dimensional rows a_i x <= b_i; zerotol 1e-9 and maxiter 100 throughout.
TEST(Poly2Prune, WorkedSystemsOnBothRoads)
{
    struct Case {
        const char *what;
        std::vector<double> a, b;
        double removetol;
        double method;
        std::vector<double> kept, b_reduced;
    };
    const Case cases[] = {
        {"x<=2, x<=1, road 1", {1, 1}, {2, 1}, 0.01, 1, {2}, {1}},
        {"x<=2, x<=1, road 2", {1, 1}, {2, 1}, 0.01, 0, {2}, {1}},
        {"x<=1 twice, road 1", {1, 1}, {1, 1}, 0.01, 1, {2}, {1}},
        {"x<=1 twice, road 2", {1, 1}, {1, 1}, 0.01, 0, {2}, {1}},
        {"x<=1 twice, no margin, road 1", {1, 1}, {1, 1}, 0, 1, {1, 2}, {1, 1}},
        {"x<=1 twice, no margin, road 2", {1, 1}, {1, 1}, 0, 0, {1, 2}, {1, 1}},
        {"0x<=0, x<=1, road 1", {0, 1}, {0, 1}, 0.01, 1, {2}, {1}},
        {"0x<=0, x<=1, road 2", {0, 1}, {0, 1}, 0.01, 0, {2}, {1}},
        {"0x<=-1, x<=1, road 1", {0, 1}, {-1, 1}, 0.01, 1, {1}, {-1}},
        // The near-zero test holds at both bounds: a norm of zerotol, a right side of -zerotol.
        {"1e-9x<=0, x<=1, road 1", {1e-9, 1}, {0, 1}, 0.01, 1, {2}, {1}},
        {"0x<=-1e-9, x<=1, road 1", {0, 1}, {-1e-9, 1}, 0.01, 1, {2}, {1}},
        {"0x<=-1, x<=1, road 2", {0, 1}, {-1, 1}, 0.01, 0, {2}, {1}},
        {"x<=0.1, -x<=0, road 1", {1, -1}, {0.1, 0}, 0.3, 1, {1, 2}, {0.10000000000000003, 0}},
        {"x<=0.1, -x<=0, road 2", {1, -1}, {0.1, 0}, 0.3, 0, {1, 2}, {0.10000000000000003, 0}},
        // Only method 1.0 takes road 1; the system above tells the roads apart.
        {"method 2", {0, 1}, {-1, 1}, 0.01, 2, {2}, {1}},
        {"method NaN", {0, 1}, {-1, 1}, 0.01, kNaN, {2}, {1}},
        {"method 1+eps", {0, 1}, {-1, 1}, 0.01, 1.0000000000000002, {2}, {1}},
        // The settings built into regionshadow: removetol 1e-4, zerotol 1e-6, maxiter 1000.
        {"x<=1 twice, shadow settings", {1, 1}, {1, 1}, 1e-4, 0, {2}, {1}},
        {"0.001x<=1 twice, shadow settings", {0.001, 0.001}, {1, 1}, 1e-4, 0, {1, 2}, {1, 1}},
    };
    for (const Case &c : cases) {
        const bool shadow = c.removetol == 1e-4;
        Pruned p = prune(th::col(c.a), th::col(c.b), c.removetol, shadow ? 1e-6 : 1e-9, shadow ? 1000 : 100, c.method);
        ASSERT_TRUE(p.A) << c.what;
        EXPECT_EQ(th::vec(p.kept), c.kept) << c.what;
        th::expect_same_bits(th::vec(p.b), c.b_reduced, c.what);
        std::vector<double> a_kept;
        for (double k : c.kept) a_kept.push_back(c.a[static_cast<size_t>(k) - 1]);
        EXPECT_EQ(p.A.rows(), static_cast<int64_t>(c.kept.size())) << c.what;
        EXPECT_EQ(p.A.cols(), 1) << c.what;
        th::expect_same_bits(th::vec(p.A), a_kept, c.what);
    }
}

// No row is tested when there are fewer than two: not even the near-zero test.
TEST(Poly2Prune, FewerThanTwoRowsComeBackAsGiven)
{
    for (double method : {1.0, 0.0}) {
        Pruned p = prune(th::mat(0, 2, {}), th::col({}), 0.01, 1e-9, 100, method);
        EXPECT_EQ(p.A.rows(), 0);
        EXPECT_EQ(p.A.cols(), 2);
        EXPECT_TRUE(p.b.is_empty());
        EXPECT_TRUE(p.kept.is_empty());
        for (auto row : std::vector<std::vector<double>>{{0, 0}, {kNaN, 1}}) {
            p = prune(th::mat(1, 2, row), th::col({5}), 0.01, 1e-9, 100, method);
            th::expect_same_bits(th::vec(p.A), row, "one row");
            EXPECT_EQ(th::vec(p.b), std::vector<double>{5});
            EXPECT_EQ(th::vec(p.kept), std::vector<double>{1});
        }
    }
}

// The square |x| <= 1, |y| <= 1 written with redundant rows in between: both roads keep
// exactly the four sides, in their input order, and the caller's arrays never change.
TEST(Poly2Prune, RedundantRowsOfASquare)
{
    const Value A = th::mat_rows({{1, 1}, {1, 0}, {0, 1}, {2, 0}, {-1, 0}, {1, -1}, {0, -1}, {0, 0}, {-1, -1}});
    const Value b = th::col({3, 1, 1, 5, 1, 2, 1, 0, 2});
    const std::vector<double> A_before = th::vec(A), b_before = th::vec(b);
    for (double method : {1.0, 0.0}) {
        Pruned p = prune(A, b, 0.01, 1e-9, 100, method);
        EXPECT_EQ(th::vec(p.kept), (std::vector<double>{2, 3, 5, 7})) << "method " << method;
        EXPECT_EQ(th::vec(p.A), (std::vector<double>{1, 0, -1, 0, 0, 1, 0, -1}));
        std::vector<double> br = th::vec(p.b);
        ASSERT_EQ(br.size(), 4u);
        for (double v : br) EXPECT_NEAR(v, 1.0, 1e-15);
        EXPECT_EQ(th::vec(A), A_before);
        EXPECT_EQ(th::vec(b), b_before);
    }
}

// maxiter reaches the solves of both roads: x <= 2, x <= 1, -x <= 1 keeps its last two
// rows. A solve stopped at its limit decides nothing and the row stays, on either road:
// with no solve step allowed, road 1's emptiness tests used to find "empty" for rows 1
// and 2 (b lies off the range of A) and drop the facet x <= 1. A redundant row kept
// (x <= 2 at maxiter 1) is harmless.
TEST(Poly2Prune, ASolveStoppedAtItsLimitKeepsTheRow)
{
    const Value A = th::col({1, 1, -1});
    const Value b = th::col({2, 1, 1});
    struct Case { double maxiter, method; std::vector<double> kept; };
    const Case cases[] = {
        {100, 1, {2, 3}}, {100, 0, {2, 3}},
        {1, 1, {1, 2, 3}}, {1, 0, {1, 2, 3}},
        {0, 1, {1, 2, 3}}, {0, 0, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(th::vec(prune(A, b, 0.01, 1e-9, c.maxiter, c.method).kept), c.kept)
            << "maxiter " << c.maxiter << ", method " << c.method;
    }
}

// The facet x <= 1 ahead of many copies of x <= 1 + 1.5e-4, which it makes redundant
// (it cuts 1.5 times the margin off them). Testing it, the shifted point x = 1 + 1e-4
// meets the copies; but from all-zero slacks every copy's gradient entry is a share of
// 5e-5 / (count + 1), above -1e-6 for 60 copies, so a solve that stops at -zerotol per
// entry ends at once with a residual of about 5e-5 and drops the facet, leaving
// x <= 1.00015. The shifted-hyperplane test must keep x <= 1 and drop every copy.
TEST(Poly2Prune, AFacetAheadOfManyNearCopiesStays)
{
    std::vector<double> a(61, 1.0), rhs(61, 1.00015);
    rhs[0] = 1.0;
    Pruned p = prune(th::col(a), th::col(rhs), 1e-4, 1e-6, 1000, 0);
    EXPECT_EQ(th::vec(p.kept), std::vector<double>{1});
    EXPECT_EQ(th::vec(p.b), std::vector<double>{1.0});
}

// A NaN zerotol decides the other way on each road: it passes the near-zero test, then
// road 1 finds nothing empty and keeps every row, while road 2 drops every row.
TEST(Poly2Prune, NaNZerotolGoesOppositeWays)
{
    const Value A = th::col({1, 1, 2});
    const Value b = th::col({1, 2, 3});
    EXPECT_EQ(th::vec(prune(A, b, 0.01, kNaN, 100, 1).kept), (std::vector<double>{1, 2, 3}));
    Pruned p = prune(A, b, 0.01, kNaN, 100, 0);
    EXPECT_TRUE(p.kept.is_empty());
    EXPECT_EQ(p.A.rows(), 0);
    EXPECT_EQ(p.A.cols(), 1);
}

// A row holding NaN or Inf makes every test that sees it NaN: such a test decides
// nothing, so the rows tested while it is kept stay, and so does the row itself, on
// both roads and without a hang. Road 2 used to drop them all, the facet x <= 1 of the
// square below among them.
TEST(Poly2Prune, RowsWhoseTestsAreNaNStay)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { const char *what; Value A, b; std::vector<double> kept; };
    const Case cases[] = {
        {"NaN and Inf entries", th::mat_rows({{1, kNaN}, {0, 1}, {inf, 1}, {1, 1}}), th::col({1, 2, 3, inf}), {1, 2, 3, 4}},
        {"square, NaN row third", th::mat_rows({{1, 0}, {2, 0}, {kNaN, 1}, {0, 1}, {-1, 0}, {0, -1}}),
         th::col({1, 5, 1, 1, 1, 1}), {1, 2, 3, 4, 5, 6}},
        {"x <= 1, Inf x <= 1", th::col({1, inf}), th::col({1, 1}), {1, 2}},
    };
    for (const Case &c : cases) {
        for (double method : {1.0, 0.0}) {
            Pruned p = prune(c.A, c.b, 1e-4, 1e-9, 100, method);
            EXPECT_EQ(th::vec(p.kept), c.kept) << c.what << ", method " << method;
            EXPECT_EQ(p.A.rows(), static_cast<int64_t>(c.kept.size())) << c.what << ", method " << method;
        }
    }
}

TEST(Poly2Prune, RowCountOfBMustMatchA)
{
    tessel::Error e = th::call_error("regionprune", 3,
                                     {th::mat_rows({{1, 0}, {0, 1}}), th::col({1, 2, 3}), th::num(0.01),
                                      th::num(1e-9), th::num(100), th::num(0)});
    EXPECT_EQ(e.id(), "RHC:computation:SizeMismatch");
    EXPECT_NE(std::string(e.what()).find("\"b\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("\"A\""), std::string::npos) << e.what();
    e = th::call_error("regionprune", 1, {th::mat(3, 1, {1, 1, 1}), th::col({1}), th::num(0.01),
                                          th::num(1e-9), th::num(100), th::num(1)});
    EXPECT_EQ(e.id(), "RHC:computation:SizeMismatch");
}

TEST(Poly2Prune, CleanUnwinding)
{
    const Value A = th::mat_rows({{1, 0}, {0, 1}, {1, 1}, {-1, 0}, {0, -1}});
    const Value b = th::col({1, 1, 3, 0, 0});
    th::expect_clean_unwinding("regionprune", 3, {A, b, th::num(0.01), th::num(1e-9), th::num(100), th::num(0)});
    th::expect_clean_unwinding("regionprune", 3, {A, b, th::num(0.01), th::num(1e-9), th::num(100), th::num(1)});
}

} // namespace
