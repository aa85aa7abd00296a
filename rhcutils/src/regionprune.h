/* regionprune: removal of the redundant rows of a polyhedron {x : A x <= b}. */
#ifndef REGIONPRUNE_H
#define REGIONPRUNE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Examines the rows of A (m-by-n, m = numel(b)) in ascending order and drops each one
 * that the rows still kept imply, up to an outward margin removetol * norm(a_i).
 * method 1 tests by reversing the row and asking regionvoid whether the kept rows then
 * leave nothing; any other method (NaN included) asks mixfit whether the shifted
 * hyperplane a_i x = b_i + t still meets the other kept rows. A test that cannot
 * decide (an "empty" whose residual is no certificate, as from a solve stopped at the
 * iteration limit, or a NaN residual) keeps the row; a NaN zerotol drops every row on
 * the second road. A and b are working
 * arrays: they are changed while the call runs (row i of A comes back bit for bit,
 * entry i of b as (b_i + t) - t). Outputs: A_reduced (|K|-by-n), b_reduced (|K|) and
 * kept_rows (|K|, 1-based, ascending). numel(b) other than rows(A) raises
 * RHC:computation:SizeMismatch. */
void regionprune(tqxArray_real_T *A, tqxArray_real_T *b, real_T removetol, real_T zerotol,
                 real_T maxiter, real_T method, tqxArray_real_T *A_reduced,
                 tqxArray_real_T *b_reduced, tqxArray_real_T *kept_rows);
#ifdef __cplusplus
}
#endif
#endif
