/* xgesvd: the economy singular value decomposition by LAPACKE_dgesvd. */
#include "xgesvd.h"

#include <lapacke.h>

#include "all_finite.h"

extern "C" void xgesvd(tqxArray_real_T *A, tqxArray_real_T *U, tqxArray_real_T *s,
                       tqxArray_real_T *V, int32_t *info)
{
    tqxArray_real_T *Vt = NULL;
    tqxArray_real_T *superb = NULL;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t ns = muIntScalarMin_sint32(m, n);
    int32_t old, i, j;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&Vt, 2, true);
    tqxInit_real_T(&superb, 1, true);
    tqx_resize(U, m, ns);
    tqx_resize(Vt, ns, n);
    old = s->size[0];
    s->size[0] = ns;
    TQX_ENSURE(s, old, real_T);
    superb->size[0] = ns - 1 > 1 ? ns - 1 : 1;
    TQX_ENSURE(superb, 0, real_T);
    *info = 0;
    if (m > 0 && n > 0 && !all_finite(A)) {
        /* A NaN or an infinity in A: the argument error LAPACKE gives a NaN (-6). */
        *info = -6;
    } else if (m > 0 && n > 0) {
        *info = (int32_t)LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'S', 'S', m, n, A->data, m, s->data,
                                        U->data, m, Vt->data, ns, superb->data);
    }
    tqx_resize(V, n, ns);
    for (j = 0; j < ns; j++) {
        for (i = 0; i < n; i++) {
            V->data[i + j * n] = Vt->data[j + i * ns];
        }
    }
    if (*info < 0) {
        real_T nan = txGetNaN();
        for (i = 0; i < m * ns; i++) {
            U->data[i] = nan;
        }
        for (i = 0; i < ns; i++) {
            s->data[i] = nan;
        }
        for (i = 0; i < n * ns; i++) {
            V->data[i] = nan;
        }
    }
    tqxFree_real_T(&superb);
    tqxFree_real_T(&Vt);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
