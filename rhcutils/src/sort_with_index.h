/* sort_with_index: ascending sort of a double vector in place with its permutation. */
#ifndef SORT_WITH_INDEX_H
#define SORT_WITH_INDEX_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Sorts the numel(x) values of the vector x in place, ascending, NaN last, stable.
 * idx is resized to one extent of numel(x) entries (whatever it held before) and gets
 * the 1-based input position of each sorted value. */
void sort_with_index(tqxArray_real_T *x, tqxArray_int32_T *idx);
#ifdef __cplusplus
}
#endif
#endif
