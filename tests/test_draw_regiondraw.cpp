// regiondraw through the host: the polygon and properties the host's graphics
// receive, and the errors raised through the host.
#include <cmath>
#include <string>
#include <vector>

#include "../host/src/graphics.hpp"
#include "harness.hpp"
#include "eps.h"
#include "regiondraw.h"

namespace {

using tessel::Host;
using th::col;
using th::mat;
using th::mat_rows;
using th::num;

using tessel::Value;

// Made on use: host values are not built before the host itself.
Value square_A() { return mat_rows({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}); }
// Together with square_A this says A * [x; y] <= b row by row: x <= 1, y <= 1, -x <= 1 and -y <=
// 1.
Value ones4() { return col({1, 1, 1, 1}); }
Value orange() { return mat_rows({{1, 0.5, 0}}); }

// Each test calls the plug-in and then looks at the host's current figure. The returned handle is
// the link between the two, and the figure is emptied around each test so that polygon counts
// start at zero.
class RegionDraw : public testing::Test {
protected:
    void SetUp() override
    {
        tessel::register_graphics_functions(Host::instance());
        tessel::clear_current_figure();
    }
    void TearDown() override { tessel::clear_current_figure(); }

    // Draws and returns the polygon the host received for the returned handle.
    const tessel::Polygon &draw(const Value &A, const Value &b, const Value &colour, double shaded)
    {
        auto r = th::call("regiondraw", 1, {A, b, colour, num(shaded)});
        EXPECT_EQ(r.size(), 1u);
        const tessel::Polygon *p = tessel::current_figure().find(r[0].scalar());
        EXPECT_NE(p, nullptr);
        // Static, so that the returned reference stays valid when no polygon was found. The
        // caller's checks then fail on an empty polygon instead of dereferencing null.
        static const tessel::Polygon none;
        return p ? *p : none;
    }

    // The colour and shaded are valid here, so the error has to come from A or b. The figure must
    // be empty on entry, because the last check takes any polygon as a sign that something was
    // drawn before the error.
    void expect_draw_error(const Value &A, const Value &b, const std::string &id)
    {
        tessel::Error e = th::call_error("regiondraw", 1, {A, b, orange(), num(0.4)});
        EXPECT_EQ(e.id(), id);
        EXPECT_NE(std::string(e.what()).find(tessel::message_text(id)), std::string::npos) << e.what();
        EXPECT_TRUE(tessel::current_figure().polygons().empty());
    }
};

TEST_F(RegionDraw, UnitSquareVerticesInAngleOrder)
{
    // Sorted by angle the rows are (0,-1) at -pi/2, (1,0) at 0, (0,1) at pi/2 and (-1,0) at pi.
    // Each vertex is where one row's line meets the next one's, the last pairing with the first: y
    // = -1 with x = 1 gives (1,-1), then (1,1), (-1,1) and (-1,-1).
    const tessel::Polygon &p = draw(square_A(), ones4(), orange(), 0.4);
    EXPECT_EQ(p.x, (std::vector<double>{1, 1, -1, -1}));
    EXPECT_EQ(p.y, (std::vector<double>{-1, 1, 1, -1}));
    EXPECT_EQ(p.face_colour, (tessel::Rgb{1, 0.5, 0}));
    EXPECT_EQ(tessel::current_figure().polygons().size(), 1u);
}

TEST_F(RegionDraw, RowOrderDoesNotChangeTheVertices)
{
    // Rows of the square in other orders, b scaled with each row so the lines stay.
    const std::vector<std::vector<std::vector<double>>> orders = {
        {{0, -1}, {-1, 0}, {0, 1}, {1, 0}},
        {{-1, 0}, {1, 0}, {0, -1}, {0, 1}},
        {{0, 2}, {-3, 0}, {0, -0.5}, {4, 0}},
    };
    // The third set belongs to the scaled rows: (0,2) with 2 is still y <= 1, (-3,0) with 3 is x
    // >= -1, (0,-0.5) with 0.5 is y >= -1, and (4,0) with 4 is x <= 1.
    const std::vector<std::vector<double>> rhs = {{1, 1, 1, 1}, {1, 1, 1, 1}, {2, 3, 0.5, 4}};
    for (std::size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        const tessel::Polygon &p = draw(mat_rows(orders[k]), col(rhs[k]), orange(), 0.4);
        EXPECT_EQ(p.x, (std::vector<double>{1, 1, -1, -1}));
        EXPECT_EQ(p.y, (std::vector<double>{-1, 1, 1, -1}));
    }
}

TEST_F(RegionDraw, TriangleWithARedundantRowAndALongerB)
{
    // x >= 0, y >= 0, x + y <= 1, and b holding one entry more than needed.
    Value A = mat_rows({{-1, 0}, {0, -1}, {1, 1}});
    // The 99 has no row of A to go with and must not influence the result.
    const tessel::Polygon &p = draw(A, col({0, 0, 1, 99}), orange(), 0.4);
    // Angles: -pi/2 (row 2), pi/4 (row 3), pi (row 1).
    ASSERT_EQ(p.x.size(), 3u);
    // y = 0 meets x + y = 1 at (1,0), x + y = 1 meets x = 0 at (0,1), and x = 0 meets y = 0 at the
    // origin.
    const double xs[3] = {1, 0, 0}, ys[3] = {0, 1, 0};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(p.x[k], xs[k], 1e-15);
        EXPECT_NEAR(p.y[k], ys[k], 1e-15);
    }
}

