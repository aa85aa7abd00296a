/* regiondraw: the polygon of a 2-D polyhedron {x : A x <= b}, drawn through the host. */
#include "regiondraw.h"

#include "eps.h"
#include "frame.h"

#include <lapacke.h>
#include <math.h>
#include <string.h>

#include "mldivide_two_rows.h"
#include "norm_row.h"
#include "sort_with_index.h"

#define SOURCE_PATH "rhcutils/src/regiondraw"

static const char ID_ERROR2[] = "RHC:computation:ERHCRegionDrawError2";
static const char ID_ERROR3[] = "RHC:computation:ERHCRegionDrawError3";
static const char ID_ERROR4[] = "RHC:computation:ERHCRegionDrawError4";

/* Where each call into the interpreter is made (line and column of the call in the
 * script the routine was written from). */
static const call_site site_message2 = {35, 11, "regiondraw", SOURCE_PATH};
static const call_site site_getstring2 = {36, 17, "regiondraw", SOURCE_PATH};
static const call_site site_message3 = {47, 11, "regiondraw", SOURCE_PATH};
static const call_site site_getstring3 = {48, 17, "regiondraw", SOURCE_PATH};
static const call_site site_message4 = {73, 15, "regiondraw", SOURCE_PATH};
static const call_site site_getstring4 = {74, 21, "regiondraw", SOURCE_PATH};
static const call_site site_patch = {79, 3, "regiondraw", SOURCE_PATH};
static const call_site site_set_outline = {82, 5, "regiondraw", SOURCE_PATH};
static const call_site site_set_shaded = {84, 5, "regiondraw", SOURCE_PATH};
static const call_site site_error = {20, 5, "error", "host/src/host"};

extern "C" void c_error(tsxArray *identifier, tsxArray *text, const call_site *site)
{
    tsxArray *in[2] = {identifier, text};
    (void)tqx_call("error", 0, 2, in, site);
}

extern "C" void raise_draw_error2(tsxArray *text)
{
    c_error(tqx_char_row(ID_ERROR2, -1), tqrtAlias(text), &site_error);
    tqrtDestroyArray(&text);
}

extern "C" void raise_draw_error3(tsxArray *text)
{
    c_error(tqx_char_row(ID_ERROR3, -1), tqrtAlias(text), &site_error);
    tqrtDestroyArray(&text);
}

/* Numerical rank test of the 2x2 pair matrix M (column-major): both singular values
 * above 2 eps(s1). A NaN anywhere fails it. */
static boolean_T pair_is_regular(const real_T *M, tqxArray_real_T *s)
{
    real_T copy[4];
    real_T superb[1];
    real_T tol;
    lapack_int info;
    int32_t r = 0;
    int32_t j;
    memcpy(copy, M, sizeof copy);
    info = LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'N', 'N', 2, 2, copy, 2, s->data, NULL, 1, NULL, 1, superb);
    if (info < 0) {
        s->data[0] = txGetNaN();
        s->data[1] = txGetNaN();
    }
    tol = eps(muDoubleScalarAbs(s->data[0])) * 2.0;
    for (j = 0; j < 2; j++) {
        if (s->data[j] > tol) {
            r++;
        } else {
            break;
        }
    }
    return r >= 2;
}

/* The inputs' errors: A with no rows or not two columns, b shorter than A (the
 * vertices read b at every row number of A), shaded not a number from 0 to 1 (NaN is
 * none). *message_handle receives the message object of a catalogue error. */
static void check_inputs(const tqxArray_real_T *A, const tqxArray_real_T *b, real_T shaded,
                         tsxArray **message_handle)
{
    int32_t n = A->size[0];
    if (n < 1) {
        raise_draw_error2(tqx_catalogue_text(ID_ERROR2, message_handle, &site_message2, &site_getstring2));
    }
    if (A->size[1] != 2) {
        raise_draw_error3(tqx_catalogue_text(ID_ERROR3, message_handle, &site_message3, &site_getstring3));
    }
    if (b->size[0] < n) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ERHCRegionDrawShortB", 4, TQRT_ARG_INT32, b->size[0],
                           TQRT_ARG_INT32, n);
    }
    /* shaded is the transparency of face and edges. */
    if (!(shaded >= 0.0 && shaded <= 1.0)) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ERHCRegionDrawShaded", 0);
    }
}

/* Unit normals (n-by-2) of A's rows and their angles in (-pi, pi] (n entries); row is
 * a 1-by-2 work record. */
static void unit_normals_and_angles(const tqxArray_real_T *A, tqxArray_real_T *row,
                                    tqxArray_real_T *unit_normals, tqxArray_real_T *normal_angles)
{
    int32_t n = A->size[0];
    int32_t i;
    tqx_resize(unit_normals, n, 2);
    tqx_resize(row, 1, 2);
    tqx_resize(normal_angles, n, 1);
    for (i = 0; i < n; i++) {
        real_T d;
        row->data[0] = A->data[i];
        row->data[1] = A->data[i + n];
        d = norm_row(row);
        unit_normals->data[i] = A->data[i] / d;
        unit_normals->data[i + n] = A->data[i + n] / d;
    }
    for (i = 0; i < n; i++) {
        normal_angles->data[i] = muDoubleScalarAtan2(unit_normals->data[i + n], unit_normals->data[i]);
    }
}

