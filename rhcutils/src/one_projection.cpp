/* one_projection: column k of {x : A x <= b} eliminated by Fourier-Motzkin, the combined
 * system pruned of redundant rows. */
#include "one_projection.h"

#include "rdivide.h"
#include "rdivide_matrix.h"
#include "regionprune.h"
#include "regionshadow_settings.h"
#include "tq_float_colon.h"
#include "tqx_constants.h"

/* The rows whose coefficient a satisfies the test, 1-based, ascending, as doubles. */
enum { ROWS_ZERO, ROWS_POS, ROWS_NEG };

// Flags the matching rows in mask, lets tqx_find turn the flags into row numbers and copies those
// into rows. mask and found are scratch, overwritten on each call, so the caller can pass the same
// pair for all three tests. A NaN coefficient passes none of the tests, so its row lands in no
// list.
static void find_rows(const tqxArray_real_T *a, int32_t which, tqxArray_boolean_T *mask,
                      tqxArray_int32_T *found, tqxArray_real_T *rows)
{
    int32_t m = a->size[0];
    int32_t i, c;
    tqx_resize(mask, m, 1);
    for (i = 0; i < m; i++) {
        real_T v = a->data[i];
        if (which == ROWS_ZERO) {
            // Strict here and inclusive in the two other tests, so a coefficient of exactly 1e-8
            // counts as positive and no row is listed twice.
            mask->data[i] = (1e-8 > muDoubleScalarAbs(v));
        } else if (which == ROWS_POS) {
            mask->data[i] = (v >= 1e-8);
        } else {
            mask->data[i] = (v <= -1e-8);
        }
    }
    tqx_find(mask->data, m, found);
    c = found->size[0];
    tqx_resize(rows, c, 1);
    for (i = 0; i < c; i++) {
        rows->data[i] = (real_T)found->data[i];
    }
}

/* Scaled copies of the rows listed in `rows`: c = b(rows) ./ a(rows) and
 * U = (-A(rows, cols)) ./ R with every entry of R's row p equal to a(rows(p)). */
static void scale_rows(const tqxArray_real_T *A, const tqxArray_real_T *b,
                       const tqxArray_real_T *a, const tqxArray_real_T *rows,
                       const tqxArray_real_T *cols, int32_t ncols, tqxArray_real_T *br,
                       tqxArray_real_T *ar, tqxArray_real_T *negA, tqxArray_real_T *R,
                       tqxArray_real_T *c, tqxArray_real_T *U)
{
    int32_t m = A->size[0];
    int32_t nr = rows->size[0];
    int32_t p, j;
    tqx_resize(br, nr, 1);
    tqx_resize(ar, nr, 1);
    for (p = 0; p < nr; p++) {
        // The lists hold 1-based row numbers; indexing needs them 0-based.
        int32_t ri = (int32_t)rows->data[p] - 1;
        br->data[p] = b->data[ri];
        ar->data[p] = a->data[ri];
    }
    // The divisor keeps its sign: a positive row turns into the upper bound x_k <= c + U x, a
    // negative row into the lower bound x_k >= c + U x.
    rdivide(br, ar, c);
    tqx_resize(negA, nr, ncols);
    tqx_resize(R, nr, ncols);
    for (j = 0; j < ncols; j++) {
        int32_t cj = (int32_t)cols->data[j] - 1;
        for (p = 0; p < nr; p++) {
            negA->data[p + j * nr] = -A->data[((int32_t)rows->data[p] - 1) + cj * m];
            // Repeating the coefficient across the columns lets the element-wise division scale
            // each row by its own value.
            R->data[p + j * nr] = ar->data[p];
        }
    }
    rdivide_matrix(negA, R, U);
}

