/* qrsolve: basic least-squares solution of A*Y = B by QR with column pivoting. */
#include "qrsolve.h"

#include <lapacke.h>

#include "any_nan.h"
#include "xgeqp3.h"

#include "tqx_constants.h"

extern "C" int32_t rankFromQR(const tqxArray_real_T *QR)
{
    int32_t m = QR->size[0];
    int32_t k = QR->size[1];
    int32_t p = muIntScalarMin_sint32(m, k);
    int32_t q = m > k ? m : k;
    int32_t r = 0;
    real_T tol;
    if (p < 1) {
        return 0;
    }
    tol = muDoubleScalarAbs(QR->data[0]) * (real_T)q * TQX_EPS;
    /* A NaN diagonal entry fails the comparison and ends the count. */
    while (r < p && muDoubleScalarAbs(QR->data[r + r * m]) >= tol) {
        r++;
    }
    return r;
}

extern "C" void LSQFromQR(const tqxArray_real_T *QR, const tqxArray_int32_T *jpvt,
                          const tqxArray_real_T *QtB, int32_t r, tqxArray_real_T *Y)
{
    int32_t m = QR->size[0];
    const real_T *R = QR->data;
    const int32_t *jp = jpvt->data;
    real_T *y = Y->data;
    int32_t i, j;
    for (i = 0; i < r; i++) {
        y[jp[i] - 1] = QtB->data[i];
    }
    for (j = r - 1; j >= 0; j--) {
        real_T yj = y[jp[j] - 1] / R[j + j * m];
        y[jp[j] - 1] = yj;
        for (i = 0; i < j; i++) {
            y[jp[i] - 1] -= R[i + j * m] * yj;
        }
    }
}

extern "C" void qrsolve(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *QR,
                        tqxArray_real_T *tau, tqxArray_int32_T *jpvt, tqxArray_real_T *QtB,
                        tqxArray_real_T *work, boolean_T bounded, tqxArray_real_T *Y)
{
    int32_t m = A->size[0];
    int32_t k = A->size[1];
    int32_t nb = B->size[0];
    int32_t p = muIntScalarMin_sint32(m, k);
    int32_t r, info;
    if (QR != A) {
        tqx_copy(A, QR);
    }
    xgeqp3_work(QR, tau, jpvt, work, bounded);
    r = rankFromQR(QR);
    tqx_resize_nofill(Y, k, 1);
    tqx_fill(Y->data, k, 0.0);
    tqx_copy(B, QtB);
    /* LAPACKE refuses a NaN in the factor, Q'B's column or tau before LAPACK sees it
     * (the factors of a bounded A hold none). */
    if ((!bounded && any_nan(QR->data, m * p)) || any_nan(QtB->data, nb) || any_nan(tau->data, p)) {
        info = -7;
    } else {
        /* The Fortran routine itself: LAPACKE's column-major layer only passes it on. */
        const char side = 'L', trans = 'T';
        const lapack_int ncols = 1;
        lapack_int lwork = work->size[0];
        lapack_int lapack_info = 0;
        LAPACK_dormqr(&side, &trans, &nb, &ncols, &p, QR->data, &m, tau->data, QtB->data, &nb, work->data,
                      &lwork, &lapack_info);
        info = (int32_t)lapack_info;
    }
    if (info != 0) {
        tqx_fill(QtB->data, nb, txGetNaN());
    }
    LSQFromQR(QR, jpvt, QtB, r, Y);
}
