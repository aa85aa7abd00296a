/* The host's C interface for plug-ins: plug-in lifecycle (tsx), run-time support
 * (tqrt), host arrays (tx) and scalar math (mu). Every routine here that reports an
 * error raises it and does not return to the caller. */
#ifndef TESSEL_RT_H
#define TESSEL_RT_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque host array. */
typedef struct tsxArray tsxArray;

/* Names an input for the host's checks. */
typedef struct input_identifier {
    const char *identifier;
    const struct input_identifier *parent;
    bool parent_is_cell;
} input_identifier;

/* Where in a plug-in a call into the interpreter is made: the line and column of the
 * call in the script the routine was written from (not lines of its C++ source), the
 * routine's name, and the path of its source from the repository root, with forward
 * slashes and no extension. They describe the call for error reports; the host does not
 * read them today. */
typedef struct call_site {
    int32_t line;
    int32_t column;
    const char *function_name;
    const char *source_path;
} call_site;

/* Static per-plug-in record the root state is created from. */
typedef struct tqrt_context {
    bool first_time;
    bool initialized;
    uint32_t host_version;
    void (*error_callback)(void);
    const char *entry_name;
    void *call_stack;
    bool debug;
    uint32_t signature[4];
    void *reserved;
} tqrt_context;

/* Type codes of the typed values of tqrtErrMsgIdAndTxt. */
enum { TQRT_ARG_CHAR = 4, TQRT_ARG_INT32 = 12 };
/* Class code of double arrays for tqrtCreateNumericArray. */
enum { TQRT_CLASS_DOUBLE = 6, TQRT_CLASS_LOGICAL = 3 };

/* ---- libtsx ---- */
void tsxAtExit(void (*routine)(void));

/* ---- libtqrt: root state and run-time stack ---- */
void tqrtCreateRootTLS(void **root, tqrt_context *context, void *reserved, int32_t threads);
void tqrtDestroyRootTLS(void **root);
void tqrtClearAllocCountKv1(void *root, int32_t a, int32_t b, int32_t c);
void tqrtEnterRtStackKv1(void *root);
void tqrtLeaveRtStackKv1(void *root);
bool tqrtFirstTimeKv1(void *root);

/* ---- libtqrt: memory and the heap-reference stack ---- */
void *tqrtMallocTsx(size_t bytes);
void *tqrtCallocTsx(size_t count, size_t elem_size);
void tqrtFreeTsx(void *block);
void tqrtHeapReferenceStackEnterFcnKv1(void *root);
void tqrtHeapReferenceStackLeaveFcnKv1(void *root);
void tqrtPushHeapReferenceStackKv1(void *root, void *address, void (*destructor)(void *));

/* ---- libtqrt: checks and errors ---- */
void tqrtCheckBuiltInKv1(void *root, const input_identifier *id, const tsxArray *a,
                         const char *class_name, bool is_complex, int32_t ndims,
                         const int32_t *extents);
void tqrtCheckVsBuiltInKv1(void *root, const input_identifier *id, const tsxArray *a,
                           const char *class_name, bool is_complex, int32_t ndims,
                           const int32_t *max_extents, const bool *variable,
                           int32_t *actual_extents);
void tqrtErrMsgIdAndTxt(void *root, const char *identifier, int32_t count, ...);
void tqrtIntegerOverflowErrorKv1(void *unused, void *root);

/* ---- libtqrt: host values ---- */
tsxArray *tqrtAlias(const tsxArray *a);
tsxArray *tqrtAliasP(const tsxArray *a);
void tqrtDestroyArray(tsxArray **holder);
void tqrtAssign(tsxArray **holder, tsxArray *a);
tsxArray *tqrtCreateNumericArray(int32_t ndims, const int32_t *extents, int32_t class_code,
                                 int32_t complexity);
void tqrtSetDimensions(tsxArray *a, const int32_t *extents, int32_t ndims);
tsxArray *tqrtCreateDoubleScalar(double v);
tsxArray *tqrtCreateLogicalScalar(bool v);
tsxArray *tqrtCreateCharArray(int32_t ndims, const int32_t *extents);
void tqrtInitCharArrayKv2(void *root, int32_t length, tsxArray *row, const char *bytes);
tsxArray *tqrtProtectKv1(tsxArray *a, int32_t input_index, bool unused, int32_t unused2);
void tqrtReturnArrays(int32_t count, tsxArray **outputs, tsxArray **results);

/* Records and metadata (the properties export only). */
tsxArray *tqrtCreateStructMatrix(int32_t m, int32_t n, int32_t nfields, const char **names);
void tqrtSetField(tsxArray *s, int32_t index, const char *name, tsxArray *value);
void tqrtAddField(tsxArray *s, const char *name);
tsxArray *tqrtCreateString(const char *text);
tsxArray *tqrtCreateCellMatrix(int32_t m, int32_t n);
tsxArray *tqrtCreateNumericMatrix(int32_t m, int32_t n, int32_t class_code, int32_t complexity);
tsxArray *tqrtCreateLogicalMatrix(int32_t m, int32_t n);
tsxArray *tqrtNameCapturePostProcessKv3(tsxArray *a);

/* Calls a host function by name. The inputs are consumed; the outputs are new arrays
 * of the caller. Returns the first output when n_out >= 1, else null. */
tsxArray *tqrtCallTesselKv1(void *root, int32_t n_out, tsxArray **outputs, int32_t n_in,
                            tsxArray **inputs, const char *name, bool unused,
                            const call_site *site);

/* ---- libtx ---- */
double *txGetData(const tsxArray *a);
bool *txGetLogicals(const tsxArray *a);
double *txGetPr(const tsxArray *a);
void txSetData(tsxArray *a, void *block);
double txGetNaN(void);
tsxArray *txCreateDoubleScalar(double v);
tsxArray *txCreateString(const char *text);

/* ---- libqamathutil ---- */
double muDoubleScalarAbs(double x);
double muDoubleScalarAtan2(double y, double x);
double muDoubleScalarFloor(double x);
double muDoubleScalarRound(double x);
bool muDoubleScalarIsInf(double x);
bool muDoubleScalarIsNaN(double x);
double muDoubleScalarMax(double a, double b);
double muDoubleScalarMin(double a, double b);
int16_t muIntScalarMax_sint16(int16_t a, int16_t b);
uint32_t muIntScalarMax_uint32(uint32_t a, uint32_t b);
int32_t muIntScalarMin_sint32(int32_t a, int32_t b);

#ifdef __cplusplus
}
#endif
#endif
