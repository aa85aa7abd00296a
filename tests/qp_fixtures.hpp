// Quadratic programs for the controller's tests and benchmarks: strictly convex QPs
// min 0.5 z'Hz + f'z s.t. Ac z >= b with a known feasible point (or infeasible by
// construction), condensed predictive-control problems along a closed-loop
// trajectory, and runners of qpkwik and of rhc_solveQP inside a host call.
#pragma once

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "qpkwik.h"
#include "rhc_solveQP.h"
#include "tessel/host.hpp"

namespace qpfx {

// Column-major n-by-n and m-by-n data.
struct Qp {
    int n = 0, m = 0;
    std::vector<double> H, Hinv, Linv, f, Ac, b;
};

// Hinv and Linv of a symmetric positive definite H: Linv = inv(L) for the Cholesky
// factor H = L L', so that Linv' Linv = inv(H).
inline void set_hessian(Qp &q, const std::vector<double> &H)
{
    const int n = q.n;
    q.H = H;
    std::vector<double> L = H;
    if (n > 0) {
        LAPACKE_dpotrf(LAPACK_COL_MAJOR, 'L', n, L.data(), n);
        LAPACKE_dtrtri(LAPACK_COL_MAJOR, 'L', 'N', n, L.data(), n);
    }
    q.Linv.assign(static_cast<size_t>(n * n), 0.0);
    for (int j = 0; j < n; ++j)
        for (int i = j; i < n; ++i) q.Linv[i + j * n] = L[i + j * n];
    q.Hinv.assign(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0;
            for (int k = 0; k < n; ++k) s += q.Linv[k + i * n] * q.Linv[k + j * n];
            q.Hinv[i + j * n] = s;
        }
}

// A random strictly convex QP of n variables and m rows. Feasible ones have b = Ac z0 -
// slack (a third of the slacks zero), so z0 is feasible. Infeasible ones (m >= 3) end
// with a row that contradicts a combination of k earlier rows: -sum c_i a_i with the
// right side -sum c_i b_i + delta; the contradiction only shows once those rows are
// active, where the entering normal depends on them.
inline Qp random_qp(std::mt19937 &g, int n, int m, bool infeasible)
{
    std::normal_distribution<double> nd;
    std::uniform_real_distribution<double> ud(0.0, 1.0);
    Qp q;
    q.n = n;
    q.m = m;
    std::vector<double> M(static_cast<size_t>(n * n)), H(static_cast<size_t>(n * n));
    for (double &v : M) v = nd(g);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = i == j ? 0.1 * n : 0.0;
            for (int k = 0; k < n; ++k) s += M[k + i * n] * M[k + j * n];
            H[i + j * n] = s;
        }
    set_hessian(q, H);
    q.f.resize(static_cast<size_t>(n));
    for (double &v : q.f) v = 3.0 * nd(g);
    q.Ac.assign(static_cast<size_t>(m * n), 0.0);
    q.b.assign(static_cast<size_t>(m), 0.0);
    std::vector<double> z0(static_cast<size_t>(n));
    for (double &v : z0) v = nd(g);
    for (int i = 0; i < m; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) {
            q.Ac[i + j * m] = nd(g);
            s += q.Ac[i + j * m] * z0[j];
        }
        q.b[i] = ud(g) < 0.33 ? s : s - ud(g);
    }
    if (infeasible && m >= 3) {
        const int k = std::min(m - 1, std::max(1, std::min(n - 1, 1 + static_cast<int>(ud(g) * n))));
        const int e = m - 1;
        double rhs = 0;
        for (int j = 0; j < n; ++j) q.Ac[e + j * m] = 0.0;
        for (int t = 0; t < k; ++t) {
            const int i = static_cast<int>(ud(g) * e);
            const double c = 0.5 + ud(g);
            for (int j = 0; j < n; ++j) q.Ac[e + j * m] -= c * q.Ac[i + j * m];
            rhs -= c * q.b[i];
        }
        q.b[e] = rhs + 0.5 + ud(g);
    }
    return q;
}

