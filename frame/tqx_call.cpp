/* tqx_call: calls a host function by name; the call consumes its inputs, and its output, the host values built here and a message object are the caller's, released with tqrtDestroyArray. */
#include "frame.h"

#include <string.h>

extern "C" tsxArray *tqx_char_row(const char *text, int32_t len)
{
    tsxArray *row = NULL;
    int32_t ext[2];
    ext[0] = 1;
    ext[1] = len < 0 ? (int32_t)strlen(text) : len;
    tqrtAssign(&row, tqrtCreateCharArray(2, ext));
    tqrtInitCharArrayKv2(root_tls, ext[1], row, text);
    return row;
}

extern "C" tsxArray *tqx_double_array(int32_t ndims, const int32_t *ext, const real_T *values)
{
    tsxArray *a = NULL;
    int32_t n = tqx_numel(ext, ndims);
    tqrtAssign(&a, tqrtCreateNumericArray(ndims, ext, TQRT_CLASS_DOUBLE, 0));
    if (n > 0) {
        memcpy(txGetPr(a), values, sizeof(real_T) * (size_t)n);
    }
    return a;
}

extern "C" tsxArray *tqx_double_scalar(real_T v)
{
    tsxArray *a = NULL;
    tqrtAssign(&a, tqrtCreateDoubleScalar(v));
    return a;
}

extern "C" tsxArray *tqx_call(const char *fn, int32_t n_out, int32_t n_in, tsxArray **in,
                              const call_site *site)
{
    tsxArray *out[1] = {NULL};
    tsxArray *result = NULL;
    if (n_out < 1) {
        (void)tqrtCallTesselKv1(root_tls, 0, NULL, n_in, in, fn, true, site);
        return NULL;
    }
    tqrtAssign(&result, tqrtCallTesselKv1(root_tls, 1, out, n_in, in, fn, true, site));
    return result;
}

extern "C" tsxArray *tqx_catalogue_text(const char *id, tsxArray **message, const call_site *at_message,
                                        const call_site *at_getstring)
{
    tsxArray *in[1];
    in[0] = tqx_char_row(id, -1);
    tqrtAssign(message, tqx_call("message", 1, 1, in, at_message));
    in[0] = tqrtAlias(*message);
    return tqx_call("getString", 1, 1, in, at_getstring);
}
