// Polytopes whose answers are known by construction: seeded random boxes and simplices,
// rotated and shifted, with scaled and redundant rows, empty and not; and the interior
// point against its defining sequence of solver steps.
#include "harness.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

#include "eye.h"
#include "mtimes.h"
#include "pinv.h"
#include "posfit.h"
#include "regionseed.h"

using th::num;
using th::Value;

namespace {

// Holds the system A x <= b in the original coordinates, together with the answers known from its
// construction. center is the origin of the rotated frame: the middle of a box, but the vertex y =
// 0 of a simplex.
struct Polytope {
    int m = 0, n = 0;
    std::vector<double> A; // column-major m-by-n
    std::vector<double> b;
    std::vector<double> center;
    double inradius = 0; // meaningful when not empty
    bool empty = false;
};

// Builds rows a_k x <= b_k from rows given in the rotated frame y = Q^T (x - c):
// g^T y <= h becomes (Q g)^T x <= h + (Q g)^T c, then scaled by a random positive factor
// (which moves no face).
class Builder {
public:
    Builder(int n, std::mt19937 &rng) : n_(n), rng_(rng), Q_(static_cast<size_t>(n * n)), c_(static_cast<size_t>(n))
    {
        std::normal_distribution<double> g(0, 1);
        std::uniform_real_distribution<double> u(-5, 5);
        // Independent normal entries favour no direction, so orthonormalising them gives a frame
        // with a random orientation.
        for (double &v : Q_) v = g(rng_);
        // Gram-Schmidt: the columns of Q become orthonormal.
        for (int j = 0; j < n; j++) {
            // Each d is taken from column j as already reduced by the earlier k, not from the
            // original column. This keeps rounding errors in the orthogonality small.
            for (int k = 0; k < j; k++) {
                double d = 0;
                for (int i = 0; i < n; i++) d += q(i, k) * q(i, j);
                for (int i = 0; i < n; i++) q(i, j) -= d * q(i, k);
            }
            double nr = 0;
            for (int i = 0; i < n; i++) nr += q(i, j) * q(i, j);
            nr = std::sqrt(nr);
            for (int i = 0; i < n; i++) q(i, j) /= nr;
        }
        for (double &v : c_) v = u(rng_);
    }
    // Takes one row in the rotated frame; g needs n_ entries and may have any length. Example with
    // n = 1, Q = 1, c = 2: g = -1, h = 0.5 means y >= -0.5. Here a = -1 and ac = -2, so the stored
    // row is -x <= -1.5, that is x >= 1.5, times scale.
    void row(const std::vector<double> &g, double h)
    {
        std::uniform_real_distribution<double> s(0.2, 5);
        double scale = s(rng_);
        std::vector<double> a(static_cast<size_t>(n_), 0.0);
        for (int i = 0; i < n_; i++)
            for (int k = 0; k < n_; k++) a[static_cast<size_t>(i)] += q(i, k) * g[static_cast<size_t>(k)];
        // ac must come from the unscaled a, because the right side is multiplied by scale as a
        // whole below.
        double ac = 0;
        for (int i = 0; i < n_; i++) ac += a[static_cast<size_t>(i)] * c_[static_cast<size_t>(i)];
        for (double &v : a) v *= scale;
        rows_.push_back(a);
        rhs_.push_back((h + ac) * scale);
    }
    // inradius and empty are passed through unchecked, so the caller must derive them from the
    // rows it added.
    Polytope finish(double inradius, bool empty)
    {
        // Shuffle the rows so that no structure is in their order.
        std::vector<size_t> p(rows_.size());
        std::iota(p.begin(), p.end(), 0);
        std::shuffle(p.begin(), p.end(), rng_);
        Polytope P;
        P.m = static_cast<int>(rows_.size());
        P.n = n_;
        P.A.resize(static_cast<size_t>(P.m * P.n));
        for (int k = 0; k < P.m; k++) {
            // The same p[k] picks the row here and its right side below; two different orders
            // would pair faces with the wrong offsets.
            for (int j = 0; j < n_; j++) P.A[static_cast<size_t>(k + j * P.m)] = rows_[p[static_cast<size_t>(k)]][static_cast<size_t>(j)];
            P.b.push_back(rhs_[p[static_cast<size_t>(k)]]);
        }
        P.center = c_;
        P.inradius = inradius;
        P.empty = empty;
        return P;
    }
    std::mt19937 &rng() { return rng_; }

private:
    double &q(int i, int j) { return Q_[static_cast<size_t>(i + j * n_)]; }
    int n_;
    // A reference, so every draw advances the caller's generator: adding or reordering draws
    // changes all polytopes built after it.
    std::mt19937 &rng_;
    std::vector<double> Q_, c_;
    std::vector<std::vector<double>> rows_;
    std::vector<double> rhs_;
};

// A box of half-widths h around the centre with `extra` redundant rows; empty when one
// pair of faces is crossed by a gap.
Polytope box(int n, int extra, bool empty, std::mt19937 &rng)
{
    Builder B(n, rng);
    std::uniform_real_distribution<double> hw(0.5, 3), gap(0.1, 1), margin(0.5, 2);
    std::normal_distribution<double> g(0, 1);
    std::vector<double> h(static_cast<size_t>(n));
    for (double &v : h) v = hw(rng);
    // -1 matches no axis, so a box that is not empty keeps all its faces.
    int crossed = empty ? static_cast<int>(rng() % static_cast<unsigned>(n)) : -1;
    for (int i = 0; i < n; i++) {
        std::vector<double> e(static_cast<size_t>(n), 0.0);
        e[static_cast<size_t>(i)] = 1;
        // One draw serves both faces of the axis. With a gap of 0.4 the rows say y_i <= -0.4 and
        // y_i >= 0.4, which no point meets.
        double hi = i == crossed ? -gap(rng) : h[static_cast<size_t>(i)];
        B.row(e, hi);
        e[static_cast<size_t>(i)] = -1;
        B.row(e, hi);
    }
    for (int k = 0; k < extra; k++) {
        // A direction u and the box's support in it, plus a margin: never a face.
        std::vector<double> u(static_cast<size_t>(n));
        double nr = 0;
        for (double &v : u) { v = g(rng); nr += v * v; }
        // The support is the largest u^T y over the box, the sum of |u_i| h_i. For h = (1, 2) and
        // u = (0.6, 0.8) it is 2.2. As u has unit length, the margin is the true distance from the
        // box to the plane.
        double support = 0;
        for (int i = 0; i < n; i++) {
            u[static_cast<size_t>(i)] /= std::sqrt(nr);
            support += std::fabs(u[static_cast<size_t>(i)]) * h[static_cast<size_t>(i)];
        }
        B.row(u, support + margin(rng));
    }
    // The narrowest axis limits the largest ball; the extra rows lie outside the box and cannot
    // shrink it.
    return B.finish(*std::min_element(h.begin(), h.end()), empty);
}

// The simplex y >= 0, sum(y) <= s, of inradius s / (n + sqrt(n)); empty when s < 0.
Polytope simplex(int n, bool empty, std::mt19937 &rng)
{
    Builder B(n, rng);
    std::uniform_real_distribution<double> size(1, 5), gap(0.1, 1);
    double s = empty ? -gap(rng) : size(rng);
    for (int i = 0; i < n; i++) {
        std::vector<double> e(static_cast<size_t>(n), 0.0);
        e[static_cast<size_t>(i)] = -1;
        B.row(e, 0);
    }
    // The normal of ones has length sqrt(n), so the ball at (r, ..., r) touches this face when (s
    // - n r) / sqrt(n) = r. For n = 4 and s = 3 that gives r = 0.5.
    B.row(std::vector<double>(static_cast<size_t>(n), 1.0), s);
    return B.finish(s / (n + std::sqrt(static_cast<double>(n))), empty);
}

// The fixed seed makes every call return the same 40 polytopes, so the tests below judge the same
// set.
std::vector<Polytope> family()
{
    std::vector<Polytope> all;
    std::mt19937 rng(20240611);
    for (int n = 2; n <= 6; n++) {
        for (int rep = 0; rep < 4; rep++) {
            bool empty = rep % 2 == 1;
            // Integer division: for n = 3 the four repetitions get 0, 1, 3 and 4 redundant rows.
            // Odd repetitions are the empty ones.
            all.push_back(box(n, rep * n / 2, empty, rng));
            all.push_back(simplex(n, empty, rng));
        }
    }
    return all;
}

Value A_of(const Polytope &P) { return th::mat(P.m, P.n, P.A); }
Value b_of(const Polytope &P) { return th::col(P.b); }

} // namespace

