// The host's graphics: "patch" and "set" as a plug-in reaches them, print and clf,
// and the files written, read back.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

#include "../host/src/graphics.hpp"
#include "harness.hpp"

namespace {

using tessel::Host;
using th::mat_rows;
using th::num;
using tessel::Value;

Value chars(const std::string &s) { return tessel::make_char(s); }

// The process id keeps two test processes that run at once from writing the same file. Within one
// process the same name gives the same path, so each test that writes a file removes it again.
std::string temp_path(const std::string &name)
{
    return testing::TempDir() + "draw_" + std::to_string(::getpid()) + "_" + name;
}

// Reads in binary so that the bytes of a PDF arrive unchanged. A file that can't be opened gives
// an empty string and no error, so callers have to check the content before they rely on it.
std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Host functions are called directly, as the language calls them.
std::vector<Value> gcall(const std::string &name, int n_out, const std::vector<Value> &args)
{
    try {
        return Host::instance().call(name, n_out, args);
    } catch (const tessel::Error &e) {
        // An unexpected error is recorded as a non-fatal failure and an empty vector is returned.
        // Code that reads r[0] straight after gcall therefore depends on the call having
        // succeeded.
        ADD_FAILURE() << name << " raised " << e.id() << ": " << e.what();
    }
    return {};
}

// Returns the error by value so that a test can check both id and text. When nothing is raised,
// the failure is recorded here and the returned id "none" matches no expected id, so the caller's
// own check fails as well.
tessel::Error gerror(const std::string &name, const std::vector<Value> &args)
{
    try {
        Host::instance().call(name, 0, args);
    } catch (const tessel::Error &e) {
        return e;
    }
    ADD_FAILURE() << name << " did not raise";
    return tessel::Error("none", "no error");
}

// The current figure is shared by the whole process, so the fixture empties it before and after
// each test. Counts such as "one polygon" in the tests below depend on that empty start.
class Graphics : public testing::Test {
protected:
    void SetUp() override
    {
        tessel::register_graphics_functions(Host::instance());
        tessel::register_graphics_functions(Host::instance()); // a second call changes nothing
        gcall("clf", 0, {});
    }
    void TearDown() override { tessel::clear_current_figure(); }

    // A triangle (0,0), (4,0), (0,2) in the colour (1, 0.5, 0); returns its handle.
    double triangle()
    {
        auto r = gcall("patch", 1, {th::col({0, 4, 0}), th::col({0, 0, 2}), mat_rows({{1, 0.5, 0}})});
        EXPECT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].cls(), tessel::ClassId::Double);
        EXPECT_EQ(r[0].numel(), 1);
        return r[0].scalar();
    }
};

TEST_F(Graphics, PatchKeepsItsOwnCopyWithDefaults)
{
    double h = triangle();
    // find looks the polygon up by handle and gives a pointer into the current figure. The
    // assertion on the next line has to be fatal, because the checks after it dereference the
    // pointer.
    const tessel::Polygon *p = tessel::current_figure().find(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, (std::vector<double>{0, 4, 0}));
    EXPECT_EQ(p->y, (std::vector<double>{0, 0, 2}));
    EXPECT_EQ(p->face_colour, (tessel::Rgb{1, 0.5, 0}));
    EXPECT_FALSE(p->face_none);
    EXPECT_EQ(p->face_alpha, 1.0);
    EXPECT_EQ(p->edge_colour, (tessel::Rgb{0, 0, 0}));
    EXPECT_EQ(p->edge_alpha, 1.0);

    // Row vectors are as good as columns; each polygon gets a new handle.
    auto r = gcall("patch", 1, {mat_rows({{1, 2}}), mat_rows({{3, 4}}), mat_rows({{0, 0, 1}})});
    EXPECT_NE(r[0].scalar(), h);
    EXPECT_EQ(tessel::current_figure().polygons().size(), 2u);
}

