/* mldivide: Y = A\B, by LU for a square A and by pivoted QR otherwise. */
#include "mldivide.h"

#include "blas.h"
#include "check_size.h"
#include "qr_workspace.h"
#include "qrsolve.h"
#include "xgetrf.h"

extern "C" void lusolve(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *LU,
                        tqxArray_int32_T *ipiv, tqxArray_real_T *Y)
{
    int32_t k = A->size[0];
    int32_t info;
    int32_t i;
    if (LU != A) {
        tqx_copy(A, LU);
    }
    xgetrf(k, k, LU, k, ipiv, &info);
    tqx_copy(B, Y);
    /* Row exchanges of the factorisation, then the two triangular solves. */
    for (i = 0; i < k - 1; i++) {
        int32_t p = ipiv->data[i] - 1;
        if (p != i) {
            real_T t = Y->data[i];
            Y->data[i] = Y->data[p];
            Y->data[p] = t;
        }
    }
    {
        const char left = 'L', lower = 'L', upper = 'U', notrans = 'N', unit = 'U', nonunit = 'N';
        const int n = k, one = 1, ld = k;
        const double alpha = 1.0;
        dtrsm_(&left, &lower, &notrans, &unit, &n, &one, &alpha, LU->data, &ld, Y->data, &ld);
        dtrsm_(&left, &upper, &notrans, &nonunit, &n, &one, &alpha, LU->data, &ld, Y->data, &ld);
    }
}

extern "C" void mldivide_with(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *Y,
                              const mldivide_work *w)
{
    int32_t m = A->size[0];
    int32_t k = A->size[1];
    int32_t nb = B->size[0];
    if (m == 0 || k == 0 || nb == 0) {
        /* Y becomes k entries of 0.0. */
        tqx_resize_nofill(Y, k, 1);
        tqx_fill(Y->data, k, 0.0);
        return;
    }
    /* The triangular solves and Q'*B run over A's rows: a shorter or longer B would be
     * read or written outside its block. */
    check_size("B", nb, "A", m);
    if (m == k) {
        lusolve(A, B, w->factor, w->perm, Y);
    } else {
        qrsolve(A, B, w->factor, w->tau, w->perm, w->QtB, w->lapack, w->bounded, Y);
    }
}

extern "C" void mldivide(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *Y)
{
    tqxArray_real_T *factor, *tau;
    tqxArray_int32_T *perm;
    tqxArray_real_T *QtB, *lapack;
    mldivide_work w;
    int32_t m = A->size[0];
    int32_t k = A->size[1];
    TQX_WORK(&factor, 2, &tau, 1, &perm, 2, &QtB, 1, &lapack, 1);
    if (m > 0 && k > 0 && m != k && B->size[0] > 0) {
        tqx_resize_nofill(lapack, qr_workspace(m, k), 1);
    }
    w.factor = factor;
    w.tau = tau;
    w.perm = perm;
    w.QtB = QtB;
    w.lapack = lapack;
    w.bounded = false;
    mldivide_with(A, B, Y, &w);
}
