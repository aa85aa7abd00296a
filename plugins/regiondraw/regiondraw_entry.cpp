/* regiondraw entry: "A" matrix, "b" column, "color" 1x3, "shaded" scalar -> the handle
 * of the polygon drawn. */
#include "frame.h"
#include "regiondraw.h"

static void regiondraw_api(const tsxArray **inputs, tsxArray **results)
{
    tqxArray_real_T *A = NULL, *b = NULL;
    tqxArray_real_T **all[2] = {&A, &b};
    const real_T *color;
    real_T shaded;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&A, 2);
    TQX_INIT(&b, 1);
    api_read_matrix(inputs[0], "A", A);
    api_read_column(inputs[1], "b", b);
    color = api_read_1x3(inputs[2], "color");
    shaded = api_read_scalar(inputs[3], "shaded");
    results[0] = regiondraw(A, b, color, shaded);
    api_release(all, 2);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}

TQX_DEFINE_ENTRY(regiondraw, 4, 1)
