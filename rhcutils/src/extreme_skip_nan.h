/* extreme_skip_nan: the smallest or largest entry of a vector by the host rule. */
#ifndef EXTREME_SKIP_NAN_H
#define EXTREME_SKIP_NAN_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Smallest (largest true: largest) of v(0..n-1): leading NaN entries are skipped and a
 * later entry replaces the running extreme only when strictly smaller (larger). Gives NaN
 * when every entry is NaN or n is 0. When at is not NULL, *at gets the 0-based position
 * of the entry returned, 0 when there is none. */
real_T extreme_skip_nan(const real_T *v, int32_t n, boolean_T largest, int32_t *at);
#ifdef __cplusplus
}
#endif
#endif
