/* regionprune: redundant rows of {x : A x <= b} removed, by a reversed-row emptiness test
 * or a shifted-hyperplane least-squares test, one row at a time in ascending order. */
#include "regionprune.h"

#include "check_polyhedron.h"
#include "norm_row.h"
#include "regionvoid.h"
#include "slack_solve.h"
#include "tq_float_colon.h"

/* The working arrays of one call, made once and reused for every row. */
typedef struct prune_work {
    tqxArray_real_T *row;   /* 1-by-n copy of the row under test */
    tqxArray_int32_T *K;    /* 1-based numbers of the rows still kept */
    tqxArray_real_T *D;     /* A(K,:) */
    tqxArray_real_T *d;     /* b(K) */
    /* Road 2 only. */
    tqxArray_real_T *idx;   /* 1 .. i-1, i+1 .. m */
    tqxArray_real_T *run;   /* one run of idx */
    tqxArray_int32_T *J;    /* positions in idx of the other kept rows */
    tqxArray_real_T *C;     /* slack_map(K, J) */
    tqxArray_real_T *x;
} prune_work;

/* out = the 1-by-n copy of row i (0-based) of A. */
static void copy_row(const tqxArray_real_T *A, int32_t i, tqxArray_real_T *out)
{
    int32_t r = i + 1;
    tqx_take_rows(A, &r, 1, out);
}

/* D = A(K,:), d = b(K). */
static void take_kept(const tqxArray_real_T *A, const tqxArray_real_T *b,
                      const tqxArray_int32_T *K, tqxArray_real_T *D, tqxArray_real_T *d)
{
    tqx_take_rows(A, K->data, K->size[0], D);
    tqx_take_rows(b, K->data, K->size[0], d);
}

/* Row i flipped, pushed out by t and handed to the emptiness test with the other kept
 * rows: when nothing is left, the kept rows already imply row i and it is dropped.
 * Otherwise row i and b(i) are restored. An "empty" that the test could not certify
 * decided nothing, and the row stays. */
static void reversed_row_test(tqxArray_real_T *A, tqxArray_real_T *b, int32_t m, int32_t i,
                              real_T removetol, real_T zerotol, real_T maxiter,
                              tqxArray_boolean_T *keep, prune_work *w)
{
    int32_t n = A->size[1];
    int32_t j;
    real_T t;
    boolean_T decided;
    for (j = 0; j < n; j++) {
        A->data[i + j * m] = -A->data[i + j * m];
    }
    copy_row(A, i, w->row);
    t = norm_row(w->row) * removetol;
    b->data[i] = -b->data[i] - t;
    tqx_find(keep->data, m, w->K);
    take_kept(A, b, w->K, w->D, w->d);
    if (regionvoid_test(w->D, w->d, zerotol, maxiter, &decided) && decided) {
        keep->data[i] = false;
    } else {
        for (j = 0; j < n; j++) {
            A->data[i + j * m] = -A->data[i + j * m];
        }
        b->data[i] = -b->data[i] - t;
    }
}

/* Row i as the equation a_i x = b_i + t, every other kept row with a non-negative
 * slack: the row stays when the least-squares residual is within zerotol, i.e. the
 * shifted hyperplane still meets the other kept rows. slack_map (m-by-(m-1)) holds in
 * column p the unit vector of the p-th row other than row i, for every kept row. */