TEST_F(Graphics, SetChangesTheNamedProperties)
{
    double h = triangle();
    // Several name and value pairs go through one call. The text "none" sets the face_none flag
    // instead of giving a colour, and FaceAlpha, which isn't named here, must keep its default of
    // 1.
    gcall("set", 0, {num(h), chars("FaceColor"), chars("none"), chars("EdgeColor"), mat_rows({{0.5, 0.25, 0}}),
                        chars("EdgeAlpha"), num(0.0)});
    const tessel::Polygon *p = tessel::current_figure().find(h);
    EXPECT_TRUE(p->face_none);
    EXPECT_EQ(p->edge_colour, (tessel::Rgb{0.5, 0.25, 0}));
    EXPECT_EQ(p->edge_alpha, 0.0);
    EXPECT_EQ(p->face_alpha, 1.0);

    // Property names match whatever their case, and giving a numeric colour switches the face back
    // on after "none". The pointer p from before this call is read again, so set must change the
    // polygon in place.
    gcall("set", 0, {num(h), chars("facecolor"), mat_rows({{0, 1, 0}}), chars("FaceAlpha"), num(0.25)});
    EXPECT_FALSE(p->face_none);
    EXPECT_EQ(p->face_colour, (tessel::Rgb{0, 1, 0}));
    EXPECT_EQ(p->face_alpha, 0.25);
}

