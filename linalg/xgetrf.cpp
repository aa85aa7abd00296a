/* xgetrf: LU factorisation with partial pivoting, P*A = L*U. */
#include "xgetrf.h"

#include <lapacke.h>

extern "C" void xgetrf(int32_t m, int32_t n, tqxArray_real_T *A, int32_t lda,
                       tqxArray_int32_T *ipiv, int32_t *info)
{
    tqxArray_int32_T *work = NULL;
    int32_t len, i;
    if (A->size[0] == 0 || A->size[1] == 0) {
        tqx_resize(ipiv, 1, 0);
        *info = 0;
        return;
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&work, 1);
    len = muIntScalarMin_sint32(m, n);
    if (len < 1) {
        len = 1;
    }
    tqx_resize(work, len, 1);
    *info = (int32_t)LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, A->data, lda, work->data);
    tqx_resize(ipiv, 1, len);
    if (*info < 0) {
        tqx_fill(A->data, A->size[0] * A->size[1], txGetNaN());
        for (i = 0; i < len; i++) {
            ipiv->data[i] = i + 1;
        }
    } else {
        for (i = 0; i < len; i++) {
            ipiv->data[i] = work->data[i];
        }
    }
    TQX_FREE(&work);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
