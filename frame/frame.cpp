/* The entry dispatcher, lifecycle, readers and result hand-over of every plug-in. */
#include "frame.h"

#include <string.h>

/* Each deliverable defines its own run_time_context (TQX_DEFINE_ENTRY); this weak one
 * serves programs that link the frame to run internal routines directly. */
extern "C" {
__attribute__((weak)) tqrt_context run_time_context = {true,  false, 0, NULL, "internal", NULL,
                                                       false, {0, 0, 0, 0}, NULL};
}

// The address of root_tls is passed, so this fills the global that the calls below hand to the
// runtime. It has to run before any of them, which is why both tqx_initialize and tqx_atexit start
// with it.
extern "C" void *create_root_tls(void)
{
    tqrtCreateRootTLS(&root_tls, &run_time_context, NULL, 1);
    return root_tls;
}

// Must run before tqx_dispatch. The runtime stack entered here is left by tqx_terminate, which
// tqx_dispatch calls itself at its end.
extern "C" void tqx_initialize(void)
{
    create_root_tls();
    tqrtClearAllocCountKv1(root_tls, 0, 0, 0);
    tqrtEnterRtStackKv1(root_tls);
    (void)tqrtFirstTimeKv1(root_tls);
}

extern "C" void tqx_terminate(void)
{
    tqrtLeaveRtStackKv1(root_tls);
    tqrtDestroyRootTLS(&root_tls);
}

// A completed dispatch has already destroyed root_tls through tqx_terminate, so a new one is made
// here to give the enter and leave calls a root to work on, and is then destroyed in turn.
extern "C" void tqx_atexit(void)
{
    create_root_tls();
    tqrtEnterRtStackKv1(root_tls);
    tqrtLeaveRtStackKv1(root_tls);
    tqrtDestroyRootTLS(&root_tls);
}

// Expects tqx_initialize to have run, since even the count errors are raised through root_tls. The
// input count must match exactly, while fewer outputs than the entry has are accepted:
// regionsolid, with 7 inputs and 2 outputs, takes n_out 0, 1 or 2.
extern "C" void tqx_dispatch(const tqx_entry *e, int32_t n_out, tsxArray **outputs,
                             int32_t n_in, const tsxArray **inputs)
{
    const tsxArray *in_copy[TQX_MAX_INPUTS];
    tsxArray *results[TQX_MAX_OUTPUTS];
    int32_t name_len = (int32_t)strlen(e->name);
    int32_t k;
    if (n_in != e->n_inputs) {
        tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:WrongNumberOfInputs", 5, TQRT_ARG_INT32,
                           e->n_inputs, TQRT_ARG_CHAR, name_len, e->name);
    }
    if (n_out > e->n_outputs) {
        tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:TooManyOutputArguments", 3, TQRT_ARG_CHAR,
                           name_len, e->name);
    }
    // The _api gets a copy of the pointer list because api_protect overwrites entries in it; the
    // caller's own list stays as it was.
    for (k = 0; k < e->n_inputs; k++) {
        in_copy[k] = inputs[k];
    }
    // Every output slot is cleared, not just the n_out requested, because the _api fills all of
    // them whatever the caller asked for.
    for (k = 0; k < e->n_outputs; k++) {
        results[k] = NULL;
    }
    e->api(in_copy, results);
    // With n_out 0 one result is still handed over, so a call without an assignment has a value to
    // show.
    tqrtReturnArrays(n_out > 1 ? n_out : 1, outputs, results);
    tqx_terminate();
}

// X must already have its two extents allocated by tqxInit_real_T. It then borrows the host's
// buffer: a 3-by-4 input gives capacity 12. The caller has to keep another reference to the array,
// because the one passed in is released while X->data still points into it.
extern "C" void read_double_matrix(tsxArray *a, const input_identifier *id, tqxArray_real_T *X)
{
    static const int32_t max_ext[2] = {-1, -1};
    static const bool variable[2] = {true, true};
    int32_t ext[2];
    tqrtCheckVsBuiltInKv1(root_tls, id, a, "double", false, 2, max_ext, variable, ext);
    X->size[0] = ext[0];
    X->size[1] = ext[1];
    X->capacity = ext[0] * ext[1];
    X->data = txGetData(a);
    // Marks the buffer as the host's: tqxFree_real_T will not free it, and growing X copies the
    // elements to a new block and leaves this one alone.
    X->owns_data = false;
    tqrtDestroyArray(&a);
}

