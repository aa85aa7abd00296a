/* regionvoid: whether {x : A x <= b} is empty, by the least-squares slack system
 * A x + s = b, s >= 0, x free. */
#include "regionvoid.h"
#include "check_polyhedron.h"
#include "eye.h"
#include "mixfit.h"
#include "mtimes.h"
#include "norm.h"

extern "C" boolean_T regionvoid_test(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol,
                                     real_T maxiter, boolean_T *at_limit)
{
    tqxArray_real_T *C = NULL;
    tqxArray_real_T *s = NULL;
    tqxArray_real_T *x = NULL;
    tqxArray_real_T *y = NULL;
    tqxArray_real_T *r = NULL;
    real_T iter;
    boolean_T is_empty;
    int32_t m = A->size[0];
    int32_t k;
    check_polyhedron(A, b);
    *at_limit = false;
    if (m < 1) {
        return false;
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&C, 2);
    TQX_INIT(&s, 1);
    TQX_INIT(&x, 1);
    TQX_INIT(&y, 1);
    TQX_INIT(&r, 1);
    eye((real_T)m, C);
    /* s >= 0 is the slack block (identity), x the free block; zerotol is the solver's
     * tolerance and also the threshold on the residual below. */
    mixfit(C, A, b, maxiter, zerotol, s, x, &iter);
    *at_limit = iter >= maxiter;
    mtimes(A, x, y);
    tqx_resize(r, m, 1);
    for (k = 0; k < m; k++) {
        r->data[k] = (s->data[k] + y->data[k]) - b->data[k];
    }
    /* Strict, and false for a NaN norm or a NaN zerotol. */
    is_empty = norm(r) > zerotol;
    TQX_FREE(&r);
    TQX_FREE(&y);
    TQX_FREE(&x);
    TQX_FREE(&s);
    TQX_FREE(&C);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    return is_empty;
}

extern "C" boolean_T regionvoid(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol,
                                real_T maxiter)
{
    boolean_T at_limit;
    return regionvoid_test(A, b, zerotol, maxiter, &at_limit);
}