TEST(Poly1Geometry, RegionvoidKnowsWhichAreEmpty)
{
    for (const Polytope &P : family()) {
        auto out = th::call("regionvoid", 1, {A_of(P), b_of(P), num(1e-9), num(1000)});
        EXPECT_EQ(P.empty, out[0].logicals()[0]) << "m " << P.m << " n " << P.n;
    }
}

TEST(Poly1Geometry, RegionseedFindsAPointInside)
{
    for (const Polytope &P : family()) {
        if (P.empty) continue;
        auto out = th::call("regionseed", 1, {A_of(P), b_of(P), num(1e-9), num(1000)});
        std::vector<double> x = th::vec(out[0]);
        ASSERT_EQ(static_cast<size_t>(P.n), x.size());
        // The allowance grows with the largest |b| but never falls below 1e-10: a largest entry of
        // 40 allows 4e-9. Points on a face pass.
        double scale = 1;
        for (double v : P.b) scale = std::max(scale, std::fabs(v));
        for (int k = 0; k < P.m; k++) {
            double ax = 0;
            for (int j = 0; j < P.n; j++) ax += P.A[static_cast<size_t>(k + j * P.m)] * x[static_cast<size_t>(j)];
            EXPECT_LE(ax, P.b[static_cast<size_t>(k)] + 1e-10 * scale) << "row " << k << " m " << P.m << " n " << P.n;
        }
    }
}

