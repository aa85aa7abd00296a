/* svd: the economy singular value decomposition A = U*S*V' through LAPACKE_dgesdd,
 * falling back to xgesvd when it does not converge. */
#ifndef SVD_H
#define SVD_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: m-by-n, not changed. With s = min(m,n): U becomes m-by-s, S s-by-s diagonal
 * (descending), V n-by-s. A LAPACK argument error makes U, S's diagonal and V NaN. */
void svd(const tqxArray_real_T *A, tqxArray_real_T *U, tqxArray_real_T *S, tqxArray_real_T *V);
#ifdef __cplusplus
}
#endif
#endif
