/* mixfit: min ||A*x + B*y - c|| subject to x >= 0, y free, by projecting out the
 * column space of B and solving the rest with posfit. */
#ifndef MIXFIT_H
#define MIXFIT_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: m-by-p, B: m-by-q, c: m entries, all only read. x becomes p entries, y q entries,
 * *iter posfit's solve count. Callers that need no count pass the address of a local.
 * rows(B) or numel(c) other than m raises RHC:computation:SizeMismatch. */
void mixfit(tqxArray_real_T *A, tqxArray_real_T *B, tqxArray_real_T *c, real_T maxiter,
            real_T nnlstol, tqxArray_real_T *x, tqxArray_real_T *y, real_T *iter);
#ifdef __cplusplus
}
#endif
#endif