extern "C" void one_projection(const tqxArray_real_T *A, const tqxArray_real_T *b, real_T k,
                               real_T n, tqxArray_real_T *Aout, tqxArray_real_T *bout)
{
    tqxArray_real_T *other_cols, *run, *a;
    tqxArray_boolean_T *mask;
    tqxArray_int32_T *found;
    tqxArray_real_T *zero_rows, *pos_rows, *neg_rows;
    int32_t m = A->size[0];
    int32_t kcol = (int32_t)k;
    int32_t nc, nZ, nP, nN, rows_out, i, j, p, q, nrun;
    int64_t total;

    TQX_WORK(&other_cols, 2, &run, 2, &a, 1, &mask, 1, &found, 1, &zero_rows, 1, &pos_rows, 1, &neg_rows, 1);

    /* other_cols = 1 .. k-1, k+1 .. n. */
    tq_float_colon(1.0, k - 1.0, run);
    nrun = run->size[1];
    tqx_resize(other_cols, 1, nrun);
    for (j = 0; j < nrun; j++) {
        other_cols->data[j] = run->data[j];
    }
    // run is reused for the second range, so the first one and its length had to be saved before
    // this call.
    tq_float_colon(k + 1.0, n, run);
    // The loop below writes only from nrun on, so this growth must keep the entries already
    // copied.
    tqx_resize(other_cols, 1, nrun + run->size[1]);
    for (j = 0; j < run->size[1]; j++) {
        other_cols->data[nrun + j] = run->data[j];
    }
    nc = other_cols->size[1];

    tqx_take_columns(A, &kcol, 1, a);
    find_rows(a, ROWS_ZERO, mask, found, zero_rows);
    find_rows(a, ROWS_POS, mask, found, pos_rows);
    find_rows(a, ROWS_NEG, mask, found, neg_rows);
    nZ = zero_rows->size[0];
    nP = pos_rows->size[0];
    nN = neg_rows->size[0];
    // Counted in 64 bits because the product can overflow int32: 50000 positive and 50000 negative
    // rows give 2.5e9 pairs. The limit is tested before the count is narrowed.
    total = (int64_t)nZ + (int64_t)nP * (int64_t)nN;
    if (total > TQX_MAX_ELEMENTS) {
        tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:OutOfMemory", 0);
    }
    rows_out = (int32_t)total;

    tqx_resize(Aout, rows_out, nc);
    for (j = 0; j < nc; j++) {
        int32_t cj = (int32_t)other_cols->data[j] - 1;
        for (i = 0; i < nZ; i++) {
            Aout->data[i + j * rows_out] = A->data[((int32_t)zero_rows->data[i] - 1) + cj * m];
        }
        for (i = nZ; i < rows_out; i++) {
            Aout->data[i + j * rows_out] = 0.0;
        }
    }
    tqx_resize(bout, rows_out, 1);
    for (i = 0; i < nZ; i++) {
        bout->data[i] = b->data[(int32_t)zero_rows->data[i] - 1];
    }
    tqx_fill(&bout->data[nZ], rows_out - nZ, 0.0);

    // Without a pair, only the rows free of x_k remain and they are returned unpruned; if there
    // are none of those either, the result has 0 rows.
    if (nP != 0 && nN != 0) {
        tqxArray_real_T *br, *ar, *negA, *R, *cp, *Up, *cn, *Un, *A2, *b2, *kept;
        TQX_WORK(&br, 1, &ar, 1, &negA, 2, &R, 2, &cp, 1, &Up, 2, &cn, 1, &Un, 2, &A2, 2, &b2, 1, &kept, 1);
        scale_rows(A, b, a, pos_rows, other_cols, nc, br, ar, negA, R, cp, Up);
        scale_rows(A, b, a, neg_rows, other_cols, nc, br, ar, negA, R, cn, Un);
        /* Row (p, q): (A_p/a_p - A_q/a_q) x <= b_p/a_p - b_q/a_q. */
        for (p = 0; p < nP; p++) {
            for (q = 0; q < nN; q++) {
                // The pairs follow the nZ kept rows, with q running fastest: for nZ = 1, nP = 2,
                // nN = 3, the pair p = 1, q = 2 goes to row 6, the last of 7.
                int32_t r = nZ + p * nN + q;
                for (j = 0; j < nc; j++) {
                    // Lower bound <= upper bound, with x_k gone. Eliminating x2 from x1 + 2 x2 <=
                    // 4 and x1 - x2 <= 1 gives Up = -0.5, cp = 2, Un = 1, cn = -1, hence 1.5 x1 <=
                    // 3.
                    Aout->data[r + j * rows_out] = Un->data[q + j * nN] - Up->data[p + j * nP];
                }
                bout->data[r] = cp->data[p] - cn->data[q];
            }
        }

        // regionprune writes its result to Aout and bout, so it reads the combined system from
        // copies.
        tqx_copy(Aout, A2);
        tqx_copy(bout, b2);
        regionprune(A2, b2, SHADOW_PRUNE_REMOVETOL, SHADOW_PRUNE_ZEROTOL, SHADOW_PRUNE_MAXITER,
                    SHADOW_PRUNE_METHOD, Aout, bout, kept);
    }
}
