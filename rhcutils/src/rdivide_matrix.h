/* rdivide_matrix: element-wise quotient of two matrices. */
#ifndef RDIVIDE_MATRIX_H
#define RDIVIDE_MATRIX_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Z(i) = X(i) / Y(i) over the numel(X) elements in column-major order; Z gets X's two
 * extents. Y is read element by element whatever its shape and must hold at least
 * numel(X) elements (not checked). */
void rdivide_matrix(const tqxArray_real_T *X, const tqxArray_real_T *Y, tqxArray_real_T *Z);
#ifdef __cplusplus
}
#endif
#endif