// Records borrowing a problem's arrays (the problem must outlive them), as the entry
// layer wraps host inputs.
struct QpRecords {
    int32_t sn[2], sa[2], sf[1], sb[1];
    tqxArray_real_T Linv, Hinv, f, Ac, b;
    explicit QpRecords(Qp &q)
        : sn{q.n, q.n}, sa{q.m, q.n}, sf{q.n}, sb{q.m},
          Linv{q.Linv.data(), sn, q.n * q.n, 2, false}, Hinv{q.Hinv.data(), sn, q.n * q.n, 2, false},
          f{q.f.data(), sf, q.n, 1, false}, Ac{q.Ac.data(), sa, q.m * q.n, 2, false}, b{q.b.data(), sb, q.m, 1, false}
    {
    }
    QpRecords(const QpRecords &) = delete;
};

struct Solve {
    std::vector<double> x, lambda;
    std::vector<int16_t> flags;
    double status = 0;
    tessel::CallStats stats;
};

// qpkwik on the problem `in` wraps inside a host call, flags as the warm start, with
// m16 and n16 as its counts. With run false only the caller's records are made (the
// allocator blocks they cost, for a benchmark to subtract).
inline Solve run_qpkwik(QpRecords &in, const std::vector<int16_t> &flags, int16_t maxiter, int16_t m16,
                        int16_t n16, bool run = true)
{
    Solve s;
    s.stats = tessel::Host::instance().run_in_call(&root_tls, [&] {
        tqxArray_int16_T *fl = nullptr;
        tqxArray_real_T *x = nullptr, *lambda = nullptr;
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);
        TQX_INIT(&fl, 1);
        TQX_INIT(&x, 1);
        TQX_INIT(&lambda, 1);
        tqx_resize(fl, static_cast<int32_t>(flags.size()), 1);
        std::copy(flags.begin(), flags.end(), fl->data);
        if (run) {
            qpkwik(&in.Linv, &in.Hinv, &in.f, &in.Ac, &in.b, fl, maxiter, m16, n16, 1e-6, x, lambda, &s.status);
        }
        s.x.assign(x->data, x->data + x->size[0]);
        s.lambda.assign(lambda->data, lambda->data + lambda->size[0]);
        s.flags.assign(fl->data, fl->data + fl->size[0]);
        TQX_FREE(&lambda);
        TQX_FREE(&x);
        TQX_FREE(&fl);
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    });
    return s;
}

// The same for a problem given by value; m16 and n16 default to its counts.
inline Solve run_qpkwik(Qp q, const std::vector<int16_t> &flags, int16_t maxiter = 100, int m16 = -1,
                        int n16 = -1)
{
    QpRecords in(q);
    return run_qpkwik(in, flags, maxiter, static_cast<int16_t>(m16 < 0 ? q.m : m16),
                      static_cast<int16_t>(n16 < 0 ? q.n : n16));
}

// What rhc_solveQP reads, as records borrowed from their owners (who outlive the call).
struct SolveQpIn {
    tqxArray_real_T *xQP, *Kx, *Kr, *r, *Ku1, *u, *Kv, *vv, *Kut, *ut, *Linv, *Hinv, *Ac, *b;
    double m, degrees, maxiter;
    bool isQP;
};

struct SolveQpOut {
    std::vector<double> zopt, f;
    std::vector<bool> flags;
    double status = -99;
    tessel::CallStats stats;
};

// rhc_solveQP on `in` inside a host call, flags as the warm start; the flags, zopt and f
// are records of the call. With run false only those records are made (the allocator
// blocks they cost, for a benchmark to subtract).
inline SolveQpOut run_solveQP(const SolveQpIn &in, const std::vector<bool> &flags, bool run = true)
{
    SolveQpOut s;
    s.stats = tessel::Host::instance().run_in_call(&root_tls, [&] {
        tqxArray_boolean_T *fl = nullptr;
        tqxArray_real_T *zopt = nullptr, *f = nullptr;
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);
        TQX_INIT(&fl, 1);
        TQX_INIT(&zopt, 1);
        TQX_INIT(&f, 1);
        tqx_resize(fl, static_cast<int32_t>(flags.size()), 1);
        for (size_t i = 0; i < flags.size(); ++i) fl->data[i] = flags[i];
        if (run) {
            rhc_solveQP(in.xQP, in.m, in.degrees, in.isQP, in.Kx, in.Kr, in.r, in.Ku1, in.u, in.Kv, in.vv, in.Kut,
                        in.ut, in.Linv, in.Hinv, in.Ac, in.b, fl, in.maxiter, zopt, f, &s.status);
        }
        s.zopt.assign(zopt->data, zopt->data + zopt->size[0]);
        s.f.assign(f->data, f->data + f->size[0]);
        s.flags.assign(fl->data, fl->data + fl->size[0]);
        TQX_FREE(&f);
        TQX_FREE(&zopt);
        TQX_FREE(&fl);
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    });
    return s;
}

