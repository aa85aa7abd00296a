// The frame's small array routines, run inside a plug-in call: resize by element type,
// copy, fill, transpose, taking rows and columns, mask to positions, counts from doubles,
// and the size check.
#include "harness.hpp"

#include <cmath>
#include <cstring>
#include <sstream>

#include "check_size.h"
#include "frame.h"

namespace {

TEST(FrameRoutines, ResizeEveryElementTypeKeepsLinearPositions)
{
    th::in_frame([] {
        tqxArray_int16_T *h = nullptr;
        tqxArray_boolean_T *f = nullptr;
        tqxArray_int32_T *k = nullptr;
        TQX_INIT(&h, 1);
        TQX_INIT(&f, 2);
        TQX_INIT(&k, 2);
        tqx_resize(h, 3, 2); // one extent: 6 entries
        EXPECT_EQ(h->size[0], 6);
        EXPECT_EQ(h->capacity, 16);
        for (int i = 0; i < 6; i++) h->data[i] = static_cast<int16_t>(i - 3);
        tqx_resize(h, 20, 1); // grows: old entries keep their places, the rest are zero
        EXPECT_EQ(h->capacity, 32);
        EXPECT_EQ(h->data[0], -3);
        EXPECT_EQ(h->data[5], 2);
        EXPECT_EQ(h->data[6], 0);
        EXPECT_EQ(h->data[19], 0);
        tqx_resize(f, 2, 3);
        EXPECT_EQ(f->size[0], 2);
        EXPECT_EQ(f->size[1], 3);
        f->data[5] = true;
        int16_t *before = h->data;
        tqx_resize(h, 2, 1); // smaller: no new block
        EXPECT_EQ(h->data, before);
        tqx_resize(k, 0, 4);
        EXPECT_EQ(k->data, nullptr); // nothing to hold: no block
        TQX_FREE(&k);
        TQX_FREE(&f);
        TQX_FREE(&h);
    });
}

TEST(FrameRoutines, CopyTransposeAndTakeKeepTheBits)
{
    th::in_frame([] {
        tqxArray_real_T *A = nullptr, *C = nullptr, *T = nullptr, *R = nullptr, *K = nullptr,
                        *col = nullptr, *c = nullptr;
        // A = [1 -0 NaN; 4 5 -Inf] (2-by-3).
        th::record(&A, 2, 2, 3, {1, 4, -0.0, 5, th::kNaN, -th::kInf});
        TQX_INIT(&C, 2);
        TQX_INIT(&T, 2);
        TQX_INIT(&R, 2);
        TQX_INIT(&K, 2);
        TQX_INIT(&c, 1);
        tqx_copy(A, C);
        EXPECT_EQ(C->size[0], 2);
        EXPECT_EQ(C->size[1], 3);
        th::expect_same_bits(th::elems(C), th::elems(A));
        tqx_transpose(A, T);
        EXPECT_EQ(T->size[0], 3);
        EXPECT_EQ(T->size[1], 2);
        th::expect_same_bits(th::elems(T), {1, -0.0, th::kNaN, 4, 5, -th::kInf});
        const int32_t rows[3] = {2, 2, 1};
        tqx_take_rows(A, rows, 3, R);
        th::expect_same_bits(th::elems(R), {4, 4, 1, 5, 5, -0.0, -th::kInf, -th::kInf, th::kNaN});
        const int32_t cols[2] = {3, 1};
        tqx_take_columns(A, cols, 2, K);
        EXPECT_EQ(K->size[0], 2);
        EXPECT_EQ(K->size[1], 2);
        th::expect_same_bits(th::elems(K), {th::kNaN, -th::kInf, 1, 4});
        tqx_take_rows(A, rows, 0, R); // no rows: 0-by-3
        EXPECT_EQ(R->size[0], 0);
        EXPECT_EQ(R->size[1], 3);
        // A column: rows of a one-extent record; a one-extent copy of a matrix.
        th::record(&col, 1, 3, 1, {7, 8, 9});
        tqx_take_rows(col, rows, 3, c);
        th::expect_same_bits(th::elems(c), {8, 8, 7});
        tqx_copy(A, c);
        EXPECT_EQ(c->size[0], 6);
        TQX_FREE(&col);
        TQX_FREE(&c);
        TQX_FREE(&K);
        TQX_FREE(&R);
        TQX_FREE(&T);
        TQX_FREE(&C);
        TQX_FREE(&A);
    });
}

TEST(FrameRoutines, FillAndFind)
{
    th::in_frame([] {
        tqxArray_int32_T *pos = nullptr;
        TQX_INIT(&pos, 1);
        double d[3] = {1, 2, 3};
        tqx_fill(d, 2, -0.0);
        EXPECT_TRUE(std::signbit(d[0]) && std::signbit(d[1]));
        EXPECT_EQ(d[2], 3);
        int16_t s[3] = {1, 1, 1};
        tqx_fill(s, 3, static_cast<int16_t>(-2));
        EXPECT_EQ(s[2], -2);
        tqx_fill(s, 0, static_cast<int16_t>(9)); // nothing
        EXPECT_EQ(s[0], -2);
        const boolean_T mask[6] = {false, true, true, false, false, true};
        tqx_find(mask, 6, pos);
        EXPECT_EQ(std::vector<int32_t>(pos->data, pos->data + pos->size[0]), (std::vector<int32_t>{2, 3, 6}));
        tqx_find(mask, 1, pos); // none true: empty
        EXPECT_EQ(pos->size[0], 0);
        TQX_FREE(&pos);
    });
}

TEST(FrameRoutines, CountFromADouble)
{
    const struct {
        double c;
        int32_t want;
    } cases[] = {{0, 0},          {0.99, 0},          {1, 1},     {7.9, 7},      {-3, 0},
                 {th::kNaN, 0},   {-th::kInf, 0},     {th::kInf, 2147483647},
                 {2147483646.5, 2147483646},          {4e9, 2147483647}};
    for (const auto &t : cases) EXPECT_EQ(tqx_count(t.c), t.want) << t.c;
}

TEST(FrameRoutines, SizeCheckNamesBothInputs)
{
    th::in_call([] { check_size("b", 3, "A", 3); });
    try {
        th::in_call([] { check_size("rhs", 2, "A", 3); });
        ADD_FAILURE() << "no error";
    } catch (const tessel::Error &e) {
        EXPECT_EQ(e.id(), "RHC:computation:SizeMismatch");
        const std::string text = e.what();
        EXPECT_NE(text.find("rhs"), std::string::npos) << text;
        EXPECT_NE(text.find('2'), std::string::npos) << text;
        EXPECT_NE(text.find('3'), std::string::npos) << text;
    }
}

// A result record hands its own block to the host array; one that borrows another's
// elements (or has none) gives the host array a copy (or zeros) and keeps its buffer.
TEST(FrameRoutines, EmittedResultsPassTheirBlockOrCopyABorrowedOne)
{
    th::in_frame([] {
        tqxArray_real_T *X = nullptr;
        th::record(&X, 2, 2, 2, {1, -0.0, th::kNaN, 4});
        th::Borrowed b(2, 3, {1, 2, 3, 4, 5, 6});
        tqxArray_real_T *none = nullptr;
        TQX_INIT(&none, 2);
        tqx_resize(none, 0, 4);
        tsxArray *own = nullptr, *copy = nullptr, *empty = nullptr;
        const double *block = X->data;
        api_emit_array(X, &own);
        api_emit_array(&b, &copy);
        api_emit_array(none, &empty);
        EXPECT_FALSE(X->owns_data); // the block is the host array's now
        EXPECT_EQ(txGetPr(own), block);
        EXPECT_NE(txGetPr(copy), b.d.data());
        tessel::Value vo = tessel::Value::share(own), vc = tessel::Value::share(copy),
                      ve = tessel::Value::share(empty);
        EXPECT_EQ(vo.rows(), 2);
        EXPECT_EQ(vo.cols(), 2);
        th::expect_same_bits(vo.to_vector(), {1, -0.0, th::kNaN, 4});
        EXPECT_EQ(vc.rows(), 2);
        EXPECT_EQ(vc.cols(), 3);
        EXPECT_EQ(vc.to_vector(), (std::vector<double>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(ve.rows(), 0);
        EXPECT_EQ(ve.cols(), 4);
        tqrtDestroyArray(&empty);
        tqrtDestroyArray(&copy);
        tqrtDestroyArray(&own);
        EXPECT_EQ(b.d, (std::vector<double>{1, 2, 3, 4, 5, 6}));
        TQX_FREE(&none);
        TQX_FREE(&X);
    });
}

TEST(FrameRoutines, HostFunctionsByNameLeaveNothingHeld)
{
    static const call_site site = {190, 13, "closedsim", "rhcutils/closedsim"};
    tessel::Host &h = tessel::Host::instance();
    std::ostringstream out, err;
    h.set_streams(&out, &err);
    std::string text;
    th::in_call([&] {
        // A double scalar, zero outputs: the progress report.
        tsxArray *in[2] = {tqx_double_scalar(0.25), nullptr};
        EXPECT_EQ(tqx_call("waitbar", 0, 1, in, &site), nullptr);
        // The catalogue text through "message" and "getString"; the caller releases both.
        tsxArray *msg = nullptr;
        tsxArray *txt = tqx_catalogue_text("TQRT:runTime:OutOfMemory", &msg, &site, &site);
        text = tessel::Value::share(txt).text();
        // A value still needed after a call is passed as an alias.
        in[0] = tqx_char_row("%s\\n", -1);
        in[1] = tqrtAlias(txt);
        (void)tqx_call("fprintf", 0, 2, in, &site);
        const int32_t ext[2] = {1, 3};
        const double v[3] = {1, -0.0, 2};
        tsxArray *a = tqx_double_array(2, ext, v);
        EXPECT_EQ(tessel::Value::share(a).to_vector(), (std::vector<double>{1, -0.0, 2}));
        tqrtDestroyArray(&a);
        tqrtDestroyArray(&txt);
        tqrtDestroyArray(&msg);
    });
    h.set_streams(nullptr, nullptr);
    EXPECT_EQ(text, tessel::message_text("TQRT:runTime:OutOfMemory"));
    EXPECT_EQ(out.str(), text + "\n");
    EXPECT_NE(err.str().find("25%"), std::string::npos) << err.str();
}

} // namespace