extern "C" void read_double_column(tsxArray *a, const char *name, tqxArray_real_T *X)
{
    static const int32_t max_ext[1] = {-1};
    static const bool variable[1] = {true};
    input_identifier id = {name, NULL, false};
    int32_t ext[1];
    tsxArray *r1 = tqrtAlias(a);
    tsxArray *r2 = tqrtAlias(r1);
    tqrtCheckVsBuiltInKv1(root_tls, &id, r2, "double", false, 1, max_ext, variable, ext);
    X->size[0] = ext[0];
    X->capacity = ext[0];
    X->data = txGetData(r2);
    X->owns_data = false;
    tqrtDestroyArray(&r2);
    // References are released in the reverse of the order they were taken, the caller's last.
    tqrtDestroyArray(&r1);
    tqrtDestroyArray(&a);
}

/* The shared steps of the scalar and 1x3 readers: check, then the data pointer. */
static const void *read_checked(tsxArray *a, const char *name, const char *cls,
                                int32_t ndims, const int32_t *ext, bool logical)
{
    input_identifier id = {name, NULL, false};
    const void *p;
    tsxArray *r1 = tqrtAlias(a);
    tsxArray *r2 = tqrtAlias(r1);
    tqrtCheckBuiltInKv1(root_tls, &id, r2, cls, false, ndims, ext);
    // The accessor has to agree with cls: logical is true only when the class checked is
    // "logical".
    p = logical ? (const void *)txGetLogicals(r2) : (const void *)txGetData(r2);
    tqrtDestroyArray(&r2);
    tqrtDestroyArray(&r1);
    tqrtDestroyArray(&a);
    return p;
}

extern "C" real_T read_double_scalar(tsxArray *a, const char *name)
{
    return *(const real_T *)read_checked(a, name, "double", 0, NULL, false);
}

// Returns a pointer into the input's own buffer, not a copy, so it is valid only while the input
// array lives.
extern "C" const real_T *read_double_1x3(tsxArray *a, const char *name)
{
    static const int32_t ext[2] = {1, 3};
    return (const real_T *)read_checked(a, name, "double", 2, ext, false);
}

extern "C" boolean_T read_logical_scalar(tsxArray *a, const char *name)
{
    return *(const boolean_T *)read_checked(a, name, "logical", 0, NULL, true);
}

extern "C" void api_read_matrix(const tsxArray *in, const char *name, tqxArray_real_T *X)
{
    input_identifier id = {name, NULL, false};
    tsxArray *r1 = tqrtAlias(in);
    tsxArray *r2 = tqrtAlias(r1);
    // read_double_matrix releases the reference it is given, so it gets an extra alias and r2 and
    // r1 remain to be released here.
    read_double_matrix(tqrtAlias(r2), &id, X);
    tqrtDestroyArray(&r2);
    tqrtDestroyArray(&r1);
}

extern "C" void api_read_column(const tsxArray *in, const char *name, tqxArray_real_T *X)
{
    read_double_column(tqrtAlias(in), name, X);
}

extern "C" real_T api_read_scalar(const tsxArray *in, const char *name)
{
    return read_double_scalar(tqrtAliasP(in), name);
}

extern "C" const real_T *api_read_1x3(const tsxArray *in, const char *name)
{
    return read_double_1x3(tqrtAlias(in), name);
}

extern "C" boolean_T api_read_logical(const tsxArray *in, const char *name)
{
    return read_logical_scalar(tqrtAliasP(in), name);
}

// Has to run before the input is read; otherwise X would borrow the original buffer and the
// algorithm would write into the caller's data.
extern "C" void api_protect(const tsxArray **inputs, int32_t k)
{
    inputs[k] = tqrtProtectKv1((tsxArray *)inputs[k], k, false, -1);
}

