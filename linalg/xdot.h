/* xdot: the dot product of two vectors of the quadratic-program controller. */
#ifndef XDOT_H
#define XDOT_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* x(1..n) . y(1..n) for two contiguous stretches: 0.0 when n < 1, 0.0 + x[0]*y[0]
 * when n is 1, otherwise ddot with unit strides. */
real_T xdot(int32_t n, const real_T *x, const real_T *y);
#ifdef __cplusplus
}
#endif
#endif
