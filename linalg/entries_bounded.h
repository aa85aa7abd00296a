/* entries_bounded: whether every entry of a run of doubles is finite and at most a bound
 * in magnitude. */
#ifndef TQ_ENTRIES_BOUNDED_H
#define TQ_ENTRIES_BOUNDED_H
#include <float.h>
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* The bound that asks only for finite entries. */
#define TQ_FINITE_MAGNITUDE DBL_MAX
/* The bound under which a Householder QR of the matrix, or of any choice of its columns,
 * cannot overflow (its intermediate values stay within a small multiple of the row count
 * times the largest entry), so it holds no NaN: the NaN tests LAPACKE would make of the
 * matrix and of its factors can be left out. */
#define TQ_QR_SAFE_MAGNITUDE 1e150
/* True when every x[0..n-1] satisfies |x| <= bound (false on a NaN, and on an infinity
 * for any finite bound); true for n <= 0. */
boolean_T entries_bounded(const real_T *x, int32_t n, real_T bound);
#ifdef __cplusplus
}
#endif
#endif
