/* regionsolid entry: "A" matrix, "b" column, "radius", "x0" column (may be empty,
 * protected: the algorithm writes into it), "nnlstol", "maxiterNNLS", "maxiterBS"
 * -> full_dimensional (logical), x (column). */
#include "frame.h"
#include "regionsolid.h"

static void regionsolid_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *b = NULL, *x0 = NULL, *x = NULL;
    tqxArray_real_T **in[2] = {&A, &b};
    tqxArray_real_T **out[1] = {&x};
    real_T radius, nnlstol, maxiterNNLS, maxiterBS;
    boolean_T full_dimensional;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&b, 1);
    TQX_INIT(&x0, 1);
    TQX_INIT(&x, 1);
    api_protect(inputs, 3);
    api_read_matrix(inputs[0], "A", A);
    api_read_column(inputs[1], "b", b);
    radius = api_read_scalar(inputs[2], "radius");
    api_read_column(inputs[3], "x0", x0);
    nnlstol = api_read_scalar(inputs[4], "nnlstol");
    maxiterNNLS = api_read_scalar(inputs[5], "maxiterNNLS");
    maxiterBS = api_read_scalar(inputs[6], "maxiterBS");
    regionsolid(A, b, radius, x0, nnlstol, maxiterNNLS, maxiterBS, &full_dimensional, x);
    api_emit_logical(full_dimensional, &results[0]);
    api_emit_array(x, &results[1]);
    api_release(out, 1);
    /* An empty x0 was grown by the algorithm into a block of its own, which is freed
     * here; a given x0 still borrows the protected copy's buffer and is not. */
    TQX_FREE(&x0);
    api_release(in, 2);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(regionsolid, 7, 2)
