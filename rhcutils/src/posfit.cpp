/* posfit: non-negative least squares min ||A*x - b|| s.t. x >= 0 by the active-set
 * method: a passive list grows by the column of most negative gradient; each inner
 * pass solves the listed columns unconstrained and, when that leaves x >= 0, steps
 * back and drops one column. */
#include "posfit.h"

#include "all.h"
#include "check_size.h"
#include "entries_bounded.h"
#include "extreme_skip_nan.h"
#include "line_slices.h"
#include "mldivide.h"
#include "mtimes.h"
#include "qr_workspace.h"
#include "tqx_constants.h"

#define STEP_START 100000000.0
/* An unbounded run (maxiter Inf or NaN) still ends after this many solves, so that an
 * active set that cycles (a negative tolerance can make it) cannot hang the caller. */
#define UNBOUNDED_SOLVES 100000.0

/* The working arrays of one call, all slices of one block sized at the start, so that
 * no pass allocates: views that borrow the block, with their extents kept here. */
typedef struct posfit_work {
    tqxArray_real_T At, Atb, z, Ap, zP, y, g, tau, QtB, lapack;
    tqxArray_int32_T P, perm;
    tqxArray_boolean_T feasible;
    int32_t extents[13][2];
} posfit_work;

/* Sizes *block for an m-by-n problem and carves the views of wk out of it: At (n-by-m),
 * Ap (the listed columns, which the solves factorise in place, m-by-n at most), the
 * columns Atb, z, zP, g, tau (n), y, QtB (m), LAPACK's workspace, the list P and the
 * permutation (int32, n) and the feasibility flags (n). */
static void carve_work(int32_t m, int32_t n, tqxArray_real_T *block, posfit_work *wk)
{
    int32_t lwork = qr_workspace(m, n);
    int64_t mn = (int64_t)m * n;
    /* Each view, its extents, its element count and element size; the records of every
     * element type share one layout, so one routine makes them all. */
    const struct {
        void *view;
        int32_t ndims;
        int64_t count, elem_size;
    } slices[13] = {
        {&wk->At, 2, mn, sizeof(real_T)},       {&wk->Ap, 2, mn, sizeof(real_T)},
        {&wk->Atb, 1, n, sizeof(real_T)},       {&wk->z, 1, n, sizeof(real_T)},
        {&wk->zP, 1, n, sizeof(real_T)},        {&wk->g, 1, n, sizeof(real_T)},
        {&wk->tau, 1, n, sizeof(real_T)},       {&wk->y, 1, m, sizeof(real_T)},
        {&wk->QtB, 1, m, sizeof(real_T)},       {&wk->lapack, 1, lwork, sizeof(real_T)},
        {&wk->P, 1, n, sizeof(int32_t)},        {&wk->perm, 2, n, sizeof(int32_t)},
        {&wk->feasible, 1, n, sizeof(boolean_T)},
    };
    int64_t offset[14];
    int32_t k;
    offset[0] = 0;
    for (k = 0; k < 13; k++) {
        offset[k + 1] = offset[k] + line_slice(slices[k].count, slices[k].elem_size);
    }
    if (offset[13] > TQX_MAX_ELEMENTS) {
        tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:OutOfMemory", 0);
    }
    tqx_resize_nofill(block, (int32_t)offset[13], 1);
    for (k = 0; k < 13; k++) {
        tqx_view((tqxArray_real_T *)slices[k].view, wk->extents[k], slices[k].ndims, block->data + offset[k],
                 (int32_t)slices[k].count);
    }
    wk->lapack.size[0] = lwork;
}

/* Start: x = 0 * A(1,:) (so -0 for a negative entry, NaN for a non-finite one), z the
 * same, At = A', Atb = A'*b and the gradient w = -A'*b. */
static void start_point(const tqxArray_real_T *A, const tqxArray_real_T *b, tqxArray_real_T *x,
                        tqxArray_real_T *w, posfit_work *wk)
{
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t i;
    tqx_resize_nofill(x, n, 1);
    tqx_resize(&wk->z, n, 1);
    for (i = 0; i < n; i++) {
        x->data[i] = m > 0 ? 0.0 * A->data[i * m] : 0.0;
        wk->z.data[i] = x->data[i];
    }
    tqx_transpose(A, &wk->At);
    mtimes(&wk->At, b, &wk->Atb);
    tqx_resize_nofill(w, n, 1);
    for (i = 0; i < n; i++) {
        w->data[i] = -wk->Atb.data[i];
    }
}

/* The inner passes over the *nP listed columns P: each solves them unconstrained into
 * z (counted in *count) and, while that leaves an entry below nnlstol, steps x back
 * toward z and drops the column that reached zero first. Returns true when no column
 * can leave and the next pass would repeat this one (NaN in the sub-problem, or a NaN
 * tolerance): the call then ends with this pass's solution. */
