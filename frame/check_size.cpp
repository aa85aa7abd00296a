/* check_size: raises RHC:computation:SizeMismatch (name, n, other, expected) unless n equals expected. */
#include "check_size.h"

#include <string.h>

extern "C" void check_size(const char *name, int32_t n, const char *other, int32_t expected)
{
    if (n != expected) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:SizeMismatch", 10, TQRT_ARG_CHAR,
                           (int32_t)strlen(name), name, TQRT_ARG_INT32, n, TQRT_ARG_CHAR,
                           (int32_t)strlen(other), other, TQRT_ARG_INT32, expected);
    }
}
