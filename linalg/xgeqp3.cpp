/* xgeqp3: QR factorisation with column pivoting, A*P = Q*R. */
#include "xgeqp3.h"

#include <lapacke.h>

#include "any_nan.h"
#include "qr_workspace.h"
#include "tq_signed_integer_colon.h"

extern "C" void xgeqp3_work(tqxArray_real_T *A, tqxArray_real_T *tau, tqxArray_int32_T *jpvt,
                            tqxArray_real_T *work, boolean_T bounded)
{
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t p = muIntScalarMin_sint32(m, n);
    int32_t info;
    if (m == 0 || n == 0) {
        tqx_resize(tau, 0, 1);
        tq_signed_integer_colon(n, jpvt);
        return;
    }
    tqx_resize_nofill(tau, p, 1);
    /* LAPACK reads the free-column flags from jpvt and writes the permutation there. */
    tqx_resize_nofill(jpvt, 1, n);
    tqx_fill(jpvt->data, n, 0); /* every column free to move */
    /* LAPACKE refuses a matrix with a NaN (argument 4) before LAPACK sees it. */
    if (!bounded && any_nan(A->data, m * n)) {
        info = -4;
    } else {
        /* The Fortran routine itself: LAPACKE's column-major layer only passes it on. */
        lapack_int lwork = work->size[0];
        lapack_int lapack_info = 0;
        LAPACK_dgeqp3(&m, &n, A->data, &m, jpvt->data, tau->data, work->data, &lwork, &lapack_info);
        info = (int32_t)lapack_info;
    }
    if (info != 0) {
        real_T nan = txGetNaN();
        tqx_fill(A->data, m * n, nan);
        tqx_fill(tau->data, p, nan);
        tq_signed_integer_colon(n, jpvt);
    }
}

extern "C" void xgeqp3(tqxArray_real_T *A, tqxArray_real_T *tau, tqxArray_int32_T *jpvt)
{
    tqxArray_real_T *work;
    TQX_WORK(&work, 1);
    tqx_resize_nofill(work, qr_workspace(A->size[0], A->size[1]), 1);
    xgeqp3_work(A, tau, jpvt, work, false);
}
