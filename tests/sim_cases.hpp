// Test problems for closedsim: its 78 inputs by name, a discrete double integrator as
// plant and controller model, the condensed MPC of that integrator, and a saturated
// linear law written as a three-region explicit law.
#pragma once

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tessel/host.hpp"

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

// A matrix from its rows.
inline Value rows_of(const std::vector<std::vector<double>> &rows)
{
    const int64_t r = static_cast<int64_t>(rows.size());
    const int64_t c = r == 0 ? 0 : static_cast<int64_t>(rows[0].size());
    std::vector<double> v(static_cast<size_t>(r * c));
    for (int64_t i = 0; i < r; ++i)
        for (int64_t j = 0; j < c; ++j) v[static_cast<size_t>(i + j * r)] = rows[static_cast<size_t>(i)][static_cast<size_t>(j)];
    return tessel::make_double(r, c, v);
}


inline Mat mul(const Mat &a, const Mat &b)
{
    Mat c(a.rows, b.cols);
    for (int j = 0; j < b.cols; ++j)
        for (int k = 0; k < a.cols; ++k)
            for (int i = 0; i < a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
    return c;
}

inline Mat transpose(const Mat &a)
{
    Mat t(a.cols, a.rows);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j) t(j, i) = a(i, j);
    return t;
}

// Gauss-Jordan with partial pivoting.
inline Mat inverse(const Mat &a)
{
    const int n = a.rows;
    Mat w = a, inv(n, n);
    for (int i = 0; i < n; ++i) inv(i, i) = 1.0;
    for (int c = 0; c < n; ++c) {
        int piv = c;
        for (int i = c + 1; i < n; ++i)
            if (std::fabs(w(i, c)) > std::fabs(w(piv, c))) piv = i;
        if (w(piv, c) == 0.0) throw std::runtime_error("singular matrix");
        for (int j = 0; j < n; ++j) {
            std::swap(w(c, j), w(piv, j));
            std::swap(inv(c, j), inv(piv, j));
        }
        const double d = w(c, c);
        for (int j = 0; j < n; ++j) {
            w(c, j) /= d;
            inv(c, j) /= d;
        }
        for (int i = 0; i < n; ++i) {
            if (i == c) continue;
            const double f = w(i, c);
            for (int j = 0; j < n; ++j) {
                w(i, j) -= f * w(c, j);
                inv(i, j) -= f * inv(c, j);
            }
        }
    }
    return inv;
}

// a = L L' with L lower triangular.
inline Mat cholesky_lower(const Mat &a)
{
    const int n = a.rows;
    Mat l(n, n);
    for (int j = 0; j < n; ++j) {
        double s = a(j, j);
        for (int k = 0; k < j; ++k) s -= l(j, k) * l(j, k);
        l(j, j) = std::sqrt(s);
        for (int i = j + 1; i < n; ++i) {
            double t = a(i, j);
            for (int k = 0; k < j; ++k) t -= l(i, k) * l(j, k);
            l(i, j) = t / l(j, j);
        }
    }
    return l;
}

inline Value value(const Mat &m) { return tessel::make_double(m.rows, m.cols, m.v); }

inline Mat to_mat(const Value &v)
{
    Mat m(static_cast<int>(v.rows()), static_cast<int>(v.cols()));
    m.v = v.to_vector();
    return m;
}

// The 78 input names in order.
inline const std::vector<std::string> &input_names()
{
    static const std::vector<std::string> names = {
        "isexplicit", "xp0", "nxp", "lastx", "lastu", "nx", "nxQP", "nv", "ndp", "nym", "nu", "ny",
        "ypoff", "yoff", "xpoff", "xoff", "dxpoff", "uoff", "voff", "vpoff", "upoff", "myindex",
        "ref_signal", "md_signal", "ud_signal", "mn_signal", "un_signal", "mv_signal", "openloop",
        "Kx", "Kr", "Ku1", "Kv", "Kut", "utarget", "degrees", "isQP", "isPreviewREF", "isPreviewMD",
        "maxiter", "Hinv", "Linv", "Mlim", "Mx", "Mu1", "Mv", "Ac", "p", "A", "Bu", "Bv", "Cm", "Dvm",
        "L", "M", "Ap", "Bup", "Bvp", "Bdp", "Cp", "Dvp", "Ddp", "Tf", "simBar", "F", "G", "H", "K",
        "i1", "i2", "nr", "np", "xunfindex", "refunfindex", "uunfindex", "mdunfindex", "thmin", "thmax"};
    return names;
}

// closedsim's inputs, by name.
struct Inputs {
    std::vector<Value> args;
    Value &operator[](const std::string &name);
};

inline Value &Inputs::operator[](const std::string &name)
{
    const std::vector<std::string> &n = input_names();
    for (size_t k = 0; k < n.size(); ++k)
        if (n[k] == name) return args[k];
    throw std::runtime_error("no closedsim input " + name);
}

