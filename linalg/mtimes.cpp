/* mtimes: C = L * R, a plain loop for an inner dimension of 1, otherwise dgemm. */
#include "mtimes.h"

extern "C" void dgemm_(const char *transa, const char *transb, const int *m, const int *n,
                       const int *k, const double *alpha, const double *a, const int *lda,
                       const double *b, const int *ldb, const double *beta, double *c,
                       const int *ldc);

extern "C" void mtimes(const tqxArray_real_T *L, const tqxArray_real_T *R, tqxArray_real_T *C)
{
    int32_t r = L->size[0];
    int32_t k = L->ndims > 1 ? L->size[1] : 1;
    int32_t c = R->ndims > 1 ? R->size[1] : 1;
    int32_t old = tqx_numel(C->size, C->ndims);
    int32_t i, j, p;
    if (C->ndims > 1) {
        C->size[0] = r;
        C->size[1] = c;
    } else {
        C->size[0] = r * c;
    }
    /* Every element is written below: by the loop, by dgemm (beta 0) or by the fill. */
    TQX_ENSURE_NOFILL(C, old, real_T);
    if (k == 1) {
        for (j = 0; j < c; j++) {
            for (i = 0; i < r; i++) {
                real_T s = 0.0;
                for (p = 0; p < k; p++) {
                    s += L->data[i + p * r] * R->data[p + j * k];
                }
                C->data[i + j * r] = s;
            }
        }
        return;
    }
    if (r < 1 || c < 1 || k < 1) {
        /* An empty dimension: dgemm is not called and the product is zeros. */
        for (i = 0; i < r * c; i++) {
            C->data[i] = 0.0;
        }
    } else {
        const char t = 'N';
        const double one = 1.0;
        const double zero = 0.0;
        int lda = r;
        int ldb = k;
        int ldc = r;
        dgemm_(&t, &t, &r, &c, &k, &one, L->data, &lda, R->data, &ldb, &zero, C->data, &ldc);
    }
}