TEST_F(RegionDraw, OutlineAndShadedProperties)
{
    struct Case {
        double shaded;
        bool outline;
    };
    // Zero of either sign means outline only. Any earlier polygon stays in the figure, so each
    // pass looks at the one its own call returned.
    for (Case c : {Case{0.0, true}, Case{-0.0, true}, Case{0.4, false}}) {
        SCOPED_TRACE(c.shaded);
        const tessel::Polygon &p = draw(square_A(), ones4(), orange(), c.shaded);
        // The edge is half the face colour in both modes: (1, 0.5, 0) becomes (0.5, 0.25, 0).
        EXPECT_EQ(p.edge_colour, (tessel::Rgb{0.5, 0.25, 0}));
        if (c.outline) {
            EXPECT_TRUE(p.face_none);
            EXPECT_EQ(p.face_alpha, 1.0); // untouched
            EXPECT_EQ(p.edge_alpha, 0.0);
            // Comparing with 0.0 accepts -0.0 too, so the sign is checked separately. A shaded of
            // -0.0 must reach the host as plain zero.
            EXPECT_FALSE(std::signbit(p.edge_alpha));
        } else {
            EXPECT_FALSE(p.face_none);
            EXPECT_EQ(p.face_colour, (tessel::Rgb{1, 0.5, 0}));
            EXPECT_EQ(p.face_alpha, 0.4);
            EXPECT_EQ(p.edge_alpha, 0.4);
        }
    }
}

TEST_F(RegionDraw, ShadedOutsideZeroToOneIsRefusedUnderItsName)
{
    const size_t before = tessel::current_figure().polygons().size();
    // NaN makes every ordered comparison false, so a test for "below 0 or above 1" would let it
    // through. 1.0000000000000002 is the next double above 1, while 1 itself is accepted further
    // down.
    for (double shaded : std::vector<double>{NAN, -0.1, 1.0000000000000002, INFINITY, -INFINITY}) {
        SCOPED_TRACE(shaded);
        tessel::Error e = th::call_error("regiondraw", 1, {square_A(), ones4(), orange(), num(shaded)});
        EXPECT_EQ(e.id(), "RHC:computation:ERHCRegionDrawShaded");
        EXPECT_NE(std::string(e.what()).find("\"shaded\""), std::string::npos) << e.what();
    }
    EXPECT_EQ(tessel::current_figure().polygons().size(), before) << "refused before anything is drawn";
    EXPECT_EQ(draw(square_A(), ones4(), orange(), 1.0).face_alpha, 1.0);
    // What the host's "patch" refuses still comes back as its own error.
    tessel::Error e = th::call_error("regiondraw", 1, {square_A(), ones4(), mat_rows({{2, 0, 0}}), num(0)});
    EXPECT_EQ(e.id(), "Tessel:graphics:BadPatchInput");
}

