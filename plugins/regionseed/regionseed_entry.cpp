/* regionseed entry: "A" matrix, "b" column, "nnlstol", "maxiter" -> x (column). */
#include "frame.h"
#include "regionseed.h"

static void regionseed_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *b = NULL, *x = NULL;
    tqxArray_real_T **all[3] = {&A, &b, &x};
    real_T nnlstol, maxiter;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&b, 1);
    TQX_INIT(&x, 1);
    api_read_matrix(inputs[0], "A", A);
    api_read_column(inputs[1], "b", b);
    nnlstol = api_read_scalar(inputs[2], "nnlstol");
    maxiter = api_read_scalar(inputs[3], "maxiter");
    regionseed(A, b, nnlstol, maxiter, x);
    api_emit_array(x, &results[0]);
    api_release(all, 3);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(regionseed, 4, 1)
