/* xgeqrf: Householder QR of A in place by LAPACKE_dgeqrf, NaN on failure. */
#include "xgeqrf.h"

#include <lapacke.h>

#include "any_nan.h"

extern "C" void xgeqrf(tqxArray_real_T *A, tqxArray_real_T *tau)
{
    int32_t rows = A->size[0];
    int32_t cols = A->size[1];
    int32_t p, info;
    if (rows == 0 || cols == 0) {
        tqx_resize(tau, 0, 1);
        return;
    }
    p = muIntScalarMin_sint32(rows, cols);
    tqx_resize(tau, p, 1);
    info = (int32_t)LAPACKE_dgeqrf(LAPACK_COL_MAJOR, rows, cols, A->data, rows, tau->data);
    if (info != 0) {
        tqx_fill(A->data, rows * cols, txGetNaN());
        tqx_fill(tau->data, p, txGetNaN());
    }
}

extern "C" void xgeqrf_work(real_T *A, int32_t rows, int32_t cols, real_T *tau, real_T *work, int32_t lwork)
{
    int32_t p = muIntScalarMin_sint32(rows, cols);
    lapack_int info = 0;
    /* LAPACKE refuses a matrix with a NaN (argument 4) before LAPACK sees it. */
    if (any_nan(A, rows * cols)) {
        info = -4;
    } else {
        lapack_int lw = lwork;
        LAPACK_dgeqrf(&rows, &cols, A, &rows, tau, work, &lw, &info);
    }
    if (info != 0) {
        tqx_fill(A, rows * cols, txGetNaN());
        tqx_fill(tau, p, txGetNaN());
    }
}
