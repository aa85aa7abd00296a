/* fill_column: X becomes a column of len entries, all v. */
#include "fill_column.h"

extern "C" void fill_column(tqxArray_real_T *X, int32_t len, real_T v)
{
    tqx_resize(X, len, 1);
    tqx_fill(X->data, len, v);
}
