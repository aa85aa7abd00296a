/* pinv: the pseudo-inverse V(:,1:r) * diag(1./s(1:r)) * U(:,1:r)' from the economy SVD. */
#include "pinv.h"

#include "svd.h"
#include "xscal.h"

#include "blas.h"
#include "tqx_constants.h"

// Inverts through the SVD: pinv hands tq_pinv a matrix with no fewer rows than columns,
// transposing a wide one before and the result after. tq_pinv relies on that shape, since it
// indexes S as n-by-n; it counts the singular values above the cut-off, then scales and multiplies
// only that many columns.
extern "C" void tq_pinv(const tqxArray_real_T *A, tqxArray_real_T *X)
{
    tqxArray_real_T *U, *S, *V;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t i, r;
    real_T tol;
    TQX_WORK(&U, 2, &S, 2, &V, 2);
    tqx_resize(X, n, m);
    tqx_fill(X->data, n * m, 0.0);
    if (m > 0 && n > 0) {
        svd(A, U, S, V);
        tol = (real_T)m * S->data[0] * TQX_EPS;
        /* Strictly above the cut-off; a NaN ends the count. */
        r = 0;
        while (r < n && S->data[r + r * n] > tol) {
            r++;
        }
        // For an all-zero A the cut-off is 0 and 0 > 0 fails, so r stays 0 and X keeps its zeros.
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
}

extern "C" void pinv(tqxArray_real_T *A, tqxArray_real_T *X)
{
    tqxArray_real_T *At, *Xt;
    TQX_WORK(&At, 2, &Xt, 2);
    if (A->size[0] < A->size[1]) {
        tqx_transpose(A, At);
        tq_pinv(At, Xt);
        tqx_transpose(Xt, X);
    } else {
        tq_pinv(A, X);
    }
}
