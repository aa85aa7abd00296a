// The host's graphics: the current figure, the host functions "patch", "set",
// "print" and "clf", and the cairo drawing of a figure into SVG, PNG or PDF.
#include "graphics.hpp"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tessel/host.hpp"
#include "unique_fd.hpp"

namespace tessel {

// ---- the figure ----

bool Polygon::finite() const
{
    // One infinite or NaN coordinate is enough to rule out the whole polygon. A polygon without
    // vertices counts as finite, because all_of holds for an empty range, so draw_figure has to
    // test for emptiness separately.
    auto fin = [](double v) { return std::isfinite(v); };
    return std::all_of(x.begin(), x.end(), fin) && std::all_of(y.begin(), y.end(), fin);
}

const Polygon *Figure::find(double handle) const
{
    // Exact comparison works because add hands out whole numbers, which a double holds exactly.
    // NaN equals nothing and so finds nothing. The pointer refers into polygons_, so it should be
    // used before the next add.
    for (const Polygon &p : polygons_) {
        if (p.handle == handle) return &p;
    }
    return nullptr;
}

Polygon *Figure::find(double handle)
{
    // The cast to a const Figure picks the other overload, which holds the search; without it this
    // function would call itself without end. Taking const off the result is allowed because this
    // object is not const.
    return const_cast<Polygon *>(static_cast<const Figure *>(this)->find(handle));
}

// x and y must have the same length: draw_figure runs over x and uses the same index for y.
// fn_patch checks this before calling.
double Figure::add(std::vector<double> x, std::vector<double> y, const Rgb &colour)
{
    Polygon p;
    p.handle = next_handle_;
    // The counter moves on with each polygon, so successive calls give different handles.
    next_handle_ += 1.0;
    p.x = std::move(x);
    p.y = std::move(y);
    p.face_colour = colour;
    polygons_.push_back(std::move(p));
    return polygons_.back().handle;
}

namespace {

// The one figure that all the host functions share: patch adds to it, set changes its polygons,
// print reads it and clf clears it. It is made on first use and has no lock.
Figure &figure_state()
{
    static Figure fig;
    return fig;
}

std::string format_number(double v)
{
    char buf[64];
    // to_chars writes the shortest digits that read back as the same value, so handle 3.0 shows as
    // "3". It adds no terminating NUL, hence the end pointer in the next step.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string describe(const Value &v)
{
    return std::to_string(v.rows()) + "-by-" + std::to_string(v.cols()) + " " + class_name(v.cls());
}

std::string lower(std::string s)
{
    // tolower is undefined for negative values other than EOF, and a plain char may be negative,
    // so each character passes through unsigned char first.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool is_char_row(const Value &v)
{
    // An empty char value passes whatever its shape; a caller that needs at least one character
    // must test for that itself, as fn_print does.
    return v.cls() == ClassId::Char && (v.rows() == 1 || v.numel() == 0);
}

void expect_count(const char *fn, const std::vector<Value> &args, std::size_t n, const char *what)
{
    if (args.size() != n) raise("Tessel:graphics:WrongInputCount", {fn, what});
}

// A 1x3 double row of values in [0, 1].
bool read_colour(const Value &v, Rgb &out)
{
    if (v.cls() != ClassId::Double || v.rows() != 1 || v.cols() != 3) return false;
    const double *d = v.doubles();
    for (int j = 0; j < 3; ++j) {
        // Written as a negated range test so that NaN, for which both comparisons are false, is
        // refused too. On failure out may already be partly filled: [0.5 2 0] stores 0.5 and then
        // returns false. Callers must not use it after false.
        if (!(d[j] >= 0.0 && d[j] <= 1.0)) return false;
        out[j] = d[j];
    }
    return true;
}

// A double scalar in [0, 1].
bool read_alpha(const Value &v, double &out)
{
    if (v.cls() != ClassId::Double || v.numel() != 1) return false;
    double a = v.doubles()[0];
    if (!(a >= 0.0 && a <= 1.0)) return false;
    out = a;
    return true;
}

std::vector<double> read_coordinates(const Value &v, const char *name)
{
    // Rows and columns are both accepted, and so is an empty value of any shape, such as 0-by-3; a
    // 2-by-2 matrix is refused.
    bool vector_shape = v.rows() == 1 || v.cols() == 1 || v.numel() == 0;
    if (v.cls() != ClassId::Double || !vector_shape) {
        raise("Tessel:graphics:BadPatchInput", {name, "a double vector", describe(v)});
    }
    return v.to_vector();
}

// ---- host functions ----

std::vector<Value> fn_patch(int, const std::vector<Value> &args)
{
    // This has to come first, since the lines below index args[0] to args[2] without a further
    // check.
    expect_count("patch", args, 3, "three inputs: X, Y and a 1-by-3 colour");
    std::vector<double> x = read_coordinates(args[0], "X");
    std::vector<double> y = read_coordinates(args[1], "Y");
    // Just the lengths are compared, so a row X goes with a column Y. Infinite and NaN entries are
    // accepted here; layout_figure leaves such a polygon out when the figure is printed.
    if (x.size() != y.size()) {
        raise("Tessel:graphics:BadPatchInput",
              {"Y", "as long as X (" + std::to_string(x.size()) + " entries)", describe(args[1])});
    }
    Rgb colour{};
    if (!read_colour(args[2], colour)) {
        raise("Tessel:graphics:BadPatchInput",
              {"the colour", "a 1-by-3 double row of values in [0, 1]", describe(args[2])});
    }
    // The figure is touched after all three inputs have passed, so a refused call adds no polygon
    // and uses up no handle.
    double h = figure_state().add(std::move(x), std::move(y), colour);
    return {make_scalar(h)};
}

// One validated property assignment, applied only once every pair has been read, so
// that a bad pair changes nothing.
struct Assignment {
    // Says which of the fields below counts: FaceColor uses colour or none, EdgeColor uses colour,
    // and the two alphas use number. The others keep their defaults.
    enum Kind { FaceColor, FaceAlpha, EdgeColor, EdgeAlpha } kind;
    Rgb colour{};
    bool none = false;
    double number = 0.0;
};

Assignment read_assignment(const Value &name, const Value &value)
{
    if (!is_char_row(name)) {
        raise("Tessel:graphics:BadPropertyName", {describe(name)});
    }
    // Names are compared in lower case, so "FaceColor" and "FACECOLOR" are the same property.
    // Error messages for an unknown name still show it as it was typed.
    const std::string key = lower(name.text());
    Assignment a{};
    if (key == "facecolor") {
        a.kind = Assignment::FaceColor;
        // 'none' is tested before the colour. Any other char row falls through to read_colour,
        // which refuses it because it is not of class double.
        if (is_char_row(value) && lower(value.text()) == "none") {
            a.none = true;
        } else if (!read_colour(value, a.colour)) {
            raise("Tessel:graphics:BadPropertyValue",
                  {"FaceColor", "a 1-by-3 double row of values in [0, 1], or 'none'"});
        }
    } else if (key == "edgecolor") {
        a.kind = Assignment::EdgeColor;
        if (!read_colour(value, a.colour)) {
            raise("Tessel:graphics:BadPropertyValue",
                  {"EdgeColor", "a 1-by-3 double row of values in [0, 1]"});
        }
    } else if (key == "facealpha" || key == "edgealpha") {
        a.kind = key == "facealpha" ? Assignment::FaceAlpha : Assignment::EdgeAlpha;
        if (!read_alpha(value, a.number)) {
            raise("Tessel:graphics:BadPropertyValue",
                  {key == "facealpha" ? "FaceAlpha" : "EdgeAlpha", "a double scalar in [0, 1]"});
        }
    } else {
        raise("Tessel:graphics:UnknownProperty", {name.text()});
    }
    return a;
}

std::vector<Value> fn_set(int, const std::vector<Value> &args)
{
    // A handle plus whole pairs makes an odd count of at least three: 3 inputs hold one pair, 5
    // hold two, and 4 leave a name without its value.
    if (args.size() < 3 || args.size() % 2 == 0) {
        raise("Tessel:graphics:WrongInputCount",
              {"set", "a graphics handle followed by one or more name/value pairs"});
    }
    const Value &hv = args[0];
    Polygon *p = nullptr;
    if (hv.cls() == ClassId::Double && hv.numel() == 1) {
        p = figure_state().find(hv.doubles()[0]);
    }
    if (p == nullptr) {
        // A scalar double is shown by its value, such as "7"; anything else by its size and class,
        // since it could not have been a handle.
        std::string shown = hv.cls() == ClassId::Double && hv.numel() == 1
                                ? format_number(hv.doubles()[0])
                                : "a " + describe(hv);
        raise("Tessel:graphics:BadHandle", {shown});
    }
    std::vector<Assignment> todo;
    for (std::size_t k = 1; k + 1 < args.size(); k += 2) {
        todo.push_back(read_assignment(args[k], args[k + 1]));
    }
    // Applied in the order given, so the last of several values for one property wins: FaceAlpha
    // 0.2 followed by FaceAlpha 0.7 leaves 0.7.
    for (const Assignment &a : todo) {
        switch (a.kind) {
        case Assignment::FaceColor:
            p->face_none = a.none;
            // 'none' sets the flag and leaves the stored colour alone; setting a colour later
            // clears the flag, so the face is filled again.
            if (!a.none) p->face_colour = a.colour;
            break;
        case Assignment::FaceAlpha: p->face_alpha = a.number; break;
        case Assignment::EdgeColor: p->edge_colour = a.colour; break;
        case Assignment::EdgeAlpha: p->edge_alpha = a.number; break;
        }
    }
    return {};
}

std::vector<Value> fn_print(int, const std::vector<Value> &args)
{
    expect_count("print", args, 1, "one input, the file name");
    if (!is_char_row(args[0]) || args[0].numel() == 0) {
        raise("Tessel:graphics:BadPrintInput", {describe(args[0])});
    }
    print_current_figure(args[0].text());
    return {};
}

std::vector<Value> fn_clf(int, const std::vector<Value> &args)
{
    expect_count("clf", args, 0, "no inputs");
    clear_current_figure();
    return {};
}

// ---- layout ----

// A round tick step (1, 2 or 5 times a power of ten) giving about six ticks over a
// range of the given half-width.
double tick_step(double half)
{
    // For a half-width of 10, raw is 3.33, mag is 1 and f is 3.33, so the step is 5 and the range
    // from -10 to 10 gets five ticks. When f is 7 or more the step moves up to the next power of
    // ten: raw 0.8 gives mag 0.1, f 8 and step 1.
    double raw = half / 3.0;
    double mag = std::pow(10.0, std::floor(std::log10(raw)));
    double f = raw / mag;
    double m = f < 1.5 ? 1.0 : f < 3.0 ? 2.0 : f < 7.0 ? 5.0 : 10.0;
    return m * mag;
}

std::vector<double> ticks(double lo, double hi)
{
    std::vector<double> t;
    // Each limit is halved before subtracting, so limits near the largest double do not overflow.
    // A half-width of zero ends as step 0 and gives no ticks.
    double step = tick_step(hi / 2.0 - lo / 2.0);
    if (!(step > 0.0) || !std::isfinite(step)) return t;
    // Ticks are whole multiples of the step, numbered k0 to k1. The 1e-9 keeps a multiple that
    // rounding has put just beyond a limit: from -1 to 1 with step 0.5, k runs from -2 to 2 and
    // both ends get a tick.
    double k0 = std::ceil(lo / step - 1e-9);
    double k1 = std::floor(hi / step + 1e-9);
    // Far from the origin the multiples may not be representable apart; keep the
    // loop bounded whatever the rounding does.
    if (!(k1 - k0 < 40.0)) return {lo, hi};
    for (double k = k0; k <= k1; k += 1.0) {
        double v = k * step;
        // ceil gives minus zero for a value between -1 and 0, and printf would label that tick
        // "-0"; this makes it a plain 0.
        if (std::abs(v) < step * 1e-9) v = 0.0;
        t.push_back(v);
    }
    return t;
}

std::string tick_label(double v, const std::vector<double> &all)
{
    double big = 0.0;
    for (double t : all) big = std::max(big, std::abs(t));
    double step = all.size() > 1 ? std::abs(all[1] - all[0]) : 1.0;
    int digits = 1;
    if (big > 0.0 && step > 0.0) {
        // Enough digits to tell neighbouring ticks apart. For 1000, 1000.5 and 1001 the ratio is
        // 2002, its logarithm rounds up to 4, and 6 digits print "1000.5" in full. The largest
        // tick sets the count, so all labels of an axis share one precision.
        digits = static_cast<int>(std::ceil(std::log10(big / step))) + 2;
    }
    digits = std::clamp(digits, 1, 15);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

// Both halves of a range, found without overflow: centre and half-width.
void centre_half(double lo, double hi, double &centre, double &half)
{
    // With limits of -1.5e308 and 1.5e308, hi - lo would be infinite; halving first gives centre 0
    // and half-width 1.5e308.
    centre = lo / 2.0 + hi / 2.0;
    half = hi / 2.0 - lo / 2.0;
}

} // namespace

// Measured from the centre, so that no difference of two coordinates overflows.
double PageLayout::page_x(double x) const { return (box_left + box_right) / 2.0 + (x - x_centre) * scale; }
// Page coordinates grow downwards and data coordinates upwards, hence the minus sign here and in
// data_y.
double PageLayout::page_y(double y) const { return (box_top + box_bottom) / 2.0 - (y - y_centre) * scale; }
// Undoes page_x, so a change to one needs the same change in the other. It divides by scale, which
// must not be zero.
double PageLayout::data_x(double px) const { return x_centre + (px - (box_left + box_right) / 2.0) / scale; }
double PageLayout::data_y(double py) const { return y_centre - (py - (box_top + box_bottom) / 2.0) / scale; }

// Fits the finite polygons into the plot box with one scale for both axes, so that shapes keep
// their proportions. left_out holds positions in the figure's polygon list, so the layout fits the
// figure only until polygons are added or removed.
PageLayout layout_figure(const Figure &fig, double width, double height)
{
    PageLayout L;
    L.width = width;
    L.height = height;
    // On half pixels, so that the one-pixel frame is crisp in a PNG.
    L.box_left = 70.5;
    L.box_top = 20.5;
    L.box_right = width - 19.5;
    L.box_bottom = height - 39.5;

    // The limits start inside out, so the first vertex sets both of them; if no vertex is seen
    // they stay that way, and the test after the loop notices it.
    double xmin = INFINITY, xmax = -INFINITY, ymin = INFINITY, ymax = -INFINITY;
    const auto &polys = fig.polygons();
    for (std::size_t i = 0; i < polys.size(); ++i) {
        const Polygon &p = polys[i];
        if (!p.finite()) {
            L.left_out.push_back(i);
            continue;
        }
        for (double v : p.x) { xmin = std::min(xmin, v); xmax = std::max(xmax, v); }
        for (double v : p.y) { ymin = std::min(ymin, v); ymax = std::max(ymax, v); }
    }
    if (!(xmin <= xmax)) { // nothing to fit: the unit square
        xmin = ymin = 0.0;
        xmax = ymax = 1.0;
    }
    double cx, hx, cy, hy;
    centre_half(xmin, xmax, cx, hx);
    centre_half(ymin, ymax, cy, hy);
    // A drawing with no extent (a point, or coordinates too close to tell apart)
    // gets a small window around it instead of an infinite scale.
    double tiny = std::max({std::abs(cx), std::abs(cy), 1e-300}) * 1e-12;
    if (hx <= tiny && hy <= tiny) {
        // A single point at (5, 2) gets a half-width of 0.5, a tenth of its larger centre
        // coordinate; a point at the origin gets 1. A vertical or horizontal line does not come
        // here, as one of its half-widths is above tiny.
        double h = std::max({std::abs(cx), std::abs(cy)}) * 0.1;
        hx = hy = h > 0.0 ? h : 1.0;
    }
    // The cap matters for coordinates near the largest double, where five per cent more would be
    // infinite.
    hx = std::min(hx * 1.05, DBL_MAX); // a margin around the drawing
    hy = std::min(hy * 1.05, DBL_MAX);
    double bw = L.box_right - L.box_left;
    double bh = L.box_bottom - L.box_top;
    double sx = hx > 0.0 ? bw / 2.0 / hx : INFINITY;
    double sy = hy > 0.0 ? bh / 2.0 / hy : INFINITY;
    // The smaller scale lets both directions fit. On a 500 by 360 page the box is 410 by 300; with
    // both half-widths 1.05, sx is about 195 and sy about 143, so 143 is used. A half-width of
    // zero gives an infinite scale, which the other one beats.
    L.scale = std::min(sx, sy);
    // The box shows more than the drawing in the direction with room to spare. In the example
    // above it shows about 1.44 to each side of the centre in x, and the ticks cover that wider
    // range.
    double vis_hx = bw / 2.0 / L.scale;
    double vis_hy = bh / 2.0 / L.scale;
    L.x_centre = cx;
    L.y_centre = cy;
    L.x_lo = cx - vis_hx;
    L.x_hi = cx + vis_hx;
    L.y_lo = cy - vis_hy;
    L.y_hi = cy + vis_hy;
    L.x_ticks = ticks(L.x_lo, L.x_hi);
    L.y_ticks = ticks(L.y_lo, L.y_hi);
    return L;
}

// ---- drawing ----

namespace {

struct SurfaceDeleter {
    void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t *c) const { cairo_destroy(c); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// cairo calls this with each piece of output. closure is the string given when the surface was
// made or written, and it must outlive the surface; in render it is declared first and so
// destroyed last.
cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void check_status(cairo_status_t s)
{
    if (s != CAIRO_STATUS_SUCCESS) raise("Tessel:graphics:RenderFailed", {cairo_status_to_string(s)});
}

// cairo keeps the first error in the context and ignores later drawing calls, so the single status
// check at the end covers all the steps.
void draw_figure(cairo_t *cr, const Figure &fig, const PageLayout &L)
{
    // An image surface starts out transparent, so the white background has to be painted before
    // anything else.
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_paint(cr);

    // Polygons, clipped to the plot box, in the order they were made.
    cairo_save(cr);
    cairo_rectangle(cr, L.box_left, L.box_top, L.box_right - L.box_left, L.box_bottom - L.box_top);
    cairo_clip(cr);
    cairo_set_line_width(cr, 1.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    const auto &polys = fig.polygons();
    for (std::size_t i = 0; i < polys.size(); ++i) {
        const Polygon &p = polys[i];
        // An empty polygon is not in left_out, because it counts as finite, yet it has no first
        // vertex to move to.
        if (p.x.empty() || std::find(L.left_out.begin(), L.left_out.end(), i) != L.left_out.end()) {
            continue;
        }
        cairo_new_path(cr);
        cairo_move_to(cr, L.page_x(p.x[0]), L.page_y(p.y[0]));
        for (std::size_t k = 1; k < p.x.size(); ++k) cairo_line_to(cr, L.page_x(p.x[k]), L.page_y(p.y[k]));
        cairo_close_path(cr);
        if (!p.face_none) {
            cairo_set_source_rgba(cr, p.face_colour[0], p.face_colour[1], p.face_colour[2], p.face_alpha);
            // The path is kept because the stroke below needs it again; a plain fill would clear
            // it. Stroking second puts the edge on top of the face.
            cairo_fill_preserve(cr);
        }
        cairo_set_source_rgba(cr, p.edge_colour[0], p.edge_colour[1], p.edge_colour[2], p.edge_alpha);
        cairo_stroke(cr);
    }
    // Ends the clipping to the box. The tick labels lie outside the box and would not appear
    // without this.
    cairo_restore(cr);

    // Axes box, ticks and their labels.
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, L.box_left, L.box_top, L.box_right - L.box_left, L.box_bottom - L.box_top);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11.0);
    const double tick_len = 5.0;
    for (double t : L.x_ticks) {
        double px = L.page_x(t);
        cairo_move_to(cr, px, L.box_bottom);
        cairo_line_to(cr, px, L.box_bottom - tick_len);
        cairo_move_to(cr, px, L.box_top);
        cairo_line_to(cr, px, L.box_top + tick_len);
        cairo_stroke(cr);
        std::string s = tick_label(t, L.x_ticks);
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        // Moves the start left by half the text's advance, which centres the label under its tick.
        cairo_move_to(cr, px - e.x_advance / 2.0, L.box_bottom + 16.0);
        cairo_show_text(cr, s.c_str());
    }
    for (double t : L.y_ticks) {
        double py = L.page_y(t);
        cairo_move_to(cr, L.box_left, py);
        cairo_line_to(cr, L.box_left + tick_len, py);
        cairo_move_to(cr, L.box_right, py);
        cairo_line_to(cr, L.box_right - tick_len, py);
        cairo_stroke(cr);
        std::string s = tick_label(t, L.y_ticks);
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        // Subtracting the full advance makes the labels end 6 units left of the box whatever their
        // length; the 4 units down bring the text about level with the tick.
        cairo_move_to(cr, L.box_left - 6.0 - e.x_advance, py + 4.0);
        cairo_show_text(cr, s.c_str());
    }
    check_status(cairo_status(cr));
}

enum class Format { Svg, Png, Pdf };

// cairo keeps font faces and patterns in caches for the life of the process; this
// releases them at exit, after the last drawing, so leak checkers see a clean exit.
struct CairoCaches {
    ~CairoCaches()
    {
        // cairo's cached fonts hold fontconfig objects, so cairo has to let go of them before
        // fontconfig is shut down.
        cairo_debug_reset_static_data();
        FcFini();
    }
};

std::string render(const Figure &fig, const PageLayout &L, Format f)
{
    // Created at the first rendering, so a run that never draws has nothing to release at exit.
    static CairoCaches caches;
    std::string bytes;
    SurfacePtr surface;
    switch (f) {
    case Format::Svg:
        surface.reset(cairo_svg_surface_create_for_stream(append_to_string, &bytes, L.width, L.height));
        break;
    case Format::Pdf:
        surface.reset(cairo_pdf_surface_create_for_stream(append_to_string, &bytes, L.width, L.height));
        break;
    case Format::Png:
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(L.width),
                                                 static_cast<int>(L.height)));
        break;
    }
    // On failure cairo returns a surface in an error state rather than null, so the status is what
    // has to be tested.
    check_status(cairo_surface_status(surface.get()));
    {
        // The inner block destroys the context before the surface is finished or written out
        // below.
        ContextPtr cr(cairo_create(surface.get()));
        draw_figure(cr.get(), fig, L);
    }
    if (f == Format::Png) {
        cairo_surface_flush(surface.get());
        check_status(cairo_surface_write_to_png_stream(surface.get(), append_to_string, &bytes));
    } else {
        // Finishing makes cairo write the rest of the SVG or PDF into bytes. Left to the
        // destructor, it would happen after the return value had been set up, and its errors would
        // go unseen.
        cairo_surface_finish(surface.get());
        check_status(cairo_surface_status(surface.get()));
    }
    return bytes;
}

// Why a file of this type cannot take a figure.
const char *not_regular_reason(mode_t mode)
{
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "it is a FIFO, not a regular file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
    if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
    return "it is not a regular file";
}

// An existing path (a link followed) must be a regular file: opening a FIFO for
// writing waits for a reader, and a device or a directory is no place for a figure.
void refuse_unless_regular(const std::string &file)
{
    struct stat st {};
    // A failing stat passes without an error, since the usual reason is that the file does not
    // exist yet; other trouble comes up when the file is opened.
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        raise("Tessel:graphics:CannotWrite", {file, not_regular_reason(st.st_mode)});
    }
}

// Writes bytes as the whole content of file. The open does not block (a FIFO made
// after the check has no reader and fails, or is refused by the check on what was
// opened), and a regular file is truncated only once it is known to be one.
void write_figure_file(const std::string &file, const std::string &bytes)
{
    UniqueFd fd(file, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (!fd) raise("Tessel:graphics:CannotWrite", {file, std::strerror(errno)});
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) raise("Tessel:graphics:CannotWrite", {file, std::strerror(errno)});
    if (!S_ISREG(st.st_mode)) raise("Tessel:graphics:CannotWrite", {file, not_regular_reason(st.st_mode)});
    if (::ftruncate(fd.get(), 0) != 0) raise("Tessel:graphics:CannotWrite", {file, std::strerror(errno)});
    // write may take fewer bytes than offered, so the loop goes on from where it stopped: if 4096
    // of 10000 are taken, the next call offers the remaining 5904. An interrupted call is simply
    // repeated.
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) raise("Tessel:graphics:CannotWrite", {file, n < 0 ? std::strerror(errno) : "writing failed"});
        done += static_cast<std::size_t>(n);
    }
    // release gives up the descriptor first, so that the destructor of fd does not close it a
    // second time. The result is checked because some file systems report a failed write only on
    // closing.
    if (::close(fd.release()) != 0) raise("Tessel:graphics:CannotWrite", {file, std::strerror(errno)});
}

} // namespace

