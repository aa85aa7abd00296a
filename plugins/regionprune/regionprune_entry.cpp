/* The regionprune deliverable: "A", "b", "removetol", "zerotol", "maxiter", "method" ->
 * A_reduced, b_reduced, kept_rows. A and b are protected: the algorithm works on them. */
#include "frame.h"
#include "regionprune.h"

static void regionprune_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *b = NULL, *A_reduced = NULL, *b_reduced = NULL,
                    *kept_rows = NULL;
    tqxArray_real_T **all[5] = {&A, &b, &A_reduced, &b_reduced, &kept_rows};
    real_T removetol, zerotol, maxiter, method;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&b, 1);
    TQX_INIT(&A_reduced, 2);
    TQX_INIT(&b_reduced, 1);
    TQX_INIT(&kept_rows, 1);
    api_protect(inputs, 0);
    api_protect(inputs, 1);
    api_read_matrix(inputs[0], "A", A);
    api_read_column(inputs[1], "b", b);
    removetol = api_read_scalar(inputs[2], "removetol");
    zerotol = api_read_scalar(inputs[3], "zerotol");
    maxiter = api_read_scalar(inputs[4], "maxiter");
    method = api_read_scalar(inputs[5], "method");
    regionprune(A, b, removetol, zerotol, maxiter, method, A_reduced, b_reduced, kept_rows);
    api_emit_array(A_reduced, &results[0]);
    api_emit_array(b_reduced, &results[1]);
    api_emit_array(kept_rows, &results[2]);
    api_release(all, 5);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(regionprune, 6, 3)
