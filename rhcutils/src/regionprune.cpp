/* regionprune: redundant rows of {x : A x <= b} removed, by a reversed-row emptiness test
 * or a shifted-hyperplane least-squares test, one row at a time in ascending order. */
#include "regionprune.h"

#include <string.h>

#include "check_polyhedron.h"
#include "mixfit.h"
#include "mtimes.h"
#include "norm.h"
#include "norm_row.h"
#include "regionvoid.h"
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
    tqxArray_real_T *s;
    tqxArray_real_T *x;
    tqxArray_real_T *Cs;
    tqxArray_real_T *Dx;
    tqxArray_real_T *r;
} prune_work;

/* out = the 1-by-n copy of row i (0-based) of the m-by-n A. */
static void copy_row(const tqxArray_real_T *A, int32_t m, int32_t i, tqxArray_real_T *out)
{
    int32_t n = A->size[1];
    int32_t old = tqx_numel(out->size, out->ndims);
    int32_t j;
    out->size[0] = 1;
    out->size[1] = n;
    TQX_ENSURE(out, old, real_T);
    for (j = 0; j < n; j++) {
        out->data[j] = A->data[i + j * m];
    }
}

/* K = the 1-based numbers of the rows whose flag is true, ascending. */
static void kept_list(const tqxArray_boolean_T *keep, int32_t m, tqxArray_int32_T *K)
{
    int32_t old = K->size[0];
    int32_t i, c = 0;
    for (i = 0; i < m; i++) {
        if (keep->data[i]) {
            c++;
        }
    }
    K->size[0] = c;
    TQX_ENSURE(K, old, int32_t);
    c = 0;
    for (i = 0; i < m; i++) {
        if (keep->data[i]) {
            K->data[c++] = i + 1;
        }
    }
}

/* D = A(K,:), d = b(K) for the m-by-n A. */
static void take_rows(const tqxArray_real_T *A, const tqxArray_real_T *b, int32_t m,
                      const tqxArray_int32_T *K, tqxArray_real_T *D, tqxArray_real_T *d)
{
    int32_t nk = K->size[0];
    int32_t n = A->size[1];
    int32_t old = tqx_numel(D->size, D->ndims);
    int32_t a, j;
    D->size[0] = nk;
    D->size[1] = n;
    TQX_ENSURE(D, old, real_T);
    for (j = 0; j < n; j++) {
        for (a = 0; a < nk; a++) {
            D->data[a + j * nk] = A->data[(K->data[a] - 1) + j * m];
        }
    }
    old = d->size[0];
    d->size[0] = nk;
    TQX_ENSURE(d, old, real_T);
    for (a = 0; a < nk; a++) {
        d->data[a] = b->data[K->data[a] - 1];
    }
}

/* Row i flipped, pushed out by t and handed to the emptiness test with the other kept
 * rows: when nothing is left, the kept rows already imply row i and it is dropped.
 * Otherwise row i and b(i) are restored. */
