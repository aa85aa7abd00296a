// Test problems for closedsim: its 78 inputs by name, a discrete double integrator as
// plant and controller model, the condensed MPC of that integrator, and a saturated
// linear law written as a three-region explicit law.
#pragma once

#include <string>
#include <vector>

#include "harness.hpp"

namespace sim {

using tessel::Value;

// A dense column-major matrix for building test data.
struct Mat {
    int rows = 0, cols = 0;
    std::vector<double> v;
    Mat() = default;
    Mat(int r, int c, double fill = 0.0) : rows(r), cols(c), v(static_cast<size_t>(r * c), fill) {}
    double &operator()(int i, int j) { return v[static_cast<size_t>(i + j * rows)]; }
    double operator()(int i, int j) const { return v[static_cast<size_t>(i + j * rows)]; }
};
Mat mul(const Mat &a, const Mat &b);
Mat transpose(const Mat &a);
Mat inverse(const Mat &a);           // Gauss-Jordan with partial pivoting
Mat cholesky_lower(const Mat &a);    // a = L*L'
Value value(const Mat &m);
Mat to_mat(const Value &v);

// The 78 input names in order.
const std::vector<std::string> &input_names();

// closedsim's inputs, by name.
struct Inputs {
    std::vector<Value> args;
    Value &operator[](const std::string &name);
};

// Open loop on a discrete double integrator (x+ = [1 1; 0 1] x + [0.5; 1] u, y = x1)
// as plant and controller model; one move, one output, no measured or unmeasured
// disturbance (nv = 1, ndp = 0), zero offsets, zero signals of one column, Tf steps;
// QP and explicit data are placeholders of the right kinds.
Inputs integrator(double Tf);

// Quadratic-program mode with the condensed MPC of the integrator: horizon p, output
// weight q, move-increment weight rw, moves bounded by |u| <= umax over the horizon,
// decision variables p move increments and one slack (isQP true). Hinv, Linv, the
// gains and the constraint data are set; the H it was built from is returned.
Mat set_mpc(Inputs &in, int p, double q, double rw, double umax);

// Explicit mode with the law u = sat(-k . x, -umax, umax) written as three regions in
// th = [x; last move] (np = 3): |k.x| <= umax, k.x >= umax, k.x <= -umax, each law
// cancelling the last move that the explicit law adds back; box [-bound, bound]^3.
void set_saturated_law(Inputs &in, const std::vector<double> &k, double umax, double bound);

// Calls closedsim through the host with all six outputs (fails the test on an error
// or a leak).
std::vector<Value> run(const Inputs &in, int n_out = 6);

} // namespace sim
