/* all_finite: true when every entry of a matrix is finite (no NaN, no infinity). */
#ifndef ALL_FINITE_H
#define ALL_FINITE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: two extents; all of its size[0]*size[1] entries are read. An empty A is finite. */
boolean_T all_finite(const tqxArray_real_T *A);
#ifdef __cplusplus
}
#endif
#endif
