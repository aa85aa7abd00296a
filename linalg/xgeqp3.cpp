/* xgeqp3: QR factorisation with column pivoting, A*P = Q*R. */
#include "xgeqp3.h"

#include <lapacke.h>
#include <string.h>

#include "tq_signed_integer_colon.h"

extern "C" void xgeqp3(tqxArray_real_T *A, tqxArray_real_T *tau, tqxArray_int32_T *jpvt)
{
    tqxArray_int32_T *work = NULL;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t p = muIntScalarMin_sint32(m, n);
    int32_t info;
    if (m == 0 || n == 0) {
        tqx_resize(tau, 0, 1);
        tq_signed_integer_colon(n, jpvt);
        return;
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&work, 1);
    tqx_resize(tau, p, 1);
    tqx_resize(work, n, 1);
    tqx_fill(work->data, n, 0); /* every column free to move */
    info = (int32_t)LAPACKE_dgeqp3(LAPACK_COL_MAJOR, m, n, A->data, m, work->data, tau->data);
    if (info != 0) {
        real_T nan = txGetNaN();
        tqx_fill(A->data, m * n, nan);
        tqx_fill(tau->data, p, nan);
        tq_signed_integer_colon(n, jpvt);
    } else {
        tqx_resize(jpvt, 1, n);
        memcpy(jpvt->data, work->data, sizeof(int32_t) * (size_t)n);
    }
    TQX_FREE(&work);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
