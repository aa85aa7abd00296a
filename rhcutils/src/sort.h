/* sort: ascending sort of a double vector in place, NaN last, stable. */
#ifndef SORT_H
#define SORT_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Sorts the numel(x) values of the vector x (a column, a row or one value) in place. */
void sort(tqxArray_real_T *x);
#ifdef __cplusplus
}
#endif
#endif
