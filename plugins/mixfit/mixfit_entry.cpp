/* The mixfit deliverable: "A", "B" matrices, "c" column, "maxiter", "nnlstol" scalars
 * -> x, y, iter. */
#include "frame.h"
#include "mixfit.h"

static void mixfit_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *B = NULL, *c = NULL, *x = NULL, *y = NULL;
    tqxArray_real_T **wrappers[5] = {&A, &B, &c, &x, &y};
    real_T maxiter, nnlstol, iter;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&B, 2);
    TQX_INIT(&c, 1);
    TQX_INIT(&x, 1);
    TQX_INIT(&y, 1);
    api_read_matrix(inputs[0], "A", A);
    api_read_matrix(inputs[1], "B", B);
    api_read_column(inputs[2], "c", c);
    maxiter = api_read_scalar(inputs[3], "maxiter");
    nnlstol = api_read_scalar(inputs[4], "nnlstol");
    mixfit(A, B, c, maxiter, nnlstol, x, y, &iter);
    api_emit_array(x, &results[0]);
    api_emit_array(y, &results[1]);
    api_emit_double(iter, &results[2]);
    api_release(wrappers, 5);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(mixfit, 5, 3)
