/* mldivide: Y = A\B for a real m-by-k A and a column B of m entries, by LU with
 * partial pivoting when A is square (lusolve) and by QR with column pivoting and a
 * rank test otherwise (qrsolve). */
#ifndef MLDIVIDE_H
#define MLDIVIDE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A and B are only read. Y becomes a column of k entries (k zeros when A has no rows
 * or no columns or B is empty). Singular and rank-deficient systems are solved as far
 * as the factorisation goes; nothing is reported. A B whose length differs from the
 * row count of a non-empty A raises RHC:computation:SizeMismatch. */
void mldivide(tqxArray_real_T *A, tqxArray_real_T *B, tqxArray_real_T *Y);
/* The square road: LU is a k-by-k work matrix, ipiv an int32 row, both overwritten;
 * Y = A\B with as many entries as B. */
void lusolve(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *LU,
             tqxArray_int32_T *ipiv, tqxArray_real_T *Y);
#ifdef __cplusplus
}
#endif
#endif
