/* mixfit: min ||A*x + B*y - c|| s.t. x >= 0 with y free. The free block is projected
 * out with P = B*pinv(B); posfit solves min ||(I - P)(A*x - c)|| for x >= 0 and
 * y = pinv(B)*(c - A*x). */
#include "mixfit.h"

#include "mtimes.h"
#include "pinv.h"
#include "posfit.h"

extern "C" void mixfit(tqxArray_real_T *A, tqxArray_real_T *B, tqxArray_real_T *c,
                       real_T maxiter, real_T nnlstol, tqxArray_real_T *x, tqxArray_real_T *y,
                       real_T *iter)
{
    tqxArray_real_T *Bp = NULL;
    tqxArray_real_T *PB = NULL;
    tqxArray_real_T *PA = NULL;
    tqxArray_real_T *Pc = NULL;
    tqxArray_real_T *Ar = NULL;
    tqxArray_real_T *cr = NULL;
    tqxArray_real_T *w = NULL;
    tqxArray_real_T *Ax = NULL;
    int32_t m = A->size[0];
    int32_t i, numel;
    real_T count;

    if (B->size[0] != m) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:SizeMismatch", 10, TQRT_ARG_CHAR, 1, "B",
                           TQRT_ARG_INT32, B->size[0], TQRT_ARG_CHAR, 1, "A", TQRT_ARG_INT32, m);
    }
    if (c->size[0] != m) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:SizeMismatch", 10, TQRT_ARG_CHAR, 1, "c",
                           TQRT_ARG_INT32, c->size[0], TQRT_ARG_CHAR, 1, "A", TQRT_ARG_INT32, m);
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&Bp, 2, true);
    tqxInit_real_T(&PB, 2, true);
    tqxInit_real_T(&PA, 2, true);
    tqxInit_real_T(&Pc, 1, true);
    tqxInit_real_T(&Ar, 2, true);
    tqxInit_real_T(&cr, 1, true);
    tqxInit_real_T(&w, 1, true);
    tqxInit_real_T(&Ax, 1, true);

    pinv(B, Bp);
    mtimes(B, Bp, PB);
    mtimes(PB, A, PA);
    mtimes(PB, c, Pc);
    numel = A->size[0] * A->size[1];
    Ar->size[0] = A->size[0];
    Ar->size[1] = A->size[1];
    TQX_ENSURE(Ar, 0, real_T);
    for (i = 0; i < numel; i++) {
        Ar->data[i] = A->data[i] - PA->data[i];
    }
    cr->size[0] = m;
    TQX_ENSURE(cr, 0, real_T);
    for (i = 0; i < m; i++) {
        cr->data[i] = c->data[i] - Pc->data[i];
    }
    posfit(Ar, cr, maxiter, nnlstol, x, w, &count);
    *iter = count;

    mtimes(A, x, Ax);
    numel = Bp->size[0] * Bp->size[1];
    for (i = 0; i < numel; i++) {
        Bp->data[i] = -Bp->data[i];
    }
    /* Ax becomes the residual A*x - c in place. */
    for (i = 0; i < m; i++) {
        Ax->data[i] = Ax->data[i] - c->data[i];
    }
    mtimes(Bp, Ax, y);

    tqxFree_real_T(&Ax);
    tqxFree_real_T(&w);
    tqxFree_real_T(&cr);
    tqxFree_real_T(&Ar);
    tqxFree_real_T(&Pc);
    tqxFree_real_T(&PA);
    tqxFree_real_T(&PB);
    tqxFree_real_T(&Bp);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