// A condensed predictive-control problem: plant x+ = A x + B u, y = C x, horizon N,
// cost sum over k = 1..N of y_k' y_k + rho u_{k-1}' u_{k-1}, moves and outputs bounded
// by |u| <= umax, |y| <= ymax. The QP variables are the N moves; f depends on the
// state. Rows: u >= -umax, -u >= -umax, then y >= -ymax, -y >= -ymax per step.
struct Mpc {
    int nx = 0, nu = 0, ny = 0, N = 0;
    std::vector<double> A, B, C; // column-major
    double umax = 1, ymax = 1, rho = 0.1;
    std::vector<double> Sx, Su; // stacked outputs: Y = Sx x + Su U, (N ny)-by-nx and (N ny)-by-(N nu)
    Qp qp;                      // H, Hinv, Linv, Ac fixed; f and b set by at()
};

inline Mpc make_mpc(int nx, int nu, int ny, int N, std::vector<double> A, std::vector<double> B,
                    std::vector<double> C, double umax, double ymax, double rho)
{
    Mpc p;
    p.nx = nx;
    p.nu = nu;
    p.ny = ny;
    p.N = N;
    p.A = std::move(A);
    p.B = std::move(B);
    p.C = std::move(C);
    p.umax = umax;
    p.ymax = ymax;
    p.rho = rho;
    const int R = N * ny, nz = N * nu;
    p.Sx.assign(static_cast<size_t>(R * nx), 0.0);
    p.Su.assign(static_cast<size_t>(R * nz), 0.0);
    // Powers: P = A^k; CAkB blocks for the moves.
    std::vector<double> P(static_cast<size_t>(nx * nx), 0.0);
    for (int i = 0; i < nx; ++i) P[i + i * nx] = 1.0;
    std::vector<std::vector<double>> CAB; // C A^j B for j = 0..N-1, ny-by-nu
    for (int k = 1; k <= N; ++k) {
        // CAB[k-1] = C P B with P = A^(k-1)
        std::vector<double> PB(static_cast<size_t>(nx * nu), 0.0), cab(static_cast<size_t>(ny * nu), 0.0);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nu; ++j)
                for (int l = 0; l < nx; ++l) PB[i + j * nx] += P[i + l * nx] * p.B[l + j * nx];
        for (int i = 0; i < ny; ++i)
            for (int j = 0; j < nu; ++j)
                for (int l = 0; l < nx; ++l) cab[i + j * ny] += p.C[i + l * ny] * PB[l + j * nx];
        CAB.push_back(cab);
        std::vector<double> Pn(static_cast<size_t>(nx * nx), 0.0);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < nx; ++j)
                for (int l = 0; l < nx; ++l) Pn[i + j * nx] += p.A[i + l * nx] * P[l + j * nx];
        P = Pn;
        // Sx block k: C A^k
        for (int i = 0; i < ny; ++i)
            for (int j = 0; j < nx; ++j) {
                double s = 0;
                for (int l = 0; l < nx; ++l) s += p.C[i + l * ny] * P[l + j * nx];
                p.Sx[(k - 1) * ny + i + j * R] = s;
            }
    }
    for (int k = 1; k <= N; ++k)
        for (int j = 0; j < k; ++j) // move j affects y_k through C A^(k-1-j) B
            for (int r = 0; r < ny; ++r)
                for (int c = 0; c < nu; ++c)
                    p.Su[(k - 1) * ny + r + (j * nu + c) * R] = CAB[static_cast<size_t>(k - 1 - j)][r + c * ny];
    Qp &q = p.qp;
    q.n = nz;
    q.m = 2 * nz + 2 * R;
    std::vector<double> H(static_cast<size_t>(nz * nz), 0.0);
    for (int i = 0; i < nz; ++i)
        for (int j = 0; j < nz; ++j) {
            double s = i == j ? 2.0 * rho : 0.0;
            for (int l = 0; l < R; ++l) s += 2.0 * p.Su[l + i * R] * p.Su[l + j * R];
            H[i + j * nz] = s;
        }
    set_hessian(q, H);
    q.Ac.assign(static_cast<size_t>(q.m * nz), 0.0);
    for (int i = 0; i < nz; ++i) {
        q.Ac[i + i * q.m] = 1.0;
        q.Ac[nz + i + i * q.m] = -1.0;
    }
    for (int l = 0; l < R; ++l)
        for (int j = 0; j < nz; ++j) {
            q.Ac[2 * nz + l + j * q.m] = p.Su[l + j * R];
            q.Ac[2 * nz + R + l + j * q.m] = -p.Su[l + j * R];
        }
    q.f.assign(static_cast<size_t>(nz), 0.0);
    q.b.assign(static_cast<size_t>(q.m), 0.0);
    return p;
}

