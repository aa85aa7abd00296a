/* regionshadow: projection of {x : A x <= b} onto the coordinates not listed in I. */
#ifndef REGIONSHADOW_H
#define REGIONSHADOW_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Eliminates the coordinates listed in I one at a time (one_projection), after an
 * emptiness pre-test (regionvoid, zerotol 1e-6, maxiter 1000). A (m-by-n) and b
 * (m entries) are only read; I is a working array, made unique, sorted and shifted in
 * place. A polyhedron shown empty gives A_proj = 1-by-n NaN, b_proj = NaN,
 * *is_empty = 1; an "empty" that the pre-test could not certify is not shown.
 * Warns once ("RHC:computation:ERHCRegionShadowWarning") before the first step that
 * starts from more than 25 rows. numel(b) other than rows(A) raises
 * RHC:computation:SizeMismatch; an entry of I that is not a whole number in 1..n
 * raises RHC:computation:ERHCRegionShadowBadIndex; both before anything else. */
void regionshadow(tqxArray_real_T *A, tqxArray_real_T *b, tqxArray_real_T *I,
                  tqxArray_real_T *A_proj, tqxArray_real_T *b_proj, real_T *is_empty);
/* I = its distinct values, ascending: one -Inf, the finite values (-0.0 and +0.0 as
 * one, the first in input order), one +Inf, then every NaN in input order. */
void unique(tqxArray_real_T *I);
#ifdef __cplusplus
}
#endif
#endif
