/* any_nan: whether a run of doubles holds a NaN. */
#ifndef TQ_ANY_NAN_H
#define TQ_ANY_NAN_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* True when one of x[0..n-1] is NaN (infinities are not); false for n <= 0. The test
 * LAPACKE's high-level routines make of their array arguments before they call LAPACK,
 * for the routines we call through the _work interfaces or LAPACK itself. */
boolean_T any_nan(const real_T *x, int32_t n);
#ifdef __cplusplus
}
#endif
#endif
