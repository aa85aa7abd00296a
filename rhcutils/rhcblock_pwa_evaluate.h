/* rhcblock_pwa_evaluate: the move of an explicit piecewise-affine control law. */
#ifndef RHCBLOCK_PWA_EVALUATE_H
#define RHCBLOCK_PWA_EVALUATE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Builds the parameter vector th (np entries) from x - xoff, r, lastu and v, each
 * through its index vector (a first entry of 0.0, or no entry, leaves that part out),
 * tests it against [thmin, thmax], finds the first of the nr regions
 * {th : H(i1(j)..i2(j), :) * th <= K(i1(j)..i2(j))} that holds it, or else the least
 * violated one, and returns u = (lastu + z) + uoff with z = F_j * th + G_j, F_j and G_j
 * the nu rows (j-1)*nu+1 .. j*nu of F and G.
 * pwa_status: 1.0 region found, 0.0 th outside the box (z = 0), -1.0 no region holds
 * th (the least violated one is applied), -2.0 no region can be chosen at all (nr below
 * 1 or NaN, or every region violated by realmax or more), -3.0 th holds a NaN or an
 * infinity, or the law's move is not finite. region_index: the region applied, 0.0
 * when none. With a status of 0.0, -2.0 or -3.0 the move is held: u = lastu + uoff,
 * region 0.0. Only u is written. The caller passes consistent sizes: F nu*nr-by-np,
 * G nu*nr, H np columns, K rows(H), i1 and i2 nr entries with rows in 1..rows(H),
 * index entries within their vectors, packed parts within np, thmin and thmax np.
 * A row offset (region - 1) * nu beyond the signed 32-bit range raises the host's
 * integer-overflow error. */
void rhcblock_pwa_evaluate(const tqxArray_real_T *r, const tqxArray_real_T *v,
                           const tqxArray_real_T *x, const tqxArray_real_T *lastu, real_T nu,
                           const tqxArray_real_T *uoff, const tqxArray_real_T *F,
                           const tqxArray_real_T *G, const tqxArray_real_T *H,
                           const tqxArray_real_T *K, const tqxArray_real_T *i1,
                           const tqxArray_real_T *i2, real_T nr, real_T np,
                           const tqxArray_real_T *xunfindex, const tqxArray_real_T *refunfindex,
                           const tqxArray_real_T *uunfindex, const tqxArray_real_T *mdunfindex,
                           const tqxArray_real_T *thmin, const tqxArray_real_T *thmax,
                           const tqxArray_real_T *xoff, tqxArray_real_T *u, real_T *pwa_status,
                           real_T *region_index);
#ifdef __cplusplus
}
#endif
#endif
