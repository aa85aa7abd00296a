/* KWIKfactor: the factorisation of the active set of the dual active-set solver. */
#ifndef KWIKFACTOR_H
#define KWIKFACTOR_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* With k = n_active, a_i = Ac(active_list(i), :)' and Q*R the full QR factorisation of
 * the n-by-n B = [Linv*a_1, ..., Linv*a_k, 0, ..., 0], T = Linv'*Q:
 *   r_inv(1..k, 1..k) = inv(R(1..k, 1..k)), every other element 0;
 *   active_gain(:, 1..k) = T(:, 1..k) * r_inv(1..k, 1..k)' (later columns untouched);
 *   neg_reduced_hinv = -T(:, k+1..n) * T(:, k+1..n)', exactly zero when k = n.
 * The three n-by-n outputs are overwritten in place and never resized. Returns
 * RHC_FACTOR_OK (1.0), or RHC_QP_DEPENDENT (-2.0) when some |R(i,i)| < 1e-12 (the
 * active normals are dependent; r_inv then holds B, the other two outputs keep their
 * contents) or when k > n (more normals than dimensions; nothing is written). active_list holds 1-based rows of Ac. */
real_T KWIKfactor(const tqxArray_real_T *Ac, const tqxArray_int16_T *active_list,
                  int16_t n_active, const tqxArray_real_T *Linv, tqxArray_real_T *r_inv,
                  tqxArray_real_T *active_gain, tqxArray_real_T *neg_reduced_hinv, int16_t n);

/* The working arrays of KWIKfactor for n variables, slices of a block the caller owns,
 * so that a solver that factorises at every pass allocates them once: T, the n-by-n
 * matrix that is factorised in place into Q, the triangle of R that the back
 * substitution reads (n-by-n), tau and a row of Ac (n each) and LAPACK's workspace. */
typedef struct kwik_work {
    real_T *T, *Q, *R, *tau, *row, *lapack;
    int32_t lwork;
} kwik_work;
/* The doubles that kwik_work_carve takes from its block for n variables. */
int32_t kwik_work_length(int16_t n);
/* Points the arrays of wk into block, which holds kwik_work_length(n) doubles; each
 * slice starts a whole number of 64-byte lines into the block. */
void kwik_work_carve(int16_t n, real_T *block, kwik_work *wk);
/* KWIKfactor on the working arrays of wk (carved for this n): the same results, bits
 * included, and no allocation. */
real_T KWIKfactor_work(const tqxArray_real_T *Ac, const tqxArray_int16_T *active_list,
                       int16_t n_active, const tqxArray_real_T *Linv, tqxArray_real_T *r_inv,
                       tqxArray_real_T *active_gain, tqxArray_real_T *neg_reduced_hinv, int16_t n,
                       const kwik_work *wk);
#ifdef __cplusplus
}
#endif
#endif
