/* pinv: the Moore-Penrose pseudo-inverse from the economy SVD with a rank cut-off. */
#ifndef PINV_H
#define PINV_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: m-by-n, only read; X becomes n-by-m. A wide A is handled through its transpose. */
void pinv(tqxArray_real_T *A, tqxArray_real_T *X);
/* The same for m >= n: singular values above (m * s(1)) * eps count (strictly). */
void tq_pinv(const tqxArray_real_T *A, tqxArray_real_T *X);
#ifdef __cplusplus
}
#endif
#endif
