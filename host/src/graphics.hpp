// The host's graphics: one current figure of filled, outlined polygons, drawn with
// cairo into SVG, PNG or PDF files. Plug-ins reach it through the host functions
// "patch" and "set"; the language through print('FILE') and clf().
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tessel {

class Host;

using Rgb = std::array<double, 3>; // red, green, blue, each in [0, 1]

// One polygon of the figure. The figure keeps its own copies of every number.
struct Polygon {
    double handle = 0.0;
    std::vector<double> x, y; // vertices in drawing order; the path closes itself
    Rgb face_colour{};        // starts as the colour given to "patch"
    bool face_none = false;   // FaceColor 'none': the face is not filled
    double face_alpha = 1.0;
    Rgb edge_colour{0.0, 0.0, 0.0};
    double edge_alpha = 1.0;

    bool finite() const; // every vertex coordinate is finite
};

class Figure {
public:
    const std::vector<Polygon> &polygons() const { return polygons_; }
    // The polygon named by handle, or null.
    const Polygon *find(double handle) const;
    Polygon *find(double handle);
    // Adds a polygon and returns its new handle. Handles are never reused, not even
    // after clear(), so a stale handle cannot name a newer object.
    double add(std::vector<double> x, std::vector<double> y, const Rgb &colour);
    void clear() { polygons_.clear(); }

private:
    std::vector<Polygon> polygons_;
    double next_handle_ = 1.0;
};

// The figure that "patch", "set", print and clf work on.
const Figure &current_figure();

// How a figure is placed on the page: one scale for both axes (page units per data
// unit), the data centred in the plot box, and ticks at round values.
struct PageLayout {
    double width = 0.0, height = 0.0;                   // page size (pixels or points)
    double box_left = 0.0, box_top = 0.0, box_right = 0.0, box_bottom = 0.0; // plot box
    double x_lo = 0.0, x_hi = 0.0, y_lo = 0.0, y_hi = 0.0; // data range the box shows
    double x_centre = 0.0, y_centre = 0.0;             // data point at the box centre
    double scale = 1.0;
    std::vector<double> x_ticks, y_ticks;
    std::vector<std::size_t> left_out; // polygons (0-based) with non-finite vertices

    double page_x(double x) const;
    double page_y(double y) const; // page y grows downwards
    double data_x(double px) const;
    double data_y(double py) const;
};

constexpr double kPageWidth = 640.0;
constexpr double kPageHeight = 480.0;

PageLayout layout_figure(const Figure &fig, double width = kPageWidth, double height = kPageHeight);

// Writes the current figure to file; the format follows the extension (.svg, .png,
// .pdf, any case). Warns on the host's error stream about polygons left out.
void print_current_figure(const std::string &file);
void clear_current_figure();

// Registers "patch", "set", "print" and "clf" with the host. Safe to call again.
void register_graphics_functions(Host &host);

} // namespace tessel
