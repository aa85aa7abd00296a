/* regionvoid entry: "A" matrix, "b" column, "zerotol", "maxiter" -> is_empty (logical). */
#include "frame.h"
#include "regionvoid.h"

static void regionvoid_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *b = NULL;
    tqxArray_real_T **all[2] = {&A, &b};
    real_T zerotol, maxiter;
    boolean_T is_empty;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&b, 1);
    api_read_matrix(inputs[0], "A", A);
    api_read_column(inputs[1], "b", b);
    zerotol = api_read_scalar(inputs[2], "zerotol");
    maxiter = api_read_scalar(inputs[3], "maxiter");
    is_empty = regionvoid(A, b, zerotol, maxiter);
    api_emit_logical(is_empty, &results[0]);
    api_release(all, 2);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(regionvoid, 4, 1)
