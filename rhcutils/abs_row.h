/* abs_row: element-wise absolute value of a row. */
#ifndef ABS_ROW_H
#define ABS_ROW_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* y (two extents) becomes 1-by-L with y(j) = |x(j)|, L the second extent of the 1-by-L
 * row x. */
void abs_row(const tqxArray_real_T *x, tqxArray_real_T *y);
#ifdef __cplusplus
}
#endif
#endif
