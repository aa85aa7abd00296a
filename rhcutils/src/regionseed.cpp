/* regionseed: a point of {x : A x <= b}, the free block of the slack least-squares
 * problem min |s + A x - b| over s >= 0 and free x. */
#include "regionseed.h"
#include "check_polyhedron.h"
#include "eye.h"
#include "mixfit.h"

extern "C" void regionseed(tqxArray_real_T *A, tqxArray_real_T *b, real_T nnlstol, real_T maxiter,
                           tqxArray_real_T *x)
{
    tqxArray_real_T *I = NULL;
    tqxArray_real_T *s = NULL;
    real_T iter;
    check_polyhedron(A, b);
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&I, 2);
    TQX_INIT(&s, 1);
    eye((real_T)A->size[0], I);
    /* The partial solver with the identity as the non-negative block: x = pinv(A)(b - s)
     * for the NNLS slack s of the projected problem. The slack and the count are
     * dropped. */
    mixfit(I, A, b, maxiter, nnlstol, s, x, &iter);
    TQX_FREE(&s);
    TQX_FREE(&I);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
