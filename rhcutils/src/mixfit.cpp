/* mixfit: min ||A*x + B*y - c|| s.t. x >= 0 with y free. The free block is projected
 * out with P = B*pinv(B); posfit solves min ||(I - P)(A*x - c)|| for x >= 0 and
 * y = pinv(B)*(c - A*x). */
#include "mixfit.h"

#include "check_size.h"
#include "mtimes.h"
#include "pinv.h"
#include "posfit.h"

extern "C" void mixfit(tqxArray_real_T *A, tqxArray_real_T *B, tqxArray_real_T *c,
                       real_T maxiter, real_T nnlstol, tqxArray_real_T *x, tqxArray_real_T *y,
                       real_T *iter)
{
    tqxArray_real_T *Bp, *PB, *PA, *Pc, *Ar, *cr, *w, *Ax;
    int32_t m = A->size[0];
    int32_t i, numel;
    real_T count;

    check_size("B", B->size[0], "A", m);
    check_size("c", c->size[0], "A", m);
    TQX_WORK(&Bp, 2, &PB, 2, &PA, 2, &Pc, 1, &Ar, 2, &cr, 1, &w, 1, &Ax, 1);

    pinv(B, Bp);
    mtimes(B, Bp, PB);
    mtimes(PB, A, PA);
    mtimes(PB, c, Pc);
    numel = A->size[0] * A->size[1];
    tqx_resize(Ar, A->size[0], A->size[1]);
    for (i = 0; i < numel; i++) {
        Ar->data[i] = A->data[i] - PA->data[i];
    }
    tqx_resize(cr, m, 1);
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
}
