/* The regionshadow deliverable: "A", "b", "I" -> A_proj, b_proj, is_empty. I is
 * protected: the algorithm makes it unique and shifts it in place. */
#include "frame.h"
#include "regionshadow.h"

static void regionshadow_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *b = NULL, *I = NULL, *A_proj = NULL, *b_proj = NULL;
    tqxArray_real_T **all[5] = {&A, &b, &I, &A_proj, &b_proj};
    real_T is_empty = 0.0;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&b, 1);
    TQX_INIT(&I, 1);
    TQX_INIT(&A_proj, 2);
    TQX_INIT(&b_proj, 1);
    api_protect(inputs, 2);
    api_read_matrix(inputs[0], "A", A);
    api_read_column(inputs[1], "b", b);
    api_read_column(inputs[2], "I", I);
    regionshadow(A, b, I, A_proj, b_proj, &is_empty);
    api_emit_array(A_proj, &results[0]);
    api_emit_array(b_proj, &results[1]);
    api_emit_double(is_empty, &results[2]);
    api_release(all, 5);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(regionshadow, 3, 3)
