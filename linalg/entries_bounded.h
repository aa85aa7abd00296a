/* entries_bounded: whether every entry of a matrix is finite and of moderate size. */
#ifndef TQ_ENTRIES_BOUNDED_H
#define TQ_ENTRIES_BOUNDED_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* True when every x[0..n-1] is finite with |x| <= 1e150 (false on a NaN or an
 * infinity). The Householder QR of such a matrix, or of any choice of its columns,
 * cannot overflow (its intermediate values stay within a small multiple of the row
 * count times the largest entry), so it holds no NaN: the NaN tests LAPACKE would
 * make of the matrix and of its factors can be left out. */
boolean_T entries_bounded(const real_T *x, int32_t n);
#ifdef __cplusplus
}
#endif
#endif
