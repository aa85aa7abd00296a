/* qr_workspace: the LAPACK workspace of the QR road of mldivide. */
#include "qr_workspace.h"

#include <lapacke.h>

extern "C" int32_t qr_workspace(int32_t m, int32_t n)
{
    /* The workspace queries read no array; these stand in for them. */
    real_T a = 0.0, tau = 0.0, c = 0.0, q1 = 0.0, q2 = 0.0;
    lapack_int jpvt = 0;
    int32_t p = muIntScalarMin_sint32(m, n);
    int32_t ld = m > 1 ? m : 1;
    int32_t need = 1;
    if (m > 0 && n > 0) {
        /* The Fortran routines themselves, as the solves call them. */
        const char side = 'L', trans = 'T';
        const lapack_int one = 1, query = -1;
        lapack_int info = 0;
        LAPACK_dgeqp3(&m, &n, &a, &ld, &jpvt, &tau, &q1, &query, &info);
        if (info == 0 && q1 > need) {
            need = (int32_t)q1;
        }
        info = 0;
        LAPACK_dormqr(&side, &trans, &m, &one, &p, &a, &ld, &tau, &c, &ld, &q2, &query, &info);
        if (info == 0 && q2 > need) {
            need = (int32_t)q2;
        }
    }
    return need;
}