TEST_F(RegionDraw, ShapeErrors)
{
    expect_draw_error(mat(0, 2, {}), col({}), "RHC:computation:ERHCRegionDrawError2");
    // With no rows the column count doesn't matter: 0x3 reports the missing rows, not the wrong
    // width. So the row check comes before the column check.
    expect_draw_error(mat(0, 3, {}), col({1}), "RHC:computation:ERHCRegionDrawError2");
    expect_draw_error(mat(0, 0, {}), col({}), "RHC:computation:ERHCRegionDrawError2");
    expect_draw_error(mat_rows({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}), col({1, 1, 1}),
                      "RHC:computation:ERHCRegionDrawError3");
    expect_draw_error(mat_rows({{1}, {-1}}), col({1, 1}), "RHC:computation:ERHCRegionDrawError3");
}

TEST_F(RegionDraw, ParallelNeighboursError)
{
    const char *id = "RHC:computation:ERHCRegionDrawError4";
    struct Case {
        const char *what;
        std::vector<std::vector<double>> A;
    };
    // Every case leaves two neighbours in angle order that don't meet in one point. A single row
    // is its own neighbour. In the strip, (-1,0) at angle pi wraps round to (1,0), which is
    // parallel to it. A zero or NaN row has no usable direction.
    const std::vector<Case> cases = {
        {"single row", {{1, 1}}},
        {"strip", {{1, 0}, {0, 1}, {-1, 0}}},
        {"duplicated row", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 1}}},
        {"zero row", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 0}}},
        {"NaN row", {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {NAN, 1}}},
        {"nearly parallel", {{1, 0}, {1, 1e-17}, {-1, 0}, {0, -1}}},
        // Diagonal pairs of singular values (4, 2^-49): the second is exactly twice the
        // spacing of doubles at the first, which is not enough.
        {"second singular value at the bound", {{4, 0}, {0, std::ldexp(1.0, -49)}, {-4, 0}, {0, -1}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // b has one entry per row, so the check for a short b can't be what raises the error.
        std::vector<double> b(c.A.size(), 1.0);
        expect_draw_error(mat_rows(c.A), col(b), id);
    }
}

TEST_F(RegionDraw, PairJustAboveTheRankBoundIsDrawn)
{
    // The next double above 2 eps(4) = 2^-49 passes the rank test: the bound is strict
    // and scales with the largest singular value, not with 1.
    const double d = std::nextafter(std::ldexp(1.0, -49), 1.0);
    const tessel::Polygon &p = draw(mat_rows({{4, 0}, {0, d}, {-4, 0}, {0, -1}}), ones4(), orange(), 0.4);
    ASSERT_EQ(p.x.size(), 4u);
    EXPECT_EQ(p.x, (std::vector<double>{0.25, 0.25, -0.25, -0.25}));
    // The row (0, d) puts its line at y = 1/d, about 5.6e14. The match is exact, so the solve may
    // add no rounding beyond that one division.
    EXPECT_EQ(p.y, (std::vector<double>{-1, 1 / d, 1 / d, -1}));
}

TEST_F(RegionDraw, ShortBIsRefused)
{
    tessel::Error e = th::call_error("regiondraw", 1, {square_A(), col({1, 1, 1}), orange(), num(0)});
    EXPECT_EQ(e.id(), "RHC:computation:ERHCRegionDrawShortB");
    EXPECT_NE(std::string(e.what()).find("\"b\""), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("3 entries"), std::string::npos) << e.what();
    // The shape errors come first.
    expect_draw_error(mat(0, 2, {}), col({}), "RHC:computation:ERHCRegionDrawError2");
    // A has the wrong width and b is too short as well. The error about the width has to win.
    expect_draw_error(mat_rows({{1, 0, 0}, {0, 1, 0}}), col({}), "RHC:computation:ERHCRegionDrawError3");
}

