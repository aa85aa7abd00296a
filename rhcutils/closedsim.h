/* closedsim: a receding-horizon controller simulated in closed loop with a linear plant. */
#ifndef CLOSEDSIM_H
#define CLOSEDSIM_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Runs trunc(Tf) steps. Each step records the plant and controller states, reads the
 * step's column of every signal (the last column once a signal runs out), computes
 * the plant outputs, runs the estimator, chooses the move (open loop: mv_signal; else
 * the explicit law when isexplicit, otherwise the quadratic program), records it with
 * its status (and region), advances the controller and the plant models, and, with
 * simBar, reports progress through "waitbar" (at most twice a run). Inputs are only
 * read; the six outputs are sized R-by-trunc(nu), R-by-trunc(ny), R-by-trunc(nxp),
 * R-by-trunc(nx), R and R (R = trunc(Tf)) and filled. Nothing is verified here: the
 * sizes must agree as closedsim_check requires, which the entry runs first. */
void closedsim(boolean_T isexplicit, const tqxArray_real_T *xp0, real_T nxp,
               const tqxArray_real_T *lastx, const tqxArray_real_T *lastu, real_T nx,
               real_T nxQP, real_T nv, real_T ndp, real_T nym, real_T nu, real_T ny,
               const tqxArray_real_T *ypoff, const tqxArray_real_T *yoff,
               const tqxArray_real_T *xpoff, const tqxArray_real_T *xoff,
               const tqxArray_real_T *dxpoff, const tqxArray_real_T *uoff,
               const tqxArray_real_T *voff, const tqxArray_real_T *vpoff,
               const tqxArray_real_T *upoff, const tqxArray_real_T *myindex,
               const tqxArray_real_T *ref_signal, const tqxArray_real_T *md_signal,
               const tqxArray_real_T *ud_signal, const tqxArray_real_T *mn_signal,
               const tqxArray_real_T *un_signal, const tqxArray_real_T *mv_signal,
               boolean_T openloop, const tqxArray_real_T *Kx, const tqxArray_real_T *Kr,
               const tqxArray_real_T *Ku1, const tqxArray_real_T *Kv, const tqxArray_real_T *Kut,
               const tqxArray_real_T *utarget, real_T degrees, boolean_T isQP,
               boolean_T isPreviewREF, boolean_T isPreviewMD, real_T maxiter,
               const tqxArray_real_T *Hinv, const tqxArray_real_T *Linv,
               const tqxArray_real_T *Mlim, const tqxArray_real_T *Mx, const tqxArray_real_T *Mu1,
               const tqxArray_real_T *Mv, const tqxArray_real_T *Ac, real_T p,
               const tqxArray_real_T *A, const tqxArray_real_T *Bu, const tqxArray_real_T *Bv,
               const tqxArray_real_T *Cm, const tqxArray_real_T *Dvm, const tqxArray_real_T *L,
               const tqxArray_real_T *M, const tqxArray_real_T *Ap, const tqxArray_real_T *Bup,
               const tqxArray_real_T *Bvp, const tqxArray_real_T *Bdp, const tqxArray_real_T *Cp,
               const tqxArray_real_T *Dvp, const tqxArray_real_T *Ddp, real_T Tf,
               boolean_T simBar, const tqxArray_real_T *F, const tqxArray_real_T *G,
               const tqxArray_real_T *H, const tqxArray_real_T *K, const tqxArray_real_T *i1,
               const tqxArray_real_T *i2, real_T nr, real_T np,
               const tqxArray_real_T *xunfindex, const tqxArray_real_T *refunfindex,
               const tqxArray_real_T *uunfindex, const tqxArray_real_T *mdunfindex,
               const tqxArray_real_T *thmin, const tqxArray_real_T *thmax,
               tqxArray_real_T *mv_seq, tqxArray_real_T *y_seq, tqxArray_real_T *xp_seq,
               tqxArray_real_T *x_seq, tqxArray_real_T *status_seq, tqxArray_real_T *region_seq);
#ifdef __cplusplus
}
#endif
#endif
