/* The plug-in frame shared by every deliverable: the entry dispatcher with its count
 * checks, the input readers, the hand-over of results, the entry table that generates
 * each deliverable's _api (TQX_DEFINE_ENTRY, below) and host functions called by name.
 * A deliverable's plugins/NAME/ source holds its two lists and one TQX_DEFINE_ENTRY. */
#ifndef TQX_FRAME_H
#define TQX_FRAME_H

#include "tqxArray.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The most inputs and outputs an entry may have (closedsim: 78 and 6). */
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

/* Host values and host functions called by name (tqx_call.cpp). A call consumes its
 * inputs (pass tqrtAlias(v) for a value still needed); every value returned here is the
 * caller's, released with tqrtDestroyArray before a normal return; an error raised in
 * between leaves them to the host, which disposes of the call's arrays. */
/* A new 1-by-len char row holding text (no terminator); len < 0: up to the terminator. */
tsxArray *tqx_char_row(const char *text, int32_t len);
/* A new double array of the given extents holding values in column order. */
tsxArray *tqx_double_array(int32_t ndims, const int32_t *ext, const real_T *values);
/* A new 1-by-1 double. */
tsxArray *tqx_double_scalar(real_T v);
/* Calls the host function fn with the n_in inputs in[] from site; n_out is 0 or 1:
 * returns the function's output, or NULL for n_out 0. */
tsxArray *tqx_call(const char *fn, int32_t n_out, int32_t n_in, tsxArray **in, const call_site *site);
/* "message"(id) into *message, then "getString" of it: returns the catalogue text of id. */
tsxArray *tqx_catalogue_text(const char *id, tsxArray **message, const call_site *at_message,
                             const call_site *at_getstring);
/* A record an _api made, for its release. */
typedef struct tqx_record {
    tqxArray_real_T **pp;
    /* true for a protected input: a block the algorithm grew it into is its own and is
     * freed with it; false: the block is the host's (a borrowed input) or has passed to
     * a host array (an output) and is left alone. */
    boolean_T free_block;
} tqx_record;
/* Frees the records recs[count-1] .. recs[0], the reverse of their creation. */
void api_release(const tqx_record *recs, int32_t count);

#ifdef __cplusplus
}
#endif

#define TQX_EXPORT extern "C" __attribute__((visibility("default")))

/* ---- The entry table ----
 *
 * A deliverable's entry is declared by two lists and one line. plugins/NAME/NAME_entry.cpp
 * holds, for example (regionsolid):
 *
 *     #include "frame.h"
 *     #include "regionsolid.h"
 *
 *     #define REGIONSOLID_INPUTS(IN)          \
 *         IN(MATRIX, A, "A")                  \
 *         IN(COLUMN, b, "b")                  \
 *         IN(SCALAR, radius, "radius")        \
 *         IN(PROTECTED_COLUMN, x0, "x0")      \
 *         IN(SCALAR, nnlstol, "nnlstol")      \
 *         IN(SCALAR, maxiterNNLS, "maxiterNNLS") \
 *         IN(SCALAR, maxiterBS, "maxiterBS")
 *     #define REGIONSOLID_OUTPUTS(OUT)        \
 *         OUT(LOGICAL, full_dimensional)      \
 *         OUT(COLUMN, x)
 *     TQX_DEFINE_ENTRY(regionsolid, REGIONSOLID_INPUTS, REGIONSOLID_OUTPUTS, TQX_NO_CHECK)
 *
 * IN(kind, C variable, "input name"), in input order. Kinds and what the algorithm gets:
 *   MATRIX, COLUMN           a tqxArray_real_T * borrowing the input (2 or 1 extents)
 *   PROTECTED_MATRIX,        the same over the host's writable copy of the input, which
 *   PROTECTED_COLUMN         the algorithm may change or grow
 *   SCALAR                   a real_T
 *   ROW3                     const real_T *, the three values of a 1-by-3 input
 *   LOGICAL                  a boolean_T, from a logical scalar
 * OUT(kind, C variable), in output order:
 *   MATRIX, COLUMN           a tqxArray_real_T * the algorithm fills; handed to the host
 *   DOUBLE, LOGICAL          a real_T or boolean_T passed by address
 *   RETURNED_LOGICAL         the boolean_T the algorithm returns
 *   RETURNED_HOST            the host value (tsxArray *) the algorithm returns, passed on
 *
 * The generated NAME_api: opens a heap-reference frame; TQX_INIT for every matrix and
 * column input in input order, then every matrix and column output in output order;
 * protects the protected inputs in ascending order; reads every input in input order
 * under its name; calls CHECK(args), then NAME(args) (args: the inputs in order, then
 * the outputs not returned, DOUBLE and LOGICAL ones by address); hands every output to
 * its result slot in output order; frees the records in reverse order of creation; closes
 * the frame. The counts are checked against TQX_MAX_INPUTS and TQX_MAX_OUTPUTS when the
 * entry is compiled.
 *
 * CHECK is TQX_NO_CHECK, or a routine with NAME's parameters that validates what the
 * readers cannot (sizes that must agree between inputs) and raises an error through the
 * host; it runs after the reads, just before NAME:
 *
 *     static void closedsim_check(<closedsim's parameters>) { check_size(...); ... }
 *     TQX_DEFINE_ENTRY(closedsim, CLOSEDSIM_INPUTS, CLOSEDSIM_OUTPUTS, closedsim_check)
 *
 * The library of the algorithm goes into plugins/NAME/plugin.cmake, for example
 *     tessel_plugin(NAME SOURCES ${CMAKE_CURRENT_LIST_DIR}/NAME_entry.cpp LIBS tessel_sim
 *                   ALIASES ${ALIASES_SIM}) */
