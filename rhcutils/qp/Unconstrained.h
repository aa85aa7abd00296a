/* Unconstrained: the unconstrained minimiser of the quadratic program. */
#ifndef UNCONSTRAINED_H
#define UNCONSTRAINED_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* x(i) = sum_j (-Hinv(i,j)) * f(j) for i = 1..n: each row of Hinv negated, then dotted
 * with f. x must already hold n entries; it is not resized. */
void Unconstrained(const tqxArray_real_T *Hinv, const tqxArray_real_T *f, tqxArray_real_T *x,
                   int16_t n);
#ifdef __cplusplus
}
#endif
#endif
