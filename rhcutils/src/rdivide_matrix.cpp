/* rdivide_matrix: Z = X ./ Y element by element in column-major order, Z shaped as X. */
#include "rdivide_matrix.h"

extern "C" void rdivide_matrix(const tqxArray_real_T *X, const tqxArray_real_T *Y,
                               tqxArray_real_T *Z)
{
    int32_t n = X->size[0] * X->size[1];
    int32_t i;
    tqx_resize(Z, X->size[0], X->size[1]);
    for (i = 0; i < n; i++) {
        Z->data[i] = X->data[i] / Y->data[i];
    }
}
