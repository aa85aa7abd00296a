/* norm: the Euclidean norm of a column. */
#ifndef NORM_H
#define NORM_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* 2-norm of the column x (length: its first extent) by dnrm2; 0.0 when x is empty. */
real_T norm(const tqxArray_real_T *x);
#ifdef __cplusplus
}
#endif
#endif
