/* eye: the identity matrix of a given order. */
#ifndef EYE_H
#define EYE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* I = k-by-k identity, k = n truncated toward zero (a NaN or negative n gives 0-by-0).
 * I must be a record of two extents; its old contents are overwritten. */
void eye(real_T n, tqxArray_real_T *I);
#ifdef __cplusplus
}
#endif
#endif
