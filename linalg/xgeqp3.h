/* xgeqp3: QR factorisation with column pivoting through LAPACK's dgeqp3. */
#ifndef XGEQP3_H
#define XGEQP3_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A (m-by-n) is factorised in place: R on and above the diagonal, the Householder
 * vectors below. tau becomes min(m,n) entries, jpvt a 1-by-n row of the 1-based column
 * permutation. A LAPACK error fills A and tau with NaN and gives jpvt = 1..n. */
void xgeqp3(tqxArray_real_T *A, tqxArray_real_T *tau, tqxArray_int32_T *jpvt);
/* The same with the caller's LAPACK workspace, a column of qr_workspace(m, n) or more
 * entries: nothing is allocated or asked of LAPACK but the factorisation (tau and jpvt
 * grow only when they are shorter than before). bounded: the caller knows that
 * entries_bounded holds for A, so the NaN test of A is left out. */
void xgeqp3_work(tqxArray_real_T *A, tqxArray_real_T *tau, tqxArray_int32_T *jpvt,
                 tqxArray_real_T *work, boolean_T bounded);
#ifdef __cplusplus
}
#endif
#endif
