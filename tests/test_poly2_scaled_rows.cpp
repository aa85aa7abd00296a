// The emptiness decisions of regionvoid, regionprune (both roads), regionshadow, and the
// points and answers of regionseed and regionsolid, on polyhedra whose rows carry
// different units (row norms 1e-3 to 1e3) and near-copies of a facet: the answers must
// not depend on how the rows are scaled.
#include "harness.hpp"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using th::col;
using th::flag;
using th::mat;
using th::mat_rows;
using th::num;
using th::Value;

namespace {

// A set in the plane holding a disc of radius 0.071 (normalised rows), rows 0.044 to 40
// in norm, three of them near-copies of one facet.
const std::vector<std::vector<double>> kPlaneA = {
    {-0.27876061952630543, -0.33812392312132783}, {3.7295613200287443, 5.340046906844714},
    {0.025156516956750967, 0.036019512493455724}, {-0.08705987796433086, 0.0665834553837159},
    {22.89964639239755, 32.78808830112432},       {-0.3291387251756241, 0.09901971135937752},
    {0.08749064615331414, -0.2550388366807364}};
const std::vector<double> kPlaneB = {-0.4382182907935625, 6.513512060052718, 0.04393467452549879,
                                     0.10960282333042097, 39.99504390399234, 0.3437109303585346,
                                     0.2696283022603298};

// Nine rows, five near-copies of one facet; rows 3 to 9 with row 3 reversed are the set
// above. Rows 3, 5, 6, 8 and 9 are its facets (row 3 cuts 0.154 deep).
const std::vector<std::vector<double>> kPruneA = {
    {15.426468198332426, 22.087869515283508},     {2.1811058876124365, 3.122943088801612},
    {0.27876061952630543, 0.33812392312132783},   {3.7295613200287443, 5.340046906844714},
    {0.025156516956750967, 0.036019512493455724}, {-0.08705987796433086, 0.0665834553837159},
    {22.89964639239755, 32.78808830112432},       {-0.3291387251756241, 0.09901971135937752},
    {0.08749064615331414, -0.2550388366807364}};
const std::vector<double> kPruneB = {26.942697412958793, 3.810615839071166, 0.4382182907931243,
                                     6.513512060052718,  0.04393467452549879, 0.10960282333042097,
                                     39.99504390399234,  0.3437109303585346, 0.2696283022603298};

// A set in 3-D holding a ball of radius 10.
const std::vector<std::vector<double>> kSpaceA = {
    {-0.017445796243523857, 0.01960156561853299, 0.016468791602585728},
    {0.3152444676214621, -2.7117716915229595, -1.4961856799711781},
    {3.3482772210311658, 0.8739526297993375, 0.6153159615445548},
    {-0.0277268025762067, 0.01941364347107548, 0.03014506552547727},
    {-0.007888193460262307, -0.02152698678310506, 0.01124982877978273},
    {-0.013776592837532296, -0.0063058647977619845, 0.014522219703617407},
    {20.964343642005783, 11.776341847699298, 18.283415350121654},
    {-43.2836938503349, 48.63224087778634, 40.85970762589297}};
const std::vector<double> kSpaceB = {0.030980611325756694, 3.113142523281266, 3.5147357340973535,
                                     0.04532538041161146,  0.02553807752359078, 0.020986979443906012,
                                     30.20710526546769,    76.87427248922512};

// The largest violation of A x <= b in normalised units (positive: outside).
double worst_violation(const std::vector<std::vector<double>> &A, const std::vector<double> &b,
                       const std::vector<double> &x)
{
    double worst = -INFINITY;
    for (size_t k = 0; k < A.size(); k++) {
        double ax = 0, nn = 0;
        for (size_t j = 0; j < x.size(); j++) {
            ax += A[k][j] * x[j];
            nn += A[k][j] * A[k][j];
        }
        worst = std::max(worst, (ax - b[k]) / std::sqrt(nn));
    }
    return worst;
}

TEST(Poly2ScaledRows, RegionvoidFindsTheReproducedSetsNonEmpty)
{
    for (double zerotol : {1e-9, 1e-6, 1e-12}) {
        auto out = th::call("regionvoid", 1, {mat_rows(kPlaneA), col(kPlaneB), num(zerotol), num(1000)});
        ASSERT_EQ(1u, out.size());
        EXPECT_FALSE(flag(out[0])) << "plane, zerotol " << zerotol;
    }
    auto out = th::call("regionvoid", 1, {mat_rows(kSpaceA), col(kSpaceB), num(1e-6), num(1000)});
    ASSERT_EQ(1u, out.size());
    EXPECT_FALSE(flag(out[0])) << "space";
}

// Both roads keep the five facets, and hand the kept rows back unchanged.
TEST(Poly2ScaledRows, RegionpruneKeepsTheNearCopiedFacetOnBothRoads)
{
    for (double method : {1.0, 2.0}) {
        auto out = th::call("regionprune", 3,
                            {mat_rows(kPruneA), col(kPruneB), num(1e-12), num(1e-9), num(1000), num(method)});
        ASSERT_EQ(3u, out.size());
        EXPECT_EQ(th::vec(out[2]), (std::vector<double>{3, 5, 6, 8, 9})) << "method " << method;
        std::vector<std::vector<double>> kept;
        for (double k : th::vec(out[2])) kept.push_back(kPruneA[static_cast<size_t>(k) - 1]);
        if (kept.empty()) continue;
        th::expect_same_bits(th::vec(out[0]), th::vec(mat_rows(kept)), "A_reduced");
    }
}

TEST(Poly2ScaledRows, RegionshadowProjectsTheReproducedSet)
{
    auto out = th::call("regionshadow", 3, {mat_rows(kSpaceA), col(kSpaceB), col({3})});
    ASSERT_EQ(3u, out.size());
    EXPECT_EQ(0.0, th::vec(out[2])[0]);
    EXPECT_EQ(2, out[0].cols());
    for (double v : th::vec(out[0])) EXPECT_TRUE(std::isfinite(v));
    for (double v : th::vec(out[1])) EXPECT_TRUE(std::isfinite(v));
}

// The point lies in the set up to rounding, not 1.3e-6 outside the near-copied facet.
TEST(Poly2ScaledRows, RegionseedPointLiesInTheReproducedSet)
{
    auto out = th::call("regionseed", 1, {mat_rows(kPlaneA), col(kPlaneB), num(1e-9), num(1000)});
    ASSERT_EQ(1u, out.size());
    EXPECT_LE(worst_violation(kPlaneA, kPlaneB, th::vec(out[0])), 1e-14);
}

// Seeded polyhedra known by construction. Base rows are unit normals u_i with offsets
// o_i >= 0.05 around a centre c, so the ball of radius min o_i about c lies inside; a
// few near-copies of one facet follow (direction turned by about 1e-3 or 1e-1, offset a
// little larger). An empty set adds a base facet reversed and pushed past its own by a
// gap of 1e-3 to 0.5. Then every row is multiplied by 10^U(-3, 3), and the rows are
// shuffled.
struct Built {
    std::vector<std::vector<double>> A;
    std::vector<double> b;
    std::vector<double> depth; // a lower bound on how deep each row cuts (normalised)
    std::vector<double> centre;
    double radius;
    bool empty;
};

Built build(std::mt19937 &gen, bool empty)
{
    std::normal_distribution<double> nd;
    std::uniform_real_distribution<double> ud(0, 1);
    const int n = ud(gen) < 0.5 ? 2 : 3;
    const int m = n + 2 + static_cast<int>(ud(gen) * 5);
    std::vector<std::vector<double>> U;
    std::vector<double> o;
    auto unit = [&](std::vector<double> v) {
        double s = 0;
        for (double x : v) s += x * x;
        for (double &x : v) x /= std::sqrt(s);
        return v;
    };
    for (int i = 0; i < m; i++) {
        std::vector<double> v(n);
        for (double &x : v) x = nd(gen);
        U.push_back(unit(v));
        o.push_back(0.05 + 1.45 * ud(gen));
    }
    const int f = static_cast<int>(ud(gen) * m);
    for (int c = 0, copies = 1 + static_cast<int>(ud(gen) * 3); c < copies; c++) {
        const double turn = ud(gen) < 0.5 ? 1e-3 : 1e-1;
        std::vector<double> v = U[f];
        for (double &x : v) x += turn * nd(gen);
        U.push_back(unit(v));
        o.push_back(o[f] + 0.01 * std::fabs(nd(gen)));
    }
    Built B;
    B.empty = empty;
    B.radius = *std::min_element(o.begin(), o.end());
    // Row i is a facet at least this deep: the point c + (o_i + t) u_i meets every other
    // row j with u_j . u_i > 0 while t <= o_j / (u_j . u_i) - o_i.
    std::vector<double> depth(U.size(), INFINITY);
    for (size_t i = 0; i < U.size(); i++) {
        for (size_t j = 0; j < U.size(); j++) {
            double cs = 0;
            for (int k = 0; k < n; k++) cs += U[i][k] * U[j][k];
            if (j != i && cs > 0) depth[i] = std::min(depth[i], o[j] / cs - o[i]);
        }
    }
    if (empty) {
        const int g = static_cast<int>(ud(gen) * m);
        std::vector<double> v = U[g];
        for (double &x : v) x = -x;
        U.push_back(v);
        o.push_back(-o[g] - (1e-3 + 0.5 * ud(gen)));
        depth.push_back(0);
    }
    for (int k = 0; k < n; k++) B.centre.push_back(4 * ud(gen) - 2);
    std::vector<size_t> order(U.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = i;
    std::shuffle(order.begin(), order.end(), gen);
    for (size_t i : order) {
        const double scale = std::pow(10.0, 6 * ud(gen) - 3);
        std::vector<double> row(n);
        double uc = 0;
        for (int k = 0; k < n; k++) {
            row[k] = scale * U[i][k];
            uc += U[i][k] * B.centre[k];
        }
        B.A.push_back(row);
        B.b.push_back(scale * (uc + o[i]));
        B.depth.push_back(depth[i]);
    }
    return B;
}

TEST(Poly2ScaledRows, SeededSetsGetTheAnswersTheirConstructionGives)
{
    std::mt19937 gen(20261231);
    for (int trial = 0; trial < 90; trial++) {
        const bool empty = trial % 3 == 2;
        Built B = build(gen, empty);
        const Value A = mat_rows(B.A), b = col(B.b);
        const std::string what = "trial " + std::to_string(trial) + (empty ? " (empty)" : "");

        auto v = th::call("regionvoid", 1, {A, b, num(1e-9), num(1000)});
        ASSERT_EQ(1u, v.size());
        EXPECT_EQ(empty, flag(v[0])) << what;
        if (empty) continue;

        // Every facet that cuts 1e-3 or more stays, on either road.
        for (double method : {1.0, 2.0}) {
            auto p = th::call("regionprune", 3, {A, b, num(1e-4), num(1e-9), num(1000), num(method)});
            ASSERT_EQ(3u, p.size());
            std::vector<double> kept = th::vec(p[2]);
            for (size_t i = 0; i < B.depth.size(); i++) {
                if (B.depth[i] >= 1e-3) {
                    EXPECT_NE(kept.end(), std::find(kept.begin(), kept.end(), double(i + 1)))
                        << what << ", method " << method << ": row " << i + 1 << " cuts " << B.depth[i];
                }
            }
        }

        // A non-empty set is never projected as empty.
        auto s = th::call("regionshadow", 3, {A, b, col({1})});
        ASSERT_EQ(3u, s.size());
        EXPECT_EQ(0.0, th::vec(s[2])[0]) << what;

        // The point lies in the set up to rounding, and a ball of half the built radius
        // fits.
        auto x = th::call("regionseed", 1, {A, b, num(1e-9), num(1000)});
        ASSERT_EQ(1u, x.size());
        EXPECT_LE(worst_violation(B.A, B.b, th::vec(x[0])), 1e-9) << what;
        auto f = th::call("regionsolid", 2,
                          {A, b, num(B.radius / 2), mat(0, 1, {}), num(1e-9), num(1000), num(50)});
        ASSERT_EQ(2u, f.size());
        EXPECT_TRUE(flag(f[0])) << what;
    }
}

} // namespace