extern "C" void api_emit_array(tqxArray_real_T *X, tsxArray **slot)
{
    // Two entries, so X may have at most two extents. The array starts empty and gets its real
    // extents once its data pointer is set.
    static const int32_t zeros[2] = {0, 0};
    tsxArray *holder = NULL;
    tsxArray *h = tqrtCreateNumericArray(X->ndims, zeros, TQRT_CLASS_DOUBLE, 0);
    int32_t n = tqx_numel(X->size, X->ndims);
    if (X->owns_data) {
        /* The block passes to the host array without a copy. */
        txSetData(h, X->data);
        // Without this, releasing X would free the block the host array now holds.
        X->owns_data = false;
        tqrtSetDimensions(h, X->size, X->ndims);
    } else {
        /* No block of its own (never grown, or still borrowing an input's buffer):
         * the host array gets zeros, then the borrowed elements are copied in. */
        txSetData(h, NULL);
        tqrtSetDimensions(h, X->size, X->ndims);
        if (X->data != NULL && n > 0) {
            // The copy stops at the capacity: extents of 2 by 5 over a capacity of 6 copy 6
            // doubles, not 10.
            memcpy(txGetPr(h), X->data, sizeof(real_T) * (size_t)(n < X->capacity ? n : X->capacity));
        }
    }
    tqrtAssign(&holder, h);
    *slot = holder;
}

extern "C" void api_emit_double(real_T v, tsxArray **slot)
{
    tsxArray *holder = NULL;
    tqrtAssign(&holder, tqrtCreateDoubleScalar(v));
    *slot = holder;
}

extern "C" void api_emit_logical(boolean_T v, tsxArray **slot)
{
    tsxArray *holder = NULL;
    tqrtAssign(&holder, tqrtCreateLogicalScalar(v));
    *slot = holder;
}

extern "C" void api_release(const tqx_record *recs, int32_t count)
{
    int32_t k;
    for (k = count - 1; k >= 0; k--) {
        tqxArray_real_T **pp = recs[k].pp;
        // Clearing owns_data makes tqxFree_real_T free only the record and its extents. A
        // protected input keeps its flag: false if it still borrows the host's copy, true once it
        // has grown into its own block, which is then freed too.
        if (*pp != NULL && !recs[k].free_block) {
            (*pp)->owns_data = false;
        }
        tqxFree_real_T(pp);
    }
}

/* Build metadata: Version, ResolvedFunctions (none are recorded), EntryPoints with
 * the entry's name and counts, and an empty CoverageInfo. */
extern "C" tsxArray *tqx_properties(const tqx_entry *e)
{
    // These names must match the ones passed to tqrtSetField below.
    static const char *top_fields[4] = {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"};
    static const char *entry_fields[4] = {"Name", "NumberOfInputs", "NumberOfOutputs", "ConstantInputs"};
    tsxArray *props = tqrtCreateStructMatrix(1, 1, 4, top_fields);
    tsxArray *entry = tqrtCreateStructMatrix(1, 1, 4, entry_fields);
    tqrtSetField(entry, 0, "Name", tqrtCreateString(e->name));
    tqrtSetField(entry, 0, "NumberOfInputs", txCreateDoubleScalar((double)e->n_inputs));
    tqrtSetField(entry, 0, "NumberOfOutputs", txCreateDoubleScalar((double)e->n_outputs));
    // One flag per input, such as 1 by 7 for regionsolid.
    tqrtSetField(entry, 0, "ConstantInputs", tqrtCreateLogicalMatrix(1, e->n_inputs));
    tqrtSetField(props, 0, "Version", tqrtCreateString("1.0.0"));
    tqrtSetField(props, 0, "ResolvedFunctions", tqrtCreateCellMatrix(0, 0));
    tqrtSetField(props, 0, "EntryPoints", tqrtNameCapturePostProcessKv3(entry));
    tqrtSetField(props, 0, "CoverageInfo", tqrtCreateNumericMatrix(0, 0, TQRT_CLASS_DOUBLE, 0));
    return props;
}
