/* eps: the spacing of doubles at h, for the rank and tie tests. */
#include "eps.h"

#include <math.h>

extern "C" real_T eps(real_T h)
{
    int e;
    if (muDoubleScalarIsInf(h) || muDoubleScalarIsNaN(h)) {
        return txGetNaN();
    }
    if (h <= 2.2250738585072014e-308) {
        return 4.9406564584124654e-324;
    }
    (void)frexp(h, &e);
    return ldexp(1.0, e - 53);
}
