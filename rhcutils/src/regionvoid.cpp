/* regionvoid: whether {x : A x <= b} is empty, by the least-squares slack system
 * A x + s = b, s >= 0, x free. */
#include "regionvoid.h"
#include "check_polyhedron.h"
#include "slack_solve.h"

extern "C" boolean_T regionvoid_test(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol,
                                     real_T maxiter, boolean_T *decided)
{
    tqxArray_real_T *x;
    real_T res;
    check_polyhedron(A, b);
    *decided = true;
    if (A->size[0] < 1) {
        return false;
    }
    TQX_WORK(&x, 1);
    /* One slack per row; zerotol is the solver's tolerance and also the threshold on the
     * residual. */
    return slack_solve(NULL, A, b, maxiter, zerotol, zerotol, x, &res, decided);
}

extern "C" boolean_T regionvoid(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol,
                                real_T maxiter)
{
    boolean_T decided;
    return regionvoid_test(A, b, zerotol, maxiter, &decided);
}
