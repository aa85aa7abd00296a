/* posfit: non-negative least squares, min ||A*x - b|| subject to x >= 0, by an
 * active-set method. */
#ifndef POSFIT_H
#define POSFIT_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: m-by-n, b: m entries, both only read. x and w become n entries (w the gradient),
 * *iter the number of least-squares solves. maxiter is tested between outer passes.
 * numel(b) other than m raises RHC:computation:SizeMismatch. */
void posfit(tqxArray_real_T *A, tqxArray_real_T *b, real_T maxiter, real_T nnlstol,
            tqxArray_real_T *x, tqxArray_real_T *w, real_T *iter);
#ifdef __cplusplus
}
#endif
#endif
