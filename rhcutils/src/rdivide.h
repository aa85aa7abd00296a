/* rdivide: element-wise quotient of two columns. */
#ifndef RDIVIDE_H
#define RDIVIDE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* z(i) = x(i) / y(i) for i over x's first extent; z gets x's length. y must hold at
 * least that many elements (not checked); an empty x reads nothing of y. */
void rdivide(const tqxArray_real_T *x, const tqxArray_real_T *y, tqxArray_real_T *z);
#ifdef __cplusplus
}
#endif
#endif