// Open loop on a discrete double integrator (x+ = [1 1; 0 1] x + [0.5; 1] u, y = x1)
// as plant and controller model; one move, one output, no measured or unmeasured
// disturbance (nv = 1, ndp = 0), zero offsets, zero signals of one column, Tf steps;
// QP and explicit data are placeholders of the right kinds.
inline Inputs integrator(double Tf)
{
    Inputs in;
    in.args.resize(input_names().size());
    const Value no = tessel::make_bool(false);
    for (const char *f : {"isexplicit", "openloop", "isQP", "isPreviewREF", "isPreviewMD", "simBar"}) in[f] = no;
    in["openloop"] = tessel::make_bool(true);
    const Value A = rows_of({{1, 1}, {0, 1}}), B = tessel::make_column({0.5, 1}), C = rows_of({{1, 0}});
    in["xp0"] = tessel::make_column({1, 0});
    in["lastx"] = tessel::make_column({1, 0});
    in["lastu"] = tessel::make_column({0});
    for (const char *c : {"nxp", "nx", "nxQP"}) in[c] = tessel::make_scalar(2);
    for (const char *c : {"nv", "nym", "nu", "ny"}) in[c] = tessel::make_scalar(1);
    in["ndp"] = tessel::make_scalar(0);
    for (const char *c : {"ypoff", "yoff", "uoff", "upoff"}) in[c] = tessel::make_column({0});
    for (const char *c : {"xpoff", "xoff", "dxpoff"}) in[c] = tessel::make_column({0, 0});
    for (const char *c : {"voff", "vpoff"}) in[c] = tessel::make_column({});
    in["myindex"] = tessel::make_column({1});
    for (const char *c : {"ref_signal", "mn_signal", "un_signal", "mv_signal"}) in[c] = tessel::make_double(1, 1, {0});
    in["md_signal"] = tessel::make_double(0, 1, {});
    in["ud_signal"] = tessel::make_double(0, 1, {});
    for (const char *c : {"A", "Ap"}) in[c] = A;
    for (const char *c : {"Bu", "Bup"}) in[c] = B;
    for (const char *c : {"Bv", "Bvp"}) in[c] = tessel::make_double(2, 1, {0, 0});
    in["Bdp"] = tessel::make_double(2, 0, {});
    for (const char *c : {"Cm", "Cp"}) in[c] = C;
    for (const char *c : {"Dvm", "Dvp"}) in[c] = tessel::make_double(1, 1, {0});
    in["Ddp"] = tessel::make_double(1, 0, {});
    for (const char *c : {"L", "M"}) in[c] = tessel::make_double(2, 1, {0, 0});
    in["Tf"] = tessel::make_scalar(Tf);
    // Placeholders for the modes not in use.
    for (const char *c : {"Kx", "Kr", "Ku1", "Kv", "Kut", "Hinv", "Linv", "Mx", "Mu1", "Mv", "Ac", "F", "H"})
        in[c] = tessel::make_double(0, 0, {});
    for (const char *c : {"utarget", "Mlim", "G", "K", "i1", "i2", "thmin", "thmax"}) in[c] = tessel::make_column({});
    for (const char *c : {"xunfindex", "refunfindex", "uunfindex", "mdunfindex"}) in[c] = tessel::make_column({0});
    for (const char *c : {"degrees", "maxiter", "p", "nr", "np"}) in[c] = tessel::make_scalar(0);
    return in;
}

