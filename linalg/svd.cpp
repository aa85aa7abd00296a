/* svd: economy SVD A = U*S*V' by LAPACKE_dgesdd, with xgesvd as the fallback. */
#include "svd.h"

#include <lapacke.h>

#include "all_finite.h"
#include "xgesvd.h"

/* C becomes a copy of A (same extents). */
static void copy_matrix(const tqxArray_real_T *A, tqxArray_real_T *C)
{
    int32_t i;
    int32_t numel = A->size[0] * A->size[1];
    tqx_resize(C, A->size[0], A->size[1]);
    for (i = 0; i < numel; i++) {
        C->data[i] = A->data[i];
    }
}

extern "C" void svd(const tqxArray_real_T *A, tqxArray_real_T *U, tqxArray_real_T *S,
                    tqxArray_real_T *V)
{
    tqxArray_real_T *work = NULL;
    tqxArray_real_T *Vt = NULL;
    tqxArray_real_T *s = NULL;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t ns = muIntScalarMin_sint32(m, n);
    int32_t info = 0;
    int32_t i, j;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&work, 2, true);
    tqxInit_real_T(&Vt, 2, true);
    tqxInit_real_T(&s, 1, true);
    copy_matrix(A, work);
    tqx_resize(U, m, ns);
    tqx_resize(Vt, ns, n);
    s->size[0] = ns;
    TQX_ENSURE(s, 0, real_T);
    if (m > 0 && n > 0 && !all_finite(work)) {
        /* LAPACKE rejects a NaN as an argument error on A (-5) but lets an infinity
         * through, on which the bidiagonal QR can loop for ever: both are rejected. */
        info = -5;
    } else if (m > 0 && n > 0) {
        info = (int32_t)LAPACKE_dgesdd(LAPACK_COL_MAJOR, 'S', m, n, work->data, m, s->data,
                                       U->data, m, Vt->data, ns);
    }
    if (info < 0) {
        real_T nan = txGetNaN();
        for (i = 0; i < m * ns; i++) {
            U->data[i] = nan;
        }
        for (i = 0; i < ns; i++) {
            s->data[i] = nan;
        }
        for (i = 0; i < ns * n; i++) {
            Vt->data[i] = nan;
        }
    }
    if (info <= 0) {
        tqx_resize(V, n, ns);
        for (j = 0; j < ns; j++) {
            for (i = 0; i < n; i++) {
                V->data[i + j * n] = Vt->data[j + i * ns];
            }
        }
    } else {
        /* dgesdd did not converge: decompose a fresh copy with dgesvd. */
        copy_matrix(A, work);
        xgesvd(work, U, s, V, &info);
    }
    tqx_resize(S, ns, ns);
    for (j = 0; j < ns; j++) {
        for (i = 0; i < ns; i++) {
            S->data[i + j * ns] = i == j ? s->data[i] : 0.0;
        }
    }
    tqxFree_real_T(&s);
    tqxFree_real_T(&Vt);
    tqxFree_real_T(&work);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
