/* xgetrf: LU factorisation with partial pivoting, P*A = L*U. */
#include "xgetrf.h"

#include <lapacke.h>

extern "C" void xgetrf(int32_t m, int32_t n, tqxArray_real_T *A, int32_t lda,
                       tqxArray_int32_T *ipiv, int32_t *info)
{
    int32_t len, old, i, numel;
    if (A->size[0] == 0 || A->size[1] == 0) {
        old = ipiv->size[0] * ipiv->size[1];
        ipiv->size[0] = 1;
        ipiv->size[1] = 0;
        TQX_ENSURE(ipiv, old, int32_t);
        *info = 0;
        return;
    }
    len = muIntScalarMin_sint32(m, n);
    if (len < 1) {
        len = 1;
    }
    /* LAPACK writes the pivots straight into ipiv. */
    old = ipiv->size[0] * ipiv->size[1];
    ipiv->size[0] = 1;
    ipiv->size[1] = len;
    TQX_ENSURE_NOFILL(ipiv, old, int32_t);
    *info = (int32_t)LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, A->data, lda, ipiv->data);
    if (*info < 0) {
        real_T nan = txGetNaN();
        numel = A->size[0] * A->size[1];
        for (i = 0; i < numel; i++) {
            A->data[i] = nan;
        }
        for (i = 0; i < len; i++) {
            ipiv->data[i] = i + 1;
        }
    }
}