static boolean_T solve_listed(const tqxArray_real_T *A, const tqxArray_real_T *b, real_T nnlstol,
                              tqxArray_real_T *x, posfit_work *wk, const mldivide_work *mw,
                              int32_t *nP, real_T *count)
{
    tqxArray_int32_T *P = &wk->P;
    tqxArray_real_T *z = &wk->z;
    tqxArray_real_T *zP = &wk->zP;
    tqxArray_boolean_T *feasible = &wk->feasible;
    int32_t k;
    for (;;) {
        real_T alpha = STEP_START;
        int32_t j = 0;
        boolean_T qualified = false;
        boolean_T has_nan = false;
        *count += 1.0;
        /* The listed columns go straight into the factor storage. */
        tqx_take_columns(A, P->data, *nP, &wk->Ap);
        mldivide_with(&wk->Ap, b, zP, mw);
        for (k = 0; k < *nP; k++) {
            z->data[P->data[k] - 1] = zP->data[k];
        }
        tqx_resize(feasible, *nP, 1);
        for (k = 0; k < *nP; k++) {
            feasible->data[k] = z->data[P->data[k] - 1] >= nnlstol;
        }
        if (all(feasible)) {
            return false;
        }
        for (k = 0; k < *nP; k++) {
            real_T xk = x->data[P->data[k] - 1];
            real_T zk = z->data[P->data[k] - 1];
            if (muDoubleScalarIsNaN(xk) || muDoubleScalarIsNaN(zk)) {
                has_nan = true;
            }
            if (zk < nnlstol) {
                real_T ratio = xk / ((xk + TQX_EPS) - zk);
                qualified = true;
                if (ratio < alpha) {
                    alpha = ratio;
                    j = k + 1;
                }
            }
        }
        if (j == 0 && (!qualified || has_nan)) {
            return true;
        }
        for (k = 0; k < *nP; k++) {
            real_T *xk = &x->data[P->data[k] - 1];
            *xk = (z->data[P->data[k] - 1] - *xk) * alpha + *xk;
        }
        if (j > 0) {
            z->data[P->data[j - 1] - 1] = 0.0;
            for (k = j - 1; k < *nP - 1; k++) {
                P->data[k] = P->data[k + 1];
            }
            P->data[*nP - 1] = 0;
            (*nP)--;
        }
    }
}

/* x = z and the gradient w = A'*(A(:,P)*z(P)) - A'*b. */
static void gradient(const tqxArray_real_T *A, int32_t nP, tqxArray_real_T *x, tqxArray_real_T *w,
                     posfit_work *wk)
{
    int32_t n = A->size[1];
    int32_t i, k;
    for (i = 0; i < n; i++) {
        x->data[i] = wk->z.data[i];
    }
    tqx_take_columns(A, wk->P.data, nP, &wk->Ap);
    tqx_resize(&wk->zP, nP, 1);
    for (k = 0; k < nP; k++) {
        wk->zP.data[k] = wk->z.data[wk->P.data[k] - 1];
    }
    mtimes(&wk->Ap, &wk->zP, &wk->y);
    mtimes(&wk->At, &wk->y, &wk->g);
    for (i = 0; i < n; i++) {
        w->data[i] = wk->g.data[i] - wk->Atb.data[i];
    }
}

extern "C" void posfit(tqxArray_real_T *A, tqxArray_real_T *b, real_T maxiter, real_T nnlstol,
                       tqxArray_real_T *x, tqxArray_real_T *w, real_T *iter)
{
    tqxArray_real_T *block;
    posfit_work wk;
    mldivide_work mw;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t nP = 0;
    real_T count = 0.0;
    boolean_T stuck = false;

    check_size("b", b->size[0], "A", m);
    if (n == 0) {
        tqx_resize(x, 0, 1);
        tqx_resize(w, 0, 1);
        *iter = 0.0;
        return;
    }
    TQX_WORK(&block, 1);
    carve_work(m, n, block, &wk);
    mw.factor = &wk.Ap;
    mw.tau = &wk.tau;
    mw.perm = &wk.perm;
    mw.QtB = &wk.QtB;
    mw.lapack = &wk.lapack;
    /* Tested once: every matrix of listed columns is then bounded too. */
    mw.bounded = entries_bounded(A->data, m * n, TQ_QR_SAFE_MAGNITUDE);

    start_point(A, b, x, w, &wk);
    tqx_resize(&wk.P, n, 1);
    while (!stuck) {
        /* Smallest gradient entry: leading NaNs skipped, first strict minimum kept. */
        int32_t t;
        real_T wmin = extreme_skip_nan(w->data, n, false, &t);
        if (nP == n || wmin > -nnlstol || count >= maxiter ||
            ((muDoubleScalarIsNaN(maxiter) || muDoubleScalarIsInf(maxiter)) && count >= UNBOUNDED_SOLVES)) {
            break;
        }
        wk.P.data[nP] = t + 1;
        nP++;
        stuck = solve_listed(A, b, nnlstol, x, &wk, &mw, &nP, &count);
        /* A stuck pass still leaves its solution and its gradient. */
        gradient(A, nP, x, w, &wk);
    }
    *iter = count;
}
