/* mldivide: Y = A\B, by LU for a square A and by pivoted QR otherwise. */
#include "mldivide.h"

#include "qr_workspace.h"
#include "qrsolve.h"
#include "xgetrf.h"

extern "C" void dtrsm_(const char *side, const char *uplo, const char *transa, const char *diag,
                       const int *m, const int *n, const double *alpha, const double *a,
                       const int *lda, double *b, const int *ldb);

/* Y becomes k entries of 0.0. */
static void zero_column(tqxArray_real_T *Y, int32_t k)
{
    int32_t old = Y->size[0];
    int32_t i;
    Y->size[0] = k;
    TQX_ENSURE_NOFILL(Y, old, real_T);
    for (i = 0; i < k; i++) {
        Y->data[i] = 0.0;
    }
}

extern "C" void lusolve(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *LU,
                        tqxArray_int32_T *ipiv, tqxArray_real_T *Y)
{
    int32_t k = A->size[0];
    int32_t nb = B->size[0];
    int32_t old, info, i;
    if (LU != A) {
        old = LU->size[0] * LU->size[1];
        LU->size[0] = k;
        LU->size[1] = k;
        TQX_ENSURE_NOFILL(LU, old, real_T);
        for (i = 0; i < k * k; i++) {
            LU->data[i] = A->data[i];
        }
    }
    xgetrf(k, k, LU, k, ipiv, &info);
    old = Y->size[0];
    Y->size[0] = nb;
    TQX_ENSURE_NOFILL(Y, old, real_T);
    for (i = 0; i < nb; i++) {
        Y->data[i] = B->data[i];
    }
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

extern "C" void mldivide_with(tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *Y,
                              const mldivide_work *w)
{
    int32_t m = A->size[0];
    int32_t k = A->size[1];
    int32_t nb = B->size[0];
    if (m == 0 || k == 0 || nb == 0) {
        zero_column(Y, k);
        return;
    }
    if (nb != m) {
        /* The triangular solves and Q'*B run over A's rows: a shorter or longer B
         * would be read or written outside its block. */
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:SizeMismatch", 10, TQRT_ARG_CHAR, 1, "B",
                           TQRT_ARG_INT32, nb, TQRT_ARG_CHAR, 1, "A", TQRT_ARG_INT32, m);
    }
    if (m == k) {
        lusolve(A, B, w->factor, w->perm, Y);
    } else {
        qrsolve(A, B, w->factor, w->tau, w->perm, w->QtB, w->lapack, w->bounded, Y);
    }
}

extern "C" void mldivide(tqxArray_real_T *A, tqxArray_real_T *B, tqxArray_real_T *Y)
{
    tqxArray_real_T *factor = NULL;
    tqxArray_real_T *tau = NULL;
    tqxArray_int32_T *perm = NULL;
    tqxArray_real_T *QtB = NULL;
    tqxArray_real_T *lapack = NULL;
    mldivide_work w;
    int32_t m = A->size[0];
    int32_t k = A->size[1];
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&factor, 2, true);
    tqxInit_real_T(&tau, 1, true);
    TQX_INIT(&perm, 2);
    tqxInit_real_T(&QtB, 1, true);
    tqxInit_real_T(&lapack, 1, true);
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
    tqxFree_real_T(&lapack);
    tqxFree_real_T(&QtB);
    TQX_FREE(&perm);
    tqxFree_real_T(&tau);
    tqxFree_real_T(&factor);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
