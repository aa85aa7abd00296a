/* The posfit deliverable: "A" matrix, "b" column, "maxiter", "nnlstol" scalars
 * -> x, w, iter. */
#include "frame.h"
#include "posfit.h"

static void posfit_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *b = NULL, *x = NULL, *w = NULL;
    tqxArray_real_T **wrappers[4] = {&A, &b, &x, &w};
    real_T maxiter, nnlstol, iter;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&b, 1);
    TQX_INIT(&x, 1);
    TQX_INIT(&w, 1);
    api_read_matrix(inputs[0], "A", A);
    api_read_column(inputs[1], "b", b);
    maxiter = api_read_scalar(inputs[2], "maxiter");
    nnlstol = api_read_scalar(inputs[3], "nnlstol");
    posfit(A, b, maxiter, nnlstol, x, w, &iter);
    api_emit_array(x, &results[0]);
    api_emit_array(w, &results[1]);
    api_emit_double(iter, &results[2]);
    api_release(wrappers, 4);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(posfit, 4, 3)
