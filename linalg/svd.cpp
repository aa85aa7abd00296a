/* svd: economy SVD A = U*S*V' by LAPACKE_dgesdd, with xgesvd as the fallback. */
#include "svd.h"

#include <lapacke.h>

#include "entries_bounded.h"
#include "xgesvd.h"

extern "C" void svd(const tqxArray_real_T *A, tqxArray_real_T *U, tqxArray_real_T *S,
                    tqxArray_real_T *V)
{
    tqxArray_real_T *work, *Vt, *s;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t ns = muIntScalarMin_sint32(m, n);
    int32_t info = 0;
    int32_t i, j;
    TQX_WORK(&work, 2, &Vt, 2, &s, 1);
    tqx_copy(A, work);
    tqx_resize(U, m, ns);
    tqx_resize(Vt, ns, n);
    tqx_resize(s, ns, 1);
    if (m > 0 && n > 0 && !entries_bounded(work->data, m * n, TQ_FINITE_MAGNITUDE)) {
        /* LAPACKE rejects a NaN as an argument error on A (-5) but lets an infinity
         * through, on which the bidiagonal QR can loop for ever: both are rejected. */
        info = -5;
    } else if (m > 0 && n > 0) {
        info = (int32_t)LAPACKE_dgesdd(LAPACK_COL_MAJOR, 'S', m, n, work->data, m, s->data,
                                       U->data, m, Vt->data, ns);
    }
    if (info < 0) {
        real_T nan = txGetNaN();
        tqx_fill(U->data, m * ns, nan);
        tqx_fill(s->data, ns, nan);
        tqx_fill(Vt->data, ns * n, nan);
    }
    if (info <= 0) {
        tqx_transpose(Vt, V);
    } else {
        /* dgesdd did not converge: decompose a fresh copy with dgesvd. */
        tqx_copy(A, work);
        xgesvd(work, U, s, V, &info);
    }
    tqx_resize(S, ns, ns);
    for (j = 0; j < ns; j++) {
        for (i = 0; i < ns; i++) {
            S->data[i + j * ns] = i == j ? s->data[i] : 0.0;
        }
    }
}
