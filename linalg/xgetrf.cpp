/* xgetrf: LU factorisation with partial pivoting, P*A = L*U. */
#include "xgetrf.h"

#include <lapacke.h>

#include "tq_signed_integer_colon.h"

extern "C" void xgetrf(int32_t m, int32_t n, tqxArray_real_T *A, int32_t lda,
                       tqxArray_int32_T *ipiv, int32_t *info)
{
    int32_t len;
    if (A->size[0] == 0 || A->size[1] == 0) {
        tqx_resize(ipiv, 1, 0);
        *info = 0;
        return;
    }
    len = muIntScalarMin_sint32(m, n);
    if (len < 1) {
        len = 1;
    }
    /* LAPACK writes the pivots straight into ipiv. */
    tqx_resize_nofill(ipiv, 1, len);
    *info = (int32_t)LAPACKE_dgetrf_work(LAPACK_COL_MAJOR, m, n, A->data, lda, ipiv->data);
    if (*info < 0) {
        tqx_fill(A->data, A->size[0] * A->size[1], txGetNaN());
        tq_signed_integer_colon(len, ipiv);
    }
}
