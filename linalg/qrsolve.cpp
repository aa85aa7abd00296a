/* qrsolve: basic least-squares solution of A*Y = B by QR with column pivoting. */
#include "qrsolve.h"

#include <lapacke.h>

#include "any_nan.h"
#include "xgeqp3.h"

#define TQ_EPS 2.220446049250313E-16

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
    tol = muDoubleScalarAbs(QR->data[0]) * (real_T)q * TQ_EPS;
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
    int32_t old, r, i, info;
    if (QR != A) {
        old = QR->size[0] * QR->size[1];
        QR->size[0] = m;
        QR->size[1] = k;
        TQX_ENSURE_NOFILL(QR, old, real_T);
        for (i = 0; i < m * k; i++) {
            QR->data[i] = A->data[i];
        }
    }
    xgeqp3_work(QR, tau, jpvt, work, bounded);
    r = rankFromQR(QR);
    old = Y->size[0];
    Y->size[0] = k;
    TQX_ENSURE_NOFILL(Y, old, real_T);
    for (i = 0; i < k; i++) {
        Y->data[i] = 0.0;
    }
    old = QtB->size[0];
    QtB->size[0] = nb;
    TQX_ENSURE_NOFILL(QtB, old, real_T);
    for (i = 0; i < nb; i++) {
        QtB->data[i] = B->data[i];
    }
    /* LAPACKE refuses a NaN in the factor, Q'B's column or tau before LAPACK sees it
     * (the factors of a bounded A hold none). */
    if ((!bounded && any_nan(QR->data, m * p)) || any_nan(QtB->data, nb) || any_nan(tau->data, p)) {
        info = -7;
    } else {
        info = (int32_t)LAPACKE_dormqr_work(LAPACK_COL_MAJOR, 'L', 'T', nb, 1, p, QR->data, m, tau->data,
                                            QtB->data, nb, work->data, work->size[0]);
    }
    if (info != 0) {
        real_T nan = txGetNaN();
        for (i = 0; i < nb; i++) {
            QtB->data[i] = nan;
        }
    }
    LSQFromQR(QR, jpvt, QtB, r, Y);
}
