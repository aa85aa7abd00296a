/* pinv: the pseudo-inverse V(:,1:r) * diag(1./s(1:r)) * U(:,1:r)' from the economy SVD. */
#include "pinv.h"

#include "svd.h"
#include "xscal.h"

extern "C" void dgemm_(const char *transa, const char *transb, const int *m, const int *n,
                       const int *k, const double *alpha, const double *a, const int *lda,
                       const double *b, const int *ldb, const double *beta, double *c,
                       const int *ldc);

#define TQ_EPS 2.220446049250313E-16

/* T becomes the transpose of the matrix A. */
static void transpose(const tqxArray_real_T *A, tqxArray_real_T *T)
{
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t old = T->size[0] * T->size[1];
    int32_t i, j;
    T->size[0] = n;
    T->size[1] = m;
    TQX_ENSURE(T, old, real_T);
    for (j = 0; j < m; j++) {
        for (i = 0; i < n; i++) {
            T->data[i + j * n] = A->data[j + i * m];
        }
    }
}

extern "C" void tq_pinv(const tqxArray_real_T *A, tqxArray_real_T *X)
{
    tqxArray_real_T *U = NULL;
    tqxArray_real_T *S = NULL;
    tqxArray_real_T *V = NULL;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t old = X->size[0] * X->size[1];
    int32_t i, r;
    real_T tol;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&U, 2, true);
    tqxInit_real_T(&S, 2, true);
    tqxInit_real_T(&V, 2, true);
    X->size[0] = n;
    X->size[1] = m;
    TQX_ENSURE(X, old, real_T);
    for (i = 0; i < n * m; i++) {
        X->data[i] = 0.0;
    }
    if (m > 0 && n > 0) {
        svd(A, U, S, V);
        tol = (real_T)m * S->data[0] * TQ_EPS;
        /* Strictly above the cut-off; a NaN ends the count. */
        r = 0;
        while (r < n && S->data[r + r * n] > tol) {
            r++;
        }
        if (r > 0) {
            const char nt = 'N', ct = 'C';
            const double one = 1.0, zero = 0.0;
            int nn = n, mm = m, rr = r, ldv = n, ldu = m, ldx = n;
            for (i = 0; i < r; i++) {
                xscal(n, 1.0 / S->data[i + i * n], V, i * n + 1);
            }
            dgemm_(&nt, &ct, &nn, &mm, &rr, &one, V->data, &ldv, U->data, &ldu, &zero, X->data,
                   &ldx);
        }
    }
    tqxFree_real_T(&V);
    tqxFree_real_T(&S);
    tqxFree_real_T(&U);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

extern "C" void pinv(tqxArray_real_T *A, tqxArray_real_T *X)
{
    tqxArray_real_T *At = NULL;
    tqxArray_real_T *Xt = NULL;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&At, 2, true);
    tqxInit_real_T(&Xt, 2, true);
    if (A->size[0] < A->size[1]) {
        transpose(A, At);
        tq_pinv(At, Xt);
        transpose(Xt, X);
    } else {
        tq_pinv(A, X);
    }
    tqxFree_real_T(&Xt);
    tqxFree_real_T(&At);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