TEST_F(Graphics, BadCallsRaiseAndChangeNothing)
{
    double h = triangle();
    // A valid colour for the patch cases whose X or Y is wrong, so that the colour can't be what
    // causes the error.
    Value c = mat_rows({{1, 0, 0}});
    // fn serves twice: it is the function to call, and its name must appear in the error text.
    // what just labels the failing case in the test output.
    struct Case {
        const char *what;
        const char *fn;
        std::vector<Value> args;
        const char *id;
    };
    // Each case breaks one rule and keeps the other arguments valid, so the id shows which check
    // fired. "handle of two" repeats a valid handle, so its size is at fault and not its value.
    // "colour column" has three values in range, but as 3x1 where a 1x3 row is required. "edge
    // none" is refused although FaceColor accepts the same text.
    const std::vector<Case> cases = {
        {"unknown property", "set", {num(h), chars("LineWidth"), num(2)}, "Tessel:graphics:UnknownProperty"},
        {"name not text", "set", {num(h), num(1), num(2)}, "Tessel:graphics:BadPropertyName"},
        {"colour as text", "set", {num(h), chars("FaceColor"), chars("red")}, "Tessel:graphics:BadPropertyValue"},
        {"colour of two", "set", {num(h), chars("EdgeColor"), mat_rows({{1, 0}})}, "Tessel:graphics:BadPropertyValue"},
        {"colour above 1", "set", {num(h), chars("FaceColor"), mat_rows({{2, 0, 0}})},
         "Tessel:graphics:BadPropertyValue"},
        {"edge none", "set", {num(h), chars("EdgeColor"), chars("none")}, "Tessel:graphics:BadPropertyValue"},
        {"alpha above 1", "set", {num(h), chars("FaceAlpha"), num(1.5)}, "Tessel:graphics:BadPropertyValue"},
        {"alpha NaN", "set", {num(h), chars("EdgeAlpha"), num(NAN)}, "Tessel:graphics:BadPropertyValue"},
        {"alpha of two", "set", {num(h), chars("EdgeAlpha"), mat_rows({{0.1, 0.2}})},
         "Tessel:graphics:BadPropertyValue"},
        {"no such handle", "set", {num(h + 100), chars("FaceAlpha"), num(0.5)}, "Tessel:graphics:BadHandle"},
        {"handle as text", "set", {chars("h"), chars("FaceAlpha"), num(0.5)}, "Tessel:graphics:BadHandle"},
        {"handle of two", "set", {mat_rows({{h, h}}), chars("FaceAlpha"), num(0.5)}, "Tessel:graphics:BadHandle"},
        {"half a pair", "set", {num(h), chars("FaceAlpha")}, "Tessel:graphics:WrongInputCount"},
        {"no pairs", "set", {num(h)}, "Tessel:graphics:WrongInputCount"},
        {"patch of two", "patch", {th::col({0, 1}), th::col({0, 1})}, "Tessel:graphics:WrongInputCount"},
        {"lengths differ", "patch", {th::col({0, 1, 2}), th::col({0, 1}), c}, "Tessel:graphics:BadPatchInput"},
        {"X a matrix", "patch", {mat_rows({{0, 1}, {2, 3}}), th::col({0, 1, 2, 3}), c},
         "Tessel:graphics:BadPatchInput"},
        {"X as text", "patch", {chars("ab"), th::col({0, 1}), c}, "Tessel:graphics:BadPatchInput"},
        {"colour column", "patch", {th::col({0, 1}), th::col({0, 1}), th::col({1, 0, 0})},
         "Tessel:graphics:BadPatchInput"},
        {"colour negative", "patch", {th::col({0, 1}), th::col({0, 1}), mat_rows({{-0.5, 0, 0}})},
         "Tessel:graphics:BadPatchInput"},
        {"clf with input", "clf", {num(1)}, "Tessel:graphics:WrongInputCount"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        tessel::Error e = gerror(k.fn, k.args);
        EXPECT_EQ(e.id(), k.id);
        EXPECT_NE(std::string(e.what()).find(k.fn), std::string::npos) << e.what();
    }
    // A bad pair after a good one leaves the object as it was.
    gerror("set", {num(h), chars("FaceAlpha"), num(0.5), chars("Bogus"), num(1)});
    const tessel::Polygon *p = tessel::current_figure().find(h);
    // The pair FaceAlpha 0.5 came before the unknown name, yet the value is still 1. So set has to
    // check all its pairs before it applies the first one.
    EXPECT_EQ(p->face_alpha, 1.0);
    // The count also shows that none of the refused patch calls in the table left a polygon
    // behind.
    EXPECT_EQ(tessel::current_figure().polygons().size(), 1u);
}

TEST_F(Graphics, ClfClearsAndHandlesAreNotReused)
{
    double h = triangle();
    gcall("clf", 0, {});
    EXPECT_TRUE(tessel::current_figure().polygons().empty());
    EXPECT_EQ(gerror("set", {num(h), chars("FaceAlpha"), num(0.5)}).id(), "Tessel:graphics:BadHandle");
    // Numbering goes on after clf. If it started again, a handle kept from before the clear could
    // silently change a new polygon instead of raising BadHandle as above.
    EXPECT_NE(triangle(), h);
}

TEST_F(Graphics, LayoutScalesAxesEquallyAndFitsTheDrawing)
{
    triangle(); // x in [0, 4], y in [0, 2]
    tessel::PageLayout L = tessel::layout_figure(tessel::current_figure());
    EXPECT_LE(L.x_lo, 0.0);
    EXPECT_GE(L.x_hi, 4.0);
    EXPECT_LE(L.y_lo, 0.0);
    EXPECT_GE(L.y_hi, 2.0);
    // One data unit is the same length across and up.
    double bw = L.box_right - L.box_left, bh = L.box_bottom - L.box_top;
    // Both quotients are page units per data unit, so they are about as large as L.scale. The
    // tolerance is multiplied by it to stay relative.
    EXPECT_NEAR(bw / (L.x_hi - L.x_lo), bh / (L.y_hi - L.y_lo), 1e-9 * L.scale);
    // The y terms are swapped because page y grows downwards: page_y(0) is larger than page_y(1),
    // and both differences come out positive.
    EXPECT_NEAR(L.page_x(1.0) - L.page_x(0.0), L.page_y(0.0) - L.page_y(1.0), 1e-9 * L.scale);
    // The wider extent fills the box up to the margin.
    EXPECT_LT(L.x_hi - L.x_lo, 4.0 * 1.1);
    EXPECT_FALSE(L.x_ticks.empty());
    EXPECT_FALSE(L.y_ticks.empty());
    for (double t : L.x_ticks) EXPECT_TRUE(t >= L.x_lo && t <= L.x_hi) << t;
    // The ticks are compared exactly, here and for 2.0 below. A tick position built up with
    // rounding error, such as 1.9999999999999998, would not be found.
    EXPECT_NE(std::find(L.x_ticks.begin(), L.x_ticks.end(), 0.0), L.x_ticks.end());
    EXPECT_NE(std::find(L.y_ticks.begin(), L.y_ticks.end(), 2.0), L.y_ticks.end());
}

TEST_F(Graphics, DegenerateDrawingsGetAWindow)
{
    // A single point, and coordinates too far apart to subtract.
    gcall("patch", 1, {th::col({3, 3}), th::col({3, 3}), mat_rows({{0, 0, 0}})});
    // Both points are (3, 3), so the extent is zero in each direction and a scale got by dividing
    // by it would be infinite. The layout has to open a window on both sides of 3.
    tessel::PageLayout L = tessel::layout_figure(tessel::current_figure());
    EXPECT_TRUE(std::isfinite(L.scale) && L.scale > 0.0);
    EXPECT_LT(L.x_lo, 3.0);
    EXPECT_GT(L.x_hi, 3.0);
    gcall("clf", 0, {});
    // The difference 1e308 - (-1e308) is 2e308, above the largest double of about 1.8e308, so a
    // plain subtraction gives infinity. The scale must still come out finite and positive, and the
    // number of ticks must stay bounded.
    gcall("patch", 1, {th::col({-1e308, 1e308}), th::col({0, 1}), mat_rows({{0, 0, 0}})});
    L = tessel::layout_figure(tessel::current_figure());
    EXPECT_TRUE(std::isfinite(L.scale) && L.scale > 0.0);
    EXPECT_LE(L.x_ticks.size(), 40u);
    std::string f = temp_path("huge.png");
    // The content isn't examined. The point is that printing returns without an error, which gcall
    // would report.
    gcall("print", 0, {chars(f)});
    std::remove(f.c_str());
}

TEST_F(Graphics, SvgHoldsThePolygonPointsAndColours)
{
    double h = triangle();
    gcall("set", 0, {num(h), chars("FaceAlpha"), num(0.4), chars("EdgeColor"), mat_rows({{0.5, 0.25, 0}}),
                        chars("EdgeAlpha"), num(0.4)});
    std::string f = temp_path("tri.svg");
    gcall("print", 0, {chars(f)});
    std::string svg = slurp(f);
    std::remove(f.c_str());
    // Fatal, since a missing file reads as an empty string and the searches below would then have
    // nothing to work on.
    ASSERT_NE(svg.find("<svg"), std::string::npos);

    // The polygon's path: filled with rgb(100%,50%,0%), its vertices in page units.
    std::regex path_re("<path([^>]*)>");
    std::regex style_re("style=\"([^\"]*)\"");
    // The leading space keeps the pattern from matching the end of a longer attribute name, such
    // as id="...".
    std::regex d_re(" d=\"([^\"]*)\"");
    // Computed again from the unchanged figure, on the understanding that print used the same
    // layout. It serves to turn page positions back into data values.
    tessel::PageLayout L = tessel::layout_figure(tessel::current_figure());
    int found = 0;
    // The drawing holds other paths too, such as the axes. Those without a style or path data, or
    // with a fill other than the triangle's, are skipped.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path_re); it != std::sregex_iterator(); ++it) {
        // Kept in a named string because sm and dm store iterators into it. The same holds for d
        // and the iterator that walks it further down.
        std::string attrs = (*it)[1];
        std::smatch sm, dm;
        if (!std::regex_search(attrs, sm, style_re) || !std::regex_search(attrs, dm, d_re)) continue;
        std::string style = sm[1];
        if (style.find("fill:rgb(100%,50%,0%)") == std::string::npos) continue;
        ++found;
        EXPECT_NE(style.find("fill-opacity:0.4"), std::string::npos) << style;
        // Without a transform the numbers in the path are page positions as they stand, which the
        // conversion through data_x and data_y needs.
        EXPECT_EQ(attrs.find("transform"), std::string::npos) << attrs;
        std::vector<double> nums;
        std::string d = dm[1];
        // Picks out the coordinates in order and passes over the path's command letters, so nums
        // holds x and y alternately.
        std::regex num_re("-?[0-9.]+(e-?[0-9]+)?");
        for (auto n = std::sregex_iterator(d.begin(), d.end(), num_re); n != std::sregex_iterator(); ++n) {
            nums.push_back(std::stod((*n)[0]));
        }
        // Three vertices need six numbers, and the loop below reads up to index 5. More may follow
        // where the path is closed.
        ASSERT_GE(nums.size(), 6u) << d;
        const std::vector<double> xs = {0, 4, 0}, ys = {0, 0, 2};
        // The file holds rounded decimals, so 0.01 page units of error are allowed. Dividing by
        // the scale expresses that in data units: at 100 page units per data unit it is 0.0001.
        double tol = 0.01 / L.scale;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(L.data_x(nums[2 * k]), xs[k], tol) << d;
            EXPECT_NEAR(L.data_y(nums[2 * k + 1]), ys[k], tol) << d;
        }
    }
    EXPECT_EQ(found, 1) << svg.substr(0, 2000);
    // The edge in half the colour, as transparent as the face.
    EXPECT_NE(svg.find("stroke:rgb(50%,25%,0%)"), std::string::npos);
    EXPECT_NE(svg.find("stroke-opacity:0.4"), std::string::npos);
}

