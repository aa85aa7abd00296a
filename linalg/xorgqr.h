/* xorgqr: the explicit orthogonal factor of a compact square QR through LAPACK. */
#ifndef XORGQR_H
#define XORGQR_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A (n-by-n, leading dimension n, n at least 1) holds the compact factor that
 * xgeqrf_work left and tau its n reflector scalars; A is overwritten with Q. work
 * holds lwork doubles, at least what xorgqr_workspace asks for. The Fortran dorgqr is
 * called itself; a NaN in A or tau is refused first, as LAPACKE_dorgqr refuses it, and
 * a refusal or a LAPACK error fills A with NaN. */
void xorgqr_work(real_T *A, int32_t n, const real_T *tau, real_T *work, int32_t lwork);
/* The doubles (at least 1) that dgeqrf and dorgqr of an n-by-n matrix want as
 * workspace, asked of LAPACK once; the block sizes do not depend on the data. */
int32_t xorgqr_workspace(int32_t n);
#ifdef __cplusplus
}
#endif
#endif
