/* regionseed: a point of {x : A x <= b}, the free block of the slack least-squares
 * problem min |s + A x - b| over s >= 0 and free x. */
#include "regionseed.h"
#include "check_polyhedron.h"
#include "slack_solve.h"

extern "C" void regionseed(tqxArray_real_T *A, tqxArray_real_T *b, real_T nnlstol, real_T maxiter,
                           tqxArray_real_T *x)
{
    real_T res;
    boolean_T decided;
    check_polyhedron(A, b);
    /* The partial solver with the identity as the non-negative block: x = pinv(A)(b - s)
     * for the NNLS slack s of the projected problem. A solve that stopped short of its
     * least residual (a residual above nnlstol that certifies no emptiness) runs on, so
     * that x is not left outside a non-empty polyhedron. */
    slack_solve(NULL, A, b, maxiter, nnlstol, nnlstol, x, &res, &decided);
}
