/* mtimes: C = L * R, a plain loop for an inner dimension of 1, otherwise dgemm. */
#include "mtimes.h"

#include "blas.h"

// Multiplies column-major matrices, taking the inner dimension from L alone, so R must match it. C
// must not be L or R: it is resized, then written, before they are fully read.
extern "C" void mtimes(const tqxArray_real_T *L, const tqxArray_real_T *R, tqxArray_real_T *C)
{
    int32_t r = L->size[0];
    int32_t k = L->ndims > 1 ? L->size[1] : 1;
    int32_t c = R->ndims > 1 ? R->size[1] : 1;
    int32_t i, j, p;
    tqx_resize(C, r, c);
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
    // With k = 0 dgemm is skipped and these zeros are the product: 3-by-0 times 0-by-2 gives six
    // zeros.
    tqx_fill(C->data, r * c, 0.0);
    if (r >= 1 && c >= 1 && k >= 1) {
        const char t = 'N';
        const double one = 1.0;
        const double zero = 0.0;
        int lda = r;
        int ldb = k;
        int ldc = r;
        dgemm_(&t, &t, &r, &c, &k, &one, L->data, &lda, R->data, &ldb, &zero, C->data, &ldc);
    }
}
