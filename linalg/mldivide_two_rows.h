/* mldivide_two_rows: A\(b1; b2) for a matrix A of two rows, the right side held by
 * value. */
#ifndef MLDIVIDE_TWO_ROWS_H
#define MLDIVIDE_TWO_ROWS_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: 2-by-k, only read; Y becomes a column of k entries, equal to mldivide(A, [b1; b2]):
 * a 2-by-2 A takes the LU road, any other k the QR road, k = 0 gives an empty Y.
 * A non-empty A of another row count raises RHC:computation:SizeMismatch; an A of no
 * rows gives k zeros, as mldivide does. */
void mldivide_two_rows(const tqxArray_real_T *A, real_T b1, real_T b2, tqxArray_real_T *Y);
#ifdef __cplusplus
}
#endif
#endif