/* The vertex of each pair of rows adjacent in cyclic_order (n + 1 row numbers, the
 * last repeating the first) into V (n-by-2: x then y); M (2-by-2), z and s are work
 * records. A pair that is not regular raises the catalogue error 4. */
static void vertices(const tqxArray_real_T *A, const tqxArray_real_T *b,
                     const tqxArray_real_T *cyclic_order, tqxArray_real_T *M, tqxArray_real_T *z,
                     tqxArray_real_T *s, tsxArray **message_handle, tqxArray_real_T *V)
{
    int32_t n = A->size[0];
    int32_t k;
    tqx_fill(V->data, 2 * n, 0.0);
    tqx_resize(s, 2, 1);
    tqx_resize(M, 2, 2);
    for (k = 0; k < n; k++) {
        int32_t i1 = (int32_t)cyclic_order->data[k] - 1;
        int32_t i2 = (int32_t)cyclic_order->data[k + 1] - 1;
        M->data[0] = A->data[i1];
        M->data[1] = A->data[i2];
        M->data[2] = A->data[i1 + n];
        M->data[3] = A->data[i2 + n];
        if (!pair_is_regular(M->data, s)) {
            tsxArray *txt = tqx_catalogue_text(ID_ERROR4, message_handle, &site_message4, &site_getstring4);
            c_error(tqx_char_row(ID_ERROR4, -1), tqrtAlias(txt), &site_error);
        }
        mldivide_two_rows(M, b->data[i1], b->data[i2], z);
        V->data[k] = z->data[0];
        V->data[k + n] = z->data[1];
    }
}

/* h = patch(X, Y, colour) over the n entries of X and Y, then its face and edges set:
 * edges in half the colour, an outline when shaded is 0 (or -0), else face and edges
 * with transparency shaded. Returns the handle. */
static tsxArray *draw_polygon(int32_t n, const real_T *X, const real_T *Y, const real_T *color,
                              real_T shaded)
{
    tsxArray *h;
    tsxArray *in[7];
    real_T edge[3];
    int32_t ext[2];
    int32_t k;
    /* The call consumes its three inputs. */
    ext[0] = n;
    in[0] = tqx_double_array(1, ext, X);
    in[1] = tqx_double_array(1, ext, Y);
    ext[0] = 1;
    ext[1] = 3;
    in[2] = tqx_double_array(2, ext, color);
    h = tqx_call("patch", 1, 3, in, &site_patch);

    for (k = 0; k < 3; k++) {
        edge[k] = 0.5 * color[k];
    }
    in[0] = tqrtAlias(h);
    if (shaded == 0.0) {
        in[1] = tqx_char_row("FaceColor", -1);
        in[2] = tqx_char_row("none", -1);
        in[3] = tqx_char_row("EdgeColor", -1);
        in[4] = tqx_double_array(2, ext, edge);
        in[5] = tqx_char_row("EdgeAlpha", -1);
        in[6] = tqx_double_scalar(0.0);
        (void)tqx_call("set", 0, 7, in, &site_set_outline);
    } else {
        in[1] = tqx_char_row("FaceAlpha", -1);
        in[2] = tqx_double_scalar(shaded);
        in[3] = tqx_char_row("EdgeColor", -1);
        in[4] = tqx_double_array(2, ext, edge);
        in[5] = tqx_char_row("EdgeAlpha", -1);
        in[6] = tqx_double_scalar(shaded);
        (void)tqx_call("set", 0, 7, in, &site_set_shaded);
    }
    return h;
}

extern "C" tsxArray *regiondraw(tqxArray_real_T *A, tqxArray_real_T *b, const real_T *color, real_T shaded)
{
    tqxArray_real_T *X, *Y;
    tqxArray_real_T *unit_normals;  /* then the vertices */
    tqxArray_real_T *normal_angles; /* then the singular values of each pair */
    tqxArray_int32_T *perm;
    tqxArray_real_T *cyclic_order;
    tqxArray_real_T *row; /* the row being normalised */
    tqxArray_real_T *z;   /* the solved vertex */
    tqxArray_real_T *M;
    tsxArray *message_handle = NULL;
    tsxArray *h;
    int32_t n = A->size[0];
    int32_t k;

    check_inputs(A, b, shaded, &message_handle);
    TQX_WORK(&X, 1, &Y, 1, &unit_normals, 2, &normal_angles, 1, &perm, 1, &cyclic_order, 1, &row, 2, &M, 2,
             &z, 1);

    unit_normals_and_angles(A, row, unit_normals, normal_angles);

    /* Rows in angle order, closed into a cycle. */
    sort_with_index(normal_angles, perm);
    tqx_resize(cyclic_order, n + 1, 1);
    for (k = 0; k < n; k++) {
        cyclic_order->data[k] = (real_T)perm->data[k];
    }
    cyclic_order->data[n] = cyclic_order->data[0];

    /* The vertices, in the record of the unit normals. */
    vertices(A, b, cyclic_order, M, z, normal_angles, &message_handle, unit_normals);

    tqx_resize(X, n, 1);
    tqx_resize(Y, n, 1);
    memcpy(X->data, unit_normals->data, sizeof(real_T) * (size_t)n);
    memcpy(Y->data, unit_normals->data + n, sizeof(real_T) * (size_t)n);
    h = draw_polygon(n, X->data, Y->data, color, shaded);

    tqrtDestroyArray(&message_handle);
    return h;
}
