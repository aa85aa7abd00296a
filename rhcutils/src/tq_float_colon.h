/* tq_float_colon: the floating-point colon lo:hi. */
#ifndef TQ_FLOAT_COLON_H
#define TQ_FLOAT_COLON_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* y = the row lo, lo+1, ... up to hi (1-by-count, y a record of two extents). Empty when
 * hi < lo; the one element NaN when a bound is NaN or infinite. For whole-number bounds
 * the row is exactly lo, lo+1, ..., hi. */
void tq_float_colon(real_T lo, real_T hi, tqxArray_real_T *y);
#ifdef __cplusplus
}
#endif
#endif
