/* closedsim's inputs and outputs, in order: the one list that the entry, the
 * simulation and its checks are declared from. */
#ifndef CLOSEDSIM_INPUTS_H
#define CLOSEDSIM_INPUTS_H
#include "frame.h"

/* IN(kind, C name, "input name"): MATRIX and COLUMN inputs reach the simulation as
 * const tqxArray_real_T * borrowing the host's data, SCALAR as real_T, LOGICAL as
 * boolean_T. OUT(kind, C name): each a tqxArray_real_T * that the simulation sizes and
 * fills. */
#define CLOSEDSIM_INPUTS(IN)                    \
    IN(LOGICAL, isexplicit, "isexplicit")       \
    IN(COLUMN, xp0, "xp0")                      \
    IN(SCALAR, nxp, "nxp")                      \
    IN(COLUMN, lastx, "lastx")                  \
    IN(COLUMN, lastu, "lastu")                  \
    IN(SCALAR, nx, "nx")                        \
    IN(SCALAR, nxQP, "nxQP")                    \
    IN(SCALAR, nv, "nv")                        \
    IN(SCALAR, ndp, "ndp")                      \
    IN(SCALAR, nym, "nym")                      \
    IN(SCALAR, nu, "nu")                        \
    IN(SCALAR, ny, "ny")                        \
    IN(COLUMN, ypoff, "ypoff")                  \
    IN(COLUMN, yoff, "yoff")                    \
    IN(COLUMN, xpoff, "xpoff")                  \
    IN(COLUMN, xoff, "xoff")                    \
    IN(COLUMN, dxpoff, "dxpoff")                \
    IN(COLUMN, uoff, "uoff")                    \
    IN(COLUMN, voff, "voff")                    \
    IN(COLUMN, vpoff, "vpoff")                  \
    IN(COLUMN, upoff, "upoff")                  \
    IN(COLUMN, myindex, "myindex")              \
    IN(MATRIX, ref_signal, "ref_signal")        \
    IN(MATRIX, md_signal, "md_signal")          \
    IN(MATRIX, ud_signal, "ud_signal")          \
    IN(MATRIX, mn_signal, "mn_signal")          \
    IN(MATRIX, un_signal, "un_signal")          \
    IN(MATRIX, mv_signal, "mv_signal")          \
    IN(LOGICAL, openloop, "openloop")           \
    IN(MATRIX, Kx, "Kx")                        \
    IN(MATRIX, Kr, "Kr")                        \
    IN(MATRIX, Ku1, "Ku1")                      \
    IN(MATRIX, Kv, "Kv")                        \
    IN(MATRIX, Kut, "Kut")                      \
    IN(COLUMN, utarget, "utarget")              \
    IN(SCALAR, degrees, "degrees")              \
    IN(LOGICAL, isQP, "isQP")                   \
    IN(LOGICAL, isPreviewREF, "isPreviewREF")   \
    IN(LOGICAL, isPreviewMD, "isPreviewMD")     \
    IN(SCALAR, maxiter, "maxiter")              \
    IN(MATRIX, Hinv, "Hinv")                    \
    IN(MATRIX, Linv, "Linv")                    \
    IN(COLUMN, Mlim, "Mlim")                    \
    IN(MATRIX, Mx, "Mx")                        \
    IN(MATRIX, Mu1, "Mu1")                      \
    IN(MATRIX, Mv, "Mv")                        \
    IN(MATRIX, Ac, "Ac")                        \
    IN(SCALAR, p, "p")                          \
    IN(MATRIX, A, "A")                          \
    IN(MATRIX, Bu, "Bu")                        \
    IN(MATRIX, Bv, "Bv")                        \
    IN(MATRIX, Cm, "Cm")                        \
    IN(MATRIX, Dvm, "Dvm")                      \
    IN(MATRIX, L, "L")                          \
    IN(MATRIX, M, "M")                          \
    IN(MATRIX, Ap, "Ap")                        \
    IN(MATRIX, Bup, "Bup")                      \
    IN(MATRIX, Bvp, "Bvp")                      \
    IN(MATRIX, Bdp, "Bdp")                      \
    IN(MATRIX, Cp, "Cp")                        \
    IN(MATRIX, Dvp, "Dvp")                      \
    IN(MATRIX, Ddp, "Ddp")                      \
    IN(SCALAR, Tf, "Tf")                        \
    IN(LOGICAL, simBar, "simBar")               \
    IN(MATRIX, F, "F")                          \
    IN(COLUMN, G, "G")                          \
    IN(MATRIX, H, "H")                          \
    IN(COLUMN, K, "K")                          \
    IN(COLUMN, i1, "i1")                        \
    IN(COLUMN, i2, "i2")                        \
    IN(SCALAR, nr, "nr")                        \
    IN(SCALAR, np, "np")                        \
    IN(COLUMN, xunfindex, "xunfindex")          \
    IN(COLUMN, refunfindex, "refunfindex")      \
    IN(COLUMN, uunfindex, "uunfindex")          \
    IN(COLUMN, mdunfindex, "mdunfindex")        \
    IN(COLUMN, thmin, "thmin")                  \
    IN(COLUMN, thmax, "thmax")
