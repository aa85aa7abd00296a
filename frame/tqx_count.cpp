/* tqx_count: a count given as a double, as int32: truncated toward zero; NaN and values below 1 give 0, values of 2^31-1 or more give 2^31-1 (which tqxEnsureCapacity then refuses). */
#include "tqxArray.h"

#include "tqx_constants.h"

int32_t tqx_count(real_T c)
{
    if (!(c >= 1.0)) {
        return 0;
    }
    if (c >= (real_T)TQX_MAX_INT32) {
        return TQX_MAX_INT32;
    }
    return (int32_t)c;
}
