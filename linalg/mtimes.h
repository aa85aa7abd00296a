/* mtimes: the one matrix product of the system. */
#ifndef MTIMES_H
#define MTIMES_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* C = L * R for an r-by-k L and a k-by-c R (a column R, ndims 1, gives a column C).
 * C is resized to r-by-c (one extent when R has one). A plain loop summing from 0.0
 * in ascending inner index when k == 1; otherwise zero-filled, then dgemm only when
 * r, c and k are all at least 1. */
void mtimes(const tqxArray_real_T *L, const tqxArray_real_T *R, tqxArray_real_T *C);
#ifdef __cplusplus
}
#endif
#endif
