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
void mldivide(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *Y);
/* The work records of mldivide, for a caller that solves many systems and keeps them
 * from one solve to the next. */
typedef struct mldivide_work {
    tqxArray_real_T *factor; /* the LU or QR factors of A */
    tqxArray_real_T *tau;    /* the QR road's scalar factors */
    tqxArray_int32_T *perm;  /* the pivot or permutation row */
    tqxArray_real_T *QtB;    /* the QR road's copy of B, then Q'*B */
    tqxArray_real_T *lapack; /* sized by qr_workspace for the largest QR problem solved */
    boolean_T bounded;       /* entries_bounded holds for every A solved */
} mldivide_work;
/* mldivide with the caller's work records: a solve allocates only where a record is
 * shorter than the solve needs. A and B are only read, unless A is w->factor itself:
 * it is then factorised in place (overwritten) instead of copied. */
void mldivide_with(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *Y,
                   const mldivide_work *w);
/* The square road: LU is a k-by-k work matrix, ipiv an int32 row, both overwritten;
 * Y = A\B with as many entries as B. A may be LU itself (factorised in place). */
void lusolve(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *LU,
             tqxArray_int32_T *ipiv, tqxArray_real_T *Y);
#ifdef __cplusplus
}
#endif
#endif
