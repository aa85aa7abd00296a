/* rhc_getrv: a window of signal columns stacked into one vector. */
#ifndef RHC_GETRV_H
#define RHC_GETRV_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* For the steps s = first, first + 1, ... up to last (0-based step numbers, doubles),
 * block k = s - first of dest gets column s + 1 of signal (its last column once s is
 * past the last one), followed by pad ones (pad 0 or 1; any value other than 0 counts
 * as 1). Nothing is written when last < first or either is NaN, and no column is
 * read from a signal without columns. dest is sized by the caller to hold every block
 * written, (last - first + 1) * (rows(signal) + pad) entries; it is never resized. */
void rhc_getrv(tqxArray_real_T *dest, const tqxArray_real_T *signal, real_T first, real_T last,
               real_T pad);
#ifdef __cplusplus
}
#endif
#endif
