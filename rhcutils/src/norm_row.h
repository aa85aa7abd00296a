/* norm_row: the Euclidean norm of a 1-by-n row. */
#ifndef NORM_ROW_H
#define NORM_ROW_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* 2-norm of the 1-by-n row x (n: its second extent) by dnrm2; 0.0 when n is 0. */
real_T norm_row(const tqxArray_real_T *x);
#ifdef __cplusplus
}
#endif
#endif
