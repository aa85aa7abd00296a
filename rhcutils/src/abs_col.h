/* abs_col: element-wise absolute value of a column. */
#ifndef ABS_COL_H
#define ABS_COL_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* y (one extent) becomes a column of L with y(i) = |x(i)|, L the one extent of x. */
void abs_col(const tqxArray_real_T *x, tqxArray_real_T *y);
#ifdef __cplusplus
}
#endif
#endif
