/* posfit: non-negative least squares min ||A*x - b|| s.t. x >= 0 by the active-set
 * method: a passive list grows by the column of most negative gradient; each inner
 * pass solves the listed columns unconstrained and, when that leaves x >= 0, steps
 * back and drops one column. */
#include "posfit.h"

#include "all.h"
#include "check_size.h"
#include "mldivide.h"
#include "mtimes.h"
#include "tqx_constants.h"

#define STEP_START 100000000.0
/* An unbounded run (maxiter Inf or NaN) still ends after this many solves, so that an
 * active set that cycles (a negative tolerance can make it) cannot hang the caller. */
#define UNBOUNDED_SOLVES 100000.0

extern "C" void posfit(tqxArray_real_T *A, tqxArray_real_T *b, real_T maxiter, real_T nnlstol,
                       tqxArray_real_T *x, tqxArray_real_T *w, real_T *iter)
{
    tqxArray_real_T *At = NULL;
    tqxArray_real_T *Atb = NULL;
    tqxArray_int32_T *P = NULL;
    tqxArray_real_T *z = NULL;
    tqxArray_real_T *Ap = NULL;
    tqxArray_real_T *zP = NULL;
    tqxArray_boolean_T *feasible = NULL;
    tqxArray_real_T *y = NULL;
    tqxArray_real_T *g = NULL;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t nP = 0;
    int32_t i, k;
    real_T count = 0.0;
    boolean_T stuck = false;

    check_size("b", b->size[0], "A", m);
    if (n == 0) {
        tqx_resize(x, 0, 1);
        tqx_resize(w, 0, 1);
        *iter = 0.0;
        return;
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&At, 2);
    TQX_INIT(&Atb, 1);
    TQX_INIT(&P, 1);
    TQX_INIT(&z, 1);
    TQX_INIT(&Ap, 2);
    TQX_INIT(&zP, 1);
    TQX_INIT(&feasible, 1);
    TQX_INIT(&y, 1);
    TQX_INIT(&g, 1);

    /* Start: x = 0 * A(1,:) (so -0 for a negative entry, NaN for a non-finite one). */
    tqx_resize(x, n, 1);
    tqx_resize(z, n, 1);
    for (i = 0; i < n; i++) {
        x->data[i] = m > 0 ? 0.0 * A->data[i * m] : 0.0;
        z->data[i] = x->data[i];
    }
    tqx_transpose(A, At);
    mtimes(At, b, Atb);
    tqx_resize(w, n, 1);
    for (i = 0; i < n; i++) {
        w->data[i] = -Atb->data[i];
    }
    tqx_resize(P, n, 1);

    for (;;) {
        /* Smallest gradient entry: leading NaNs skipped, first strict minimum kept. */
        real_T wmin = w->data[0];
        int32_t t = 0;
        i = 0;
        while (i < n && muDoubleScalarIsNaN(w->data[i])) {
            i++;
        }
        if (i < n) {
            wmin = w->data[i];
            t = i;
            for (k = i + 1; k < n; k++) {
                if (w->data[k] < wmin) {
                    wmin = w->data[k];
                    t = k;
                }
            }
        }
        if (nP == n || wmin > -nnlstol || count >= maxiter ||
            ((muDoubleScalarIsNaN(maxiter) || muDoubleScalarIsInf(maxiter)) && count >= UNBOUNDED_SOLVES)) {
            break;
        }
        P->data[nP] = t + 1;
        nP++;

        for (;;) {
            real_T alpha = STEP_START;
            int32_t j = 0;
            boolean_T qualified = false;
            boolean_T has_nan = false;
            count += 1.0;
            tqx_take_columns(A, P->data, nP, Ap);
            mldivide(Ap, b, zP);
            for (k = 0; k < nP; k++) {
                z->data[P->data[k] - 1] = zP->data[k];
            }
            tqx_resize(feasible, nP, 1);
            for (k = 0; k < nP; k++) {
                feasible->data[k] = z->data[P->data[k] - 1] >= nnlstol;
            }
            if (all(feasible)) {
                break;
            }
            for (k = 0; k < nP; k++) {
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
                /* No column can leave and the next pass would repeat this one (NaN in
                 * the sub-problem, or a NaN tolerance): end the call with this pass's
                 * solution and its gradient. */
                stuck = true;
                break;
            }
            for (k = 0; k < nP; k++) {
                real_T *xk = &x->data[P->data[k] - 1];
                *xk = (z->data[P->data[k] - 1] - *xk) * alpha + *xk;
            }
            if (j > 0) {
                z->data[P->data[j - 1] - 1] = 0.0;
                for (k = j - 1; k < nP - 1; k++) {
                    P->data[k] = P->data[k + 1];
                }
                P->data[nP - 1] = 0;
                nP--;
            }
        }

        for (i = 0; i < n; i++) {
            x->data[i] = z->data[i];
        }
        /* Gradient A'*(A(:,P)*z(P)) - A'*b. */
        tqx_take_columns(A, P->data, nP, Ap);
        tqx_resize(zP, nP, 1);
        for (k = 0; k < nP; k++) {
            zP->data[k] = z->data[P->data[k] - 1];
        }
        mtimes(Ap, zP, y);
        mtimes(At, y, g);
        for (i = 0; i < n; i++) {
            w->data[i] = g->data[i] - Atb->data[i];
        }
        if (stuck) {
            break;
        }
    }
    *iter = count;

    TQX_FREE(&g);
    TQX_FREE(&y);
    TQX_FREE(&feasible);
    TQX_FREE(&zP);
    TQX_FREE(&Ap);
    TQX_FREE(&z);
    TQX_FREE(&P);
    TQX_FREE(&Atb);
    TQX_FREE(&At);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
