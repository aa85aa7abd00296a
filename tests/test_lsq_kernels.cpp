// The dense kernels run inside a call: mldivide on both roads and its two-row form,
// the factorisations, pinv with its cut-off, svd and the small helpers.
#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "all.h"
#include "harness.hpp"
#include "mldivide.h"
#include "mldivide_two_rows.h"
#include "pinv.h"
#include "qrsolve.h"
#include "svd.h"
#include "tq_signed_integer_colon.h"
#include "xgeqp3.h"
#include "xgesvd.h"
#include "xgetrf.h"
#include "xscal.h"

namespace {

using th::kNaN;

// 2^-52, the distance from 1 to the next larger double. The rank and cut-off tests below build
// their thresholds from it.
const double kEps = 2.220446049250313e-16;

// Runs mldivide on an m by k matrix given by columns and returns the solution as a plain vector.
// The lambda runs inside the frame that th::in_frame sets up for the kernels, and y carries the
// result out of it.
std::vector<double> solve(int32_t m, int32_t k, const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> y;
    th::in_frame([&] {
        th::Borrowed A(m, k, a);
        th::Borrowed B(b);
        tqxArray_real_T *Y = nullptr;
        tqxInit_real_T(&Y, 1, true);
        mldivide(&A, &B, Y);
        EXPECT_EQ(Y->ndims, 1);
        // The elements are copied out here because Y is freed on the next line.
        y = th::elems(Y);
        tqxFree_real_T(&Y);
    });
    return y;
}

TEST(LsqMldivide, Table)
{
    // exact: compare bits; otherwise within 1e-14 (all cases are of unit scale).
    struct Case {
        // a is listed by columns. y is the expected solution and has k entries, whatever the
        // length of b.
        const char *what;
        int32_t m, k;
        std::vector<double> a, b, y;
        bool exact;
    };
    // The wide case pivots on the larger entry, 4, so the second unknown gets 5 / 4 = 1.25 and the
    // first stays 0. In the 3 by 3 case the rows give 4 + 1 = 5, 2 + 5 + 2 = 9 and 2 + 6 = 8 for
    // the solution (1, 1, 2). Without rows or with an empty B the answer is zeros of length k,
    // even if B has entries.
    const Case cases[] = {
        {"LU, diagonal", 2, 2, {2, 0, 0, 4}, {2, 4}, {1, 1}, true},
        {"LU, pivot exchange", 2, 2, {0, 1, 1, 0}, {3, 5}, {5, 3}, true},
        {"LU, 3x3", 3, 3, {4, 2, 0, 1, 5, 2, 0, 1, 3}, {5, 9, 8}, {1, 1, 2}, false},
        {"QR, tall column", 2, 1, {1, 1}, {1, 3}, {2}, false},
        {"QR, wide", 1, 2, {3, 4}, {5}, {0, 1.25}, false},
        {"QR, rank one: all on the first pivot", 3, 2, {1, 1, 1, 1, 1, 1}, {1, 1, 1}, {1, 0}, false},
        {"no rows", 0, 3, {}, {}, {0, 0, 0}, true},
        {"no rows, B given", 0, 3, {}, {7, 8}, {0, 0, 0}, true},
        {"no columns", 3, 0, {}, {1, 2, 3}, {}, true},
        {"empty B", 2, 2, {1, 2, 3, 4}, {}, {0, 0}, true},
        {"NaN R(1,1): rank 0", 2, 1, {kNaN, 1}, {1, 1}, {0}, true},
        // Q'B fails on the NaN in a row past the rank: all of Q'B, so all of Y, is NaN.
        {"NaN in B on the QR road", 3, 2, {1, 0, 1, 0, 1, 1}, {1, 2, kNaN}, {kNaN, kNaN}, true},
    };
    for (const Case &c : cases) {
        std::vector<double> y = solve(c.m, c.k, c.a, c.b);
        // Stops before the loop, which indexes both vectors up to the size of y.
        ASSERT_EQ(y.size(), c.y.size()) << c.what;
        for (size_t i = 0; i < y.size(); ++i) {
            if (c.exact && std::isnan(c.y[i])) {
                EXPECT_TRUE(std::isnan(y[i])) << c.what << " entry " << i;
            } else if (c.exact) {
                // == holds -0 equal to 0, so the sign is compared separately to make the exact
                // cases really exact.
                EXPECT_EQ(std::signbit(y[i]), std::signbit(c.y[i])) << c.what << " entry " << i;
                EXPECT_EQ(y[i], c.y[i]) << c.what << " entry " << i;
            } else {
                EXPECT_NEAR(y[i], c.y[i], 1e-14) << c.what << " entry " << i;
            }
        }
    }
    // The rank-one basic solution leaves the second entry at exactly zero.
    EXPECT_EQ(solve(3, 2, {1, 1, 1, 1, 1, 1}, {1, 1, 1})[1], 0.0);
}

TEST(LsqMldivide, DegenerateSystemsGiveNumbersNotErrors)
{
    // A zero column counts as full rank (tol = 0): 1/0.
    std::vector<double> y = solve(2, 1, {0, 0}, {1, 1});
    ASSERT_EQ(y.size(), 1u);
    EXPECT_TRUE(std::isinf(y[0]));
    // A singular square A runs the triangular solves on its singular factor: rows
    // exchanged, U(2,2) = 0, so (3, 1) -> (3, -0.5) -> (+Inf, -Inf).
    y = solve(2, 2, {1, 2, 2, 4}, {1, 3});
    ASSERT_EQ(y.size(), 2u);
    // Elimination leaves 1 - 0.5 * 3 = -0.5 over a zero pivot, which gives -Inf. Back substitution
    // then forms (3 - 4 * -Inf) / 2 = +Inf.
    EXPECT_EQ(y[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ(y[1], -std::numeric_limits<double>::infinity());
}

// The rank test on a hand-made factor: |R(j,j)| >= (|R(1,1)| * max(m,k)) * eps counts,
// the first smaller or NaN diagonal entry ends the count.
TEST(LsqMldivide, RankTestOnTheFactor)
{
    const double tol3 = 3 * kEps; // |R(1,1)| = 1, max(m, k) = 3
    // r11 and r22 are the diagonal of the factor, and rank is the count expected from it.
    struct Case {
        const char *what;
        int32_t m, k;
        double r11, r22;
        int32_t rank;
    };
    // The wide case separates the two dimensions: a value just below 3 eps would pass a threshold
    // of 2 eps, so rank 1 shows that the 3 columns and not the 2 rows set the cut-off. In the last
    // case 0 >= 0 holds twice, which gives rank 2 for a zero factor.
    const Case cases[] = {
        {"exactly at the cut-off counts", 3, 2, 1, tol3, 2},
        {"just below it does not", 3, 2, 1, std::nextafter(tol3, 0.0), 1},
        {"negative diagonal by its magnitude", 3, 2, -1, -tol3, 2},
        {"wide: the larger dimension", 2, 3, 1, std::nextafter(tol3, 0.0), 1},
        {"NaN later on the diagonal", 3, 2, 1, kNaN, 1},
        {"NaN R(1,1)", 3, 2, kNaN, 1, 0},
        {"zero factor: tol 0, every entry counts", 3, 2, 0, 0, 2},
    };
    for (const Case &c : cases) {
        // Storage is by columns with m rows, so for m = 3 the entries R(1,1), R(1,2) and R(2,2)
        // lie at 0, 3 and 4.
        std::vector<double> r(static_cast<size_t>(c.m * c.k), 0.0);
        r[0] = c.r11;
        r[static_cast<size_t>(c.m)] = 0.5; // R(1,2)
        r[static_cast<size_t>(1 + c.m)] = c.r22;
        th::Borrowed QR(c.m, c.k, r);
        // -1 cannot be a count, so a result that was not assigned shows up as a failure.
        int32_t rank = -1;
        th::in_frame([&] { rank = rankFromQR(&QR); });
        EXPECT_EQ(rank, c.rank) << c.what;
    }
}

TEST(LsqMldivide, RankDeficientTallIsALeastSquaresBasicSolution)
{
    // Column 3 = column 1 + column 2: rank 2, one entry of the basic solution is exactly 0
    // and the residual is orthogonal to the columns.
    const int32_t m = 5, k = 3;
    std::vector<double> a = {1, 2, 0, 1, 3, 0, 1, 1, 2, 1, 1, 3, 1, 3, 4};
    std::vector<double> b = {1, 0, 2, -1, 3};
    std::vector<double> y = solve(m, k, a, b);
    ASSERT_EQ(y.size(), 3u);
    int zeros = 0;
    // The comparison adds 1 for a zero entry and 0 otherwise. It is exact on purpose: the unknown
    // past the rank is set to zero and not computed, so it carries no rounding.
    for (double v : y) zeros += v == 0.0;
    EXPECT_EQ(zeros, 1);
    // g is the product of column j with the residual A*y - b. It vanishes for each column exactly
    // when y solves the least-squares problem, whichever basic solution the pivoting picked.
    for (int j = 0; j < k; ++j) {
        double g = 0;
        for (int i = 0; i < m; ++i) {
            double r = -b[i];
            for (int p = 0; p < k; ++p) r += a[i + p * m] * y[p];
            g += a[i + j * m] * r;
        }
        EXPECT_NEAR(g, 0.0, 1e-12) << "column " << j;
    }
}

TEST(LsqMldivide, RightSideOfTheWrongLengthIsRefused)
{
    // The square matrix takes the LU road and the tall one the QR road, and both have to check the
    // length. B is given one element more than A has rows.
    for (auto mk : {std::pair<int, int>{2, 2}, std::pair<int, int>{3, 2}}) {
        try {
            th::in_frame([&] {
                th::Borrowed A(mk.first, mk.second, std::vector<double>(static_cast<size_t>(mk.first * mk.second), 1.0));
                th::Borrowed B(std::vector<double>(static_cast<size_t>(mk.first + 1), 1.0));
                tqxArray_real_T *Y = nullptr;
                tqxInit_real_T(&Y, 1, true);
                mldivide(&A, &B, Y);
                // Reached only if mldivide accepts the wrong length. The error is expected to
                // leave through in_frame as a tessel::Error.
                ADD_FAILURE() << "mldivide returned";
            });
            ADD_FAILURE() << "no error";
        } catch (const tessel::Error &e) {
            EXPECT_EQ(e.id(), "RHC:computation:SizeMismatch");
            EXPECT_NE(std::string(e.what()).find("\"B\""), std::string::npos) << e.what();
        }
    }
}

// Two columns make the square system and any other count takes the QR road, so the cases cover
// both. The first has a zero in the pivot position and forces a row exchange, and the last has no
// unknowns.
TEST(LsqMldivide, TwoRowFormEqualsTheGeneralRoutine)
{
    struct Case { int32_t k; std::vector<double> a; };
    const Case cases[] = {{2, {0, 1, 1, 0}}, {2, {3, 1, 2, 5}}, {1, {1, 1}}, {3, {1, 2, 0, 1, 4, -1}}, {0, {}}};
    for (const Case &c : cases) {
        std::vector<double> general = solve(2, c.k, c.a, {3, 5});
        std::vector<double> pair;
        th::in_frame([&] {
            th::Borrowed A(2, c.k, c.a);
            tqxArray_real_T *Y = nullptr;
            tqxInit_real_T(&Y, 1, true);
            // The right side is passed as two numbers and matches the vector {3, 5} given to the
            // general routine.
            mldivide_two_rows(&A, 3, 5, Y);
            pair = th::elems(Y);
            tqxFree_real_T(&Y);
        });
        // The vectors are compared without a tolerance, so the short form must round as the
        // general one does and not just come close.
        EXPECT_EQ(pair, general) << "k = " << c.k;
        EXPECT_EQ(pair.size(), static_cast<size_t>(c.k));
    }
}

TEST(LsqFactorisations, EmptyAndFailedCalls)
{
    // piv and tau are reused from call to call, so each routine has to set their sizes anew and
    // may not rely on what the previous call left.
    th::in_frame([] {
        tqxArray_int32_T *piv = nullptr;
        tqxArray_real_T *tau = nullptr;
        TQX_INIT(&piv, 2);
        tqxInit_real_T(&tau, 1, true);
        // 7 is none of the results expected below, so a routine that fails to set info is caught.
        int32_t info = 7;

        // No rows means no pivots, and the pivot vector keeps its row shape as 1 by 0.
        th::Borrowed E(0, 2, {});
        xgetrf(0, 2, &E, 1, piv, &info);
        EXPECT_EQ(info, 0);
        EXPECT_EQ(piv->size[0], 1);
        EXPECT_EQ(piv->size[1], 0);

        // A leading dimension below the row count is a LAPACK argument error:
        // the factor becomes NaN and the pivots the identity.
        th::Borrowed L(2, 2, {1, 2, 3, 4});
        tqxArray_real_T *Lw = nullptr;
        tqxInit_real_T(&Lw, 2, true);
        tqx_resize(Lw, 2, 2);
        for (int i = 0; i < 4; ++i) Lw->data[i] = L.d[static_cast<size_t>(i)];
        // The fourth argument is the leading dimension, here 1 for a matrix with 2 rows.
        xgetrf(2, 2, Lw, 1, piv, &info);
        EXPECT_LT(info, 0);
        for (double v : th::elems(Lw)) EXPECT_TRUE(std::isnan(v));
        EXPECT_EQ(th::ielems(piv), (std::vector<int32_t>{1, 2}));

        // A zero pivot (info > 0) keeps LAPACK's factors and pivots.
        for (int i = 0; i < 4; ++i) Lw->data[i] = 0.0;
        // The leading dimension now fits, so LAPACK runs and reports the zero pivot as a positive
        // info. Only the negative values stand for refused arguments.
        xgetrf(2, 2, Lw, 2, piv, &info);
        EXPECT_GT(info, 0);
        EXPECT_EQ(piv->size[1], 2);

        // Without rows there are no reflectors and tau is empty, but the permutation still has to
        // name the three columns.
        th::Borrowed W(0, 3, {});
        xgeqp3(&W, tau, piv);
        EXPECT_EQ(tau->size[0], 0);
        EXPECT_EQ(th::ielems(piv), (std::vector<int32_t>{1, 2, 3}));

        // Pivoting puts the column of largest norm first.
        th::Borrowed Q(2, 3, {1, 0, 0, 3, 2, 0});
        // The columns have norms 1, 3 and 2, so the second comes first and R(1,1) has magnitude 3.
        // Its sign depends on the reflector, hence the fabs below.
        xgeqp3(&Q, tau, piv);
        EXPECT_EQ(tau->size[0], 2);
        EXPECT_EQ(piv->data[0], 2);
        EXPECT_NEAR(std::fabs(Q.d[0]), 3.0, 1e-15);

        // LAPACK refuses a NaN matrix: A and tau NaN, the identity permutation.
        th::Borrowed N(2, 2, {kNaN, 1, 1, 5});
        xgeqp3(&N, tau, piv);
        for (double v : N.d) EXPECT_TRUE(std::isnan(v));
        for (double v : th::elems(tau)) EXPECT_TRUE(std::isnan(v));
        EXPECT_EQ(th::ielems(piv), (std::vector<int32_t>{1, 2}));

        tqxFree_real_T(&Lw);
        tqxFree_real_T(&tau);
        TQX_FREE(&piv);
    });
}

TEST(LsqHelpers, ColonAllXscal)
{
    th::in_frame([] {
        tqxArray_int32_T *y = nullptr;
        TQX_INIT(&y, 2);
        // A count of zero and a negative count both give a 1 by 0 row.
        for (int32_t n : {0, -2}) {
            tq_signed_integer_colon(n, y);
            EXPECT_EQ(y->size[0], 1);
            EXPECT_EQ(y->size[1], 0) << n;
        }
        tq_signed_integer_colon(3, y);
        EXPECT_EQ(th::ielems(y), (std::vector<int32_t>{1, 2, 3}));
        TQX_FREE(&y);

        // C++ has no arrays of length 0, so one element backs the empty case. It is false, so an
        // all that read past the size of 0 would return false and fail the test.
        boolean_T none[1] = {false};
        boolean_T tft[3] = {true, false, true};
        boolean_T tt[2] = {true, true};
        int32_t s0 = 0, s3 = 3, s2 = 2;
        // The headers are filled by hand over local arrays, with their sizes in s0, s3 and s2, so
        // nothing here is allocated or freed.
        tqxArray_boolean_T empty = {none, &s0, 0, 1, false};
        tqxArray_boolean_T mixed = {tft, &s3, 3, 1, false};
        tqxArray_boolean_T trues = {tt, &s2, 2, 1, false};
        EXPECT_TRUE(all(&empty));
        EXPECT_FALSE(all(&mixed));
        EXPECT_TRUE(all(&trues));

        th::Borrowed x(std::vector<double>{1, 2, 3, 4});
        // A count of 0 must leave the vector as it is.
        xscal(0, 5.0, &x, 1);
        EXPECT_EQ(x.d, (std::vector<double>{1, 2, 3, 4}));
        // The last argument is the starting index counted from 1, so two elements from index 2 on
        // are scaled: 2 and 3 become -4 and -6.
        xscal(2, -2.0, &x, 2);
        EXPECT_EQ(x.d, (std::vector<double>{1, -4, -6, 4}));
    });
}

// Returns the pseudoinverse of an m by n matrix by columns. The result is n by m, the shape of the
// transpose, and is checked here for each caller. rows and cols may be left null.
std::vector<double> pseudo(int32_t m, int32_t n, const std::vector<double> &a, int32_t *rows = nullptr,
                           int32_t *cols = nullptr)
{
    std::vector<double> x;
    th::in_frame([&] {
        th::Borrowed A(m, n, a);
        tqxArray_real_T *X = nullptr;
        tqxInit_real_T(&X, 2, true);
        pinv(&A, X);
        EXPECT_EQ(X->size[0], n);
        EXPECT_EQ(X->size[1], m);
        if (rows) *rows = X->size[0];
        if (cols) *cols = X->size[1];
        x = th::elems(X);
        tqxFree_real_T(&X);
    });
    return x;
}

TEST(LsqPinv, Table)
{
    struct Case {
        const char *what;
        int32_t m, n;
        std::vector<double> a, x;
    };
    // The rank-one case is v*v' with v = (1, 2), so its pseudoinverse is the matrix divided by 5 *
    // 5 = 25. The wide one is (1, 2)' times a row of three ones, which gives the divisor 5 * 3 =
    // 15 and the transposed shape.
    const Case cases[] = {
        {"diagonal", 2, 2, {2, 0, 0, 4}, {0.5, 0, 0, 0.25}},
        {"column", 2, 1, {1, 1}, {0.5, 0.5}},
        {"row (transposed road)", 1, 2, {1, 1}, {0.5, 0.5}},
        {"rank one", 2, 2, {1, 2, 2, 4}, {1 / 25.0, 2 / 25.0, 2 / 25.0, 4 / 25.0}},
        {"wide rank one", 2, 3, {1, 2, 1, 2, 1, 2}, {1 / 15.0, 1 / 15.0, 1 / 15.0, 2 / 15.0, 2 / 15.0, 2 / 15.0}},
        {"zero", 2, 3, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        {"NaN: LAPACK refuses it, rank 0", 2, 2, {kNaN, 1, 1, 1}, {0, 0, 0, 0}},
        {"3x0", 3, 0, {}, {}},
        {"0x3", 0, 3, {}, {}},
    };
    for (const Case &c : cases) {
        std::vector<double> x = pseudo(c.m, c.n, c.a);
        ASSERT_EQ(x.size(), c.x.size()) << c.what;
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(x[i], c.x[i], 1e-15) << c.what << " entry " << i;
    }
    // The table allows 1e-15, but with no singular value above the cut-off the result has to be
    // exactly zero.
    std::vector<double> z = pseudo(2, 3, {0, 0, 0, 0, 0, 0});
    for (double v : z) EXPECT_EQ(v, 0.0);
}

TEST(LsqPinv, CutOffIsStrict)
{
    // tol = (2 * s(1)) * eps = 2 eps: a singular value of exactly 2 eps is dropped, one of
    // 4 eps kept.
    std::vector<double> at = pseudo(2, 2, {1, 0, 0, 2 * kEps});
    EXPECT_NEAR(at[0], 1.0, 1e-15);
    // An exact zero shows that the singular value was dropped. Had it been inverted, this entry
    // would be about 2.25e15.
    EXPECT_EQ(at[3], 0.0);
    std::vector<double> above = pseudo(2, 2, {1, 0, 0, 4 * kEps});
    // The expected value is 2^50, about 1.1e15, so the tolerance is scaled with it and stays
    // relative.
    EXPECT_NEAR(above[3], 1 / (4 * kEps), 1e-15 / (4 * kEps));
}

TEST(LsqPinv, CutOffScalesWithTheLargerDimension)
{
    // A singular value of 2.5 eps is above 2 * s(1) * eps but not above 3 * s(1) * eps:
    // kept for a 2x2 matrix, dropped for 2x3 (through the transpose) and 3x2.
    const double t = 2.5 * kEps;
    std::vector<double> square = pseudo(2, 2, {1, 0, 0, t});
    EXPECT_NEAR(square[3], 1 / t, 1e-15 / t);
    std::vector<double> wide = pseudo(2, 3, {1, 0, 0, t, 0, 0});
    ASSERT_EQ(wide.size(), 6u);
    EXPECT_NEAR(wide[0], 1.0, 1e-15);
    for (size_t i = 1; i < wide.size(); ++i) EXPECT_EQ(wide[i], 0.0) << "wide entry " << i;
    // The columns are (1, 0, 0) and (0, t, 0), the transpose of the wide case, so both must drop
    // the same singular value.
    std::vector<double> tall = pseudo(3, 2, {1, 0, 0, 0, t, 0});
    ASSERT_EQ(tall.size(), 6u);
    EXPECT_NEAR(tall[0], 1.0, 1e-15);
    for (size_t i = 1; i < tall.size(); ++i) EXPECT_EQ(tall[i], 0.0) << "tall entry " << i;
}

TEST(LsqPinv, PenroseConditionsOnRandomMatrices)
{
    // The seed fixes the generator, but the standard leaves the method of normal_distribution to
    // the library. The matrices may therefore differ between platforms, and the conditions checked
    // below do not depend on which ones come up.
    std::mt19937 gen(11);
    std::normal_distribution<double> nd;
    for (auto mn : {std::pair<int, int>{5, 3}, {3, 5}, {4, 4}, {6, 1}}) {
        const int m = mn.first, n = mn.second;
        std::vector<double> a(static_cast<size_t>(m * n));
        for (double &v : a) v = nd(gen);
        std::vector<double> x = pseudo(m, n, a);
        // A*X*A = A and X*A*X = X.
        auto prod = [](const std::vector<double> &l, const std::vector<double> &r, int rl, int k, int cr) {
            // Multiplies an rl by k matrix with a k by cr one, both stored by columns.
            std::vector<double> c(static_cast<size_t>(rl * cr), 0.0);
            for (int j = 0; j < cr; ++j)
                for (int p = 0; p < k; ++p)
                    for (int i = 0; i < rl; ++i) c[i + j * rl] += l[i + p * rl] * r[p + j * k];
            return c;
        };
        // a*x is m by m and x*a below is n by n, so the dimensions passed to the outer products
        // differ.
        std::vector<double> axa = prod(prod(a, x, m, n, m), a, m, m, n);
        std::vector<double> xax = prod(prod(x, a, n, m, n), x, n, n, m);
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(axa[i], a[i], 1e-12);
        for (size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(xax[i], x[i], 1e-12);
    }
}

TEST(LsqSvd, EconomyFactorsReproduceTheMatrix)
{
    // A tall, a wide and an empty matrix. With no rows s is 0, so the factors have no elements but
    // keep the dimensions checked below.
    for (auto mn : {std::pair<int, int>{4, 3}, {3, 4}, {0, 2}}) {
        const int m = mn.first, n = mn.second, s = std::min(m, n);
        std::vector<double> a(static_cast<size_t>(m * n));
        // sin(1 + i + j*m) splits by the addition formula into two products of a row term and a
        // column term. The matrices therefore have rank two, and their third singular value is
        // zero up to rounding.
        for (size_t i = 0; i < a.size(); ++i) a[i] = std::sin(1.0 + static_cast<double>(i));
        th::in_frame([&] {
            th::Borrowed A(m, n, a);
            tqxArray_real_T *U = nullptr, *S = nullptr, *V = nullptr;
            tqxInit_real_T(&U, 2, true);
            tqxInit_real_T(&S, 2, true);
            tqxInit_real_T(&V, 2, true);
            svd(&A, U, S, V);
            // The entries are compared exactly: svd has to work on a copy, since the
            // reconstruction and its callers still need A.
            EXPECT_EQ(A.d, a) << "the argument is not changed";
            ASSERT_EQ(U->size[0], m);
            ASSERT_EQ(U->size[1], s);
            ASSERT_EQ(S->size[0], s);
            ASSERT_EQ(S->size[1], s);
            ASSERT_EQ(V->size[0], n);
            ASSERT_EQ(V->size[1], s);
            for (int k = 0; k < s; ++k) {
                if (k > 0) {
                    // k * (s + 1) steps along the diagonal of the s by s matrix, 0, 4 and 8 for s
                    // = 3. The singular values may repeat but not grow.
                    EXPECT_GE(S->data[(k - 1) * (s + 1)], S->data[k * (s + 1)]);
                }
                for (int l = 0; l < s; ++l) {
                    if (l != k) {
                        EXPECT_EQ(S->data[k + l * s], 0.0);
                    }
                }
            }
            for (int i = 0; i < m; ++i)
                for (int j = 0; j < n; ++j) {
                    double v = 0;
                    // V comes back as itself and not as its transpose, so column k of V is read at
                    // j + k * n.
                    for (int k = 0; k < s; ++k) v += U->data[i + k * m] * S->data[k * (s + 1)] * V->data[j + k * n];
                    EXPECT_NEAR(v, a[static_cast<size_t>(i + j * m)], 1e-14);
                }
            tqxFree_real_T(&V);
            tqxFree_real_T(&S);
            tqxFree_real_T(&U);
        });
    }
}

// LAPACK refuses a NaN matrix (an argument error): every factor entry becomes NaN, S
// keeps its zeros off the diagonal, and the argument is still not changed.
TEST(LsqSvd, ArgumentErrorFillsTheFactorsWithNaN)
{
    th::in_frame([] {
        th::Borrowed A(3, 2, {1, kNaN, 0, 2, 1, 1});
        // Only the first entry is compared with this copy. The NaN is checked with isnan, because
        // NaN does not equal itself and a comparison of the whole vectors would fail even without
        // a change.
        const std::vector<double> before = A.d;
        tqxArray_real_T *U = nullptr, *S = nullptr, *V = nullptr;
        tqxInit_real_T(&U, 2, true);
        tqxInit_real_T(&S, 2, true);
        tqxInit_real_T(&V, 2, true);
        svd(&A, U, S, V);
        EXPECT_EQ(U->size[0], 3);
        EXPECT_EQ(U->size[1], 2);
        EXPECT_EQ(V->size[0], 2);
        EXPECT_EQ(V->size[1], 2);
        for (double v : th::elems(U)) EXPECT_TRUE(std::isnan(v));
        for (double v : th::elems(V)) EXPECT_TRUE(std::isnan(v));
        ASSERT_EQ(S->size[0], 2);
        // The diagonal of the 2 by 2 matrix S lies at 0 and 3, and the other two entries must
        // remain zero.
        EXPECT_TRUE(std::isnan(S->data[0]) && std::isnan(S->data[3]));
        EXPECT_EQ(S->data[1], 0.0);
        EXPECT_EQ(S->data[2], 0.0);
        EXPECT_EQ(A.d[0], before[0]);
        EXPECT_TRUE(std::isnan(A.d[1]));
        tqxFree_real_T(&V);
        tqxFree_real_T(&S);
        tqxFree_real_T(&U);
    });
}

// The fallback decomposition on its own: the factors reproduce the matrix, an empty
// matrix gives empty factors without LAPACK, a NaN matrix NaN factors.
TEST(LsqSvd, FallbackDecomposition)
{
    struct Case { int32_t m, n; std::vector<double> a; };
    // The NaN of the last case stands in its first entry, which is where the loop below looks for
    // it.
    const Case cases[] = {{3, 2, {1, 2, 0, -1, 1, 3}}, {2, 3, {2, 0, 1, 1, 0, -2}}, {0, 2, {}}, {2, 2, {kNaN, 1, 1, 1}}};
    for (const Case &c : cases) {
        const int32_t m = c.m, n = c.n, s = std::min(m, n);
        // The test for an empty list comes first, since c.a[0] must not be read for the 0 by 2
        // case.
        const bool nan = !c.a.empty() && std::isnan(c.a[0]);
        th::in_frame([&] {
            tqxArray_real_T *A = nullptr, *U = nullptr, *sv = nullptr, *V = nullptr;
            tqxInit_real_T(&A, 2, true);
            tqxInit_real_T(&U, 2, true);
            // Here the singular values come back as a plain vector, where svd returns them on the
            // diagonal of a matrix.
            tqxInit_real_T(&sv, 1, true);
            tqxInit_real_T(&V, 2, true);
            tqx_resize(A, m, n);
            for (size_t i = 0; i < c.a.size(); ++i) A->data[i] = c.a[i];
            // A starting value that neither branch below accepts, so info has to be set even when
            // LAPACK is not called.
            int32_t info = 7;
            xgesvd(A, U, sv, V, &info);
            EXPECT_EQ(U->size[0], m);
            EXPECT_EQ(U->size[1], s);
            EXPECT_EQ(sv->size[0], s);
            EXPECT_EQ(V->size[0], n);
            EXPECT_EQ(V->size[1], s);
            if (nan) {
                // A negative info is how LAPACK reports a refused argument, and the factors still
                // get their full sizes.
                EXPECT_LT(info, 0);
                for (double v : th::elems(U)) EXPECT_TRUE(std::isnan(v));
                for (double v : th::elems(sv)) EXPECT_TRUE(std::isnan(v));
                for (double v : th::elems(V)) EXPECT_TRUE(std::isnan(v));
            } else {
                EXPECT_EQ(info, 0);
                for (int32_t i = 0; i < m; ++i)
                    for (int32_t j = 0; j < n; ++j) {
                        double v = 0;
                        // sv is indexed directly by k. The product is compared with c.a and not
                        // with A, so the routine is free to overwrite its input.
                        for (int32_t k = 0; k < s; ++k) v += U->data[i + k * m] * sv->data[k] * V->data[j + k * n];
                        EXPECT_NEAR(v, c.a[static_cast<size_t>(i + j * m)], 1e-14) << m << "x" << n;
                    }
            }
            tqxFree_real_T(&V);
            tqxFree_real_T(&sv);
            tqxFree_real_T(&U);
            tqxFree_real_T(&A);
        });
    }
}

} // namespace
