/* tq_signed_integer_colon: the int32 row 1, 2, ..., n. */
#ifndef TQ_SIGNED_INTEGER_COLON_H
#define TQ_SIGNED_INTEGER_COLON_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* y becomes 1-by-max(n,0) holding 1..n. */
void tq_signed_integer_colon(int32_t n, tqxArray_int32_T *y);
#ifdef __cplusplus
}
#endif
#endif