#define TQX_NO_CHECK(...)

/* One pass over a list: per kind. */
#define TQX_IN_COUNT(kind, var, name) +1
#define TQX_OUT_COUNT(kind, var) +1
#define TQX_IN_ENUM(kind, var, name) tqx_in_##var,
#define TQX_OUT_ENUM(kind, var) tqx_out_##var,

#define TQX_IN_DECL(kind, var, name) TQX_IN_DECL_##kind(var)
#define TQX_IN_DECL_MATRIX(var) tqxArray_real_T *var = NULL;
#define TQX_IN_DECL_COLUMN(var) tqxArray_real_T *var = NULL;
#define TQX_IN_DECL_PROTECTED_MATRIX(var) tqxArray_real_T *var = NULL;
#define TQX_IN_DECL_PROTECTED_COLUMN(var) tqxArray_real_T *var = NULL;
#define TQX_IN_DECL_SCALAR(var) real_T var;
#define TQX_IN_DECL_ROW3(var) const real_T *var;
#define TQX_IN_DECL_LOGICAL(var) boolean_T var;
#define TQX_OUT_DECL(kind, var) TQX_OUT_DECL_##kind(var)
#define TQX_OUT_DECL_MATRIX(var) tqxArray_real_T *var = NULL;
#define TQX_OUT_DECL_COLUMN(var) tqxArray_real_T *var = NULL;
#define TQX_OUT_DECL_DOUBLE(var) real_T var = 0.0;
#define TQX_OUT_DECL_LOGICAL(var) boolean_T var = false;
#define TQX_OUT_DECL_RETURNED_LOGICAL(var) boolean_T var;
#define TQX_OUT_DECL_RETURNED_HOST(var) tsxArray *var;

#define TQX_IN_INIT(kind, var, name) TQX_INIT_##kind(var)
#define TQX_OUT_INIT(kind, var) TQX_INIT_##kind(var)
#define TQX_INIT_MATRIX(var) TQX_INIT(&var, 2);
#define TQX_INIT_COLUMN(var) TQX_INIT(&var, 1);
#define TQX_INIT_PROTECTED_MATRIX(var) TQX_INIT(&var, 2);
#define TQX_INIT_PROTECTED_COLUMN(var) TQX_INIT(&var, 1);
#define TQX_INIT_SCALAR(var)
#define TQX_INIT_ROW3(var)
#define TQX_INIT_LOGICAL(var)
#define TQX_INIT_DOUBLE(var)
#define TQX_INIT_RETURNED_LOGICAL(var)
#define TQX_INIT_RETURNED_HOST(var)

#define TQX_IN_PROTECT(kind, var, name) TQX_PROTECT_##kind(var)
#define TQX_PROTECT_MATRIX(var)
#define TQX_PROTECT_COLUMN(var)
#define TQX_PROTECT_PROTECTED_MATRIX(var) api_protect(inputs, tqx_in_##var);
#define TQX_PROTECT_PROTECTED_COLUMN(var) api_protect(inputs, tqx_in_##var);
#define TQX_PROTECT_SCALAR(var)
#define TQX_PROTECT_ROW3(var)
#define TQX_PROTECT_LOGICAL(var)

#define TQX_IN_READ(kind, var, name) TQX_READ_##kind(var, name)
#define TQX_READ_MATRIX(var, name) api_read_matrix(inputs[tqx_in_##var], name, var);
#define TQX_READ_COLUMN(var, name) api_read_column(inputs[tqx_in_##var], name, var);
#define TQX_READ_PROTECTED_MATRIX(var, name) TQX_READ_MATRIX(var, name)
#define TQX_READ_PROTECTED_COLUMN(var, name) TQX_READ_COLUMN(var, name)
#define TQX_READ_SCALAR(var, name) var = api_read_scalar(inputs[tqx_in_##var], name);
#define TQX_READ_ROW3(var, name) var = api_read_1x3(inputs[tqx_in_##var], name);
#define TQX_READ_LOGICAL(var, name) var = api_read_logical(inputs[tqx_in_##var], name);