/* Each entry has two arguments where an input has three, because an output carries no name string.
   The order is part of the signature: these six follow the inputs in CLOSEDSIM_PARAMS, so moving
   or adding an entry changes closedsim and closedsim_check together, and their callers must
   follow. */
#define CLOSEDSIM_OUTPUTS(OUT)                  \
    OUT(MATRIX, mv_seq)                         \
    OUT(MATRIX, y_seq)                          \
    OUT(MATRIX, xp_seq)                         \
    OUT(MATRIX, x_seq)                          \
    OUT(COLUMN, status_seq)                     \
    OUT(COLUMN, region_seq)

/* The parameter list "inputs in order, then outputs" of closedsim and closedsim_check. */
#define CLOSEDSIM_TYPE_MATRIX const tqxArray_real_T *
/* Same C type as MATRIX, so the compiler cannot notice a matrix and a column passed in each
   other's place; only the list tells them apart. */
#define CLOSEDSIM_TYPE_COLUMN const tqxArray_real_T *
/* Passed by value as a double, counts such as nx and nu included, which is why closedsim_check has
   to establish that they are whole numbers. */
#define CLOSEDSIM_TYPE_SCALAR real_T
#define CLOSEDSIM_TYPE_LOGICAL boolean_T
/* The kind is pasted onto CLOSEDSIM_TYPE_, so a new kind in the list needs its own type macro
   above. IN(SCALAR, nxp, "nxp") becomes ", real_T nxp". Each entry brings its own comma in front,
   which lets the input and output lists be joined with nothing between them. */
#define CLOSEDSIM_PARAM_IN(kind, var, name) , CLOSEDSIM_TYPE_##kind var
/* The kind is dropped here, since both kinds of output have one type. The pointer is not const,
   unlike that of an input array, because the callee resizes and writes the array. */
#define CLOSEDSIM_PARAM_OUT(kind, var) , tqxArray_real_T *var
/* Expands to 84 parameters, 78 inputs and 6 outputs. The joined text begins with a comma and so
   cannot stand as a parameter list by itself; it goes through TQX_ARGS first. */
#define CLOSEDSIM_PARAMS \
    TQX_ARGS(CLOSEDSIM_INPUTS(CLOSEDSIM_PARAM_IN) CLOSEDSIM_OUTPUTS(CLOSEDSIM_PARAM_OUT))

/* The inputs as one record, for routines that work in phases:
 *     closedsim_in in = {CLOSEDSIM_INPUTS(CLOSEDSIM_VALUE_IN)};
 * inside a routine declared with CLOSEDSIM_PARAMS. */
#define CLOSEDSIM_FIELD_IN(kind, var, name) CLOSEDSIM_TYPE_##kind var;
/* Gives the bare name and a comma; the comma after the last entry is legal in a braced
   initialiser. The values are matched to fields by position, which holds because both come from
   the same list. */
#define CLOSEDSIM_VALUE_IN(kind, var, name) var,
/* Array fields are borrowed pointers, so copying the record copies no matrix data, and it must not
   outlive the arrays it points to. The outputs are not part of it. */
typedef struct closedsim_in {
    /* No semicolon follows because CLOSEDSIM_FIELD_IN ends each field with one: the first two
       become "boolean_T isexplicit;" and "const tqxArray_real_T * xp0;". */
    CLOSEDSIM_INPUTS(CLOSEDSIM_FIELD_IN)
} closedsim_in;

#endif
