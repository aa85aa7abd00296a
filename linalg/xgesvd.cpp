/* xgesvd: the economy singular value decomposition by LAPACKE_dgesvd. */
#include "xgesvd.h"

#include <lapacke.h>

#include "entries_bounded.h"

extern "C" void xgesvd(tqxArray_real_T *A, tqxArray_real_T *U, tqxArray_real_T *s,
                       tqxArray_real_T *V, int32_t *info)
{
    tqxArray_real_T *Vt, *superb;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t ns = muIntScalarMin_sint32(m, n);
    real_T nan;
    TQX_WORK(&Vt, 2, &superb, 1);
    tqx_resize(U, m, ns);
    tqx_resize(Vt, ns, n);
    tqx_resize(s, ns, 1);
    tqx_resize(superb, ns - 1 > 1 ? ns - 1 : 1, 1);
    *info = 0;
    if (m > 0 && n > 0 && !entries_bounded(A->data, m * n, TQ_FINITE_MAGNITUDE)) {
        /* A NaN or an infinity in A: the argument error LAPACKE gives a NaN (-6). */
        *info = -6;
    } else if (m > 0 && n > 0) {
        *info = (int32_t)LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'S', 'S', m, n, A->data, m, s->data,
                                        U->data, m, Vt->data, ns, superb->data);
    }
    tqx_transpose(Vt, V);
    if (*info < 0) {
        nan = txGetNaN();
        tqx_fill(U->data, m * ns, nan);
        tqx_fill(s->data, ns, nan);
        tqx_fill(V->data, n * ns, nan);
    }
}
