/* The plug-in frame shared by every deliverable: the entry dispatcher with its count
 * checks, the input readers and the hand-over of results. A deliverable's
 * plugins/NAME/ source holds its _api and one TQX_DEFINE_ENTRY line. */
#ifndef TQX_FRAME_H
#define TQX_FRAME_H

#include "tqxArray.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most inputs any entry takes. */
#define TQX_MAX_INPUTS 78
#define TQX_MAX_OUTPUTS 8

typedef void (*tqx_api_fn)(const tsxArray **inputs, tsxArray **results);

/* What differs between deliverables. */
typedef struct tqx_entry {
    const char *name;
    int32_t n_inputs;  /* N */
    int32_t n_outputs; /* K */
    tqx_api_fn api;
} tqx_entry;

void *create_root_tls(void);
void tqx_initialize(void);
void tqx_terminate(void);
void tqx_atexit(void);
/* Count checks, input copy, _api, hand-over of max(n_out, 1) results. */
void tqx_dispatch(const tqx_entry *e, int32_t n_out, tsxArray **outputs, int32_t n_in,
                  const tsxArray **inputs);
tsxArray *tqx_properties(const tqx_entry *e);

/* Readers: each releases the reference it is given. */
void read_double_matrix(tsxArray *a, const input_identifier *id, tqxArray_real_T *X);
void read_double_column(tsxArray *a, const char *name, tqxArray_real_T *X);
real_T read_double_scalar(tsxArray *a, const char *name);
const real_T *read_double_1x3(tsxArray *a, const char *name);
boolean_T read_logical_scalar(tsxArray *a, const char *name);

/* The _api's steps for one input or output. */
void api_read_matrix(const tsxArray *in, const char *name, tqxArray_real_T *X);
void api_read_column(const tsxArray *in, const char *name, tqxArray_real_T *X);
real_T api_read_scalar(const tsxArray *in, const char *name);
const real_T *api_read_1x3(const tsxArray *in, const char *name);
boolean_T api_read_logical(const tsxArray *in, const char *name);
/* Replaces inputs[k] by the host's writable copy of it. */
void api_protect(const tsxArray **inputs, int32_t k);
/* Hands X's block and extents to a new host array in *slot. */
void api_emit_array(tqxArray_real_T *X, tsxArray **slot);
void api_emit_double(real_T v, tsxArray **slot);
void api_emit_logical(boolean_T v, tsxArray **slot);
/* A new host 1-by-len char row holding text (no terminator); len < 0 takes the text up
 * to its terminator. The caller owns the reference. */
tsxArray *tqx_char_row(const char *text, int32_t len);
/* Frees wrappers pp[count-1] .. pp[0] without freeing their blocks. */
void api_release(tqxArray_real_T **pp[], int32_t count);

#ifdef __cplusplus
}
#endif

#define TQX_EXPORT extern "C" __attribute__((visibility("default")))

/* Defines the lifecycle exports, the dispatcher, tsxFunction and the properties
 * export of the deliverable NAME with N inputs and at most K outputs, whose
 * marshalling routine is NAME##_api. */
#define TQX_DEFINE_ENTRY(NAME, N, K)                                                     \
    static const tqx_entry NAME##_entry = {#NAME, (N), (K), NAME##_api};                 \
    extern "C" {                                                                         \
    tqrt_context run_time_context = {true,  false, 0x0A0B0001u, NULL, #NAME,             \
                                     NULL,  false, {0x54455353u, 0x454C0001u, 0x52484355u, \
                                                    0x00000009u},                        \
                                     NULL};                                              \
    }                                                                                    \
    TQX_EXPORT void NAME##_initialize(void) { tqx_initialize(); }                        \
    TQX_EXPORT void NAME##_terminate(void) { tqx_terminate(); }                          \
    TQX_EXPORT void NAME##_atexit(void) { tqx_atexit(); }                                \
    extern "C" void NAME##_tsxFunction(int32_t n_out, tsxArray **outputs, int32_t n_in,  \
                                       const tsxArray **inputs)                          \
    {                                                                                    \
        tqx_dispatch(&NAME##_entry, n_out, outputs, n_in, inputs);                       \
    }                                                                                    \
    TQX_EXPORT void tsxFunction(int32_t n_out, tsxArray **outputs, int32_t n_in,         \
                                const tsxArray **inputs)                                 \
    {                                                                                    \
        tsxAtExit(&NAME##_atexit);                                                       \
        NAME##_initialize();                                                             \
        NAME##_tsxFunction(n_out, outputs, n_in, inputs);                                \
    }                                                                                    \
    TQX_EXPORT tsxArray *tqrtTsxFcnProperties(void) { return tqx_properties(&NAME##_entry); }

#endif