static void shifted_hyperplane_test(const tqxArray_real_T *A, tqxArray_real_T *b, int32_t m,
                                    int32_t i, real_T removetol, real_T zerotol, real_T maxiter,
                                    tqxArray_boolean_T *keep, tqxArray_real_T *slack_map,
                                    prune_work *w)
{
    int32_t c, p, a, nk, nj, nrun;
    real_T nu, t, tol, norms, res;
    boolean_T apart, decided;
    /* Columns i .. m-2 stand for rows i+1 .. m-1 (0-based) while row i is tested. */
    for (c = i; c < m - 1; c++) {
        slack_map->data[(c + 1) + c * m] = 1.0;
    }
    copy_row(A, i, w->row);
    nu = norm_row(w->row);
    t = nu * removetol;
    b->data[i] = b->data[i] + t;

    /* idx = 1 .. i, i+2 .. m in 1-based row numbers: every row but row i. */
    tqx_resize(w->idx, 1, m - 1);
    tq_float_colon(1.0, (real_T)i, w->run);
    nrun = w->run->size[1];
    for (p = 0; p < nrun; p++) {
        w->idx->data[p] = w->run->data[p];
    }
    tq_float_colon((real_T)i + 2.0, (real_T)m, w->run);
    for (p = 0; p < w->run->size[1] && nrun + p < m - 1; p++) {
        w->idx->data[nrun + p] = w->run->data[p];
    }

    tqx_find(keep->data, m, w->K);
    nk = w->K->size[0];
    tqx_resize(w->J, m - 1, 1);
    nj = 0;
    for (p = 0; p < m - 1; p++) {
        if (keep->data[(int32_t)w->idx->data[p] - 1]) {
            w->J->data[nj++] = p + 1;
        }
    }
    tqx_resize(w->J, nj, 1);

    tqx_resize(w->C, nk, nj);
    for (c = 0; c < nj; c++) {
        for (a = 0; a < nk; a++) {
            w->C->data[a + c * nk] = slack_map->data[(w->K->data[a] - 1) + (w->J->data[c] - 1) * m];
        }
    }
    take_kept(A, b, w->K, w->D, w->d);

    /* The solver stops once no gradient entry lies below -tol. Those entries are the
     * residuals of the slack rows, and the free coordinates balance them against row
     * i's equation: stopping at -zerotol on each of many rows can leave row i's
     * residual far above its minimum, and a true facet read as redundant. With tol =
     * zerotol * |a_i| / (sum of |a_k| over the kept rows) what they can hold up stays
     * within zerotol. A tolerance that is not a positive number (an all-zero row,
     * non-finite entries) leaves zerotol. */
    norms = 0.0;
    for (a = 0; a < nk; a++) {
        copy_row(A, w->K->data[a] - 1, w->row);
        norms += norm_row(w->row);
    }
    tol = zerotol * (nu / norms);
    if (!(tol > 0.0)) {
        tol = zerotol;
    }
    /* A residual within zerotol shows that the shifted hyperplane meets the other kept
     * rows: the row stays. A larger one drops it only when it certifies that they do
     * not meet; a solve that could not certify it (stopped at its iteration limit)
     * decided nothing, and the row stays. So does a NaN residual (non-finite entries,
     * or combined rows that overflowed): a redundant row kept is harmless, a facet
     * dropped is not. A NaN zerotol drops every row. */
    apart = slack_solve(w->C, w->D, w->d, maxiter, tol, zerotol, w->x, &res, &decided);
    keep->data[i] = !muDoubleScalarIsNaN(zerotol) && !(apart && decided);
    b->data[i] = b->data[i] - t;
    if (i < m - 1) {
        slack_map->data[i + i * m] = 1.0;
        slack_map->data[(i + 1) + i * m] = 0.0;
    }
}

extern "C" void regionprune(tqxArray_real_T *A, tqxArray_real_T *b, real_T removetol,
                            real_T zerotol, real_T maxiter, real_T method,
                            tqxArray_real_T *A_reduced, tqxArray_real_T *b_reduced,
                            tqxArray_real_T *kept_rows)
{
    tqxArray_boolean_T *keep;
    tqxArray_real_T *slack_map;
    prune_work w;
    int32_t m, i;
    boolean_T road1;

    check_polyhedron(A, b);
    m = b->size[0];
    if (m < 2) {
        tqx_copy(A, A_reduced);
        tqx_copy(b, b_reduced);
        tqx_resize(kept_rows, m, 1);
        for (i = 0; i < m; i++) {
            kept_rows->data[i] = (real_T)(i + 1);
        }
        return;
    }

    TQX_WORK(&keep, 1, &slack_map, 2, &w.row, 2, &w.K, 1, &w.D, 2, &w.d, 1, &w.idx, 2, &w.run, 2, &w.J, 1,
             &w.C, 2, &w.x, 1);
    tqx_resize(keep, m, 1);
    tqx_fill(keep->data, m, true);
    road1 = (method == 1.0);
    if (!road1) {
        tqx_resize(slack_map, m, m - 1);
        tqx_fill(slack_map->data, m * (m - 1), 0.0);
    }

    for (i = 0; i < m; i++) {
        real_T nu;
        copy_row(A, i, w.row);
        nu = norm_row(w.row);
        /* A numerically zero row with a right side not below -zerotol holds everywhere. */
        if (zerotol >= nu && b->data[i] >= -zerotol) {
            keep->data[i] = false;
            continue;
        }
        if (road1) {
            reversed_row_test(A, b, m, i, removetol, zerotol, maxiter, keep, &w);
        } else {
            shifted_hyperplane_test(A, b, m, i, removetol, zerotol, maxiter, keep, slack_map, &w);
        }
    }

    tqx_find(keep->data, m, w.K);
    take_kept(A, b, w.K, A_reduced, b_reduced);
    tqx_resize(kept_rows, w.K->size[0], 1);
    for (i = 0; i < w.K->size[0]; i++) {
        kept_rows->data[i] = (real_T)w.K->data[i];
    }
}
