// The active-set factorisation of the QP solver and its QR routines, inside a call.
#include <lapacke.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "KWIKfactor.h"
#include "abs_col.h"
#include "harness.hpp"
#include "qp_fixtures.hpp"
#include "qr_full.h"
#include "xgeqrf.h"
#include "xorgqr.h"

namespace {

using th::Borrowed;
using th::kNaN;

// Holds the status and the elements of the three n-by-n outputs, column by column, in vectors of
// its own, so a test can read them after the frame has ended.
struct Factor {
    double status;
    std::vector<double> r_inv, gain, nrh;
};

// KWIKfactor of the rows `list` of the m-by-n Ac; the two outputs that a failure keeps
// start filled with 7.
Factor kwik(int m, int n, const std::vector<double> &ac, const std::vector<int16_t> &list,
            const std::vector<double> &linv)
{
    Factor out;
    th::in_frame([&] {
        Borrowed Ac(m, n, ac), Linv(n, n, linv);
        std::vector<int16_t> l16 = list;
        // The list is padded with zeros to one slot per row, and to one slot at least, so an empty
        // list still has an element behind its pointer. With m = 3, the list {1} becomes {1, 0,
        // 0}.
        l16.resize(static_cast<size_t>(std::max(m, 1)), 0);
        int32_t lsz = static_cast<int32_t>(l16.size());
        tqxArray_int16_T L = {l16.data(), &lsz, lsz, 1, false};
        tqxArray_real_T *r_inv = nullptr, *gain = nullptr, *nrh = nullptr;
        for (tqxArray_real_T **pp : {&r_inv, &gain, &nrh}) {
            tqxInit_real_T(pp, 2, true);
            tqx_resize(*pp, n, n);
        }
        // r_inv gets no marker, because a failed factorisation still writes to it.
        for (int i = 0; i < n * n; ++i) gain->data[i] = nrh->data[i] = 7.0;
        // The number of active rows comes from the unpadded list; l16.size() would count the
        // padding zeros as rows.
        out.status = KWIKfactor(&Ac, &L, static_cast<int16_t>(list.size()), &Linv, r_inv, gain, nrh,
                                static_cast<int16_t>(n));
        // The elements must be copied out before the arrays are freed below.
        out.r_inv = th::elems(r_inv);
        out.gain = th::elems(gain);
        out.nrh = th::elems(nrh);
        for (tqxArray_real_T **pp : {&nrh, &gain, &r_inv}) tqxFree_real_T(pp);
    });
    return out;
}

TEST(QpFactor, SmallCasesAndTheDependenceTest)
{
    // ac is stored by columns while the constraints are its rows: {1, 1, 2, 2} with m = 2 is the
    // normal (1, 2) twice, and {1, 0, 0, 0} is (1, 0) followed by a zero row.
    struct Case {
        const char *what;
        int m, n;
        std::vector<double> ac;
        std::vector<int16_t> list;
        std::vector<double> linv;
        double status;
    };
    // The 1x1 cases pin the limit from both sides: 1e-12 passes with either sign and 0.99e-12
    // gives -2. The NaN case fixes that an unordered comparison counts as passing, so rewriting
    // the test with its sense reversed would change that status.
    const Case cases[] = {
        {"one row of normal 1", 1, 1, {1}, {1}, {1}, 1.0},
        {"two equal normals", 2, 2, {1, 1, 2, 2}, {1, 2}, {1, 0, 0, 1}, -2.0},
        {"a row of zeros", 2, 2, {1, 0, 0, 0}, {1, 2}, {1, 0, 0, 1}, -2.0},
        {"|R(1,1)| exactly 1e-12 passes", 1, 1, {1e-12}, {1}, {1}, 1.0},
        {"-1e-12 passes too", 1, 1, {-1e-12}, {1}, {1}, 1.0},
        {"just below 1e-12", 1, 1, {0.99e-12}, {1}, {1}, -2.0},
        {"a NaN normal passes the test", 2, 2, {kNaN, 0, 1, 1}, {1}, {1, 0, 0, 1}, 1.0},
        {"more rows than dimensions", 3, 2, {1, 0, 1, 0, 1, 1}, {1, 2, 3}, {1, 0, 0, 1}, -2.0},
        {"no active rows", 2, 2, {1, 0, 0, 1}, {}, {1, 0, 0, 1}, 1.0},
    };
    for (const Case &c : cases) {
        Factor F = kwik(c.m, c.n, c.ac, c.list, c.linv);
        EXPECT_EQ(F.status, c.status) << c.what;
        // A negative status must leave both prefilled outputs alone, so a 7 that has changed means
        // something was written before the dependence test had passed.
        if (c.status < 0) {
            for (double v : F.gain) EXPECT_EQ(v, 7.0) << c.what << ": active_gain changed";
            for (double v : F.nrh) EXPECT_EQ(v, 7.0) << c.what << ": neg_reduced_hinv changed";
        }
    }
    Factor one = kwik(1, 1, {1}, {1}, {1});
    EXPECT_EQ(one.r_inv, std::vector<double>{1.0});
    EXPECT_EQ(one.gain, std::vector<double>{1.0});
    EXPECT_EQ(one.nrh, std::vector<double>{0.0});
    // The failed test leaves the transformed normals in r_inv.
    Factor dep = kwik(2, 2, {1, 1, 2, 2}, {1, 2}, {2, 0, 0, 1});
    // Linv = diag(2, 1) turns each normal (1, 2) into Linv' a = (2, 2). Both columns are therefore
    // equal, and they are the values before any QR step.
    EXPECT_EQ(dep.r_inv, (std::vector<double>{2, 2, 2, 2}));
    // No active rows: neg_reduced_hinv = -Linv' Linv = -Hinv, r_inv zero, gain untouched.
    Factor none = kwik(2, 2, {1, 0, 0, 1}, {}, {2, 0, 0, 3});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(none.r_inv[i], 0.0);
    // The diagonal of Linv is (2, 3), so the two diagonal entries are -(2 * 2) and -(3 * 3).
    EXPECT_NEAR(none.nrh[0], -4.0, 1e-15);
    EXPECT_NEAR(none.nrh[3], -9.0, 1e-15);
    EXPECT_EQ(none.gain[0], 7.0);
}

// On random data the outputs satisfy what defines them: r_inv * R = I on the active
// block (checked through A_A Hinv A_A' = R'R), A_A * active_gain = I, A_A *
// neg_reduced_hinv = 0, and -neg_reduced_hinv + active_gain * (A_A Hinv) = Hinv.
TEST(QpFactor, OutputsMeetTheirDefinitions)
{
    std::mt19937 g(11);
    for (int n : {2, 3, 6, 9}) {
        // k = n leaves no free direction, which is the special case checked at the end of the
        // loop; a smaller k leaves n - k of them.
        for (int k : {1, n / 2, n}) {
            // Two rows more than k are made, so row 1 and the last row stay inactive. Code that
            // took the first k rows instead of following the list would fail the identities below.
            qpfx::Qp q = qpfx::random_qp(g, n, k + 2, false);
            std::vector<int16_t> list;
            for (int i = 0; i < k; ++i) list.push_back(static_cast<int16_t>(i + 2)); // rows 2..k+1
            Factor F = kwik(q.m, n, q.Ac, list, q.Linv);
            ASSERT_EQ(F.status, 1.0);
            const int m = q.m;
            // The list counts rows from 1, hence the -1, and Ac has leading dimension m. With m =
            // 3 and list[0] = 2, AA(0, 1) reads element 1 + 1 * 3 = 4.
            auto AA = [&](int i, int j) { return q.Ac[(list[i] - 1) + j * m]; };
            double tol = 1e-10 * n;
            // dual Hessian (R'R)^-1 = r_inv r_inv' must invert A_A Hinv A_A'
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < k; ++j) {
                    // s is entry (i, j) of the product of the dual Hessian and A_A Hinv A_A'.
                    // r_inv is stepped by n, not k, because its k-by-k block sits inside an n-by-n
                    // array.
                    double s = 0;
                    for (int l = 0; l < k; ++l) {
                        double dh = 0; // (r_inv r_inv')(i,l)
                        for (int t = 0; t < k; ++t) dh += F.r_inv[i + t * n] * F.r_inv[l + t * n];
                        double G = 0; // (A_A Hinv A_A')(l,j)
                        for (int a = 0; a < n; ++a)
                            for (int b = 0; b < n; ++b) G += AA(l, a) * q.Hinv[a + b * n] * AA(j, b);
                        s += dh * G;
                    }
                    EXPECT_NEAR(s, i == j ? 1.0 : 0.0, tol) << n << " " << k;
                }
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // Only the upper triangle of the leading k-by-k block may be nonzero. The rest
                    // has to be exactly zero, not merely small: for n = 3 and k = 1 that is all
                    // but the first element.
                    if (!(i <= j && j < k)) {
                        EXPECT_EQ(F.r_inv[i + j * n], 0.0) << "r_inv outside its block";
                    }
                    EXPECT_EQ(F.nrh[i + j * n], F.nrh[j + i * n]); // symmetric bit for bit
                }
            for (int i = 0; i < k; ++i)
                for (int j = 0; j < n; ++j) {
                    double s = 0, z = 0;
                    for (int a = 0; a < n; ++a) {
                        // Only the first k columns of the gain are defined, whereas
                        // neg_reduced_hinv is checked in all n.
                        if (j < k) s += AA(i, a) * F.gain[a + j * n];
                        z += AA(i, a) * F.nrh[a + j * n];
                    }
                    if (j < k) {
                        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, tol);
                    }
                    EXPECT_NEAR(z, 0.0, tol);
                }
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    // Hinv is rebuilt from its two parts: the reduced inverse, with its sign
                    // turned back, and the gain times A_A Hinv, whose entry (l, j) is ah.
                    double s = -F.nrh[i + j * n];
                    for (int l = 0; l < k; ++l) {
                        double ah = 0;
                        for (int a = 0; a < n; ++a) ah += AA(l, a) * q.Hinv[a + j * n];
                        s += F.gain[i + l * n] * ah;
                    }
                    EXPECT_NEAR(s, q.Hinv[i + j * n], tol * (1 + std::fabs(q.Hinv[i + j * n])));
                }
            if (k == n) {
                for (double v : F.nrh) {
                    // Equality alone would accept -0.0, so the sign bit is checked as well: the
                    // result must be positive zero.
                    EXPECT_EQ(v, 0.0);
                    EXPECT_FALSE(std::signbit(v));
                }
            } else {
                for (int i = 0; i < n; ++i)
                    for (int j = k; j < n; ++j) EXPECT_EQ(F.gain[i + j * n], 7.0) << "columns after k kept";
            }
        }
    }
}

