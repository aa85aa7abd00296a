/* regionvoid: whether {x : A x <= b} is empty, by the least-squares slack system
 * A x + s = b, s >= 0, x free. */
#include "regionvoid.h"
#include "check_polyhedron.h"
#include "eye.h"
#include "mixfit.h"
#include "mtimes.h"
#include "norm.h"

extern "C" boolean_T regionvoid(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol,
                                real_T maxiter)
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
    if (m < 1) {
        return false;
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&C, 2, true);
    tqxInit_real_T(&s, 1, true);
    tqxInit_real_T(&x, 1, true);
    tqxInit_real_T(&y, 1, true);
    tqxInit_real_T(&r, 1, true);
    eye((real_T)m, C);
    /* s >= 0 is the slack block (identity), x the free block; zerotol is the solver's
     * tolerance and also the threshold on the residual below. */
    mixfit(C, A, b, maxiter, zerotol, s, x, &iter);
    mtimes(A, x, y);
    r->size[0] = m;
    TQX_ENSURE(r, 0, real_T);
    for (k = 0; k < m; k++) {
        r->data[k] = (s->data[k] + y->data[k]) - b->data[k];
    }
    /* Strict, and false for a NaN norm or a NaN zerotol. */
    is_empty = norm(r) > zerotol;
    tqxFree_real_T(&r);
    tqxFree_real_T(&y);
    tqxFree_real_T(&x);
    tqxFree_real_T(&s);
    tqxFree_real_T(&C);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    return is_empty;
}
