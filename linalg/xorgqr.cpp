/* xorgqr: Q of a compact square QR in place by the Fortran dorgqr, NaN on failure. */
#include "xorgqr.h"

#include <lapacke.h>

#include "any_nan.h"

extern "C" void xorgqr_work(real_T *A, int32_t n, const real_T *tau, real_T *work, int32_t lwork)
{
    lapack_int info = 0;
    /* LAPACKE checks A (argument 5) and tau (argument 7) for NaN before LAPACK runs. */
    if (any_nan(A, n * n)) {
        info = -5;
    } else if (any_nan(tau, n)) {
        info = -7;
    } else {
        lapack_int lw = lwork;
        LAPACK_dorgqr(&n, &n, &n, A, &n, tau, work, &lw, &info);
    }
    if (info != 0) {
        tqx_fill(A, n * n, txGetNaN());
    }
}

extern "C" int32_t xorgqr_workspace(int32_t n)
{
    /* The queries read no array; these stand in for them. */
    real_T a = 0.0, tau = 0.0, q = 0.0;
    const lapack_int query = -1;
    lapack_int ld = n > 1 ? n : 1;
    lapack_int info = 0;
    int32_t need = 1;
    if (n < 1) {
        return need;
    }
    LAPACK_dgeqrf(&n, &n, &a, &ld, &tau, &q, &query, &info);
    if (info == 0 && q > need) {
        need = (int32_t)q;
    }
    info = 0;
    LAPACK_dorgqr(&n, &n, &n, &a, &ld, &tau, &q, &query, &info);
    if (info == 0 && q > need) {
        need = (int32_t)q;
    }
    return need;
}
