/* closedsim_check: the entry's checks of closedsim's 78 inputs against each other. */
#ifndef CLOSEDSIM_CHECK_H
#define CLOSEDSIM_CHECK_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Raises an error under "RHC:computation:" naming the input (or inputs) at fault
 * unless closedsim can run on these inputs without reading or writing outside an
 * array: the counts are whole numbers (nv at least 1), Tf is finite, above -1 and
 * below 2^31, the outputs fit the dynamic array, every size relation between the
 * model, offset and signal inputs holds, each signal with rows has a column, the
 * myindex entries pick plant outputs, nxQP <= nx; in quadratic-program mode the gains,
 * Hinv, Linv, Ac and the constraint right-side data fit degrees, p is at least 1 and
 * the 16-bit counts of the solver do not wrap; in explicit mode the law's data fit nr,
 * np and nu. The data of the mode not in use are not looked at. Same inputs, same
 * order as closedsim; the outputs are not looked at. */
void closedsim_check(boolean_T isexplicit, const tqxArray_real_T *xp0, real_T nxp,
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
                     const tqxArray_real_T *mv_seq, const tqxArray_real_T *y_seq,
                     const tqxArray_real_T *xp_seq, const tqxArray_real_T *x_seq,
                     const tqxArray_real_T *status_seq, const tqxArray_real_T *region_seq);
#ifdef __cplusplus
}
#endif
#endif