struct QR {
    std::vector<double> Q, R;
    int32_t qr, qc, rr, rc;
};

QR qr_of(int rows, int cols, const std::vector<double> &a)
{
    QR out{};
    th::in_frame([&] {
        Borrowed A(rows, cols, a);
        tqxArray_real_T *Q = nullptr, *R = nullptr;
        tqxInit_real_T(&Q, 2, true);
        tqxInit_real_T(&R, 2, true);
        qr_full(&A, Q, R);
        // The shapes are read after the call, so they show what qr_full set, and everything is
        // copied before the arrays go.
        out = {th::elems(Q), th::elems(R), Q->size[0], Q->size[1], R->size[0], R->size[1]};
        tqxFree_real_T(&R);
        tqxFree_real_T(&Q);
    });
    return out;
}

TEST(QpFactor, FullQrOfTallWideAndEmpty)
{
    struct Case {
        int rows, cols;
        std::vector<double> a;
    };
    // The empty shapes matter too: 2 by 0 still needs a 2-by-2 orthogonal Q beside an R without
    // columns, while for 0 by 2 only the sizes are left to check.
    const Case cases[] = {
        {3, 2, {1, 2, 3, 4, 5, 7}},
        {2, 3, {1, 2, 3, 4, 5, 7}},
        {3, 3, {2, 0, 1, 1, 3, 0, 0, 1, 4}},
        {1, 1, {-5}},
        {0, 0, {}},
        {2, 0, {}},
        {0, 2, {}},
    };
    for (const Case &c : cases) {
        QR f = qr_of(c.rows, c.cols, c.a);
        const int r = c.rows, k = c.cols;
        // The factors are the full ones, not the economy size: a 3-by-2 input gives a 3-by-3 Q and
        // a 3-by-2 R.
        ASSERT_EQ(f.qr, r);
        ASSERT_EQ(f.qc, r);
        ASSERT_EQ(f.rr, r);
        ASSERT_EQ(f.rc, k);
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < r; ++j) { // Q orthogonal
                double s = 0;
                for (int l = 0; l < r; ++l) s += f.Q[l + i * r] * f.Q[l + j * r];
                EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
            }
        for (int i = 0; i < r; ++i)
            for (int j = 0; j < k; ++j) {
                // dgeqrf keeps its reflectors below the diagonal, so exact zeros here show that
                // they were cleared out of R.
                if (i > j) {
                    EXPECT_EQ(f.R[i + j * r], 0.0) << "below the diagonal";
                }
                double s = 0;
                for (int l = 0; l < r; ++l) s += f.Q[i + l * r] * f.R[l + j * r];
                EXPECT_NEAR(s, c.a[i + j * r], 1e-13);
            }
    }
    // The wide case takes its last column whole from LAPACK's factorised copy.
    std::vector<double> w = {1, 2, 3, 4, 5, 7}, tau(2);
    LAPACKE_dgeqrf(LAPACK_COL_MAJOR, 2, 3, w.data(), 2, tau.data());
    QR wide = qr_of(2, 3, {1, 2, 3, 4, 5, 7});
    // Elements 4 and 5 are the third column of a 2-by-3 matrix. It lies wholly on or above the
    // diagonal, so it holds no reflector and can be compared exactly.
    EXPECT_EQ(wide.R[4], w[4]);
    EXPECT_EQ(wide.R[5], w[5]);
    // Tall: the last row of R is zero.
    QR tall = qr_of(3, 2, {1, 2, 3, 4, 5, 7});
    // With three rows, elements 2 and 5 are the third row of columns 1 and 2.
    EXPECT_EQ(tall.R[2], 0.0);
    EXPECT_EQ(tall.R[5], 0.0);
}

