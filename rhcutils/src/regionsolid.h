/* regionsolid: does a ball of a given radius fit in the polyhedron {x : A x <= b}? */
#ifndef REGIONSOLID_H
#define REGIONSOLID_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* *full_dimensional = whether a ball of the given radius was shown (or not refuted) to
 * fit; x = the point found (a column). x0 is in/out: when empty it is filled with the
 * interior point of regionseed; otherwise it must have one entry per column of A.
 * A and b are only read; numel(b) must equal the row count of A. With no rows every
 * ball fits: true, x = x0. */
void regionsolid(tqxArray_real_T *A, tqxArray_real_T *b, real_T radius, tqxArray_real_T *x0,
                 real_T nnlstol, real_T maxiterNNLS, real_T maxiterBS,
                 boolean_T *full_dimensional, tqxArray_real_T *x);
/* Bisection on the radius of the inscribed ball from the distances slack ./ row_norms
 * of the start point (at least one row): each pass moves every face inward by the trial
 * radius and asks the slack least-squares solve (slack_solve, tolerance nnlstol)
 * whether the result is non-empty. x (in: the start point) is overwritten by each
 * pass's free block. Returns radius <= the final upper bound. */
boolean_T polyradius_nnls(tqxArray_real_T *A, tqxArray_real_T *b, real_T radius,
                          tqxArray_real_T *x, real_T maxiterBS, real_T nnlstol,
                          real_T maxiterNNLS, tqxArray_real_T *row_norms,
                          tqxArray_real_T *slack);
#ifdef __cplusplus
}
#endif
#endif