TEST_F(RegionDraw, InputChecksNameTheInput)
{
    struct Case {
        std::vector<Value> args;
        const char *name;
    };
    // Each case spoils one input by class or shape. The expected name includes its quotes, because
    // a bare A or b would turn up in almost any message.
    const std::vector<Case> cases = {
        {{tessel::make_char("A"), ones4(), orange(), num(0)}, "\"A\""},
        {{square_A(), square_A(), orange(), num(0)}, "\"b\""},
        {{square_A(), ones4(), mat_rows({{1, 0}}), num(0)}, "\"color\""},
        {{square_A(), ones4(), col({1, 0, 0}), num(0)}, "\"color\""},
        {{square_A(), ones4(), orange(), col({0, 0})}, "\"shaded\""},
    };
    for (const Case &c : cases) {
        tessel::Error e = th::call_error("regiondraw", 1, c.args);
        EXPECT_NE(std::string(e.what()).find(c.name), std::string::npos) << e.id() << ": " << e.what();
    }
    EXPECT_EQ(th::call_error("regiondraw", 1, {square_A(), ones4(), orange()}).id(), "TQRT:runTime:WrongNumberOfInputs");
    EXPECT_EQ(th::call_error("regiondraw", 2, {square_A(), ones4(), orange(), num(0)}).id(),
              "TQRT:runTime:TooManyOutputArguments");
}

TEST_F(RegionDraw, NonFiniteBGivesNonFiniteVerticesAndNoError)
{
    const tessel::Polygon &p = draw(square_A(), col({INFINITY, 1, 1, 1}), orange(), 0.4);
    // The vertices on the line x = Inf are not finite (the solve may give NaN there);
    // the others stay exact.
    ASSERT_EQ(p.x.size(), 4u);
    EXPECT_FALSE(std::isfinite(p.x[0]));
    EXPECT_FALSE(std::isfinite(p.x[1]));
    EXPECT_EQ(p.x[2], -1.0);
    EXPECT_EQ(p.y[2], 1.0);
    EXPECT_EQ(p.x[3], -1.0);
    EXPECT_EQ(p.y[3], -1.0);
}

TEST_F(RegionDraw, ZeroOutputsStillReturnTheHandle)
{
    auto r = th::call("regiondraw", 0, {square_A(), ones4(), orange(), num(0)});
    // One value comes back even though no output was asked for, so the drawn polygon can still be
    // reached through its handle.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NE(tessel::current_figure().find(r[0].scalar()), nullptr);
}

TEST_F(RegionDraw, EveryFailedAllocationUnwindsCleanly)
{
    th::expect_clean_unwinding("regiondraw", 1, {square_A(), ones4(), orange(), num(0.4)});
}

TEST(RegionDrawEps, SpacingOfDoubles)
{
    struct Case {
        double a, e;
    };
    // Between 2^k and 2^(k+1) doubles lie 2^(k-52) apart, so 1 and 1.5 share a spacing and 0.75
    // has half of it. At and below 2^-1022 the spacing stops shrinking at 2^-1074, which is also
    // the answer for 0. 1e300 lies between 2^996 and 2^997, giving 2^944.
    const Case cases[] = {
        {1.0, std::ldexp(1.0, -52)},       {1.5, std::ldexp(1.0, -52)},
        {2.0, std::ldexp(1.0, -51)},       {0.75, std::ldexp(1.0, -53)},
        {0.0, std::ldexp(1.0, -1074)},     {std::ldexp(1.0, -1022), std::ldexp(1.0, -1074)},
        {std::ldexp(1.0, -1021), std::ldexp(1.0, -1073)}, {1e300, std::ldexp(1.0, 997 - 53)},
    };
    for (const Case &c : cases) EXPECT_EQ(eps(c.a), c.e) << c.a;
    // NaN doesn't equal itself, so these two can't go in the table above, which compares with
    // EXPECT_EQ.
    EXPECT_TRUE(std::isnan(eps(INFINITY)));
    EXPECT_TRUE(std::isnan(eps(NAN)));
}

} // namespace