TEST(QpFactor, QrOfNonFiniteDataIsNaNNotACrash)
{
    // LAPACKE refuses NaN input: both factors come back NaN.
    QR f = qr_of(2, 2, {1, kNaN, 0, 1});
    for (double v : f.Q) EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(std::isnan(f.R[0]));
    // Below the diagonal R is zero even when the factors themselves are NaN.
    EXPECT_EQ(f.R[1], 0.0);
    th::in_frame([] {
        Borrowed A(2, 2, {kNaN, 1, 2, 3});
        tqxArray_real_T *tau = nullptr;
        tqxInit_real_T(&tau, 1, true);
        xgeqrf(&A, tau);
        ASSERT_EQ(tau->size[0], 2);
        for (double v : th::elems(&A)) EXPECT_TRUE(std::isnan(v));
        for (double v : th::elems(tau)) EXPECT_TRUE(std::isnan(v));
        // The same tau is used again, so it has to shrink from 2 elements to min(0, 3) = 0.
        Borrowed E(0, 3, {});
        xgeqrf(&E, tau);
        EXPECT_EQ(tau->size[0], 0);
        tqxFree_real_T(&tau);
    });
}

TEST(QpFactor, AbsoluteValuesOfAColumn)
{
    th::in_frame([] {
        Borrowed e(std::vector<double>{});
        tqxArray_real_T *c = nullptr;
        tqxInit_real_T(&c, 1, true);
        abs_col(&e, c);
        EXPECT_EQ(c->size[0], 0);
        Borrowed v(std::vector<double>{-0.0, -kNaN, -3});
        abs_col(&v, c);
        // -0.0 compares equal to 0.0, so only the sign bit shows that the sign was removed.
        EXPECT_FALSE(std::signbit(c->data[0]));
        EXPECT_TRUE(std::isnan(c->data[1]));
        EXPECT_EQ(c->data[2], 3.0);
        tqxFree_real_T(&c);
    });
}

