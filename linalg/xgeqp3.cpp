/* xgeqp3: QR factorisation with column pivoting, A*P = Q*R. */
#include "xgeqp3.h"

#include <lapacke.h>

#include "tq_signed_integer_colon.h"

extern "C" void xgeqp3(tqxArray_real_T *A, tqxArray_real_T *tau, tqxArray_int32_T *jpvt)
{
    tqxArray_int32_T *work = NULL;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t p = muIntScalarMin_sint32(m, n);
    int32_t old, i, info;
    if (m == 0 || n == 0) {
        old = tau->size[0];
        tau->size[0] = 0;
        TQX_ENSURE(tau, old, real_T);
        tq_signed_integer_colon(n, jpvt);
        return;
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&work, 1);
    old = tau->size[0];
    tau->size[0] = p;
    TQX_ENSURE(tau, old, real_T);
    work->size[0] = n;
    TQX_ENSURE(work, 0, int32_t);
    for (i = 0; i < n; i++) {
        work->data[i] = 0; /* every column free to move */
    }
    info = (int32_t)LAPACKE_dgeqp3(LAPACK_COL_MAJOR, m, n, A->data, m, work->data, tau->data);
    if (info != 0) {
        real_T nan = txGetNaN();
        for (i = 0; i < m * n; i++) {
            A->data[i] = nan;
        }
        for (i = 0; i < p; i++) {
            tau->data[i] = nan;
        }
        tq_signed_integer_colon(n, jpvt);
    } else {
        old = jpvt->size[0] * jpvt->size[1];
        jpvt->size[0] = 1;
        jpvt->size[1] = n;
        TQX_ENSURE(jpvt, old, int32_t);
        for (i = 0; i < n; i++) {
            jpvt->data[i] = work->data[i];
        }
    }
    TQX_FREE(&work);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
