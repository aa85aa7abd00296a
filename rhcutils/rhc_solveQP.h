/* Placeholder until the quadratic-program controller lands. */
#ifndef RHC_SOLVEQP_H
#define RHC_SOLVEQP_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Results come back through zopt, f and qp_status, which the caller supplies; the call itself
   resizes the first two to degrees entries, so they need no prior sizing. C linkage leaves
   parameter types out of the symbol, so declaration and definition must change together. */
void rhc_solveQP(const tqxArray_real_T *xQP, real_T m, real_T degrees, boolean_T isQP,
                 const tqxArray_real_T *Kx, const tqxArray_real_T *Kr, const tqxArray_real_T *r,
                 const tqxArray_real_T *Ku1, const tqxArray_real_T *u, const tqxArray_real_T *Kv,
                 const tqxArray_real_T *vv, const tqxArray_real_T *Kut,
                 const tqxArray_real_T *utarget, const tqxArray_real_T *Linv,
                 const tqxArray_real_T *Hinv, const tqxArray_real_T *Ac, const tqxArray_real_T *b,
                 tqxArray_boolean_T *active_flags, real_T maxiter, tqxArray_real_T *zopt,
                 tqxArray_real_T *f, real_T *qp_status);
#ifdef __cplusplus
}
#endif
#endif
