/* check_polyhedron: the size checks of a polyhedron's A and b and of a point for it. */
#include "check_polyhedron.h"

#include <string.h>

#include "check_size.h"

extern "C" void check_polyhedron(const tqxArray_real_T *A, const tqxArray_real_T *b)
{
    check_size("b", b->size[0], "A", A->size[0]);
}

extern "C" void check_point(const tqxArray_real_T *A, const tqxArray_real_T *x, const char *name)
{
    int32_t n = x->size[0];
    if (n != 0 && n != A->size[1]) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ColumnCountMismatch", 10, TQRT_ARG_CHAR,
                           (int32_t)strlen(name), name, TQRT_ARG_INT32, n, TQRT_ARG_CHAR, 1, "A",
                           TQRT_ARG_INT32, A->size[1]);
    }
}