// The square factorisation on the caller's workspace gives the bits of qr_full, which
// goes through LAPACKE: on data with zero columns as the active set makes them, and on
// a NaN (refused before LAPACK runs) or an infinity (NaN only after the factorisation).
TEST(QpFactor, SquareQrOnCallersWorkspaceHasTheBitsOfTheFullQr)
{
    // One engine feeds the whole loop, so adding a size or another bad value changes the data of
    // the cases after it.
    std::mt19937 g(17);
    std::normal_distribution<double> nd;
    for (int n : {1, 2, 5, 17, 30}) {
        for (double bad : {0.0, th::kNaN, th::kInf}) {
            std::vector<double> a(static_cast<size_t>(n * n), 0.0);
            // Only the first half of the columns, rounded up, is filled: for n = 5 columns 0 to 2
            // are random, and 3 and 4 stay zero.
            for (int j = 0; j < (n + 1) / 2; ++j)
                for (int i = 0; i < n; ++i) a[static_cast<size_t>(i + j * n)] = nd(g);
            // 0.0 stands for clean data. A NaN differs from 0.0 and so is stored, in the last row
            // of the first column.
            if (bad != 0.0) a[static_cast<size_t>(n - 1)] = bad;
            const std::string what = "n " + std::to_string(n) + ", " + std::to_string(bad);
            QR ref = qr_of(n, n, a);
            std::vector<double> q = a, tau(static_cast<size_t>(n));
            std::vector<double> work(static_cast<size_t>(xorgqr_workspace(n)));
            // One workspace serves both routines; LAPACK's dgeqrf and dorgqr each need at least n
            // elements.
            ASSERT_GE(static_cast<int>(work.size()), n) << what;
            th::in_frame([&] {
                xgeqrf_work(q.data(), n, n, tau.data(), work.data(), static_cast<int32_t>(work.size()));
                // R must be compared now, since xorgqr_work overwrites q with Q. The loop stops at
                // the diagonal because q still holds the reflectors below it, where ref.R has
                // zeros.
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i <= j; ++i)
                        EXPECT_EQ(std::memcmp(&q[static_cast<size_t>(i + j * n)], &ref.R[static_cast<size_t>(i + j * n)], 8), 0)
                            << what << ": R(" << i << "," << j << ")";
                xorgqr_work(q.data(), n, tau.data(), work.data(), static_cast<int32_t>(work.size()));
            });
            // Bytes are compared because a NaN is unequal to itself under ==, and because == would
            // miss a difference in the sign of a zero.
            EXPECT_EQ(std::memcmp(q.data(), ref.Q.data(), q.size() * 8), 0) << what << ": Q";
        }
    }
}

} // namespace