const Figure &current_figure() { return figure_state(); }

void clear_current_figure() { figure_state().clear(); }

void print_current_figure(const std::string &file)
{
    // The file would be opened at the first NUL, while the format is read from the end.
    if (file.find('\0') != std::string::npos) raise("Tessel:graphics:NulInFileName");
    // The directory part is cut off first so that a dot in it is not taken for the start of an
    // ending: "out.d/plot" has none and is refused, while "out.d/plot.SVG" gives "svg".
    std::string base = file.substr(file.find_last_of('/') == std::string::npos ? 0 : file.find_last_of('/') + 1);
    std::size_t dot = base.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : lower(base.substr(dot + 1));
    Format f;
    if (ext == "svg") f = Format::Svg;
    else if (ext == "png") f = Format::Png;
    else if (ext == "pdf") f = Format::Pdf;
    else raise("Tessel:graphics:UnknownFormat", {file});

    const Figure &fig = figure_state();
    PageLayout L = layout_figure(fig);
    // Polygons with infinite or NaN vertices cost a warning each, naming the handle; the rest of
    // the figure is still printed.
    for (std::size_t i : L.left_out) {
        Host::instance().err() << "warning: Tessel:graphics:NonFiniteVertices: "
                               << message_text("Tessel:graphics:NonFiniteVertices",
                                               {format_number(fig.polygons()[i].handle)})
                               << "\n";
    }
    // Checked before the drawing work, and the picture is complete in memory before the file is
    // opened, so a failed rendering leaves an existing file as it was.
    refuse_unless_regular(file);
    std::string bytes = render(fig, L, f);

    write_figure_file(file, bytes);
}

void register_graphics_functions(Host &host)
{
    // Remembers the address of the last host served, so repeating the call for that host does
    // nothing, while a host at another address gets its own registrations.
    static const Host *registered = nullptr;
    if (registered == &host) return;
    registered = &host;
    host.register_function("patch", fn_patch);
    host.register_function("set", fn_set);
    host.register_function("print", fn_print);
    host.register_function("clf", fn_clf);
}

} // namespace tessel
