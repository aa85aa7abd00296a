/* eps: the spacing of doubles at a value. */
#ifndef EPS_H
#define EPS_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* The spacing of doubles at h >= 0: NaN for an infinite or NaN h, 2^-1074 up to the
 * smallest normal double, else 2^(e-53) with h = f 2^e, 0.5 <= f < 1. */
real_T eps(real_T h);
#ifdef __cplusplus
}
#endif
#endif
