/* xscal: x(ix0 .. ix0+n-1) = a * x(ix0 .. ix0+n-1) through dscal. */
#ifndef XSCAL_H
#define XSCAL_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* ix0 is 1-based; nothing is done for n < 1. */
void xscal(int32_t n, real_T a, tqxArray_real_T *x, int32_t ix0);
#ifdef __cplusplus
}
#endif
#endif
