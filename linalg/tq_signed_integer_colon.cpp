/* tq_signed_integer_colon: the int32 row 1:n. */
#include "tq_signed_integer_colon.h"

// Fills y with consecutive 1-based indices; n = -2 gives a 1-by-0 row.
extern "C" void tq_signed_integer_colon(int32_t n, tqxArray_int32_T *y)
{
    int32_t len = n > 0 ? n : 0;
    int32_t i;
    tqx_resize(y, 1, len);
    for (i = 0; i < len; i++) {
        y->data[i] = i + 1;
    }
}