TEST_F(Graphics, PngHasThePageSizeAndShowsTheFill)
{
    triangle();
    std::string f = temp_path("tri.png");
    gcall("print", 0, {chars(f)});
    // cairo returns a surface object even when loading fails and reports the failure through its
    // status, so the status is checked before anything else. The image is in memory by then, and
    // the file can go.
    cairo_surface_t *img = cairo_image_surface_create_from_png(f.c_str());
    std::remove(f.c_str());
    ASSERT_EQ(cairo_surface_status(img), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(img), static_cast<int>(tessel::kPageWidth));
    EXPECT_EQ(cairo_image_surface_get_height(img), static_cast<int>(tessel::kPageHeight));
    // cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(img);
    const unsigned char *data = cairo_image_surface_get_data(img);
    int stride = cairo_image_surface_get_stride(img);
    // Rows lie stride bytes apart, which can be more than four times the width. With a stride of
    // 2400, pixel (2, 3) starts at byte 3 * 2400 + 4 * 2 = 7208. memcpy reads the four bytes
    // without assuming anything about alignment.
    auto pixel = [&](int px, int py) {
        uint32_t v;
        std::memcpy(&v, data + py * stride + 4 * px, 4);
        return v & 0xFFFFFFu; // RGB of opaque ARGB32
    };
    // Half of 255 is 127.5, which may be stored as 127 or 128 depending on rounding, so green may
    // be off by one from 127.
    auto near_orange = [](uint32_t v) {
        int r = int(v >> 16), g = int((v >> 8) & 0xFF), b = int(v & 0xFF);
        return r == 255 && std::abs(g - 127) <= 1 && b == 0;
    };
    tessel::PageLayout L = tessel::layout_figure(tessel::current_figure());
    // Inside the triangle: its opaque orange; far outside it, above the hypotenuse: white.
    EXPECT_TRUE(near_orange(pixel(int(L.page_x(1.0)), int(L.page_y(0.5)))));
    // The slanted side is x/4 + y/2 = 1. For (1, 0.5) the sum is 0.5, inside; for (3.5, 1.8) it is
    // 1.775, outside but still within the data range, so the pixel is plain background.
    EXPECT_EQ(pixel(int(L.page_x(3.5)), int(L.page_y(1.8))), 0xFFFFFFu);
    int dark = 0;
    for (int py = 0; py < cairo_image_surface_get_height(img); ++py) {
        for (int px = 0; px < cairo_image_surface_get_width(img); ++px) {
            uint32_t v = pixel(px, py);
            int r = int(v >> 16), g = int((v >> 8) & 0xFF), bl = int(v & 0xFF);
            // The condition adds 1 for a pixel whose three channels are equal and below 160. White
            // fails on brightness, and the orange fill fails because its channels differ.
            dark += r == g && g == bl && r < 160;
        }
    }
    EXPECT_GT(dark, 1000); // grey or black: the axes box, ticks and labels
    cairo_surface_destroy(img);
}