/* Arguments: each expands to ", arg"; TQX_ARGS drops the first comma. */
#define TQX_ARGS(...) TQX_ARGS_(__VA_ARGS__)
#define TQX_ARGS_(none, ...) __VA_ARGS__
#define TQX_IN_ARG(kind, var, name) , var
#define TQX_OUT_ARG(kind, var) TQX_ARG_##kind(var)
#define TQX_ARG_MATRIX(var) , var
#define TQX_ARG_COLUMN(var) , var
#define TQX_ARG_DOUBLE(var) , &var
#define TQX_ARG_LOGICAL(var) , &var
#define TQX_ARG_RETURNED_LOGICAL(var)
#define TQX_ARG_RETURNED_HOST(var)
/* The variable that receives the algorithm's result, if any. */
#define TQX_OUT_RET(kind, var) TQX_RET_##kind(var)
#define TQX_RET_MATRIX(var)
#define TQX_RET_COLUMN(var)
#define TQX_RET_DOUBLE(var)
#define TQX_RET_LOGICAL(var)
#define TQX_RET_RETURNED_LOGICAL(var) var =
#define TQX_RET_RETURNED_HOST(var) var =

#define TQX_OUT_EMIT(kind, var) TQX_EMIT_##kind(var)
#define TQX_EMIT_MATRIX(var) api_emit_array(var, &results[tqx_out_##var]);
#define TQX_EMIT_COLUMN(var) api_emit_array(var, &results[tqx_out_##var]);
#define TQX_EMIT_DOUBLE(var) api_emit_double(var, &results[tqx_out_##var]);
#define TQX_EMIT_LOGICAL(var) api_emit_logical(var, &results[tqx_out_##var]);
#define TQX_EMIT_RETURNED_LOGICAL(var) api_emit_logical(var, &results[tqx_out_##var]);
#define TQX_EMIT_RETURNED_HOST(var) results[tqx_out_##var] = var;

/* The records in order of creation, for the release. */
#define TQX_IN_REC(kind, var, name) TQX_REC_##kind(var)
#define TQX_OUT_REC(kind, var) TQX_REC_##kind(var)
#define TQX_REC_MATRIX(var) {&var, false},
#define TQX_REC_COLUMN(var) {&var, false},
#define TQX_REC_PROTECTED_MATRIX(var) {&var, true},
#define TQX_REC_PROTECTED_COLUMN(var) {&var, true},
#define TQX_REC_SCALAR(var)
#define TQX_REC_ROW3(var)
#define TQX_REC_LOGICAL(var)
#define TQX_REC_DOUBLE(var)
#define TQX_REC_RETURNED_LOGICAL(var)
#define TQX_REC_RETURNED_HOST(var)

/* Defines NAME_api from the lists, the lifecycle exports, the dispatcher, tsxFunction and
 * the properties export of the deliverable NAME. */
#define TQX_DEFINE_ENTRY(NAME, INPUTS, OUTPUTS, CHECK)                                   \
    enum { NAME##_n_inputs = 0 INPUTS(TQX_IN_COUNT), NAME##_n_outputs = 0 OUTPUTS(TQX_OUT_COUNT) }; \
    static_assert(NAME##_n_inputs <= TQX_MAX_INPUTS, #NAME " takes more inputs than TQX_MAX_INPUTS"); \
    static_assert(NAME##_n_outputs <= TQX_MAX_OUTPUTS, #NAME " has more outputs than TQX_MAX_OUTPUTS"); \
    static void NAME##_api(const tsxArray **inputs, tsxArray **results)                  \
    {                                                                                    \
        enum { INPUTS(TQX_IN_ENUM) tqx_in_end };                                         \
        enum { OUTPUTS(TQX_OUT_ENUM) tqx_out_end };                                      \
        INPUTS(TQX_IN_DECL)                                                              \
        OUTPUTS(TQX_OUT_DECL)                                                            \
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);                                     \
        INPUTS(TQX_IN_INIT)                                                              \
        OUTPUTS(TQX_OUT_INIT)                                                            \
        INPUTS(TQX_IN_PROTECT)                                                           \
        INPUTS(TQX_IN_READ)                                                              \
        CHECK(TQX_ARGS(INPUTS(TQX_IN_ARG) OUTPUTS(TQX_OUT_ARG)));                        \
        OUTPUTS(TQX_OUT_RET) NAME(TQX_ARGS(INPUTS(TQX_IN_ARG) OUTPUTS(TQX_OUT_ARG)));    \
        OUTPUTS(TQX_OUT_EMIT)                                                            \
        {                                                                                \
            const tqx_record tqx_records[] = {INPUTS(TQX_IN_REC) OUTPUTS(TQX_OUT_REC){NULL, false}}; \
            api_release(tqx_records, (int32_t)(sizeof tqx_records / sizeof tqx_records[0]) - 1); \
        }                                                                                \
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);                                     \
    }                                                                                    \
    static const tqx_entry NAME##_entry = {#NAME, NAME##_n_inputs, NAME##_n_outputs, NAME##_api}; \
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