static void reversed_row_test(tqxArray_real_T *A, tqxArray_real_T *b, int32_t m, int32_t i,
                              real_T removetol, real_T zerotol, real_T maxiter,
                              tqxArray_boolean_T *keep, prune_work *w)
{
    int32_t n = A->size[1];
    int32_t j;
    real_T t;
    for (j = 0; j < n; j++) {
        A->data[i + j * m] = -A->data[i + j * m];
    }
    copy_row(A, m, i, w->row);
    t = norm_row(w->row) * removetol;
    b->data[i] = -b->data[i] - t;
    kept_list(keep, m, w->K);
    take_rows(A, b, m, w->K, w->D, w->d);
    if (regionvoid(w->D, w->d, zerotol, maxiter)) {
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
    int32_t c, p, a, old, nk, nj, nrun;
    real_T nu, t, iter, tol, norms, res;
    /* Columns i .. m-2 stand for rows i+1 .. m-1 (0-based) while row i is tested. */
    for (c = i; c < m - 1; c++) {
        slack_map->data[(c + 1) + c * m] = 1.0;
    }
    copy_row(A, m, i, w->row);
    nu = norm_row(w->row);
    t = nu * removetol;
    b->data[i] = b->data[i] + t;

    /* idx = 1 .. i, i+2 .. m in 1-based row numbers: every row but row i. */
    old = tqx_numel(w->idx->size, w->idx->ndims);
    w->idx->size[0] = 1;
    w->idx->size[1] = m - 1;
    TQX_ENSURE(w->idx, old, real_T);
    tq_float_colon(1.0, (real_T)i, w->run);
    nrun = w->run->size[1];
    for (p = 0; p < nrun; p++) {
        w->idx->data[p] = w->run->data[p];
    }
    tq_float_colon((real_T)i + 2.0, (real_T)m, w->run);
    for (p = 0; p < w->run->size[1] && nrun + p < m - 1; p++) {
        w->idx->data[nrun + p] = w->run->data[p];
    }

    kept_list(keep, m, w->K);
    nk = w->K->size[0];
    old = w->J->size[0];
    w->J->size[0] = m - 1;
    TQX_ENSURE(w->J, old, int32_t);
    nj = 0;
    for (p = 0; p < m - 1; p++) {
        if (keep->data[(int32_t)w->idx->data[p] - 1]) {
            w->J->data[nj++] = p + 1;
        }
    }
    w->J->size[0] = nj;

    old = tqx_numel(w->C->size, w->C->ndims);
    w->C->size[0] = nk;
    w->C->size[1] = nj;
    TQX_ENSURE(w->C, old, real_T);
    for (c = 0; c < nj; c++) {
        for (a = 0; a < nk; a++) {
            w->C->data[a + c * nk] = slack_map->data[(w->K->data[a] - 1) + (w->J->data[c] - 1) * m];
        }
    }
    take_rows(A, b, m, w->K, w->D, w->d);

    /* The solver stops once no gradient entry lies below -tol. Those entries are the
     * residuals of the slack rows, and the free coordinates balance them against row
     * i's equation: stopping at -zerotol on each of many rows can leave row i's
     * residual far above its minimum, and a true facet read as redundant. With tol =
     * zerotol * |a_i| / (sum of |a_k| over the kept rows) what they can hold up stays
     * within zerotol. A tolerance that is not a positive number (an all-zero row,
     * non-finite entries) leaves zerotol. */
    norms = 0.0;
    for (a = 0; a < nk; a++) {
        copy_row(A, m, w->K->data[a] - 1, w->row);
        norms += norm_row(w->row);
    }
    tol = zerotol * (nu / norms);
    if (!(tol > 0.0)) {
        tol = zerotol;
    }
    mixfit(w->C, w->D, w->d, maxiter, tol, w->s, w->x, &iter);
    mtimes(w->D, w->x, w->Dx);
    mtimes(w->C, w->s, w->Cs);
    old = w->r->size[0];
    w->r->size[0] = nk;
    TQX_ENSURE(w->r, old, real_T);
    for (a = 0; a < nk; a++) {
        w->r->data[a] = (w->Dx->data[a] + w->Cs->data[a]) - w->d->data[a];
    }
    /* A residual within zerotol shows that the shifted hyperplane meets the other kept
     * rows: the row stays. A larger one drops it only when the solve could run to its
     * end; a solve over slack columns that stopped at its iteration limit decided
     * nothing, and the row stays. A NaN residual or zerotol drops the row. */
    res = norm(w->r);
    keep->data[i] = (zerotol >= res) || (res > zerotol && nj > 0 && iter >= maxiter);
    b->data[i] = b->data[i] - t;
    if (i < m - 1) {
        slack_map->data[i + i * m] = 1.0;
        slack_map->data[(i + 1) + i * m] = 0.0;
    }
}

/* Copies of A (both extents) and b into A_out and b_out. */
static void copy_system(const tqxArray_real_T *A, const tqxArray_real_T *b,
                        tqxArray_real_T *A_out, tqxArray_real_T *b_out)
{
    int32_t nA = A->size[0] * A->size[1];
    int32_t old = tqx_numel(A_out->size, A_out->ndims);
    A_out->size[0] = A->size[0];
    A_out->size[1] = A->size[1];
    TQX_ENSURE(A_out, old, real_T);
    if (nA > 0) {
        memcpy(A_out->data, A->data, sizeof(real_T) * (size_t)nA);
    }
    old = b_out->size[0];
    b_out->size[0] = b->size[0];
    TQX_ENSURE(b_out, old, real_T);
    if (b->size[0] > 0) {
        memcpy(b_out->data, b->data, sizeof(real_T) * (size_t)b->size[0]);
    }
}

extern "C" void regionprune(tqxArray_real_T *A, tqxArray_real_T *b, real_T removetol,
                            real_T zerotol, real_T maxiter, real_T method,
                            tqxArray_real_T *A_reduced, tqxArray_real_T *b_reduced,
                            tqxArray_real_T *kept_rows)
{
    tqxArray_boolean_T *keep = NULL;
    tqxArray_real_T *slack_map = NULL;
    prune_work w = {NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL};
    int32_t m, i, k, old;
    boolean_T road1;

    check_polyhedron(A, b);
    m = b->size[0];
    if (m < 2) {
        copy_system(A, b, A_reduced, b_reduced);
        old = kept_rows->size[0];
        kept_rows->size[0] = m;
        TQX_ENSURE(kept_rows, old, real_T);
        for (i = 0; i < m; i++) {
            kept_rows->data[i] = (real_T)(i + 1);
        }
        return;
    }

    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&keep, 1);
    keep->size[0] = m;
    TQX_ENSURE(keep, 0, boolean_T);
    for (i = 0; i < m; i++) {
        keep->data[i] = true;
    }
    road1 = (method == 1.0);
    tqxInit_real_T(&slack_map, 2, true);
    if (!road1) {
        slack_map->size[0] = m;
        slack_map->size[1] = m - 1;
        TQX_ENSURE(slack_map, 0, real_T);
        for (k = 0; k < m * (m - 1); k++) {
            slack_map->data[k] = 0.0;
        }
    }
    tqxInit_real_T(&w.row, 2, true);
    TQX_INIT(&w.K, 1);
    tqxInit_real_T(&w.D, 2, true);
    tqxInit_real_T(&w.d, 1, true);
    tqxInit_real_T(&w.idx, 2, true);
    tqxInit_real_T(&w.run, 2, true);
    TQX_INIT(&w.J, 1);
    tqxInit_real_T(&w.C, 2, true);
    tqxInit_real_T(&w.s, 1, true);
    tqxInit_real_T(&w.x, 1, true);
    tqxInit_real_T(&w.Cs, 1, true);
    tqxInit_real_T(&w.Dx, 1, true);
    tqxInit_real_T(&w.r, 1, true);

    for (i = 0; i < m; i++) {
        real_T nu;
        copy_row(A, m, i, w.row);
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

    kept_list(keep, m, w.K);
    take_rows(A, b, m, w.K, A_reduced, b_reduced);
    old = kept_rows->size[0];
    kept_rows->size[0] = w.K->size[0];
    TQX_ENSURE(kept_rows, old, real_T);
    for (i = 0; i < w.K->size[0]; i++) {
        kept_rows->data[i] = (real_T)w.K->data[i];
    }

    TQX_FREE(&w.r);
    TQX_FREE(&w.Dx);
    TQX_FREE(&w.Cs);
    TQX_FREE(&w.x);
    TQX_FREE(&w.s);
    TQX_FREE(&w.C);
    TQX_FREE(&w.J);
    TQX_FREE(&w.run);
    TQX_FREE(&w.idx);
    TQX_FREE(&w.d);
    TQX_FREE(&w.D);
    TQX_FREE(&w.K);
    TQX_FREE(&w.row);
    TQX_FREE(&slack_map);
    TQX_FREE(&keep);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