TEST(Poly1Geometry, RegionsolidAgreesWithTheInradius)
{
    for (const Polytope &P : family()) {
        // For a simplex the second start is a vertex, where n faces meet, so the search has to
        // move off the boundary.
        std::vector<std::pair<const char *, Value>> starts = {{"no start point", th::col({})},
                                                               {"the centre", th::col(P.center)}};
        for (const auto &st : starts) {
            SCOPED_TRACE(testing::Message() << st.first << ", m " << P.m << " n " << P.n
                                            << (P.empty ? " empty" : "") << " inradius " << P.inradius);
            auto call = [&](double radius) {
                auto out = th::call("regionsolid", 2,
                                    {A_of(P), b_of(P), num(radius), st.second, num(1e-9), num(1000), num(100)});
                EXPECT_EQ(P.n, out[1].rows());
                return out[0].logicals()[0];
            };
            if (P.empty) {
                EXPECT_FALSE(call(0.01));
            } else {
                // Half and one and a half times the inradius stay well away from the limit, so
                // tolerances do not decide the answer. For an inradius of 0.5 the radii are 0.25
                // and 0.75.
                EXPECT_TRUE(call(0.5 * P.inradius));
                EXPECT_FALSE(call(1.5 * P.inradius));
            }
        }
    }
}

// The interior point equals, bit for bit, the sequence pinv(A), A P, (A P) I, (A P) b,
// NNLS of (I - A P I, b - A P b), x = (-P)(I y - b).
TEST(Poly1Geometry, RegionseedFollowsTheProjectedSlackSteps)
{
    std::mt19937 rng(7);
    std::vector<Polytope> ps = {box(3, 2, false, rng), box(4, 0, true, rng), simplex(5, false, rng)};
    for (const Polytope &P : ps) {
        // The steps must agree for a solve cut short as well as for one with ample iterations.
        for (double maxiter : {0.0, 3.0, 1000.0}) {
            th::in_call([&] {
                tqxArray_real_T *A = nullptr, *b = nullptr, *I = nullptr, *Pm = nullptr, *AP = nullptr,
                                *API = nullptr, *APb = nullptr, *M = nullptr, *d = nullptr, *y = nullptr,
                                *w = nullptr, *Iy = nullptr, *r = nullptr, *x = nullptr, *seed = nullptr;
                tqrtHeapReferenceStackEnterFcnKv1(root_tls);
                th::record(&A, 2, P.m, P.n, P.A);
                th::record(&b, 1, P.m, 1, P.b);
                for (tqxArray_real_T **pp : {&I, &Pm, &AP, &API, &M}) tqxInit_real_T(pp, 2, true);
                for (tqxArray_real_T **pp : {&APb, &d, &y, &w, &Iy, &r, &x, &seed}) tqxInit_real_T(pp, 1, true);
                double iter;
                eye(P.m, I);
                pinv(A, Pm);
                mtimes(A, Pm, AP);
                mtimes(AP, I, API);
                // The grouping matters: (A P) b and A (P b) can differ in their last bits, and the
                // comparison is exact.
                mtimes(AP, b, APb);
                tqx_resize(M, P.m, P.m);
                for (int i = 0; i < P.m * P.m; i++) M->data[i] = I->data[i] - API->data[i];
                tqx_resize(d, P.m, 1);
                for (int i = 0; i < P.m; i++) d->data[i] = b->data[i] - APb->data[i];
                // posfit takes the iteration limit before the tolerance, regionseed the tolerance
                // first. Both are doubles, so a swap would compile.
                posfit(M, d, maxiter, 1e-9, y, w, &iter);
                mtimes(I, y, Iy);
                for (int i = 0; i < Pm->size[0] * Pm->size[1]; i++) Pm->data[i] = -Pm->data[i];
                tqx_resize(r, P.m, 1);
                for (int i = 0; i < P.m; i++) r->data[i] = Iy->data[i] - b->data[i];
                mtimes(Pm, r, x);
                regionseed(A, b, 1e-9, maxiter, seed);
                // Both lengths are checked first because memcmp reads n doubles from each record.
                ASSERT_EQ(P.n, seed->size[0]);
                ASSERT_EQ(P.n, x->size[0]);
                EXPECT_EQ(0, std::memcmp(seed->data, x->data, sizeof(double) * static_cast<size_t>(P.n)))
                    << "m " << P.m << " n " << P.n << " maxiter " << maxiter;
                // The exact reverse of the order in which the records were made, and before the
                // stack frame is left.
                for (tqxArray_real_T **pp : {&seed, &x, &r, &Iy, &w, &y, &d, &APb, &M, &API, &AP, &Pm, &I, &b, &A})
                    tqxFree_real_T(pp);
                tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
            });
        }
    }
}