TEST_F(Graphics, PdfIsWritten)
{
    triangle();
    // The upper-case extension checks that the format is recognised whatever the case of the
    // ending.
    std::string f = temp_path("tri.PDF");
    gcall("print", 0, {chars(f)});
    std::string pdf = slurp(f);
    std::remove(f.c_str());
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
}

TEST_F(Graphics, NonFinitePolygonIsLeftOutWithAWarning)
{
    double good = triangle();
    // patch accepts infinite and NaN coordinates and returns a handle as usual. It is the layout
    // that drops the polygon, listing it by its zero-based position, here 1.
    auto r = gcall("patch", 1, {th::col({0, INFINITY, 100}), th::col({0, 1, NAN}), mat_rows({{0, 0, 1}})});
    double bad = r[0].scalar();
    tessel::PageLayout L = tessel::layout_figure(tessel::current_figure());
    EXPECT_EQ(L.left_out, (std::vector<std::size_t>{1}));
    EXPECT_LT(L.x_hi, 10.0); // fitted to the triangle alone
    std::ostringstream out, err;
    Host::instance().set_streams(&out, &err);
    std::string f = temp_path("mixed.svg");
    gcall("print", 0, {chars(f)});
    // The host was given the addresses of two local streams, so they are taken away again before
    // this function ends.
    Host::instance().set_streams(nullptr, nullptr);
    std::remove(f.c_str());
    std::string w = err.str();
    EXPECT_NE(w.find("warning"), std::string::npos) << w;
    EXPECT_NE(w.find("polygon " + std::to_string(int(bad))), std::string::npos) << w;
    EXPECT_EQ(w.find("polygon " + std::to_string(int(good))), std::string::npos) << w;
}

TEST_F(Graphics, PrintErrors)
{
    triangle();
    EXPECT_EQ(gerror("print", {chars(temp_path("fig.txt"))}).id(), "Tessel:graphics:UnknownFormat");
    EXPECT_EQ(gerror("print", {chars(temp_path("fig"))}).id(), "Tessel:graphics:UnknownFormat");
    // The dot here belongs to a directory name and no file name follows it, so it must not count
    // as an extension.
    EXPECT_EQ(gerror("print", {chars("/tmp.svg/")}).id(), "Tessel:graphics:UnknownFormat");
    // The extension is valid, so the call gets past the format check and fails on the missing
    // directory. The message has to name the path.
    tessel::Error e = gerror("print", {chars("/nonexistent-dir/fig.svg")});
    EXPECT_EQ(e.id(), "Tessel:graphics:CannotWrite");
    EXPECT_NE(std::string(e.what()).find("/nonexistent-dir/fig.svg"), std::string::npos);
    EXPECT_EQ(gerror("print", {num(1)}).id(), "Tessel:graphics:BadPrintInput");
    EXPECT_EQ(gerror("print", {}).id(), "Tessel:graphics:WrongInputCount");
}

} // namespace