// Quadratic-program mode with the condensed MPC of the integrator: horizon p, output
// weight q, move-increment weight rw, moves bounded by |u| <= umax over the horizon,
// decision variables p move increments and one slack (isQP true). Hinv, Linv, the
// gains and the constraint data are set; the H it was built from is returned.
inline Mat set_mpc(Inputs &in, int p, double q, double rw, double umax)
{
    const Mat A = to_mat(in["A"]), B = to_mat(in["Bu"]), C = to_mat(in["Cm"]);
    const int nx = A.rows, nu = B.cols, ny = C.rows;
    const int n = p * nu + 1; // move increments, then the slack
    // Powers of A and the sums S_k = sum_{m<k} A^m B.
    std::vector<Mat> Apow(1, Mat(nx, nx));
    for (int i = 0; i < nx; ++i) Apow[0](i, i) = 1.0;
    for (int k = 1; k <= p; ++k) Apow.push_back(mul(Apow.back(), A));
    std::vector<Mat> S(1, Mat(nx, nu));
    for (int k = 1; k <= p; ++k) {
        Mat s = S.back(), ab = mul(Apow[static_cast<size_t>(k - 1)], B);
        for (size_t e = 0; e < s.v.size(); ++e) s.v[e] += ab.v[e];
        S.push_back(s);
    }
    // y = Sx x + Su1 u(-1) + Su dU over the horizon.
    Mat Sx(ny * p, nx), Su1(ny * p, nu), Su(ny * p, n);
    for (int k = 1; k <= p; ++k) {
        Mat cx = mul(C, Apow[static_cast<size_t>(k)]), cs = mul(C, S[static_cast<size_t>(k)]);
        for (int i = 0; i < ny; ++i) {
            for (int j = 0; j < nx; ++j) Sx((k - 1) * ny + i, j) = cx(i, j);
            for (int j = 0; j < nu; ++j) Su1((k - 1) * ny + i, j) = cs(i, j);
        }
        for (int blk = 0; blk < k; ++blk) {
            Mat ci = mul(C, S[static_cast<size_t>(k - blk)]);
            for (int i = 0; i < ny; ++i)
                for (int j = 0; j < nu; ++j) Su((k - 1) * ny + i, blk * nu + j) = ci(i, j);
        }
    }
    // J = q |y - r|^2 + rw |dU|^2 + rho eps^2 = 0.5 z'Hz + f'z + const.
    Mat H = mul(transpose(Su), Su);
    for (double &h : H.v) h *= 2.0 * q;
    for (int i = 0; i < n - 1; ++i) H(i, i) += 2.0 * rw;
    H(n - 1, n - 1) = 2.0 * 1e5;
    Mat Kx = mul(transpose(Sx), Su), Ku1 = mul(transpose(Su1), Su), Kr = Su;
    for (double &x : Kx.v) x *= 2.0 * q;
    for (double &x : Ku1.v) x *= 2.0 * q;
    for (double &x : Kr.v) x *= -2.0 * q;
    const int nvv = (p + 1) * 1;
    // Moves u_j = u(-1) + sum_{i<=j} dU_i within [-umax, umax], as Ac z >= b with
    // b = -Mlim - Mx x - Mu1 u(-1) - Mv vv.
    const int m = 2 * p * nu;
    Mat Ac(m, n), Mlim(m, 1, umax), Mx(m, nx), Mu1(m, nu), Mv(m, nvv);
    for (int j = 0; j < p; ++j) {
        for (int c = 0; c < nu; ++c) {
            const int up = j * nu + c, lo = p * nu + j * nu + c;
            for (int i = 0; i <= j; ++i) {
                Ac(up, i * nu + c) = -1.0; // -u_j >= -umax
                Ac(lo, i * nu + c) = 1.0;  //  u_j >= -umax
            }
            Mu1(up, c) = -1.0;
            Mu1(lo, c) = 1.0;
        }
    }
    const Mat Hinv = inverse(H);
    const Mat Linv = inverse(cholesky_lower(H));
    in["isQP"] = tessel::make_bool(true);
    in["openloop"] = tessel::make_bool(false);
    in["isexplicit"] = tessel::make_bool(false);
    in["p"] = tessel::make_scalar(p);
    in["degrees"] = tessel::make_scalar(n);
    in["maxiter"] = tessel::make_scalar(200);
    in["Kx"] = value(Kx);
    in["Kr"] = value(Kr);
    in["Ku1"] = value(Ku1);
    in["Kv"] = value(Mat(nvv, n));
    in["Kut"] = value(Mat(nu, n));
    in["utarget"] = tessel::make_column(std::vector<double>(static_cast<size_t>(nu), 0.0));
    in["Hinv"] = value(Hinv);
    in["Linv"] = value(Linv);
    in["Ac"] = value(Ac);
    in["Mlim"] = value(Mlim);
    in["Mx"] = value(Mx);
    in["Mu1"] = value(Mu1);
    in["Mv"] = value(Mv);
    return H;
}

// Explicit mode with the law u = sat(-k . x, -umax, umax) written as three regions in
// th = [x; last move] (np = 3): |k.x| <= umax, k.x >= umax, k.x <= -umax, each law
// cancelling the last move that the explicit law adds back; box [-bound, bound]^3.
inline void set_saturated_law(Inputs &in, const std::vector<double> &k, double umax, double bound)
{
    const double k1 = k[0], k2 = k[1];
    in["openloop"] = tessel::make_bool(false);
    in["isexplicit"] = tessel::make_bool(true);
    in["np"] = tessel::make_scalar(3);
    in["nr"] = tessel::make_scalar(3);
    // th = [x1; x2; last move]; each law returns the new move less the last one.
    in["F"] = rows_of({{-k1, -k2, -1}, {0, 0, -1}, {0, 0, -1}});
    in["G"] = tessel::make_column({0, -umax, umax});
    in["H"] = rows_of({{k1, k2, 0}, {-k1, -k2, 0}, {-k1, -k2, 0}, {k1, k2, 0}});
    in["K"] = tessel::make_column({umax, umax, -umax, -umax});
    in["i1"] = tessel::make_column({1, 3, 4});
    in["i2"] = tessel::make_column({2, 3, 4});
    in["xunfindex"] = tessel::make_column({1, 2});
    in["refunfindex"] = tessel::make_column({0});
    in["uunfindex"] = tessel::make_column({1});
    in["mdunfindex"] = tessel::make_column({0});
    in["thmin"] = tessel::make_column({-bound, -bound, -bound});
    in["thmax"] = tessel::make_column({bound, bound, bound});
}

// Calls closedsim through the host with all six outputs (fails the test on an error
// or a leak; tests only, sim_cases.cpp).
std::vector<Value> run(const Inputs &in, int n_out = 6);
// Fails every allocation of a closedsim call in turn (th::expect_clean_unwinding), with
// the progress bar drawn out of sight.
void expect_clean_unwinding(const Inputs &in);

} // namespace sim
