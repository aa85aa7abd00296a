/* regionseed: a point of the polyhedron {x : A x <= b}. */
#ifndef REGIONSEED_H
#define REGIONSEED_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* x (a column, resized to the column count of A) = the free block of
 * mixfit(eye(m), A, b, maxiter, nnlstol): the minimum-norm x of A x = b - s for the
 * least-squares slack s >= 0. A solve that leaves a residual above nnlstol that is no
 * certificate of emptiness runs on as regionvoid's does, and x comes from its last
 * solve. When the polyhedron is empty x is the least-squares compromise, with no sign. A and b are only read; numel(b) must equal the row count
 * of A (raises RHC:computation:SizeMismatch). */
void regionseed(tqxArray_real_T *A, tqxArray_real_T *b, real_T nnlstol, real_T maxiter,
                tqxArray_real_T *x);
#ifdef __cplusplus
}
#endif
#endif