// f and b of the problem at state x.
inline void mpc_at(Mpc &p, const std::vector<double> &x)
{
    const int R = p.N * p.ny, nz = p.N * p.nu;
    std::vector<double> y0(static_cast<size_t>(R), 0.0);
    for (int l = 0; l < R; ++l)
        for (int j = 0; j < p.nx; ++j) y0[l] += p.Sx[l + j * R] * x[j];
    Qp &q = p.qp;
    for (int i = 0; i < nz; ++i) {
        double s = 0;
        for (int l = 0; l < R; ++l) s += 2.0 * p.Su[l + i * R] * y0[l];
        q.f[i] = s;
        q.b[i] = -p.umax;
        q.b[nz + i] = -p.umax;
    }
    for (int l = 0; l < R; ++l) {
        q.b[2 * nz + l] = -p.ymax - y0[l];
        q.b[2 * nz + R + l] = -p.ymax + y0[l];
    }
}

// The next state after applying the first move of z.
inline std::vector<double> mpc_step(const Mpc &p, const std::vector<double> &x, const std::vector<double> &z)
{
    std::vector<double> xn(static_cast<size_t>(p.nx), 0.0);
    for (int i = 0; i < p.nx; ++i) {
        for (int j = 0; j < p.nx; ++j) xn[i] += p.A[i + j * p.nx] * x[j];
        for (int j = 0; j < p.nu; ++j) xn[i] += p.B[i + j * p.nx] * z[j];
    }
    return xn;
}

// The double integrator with sampling time 0.1, output its position.
inline Mpc double_integrator(int N)
{
    return make_mpc(2, 1, 1, N, {1, 0, 0.1, 1}, {0.005, 0.1}, {1, 0}, 1.0, 1.0, 0.01);
}

// A seeded stable random system of 4 states, 2 inputs and 2 outputs.
inline Mpc random_system(int N, unsigned seed)
{
    std::mt19937 g(seed);
    std::normal_distribution<double> nd;
    std::vector<double> A(16), B(8), C(8);
    // A = 0.98 Q for a random orthogonal Q: stable, slowly decaying oscillations.
    for (double &v : A) v = nd(g);
    std::vector<double> tau(4);
    LAPACKE_dgeqrf(LAPACK_COL_MAJOR, 4, 4, A.data(), 4, tau.data());
    LAPACKE_dorgqr(LAPACK_COL_MAJOR, 4, 4, 4, A.data(), 4, tau.data());
    for (double &v : A) v *= 0.98;
    for (double &v : B) v = nd(g);
    for (double &v : C) v = nd(g);
    return make_mpc(4, 2, 2, N, A, B, C, 0.2, 3.0, 0.1);
}

} // namespace qpfx
