// Every deliverable against hostile inputs: each input in turn replaced by a value of
// the wrong class or shape, an empty array, NaN or Inf data. A call must either return
// or raise an error that names what is wrong; it never crashes, hangs or leaks (the
// sanitizer tree runs this too).
#include <cmath>
#include <set>

#include "../host/src/graphics.hpp"
#include "harness.hpp"
#include "sim_cases.hpp"

using tessel::Value;

namespace {

using th::kInf;
using th::kNaN;


struct Entry {
    const char *name;
    int n_out;
    std::vector<Value> (*args)();
};

// closedsim with valid data for every mode; the flags pick the mode.
std::vector<Value> closedsim_args(bool openloop, bool isexplicit)
{
    sim::Inputs in = sim::integrator(4);
    sim::set_saturated_law(in, {0.6, 1.2}, 0.5, 100);
    sim::set_mpc(in, 3, 1.0, 0.1, 0.5);
    in["openloop"] = tessel::make_bool(openloop);
    in["isexplicit"] = tessel::make_bool(isexplicit);
    return in.args;
}

std::vector<Value> box2() { return {th::mat_rows({{1, 0}, {0, 1}, {-1, 0}, {0, -1}}), th::col({1, 1, 1, 1})}; }

const Entry kEntries[] = {
    {"posfit", 3, [] { return std::vector<Value>{th::mat_rows({{1, 2}, {3, 4}, {5, 6}}), th::col({1, -1, 2}), th::num(50), th::num(1e-9)}; }},
    {"mixfit", 3, [] { return std::vector<Value>{th::mat_rows({{1, 0}, {0, 1}, {1, 1}}), th::col({1, 2, 0}), th::col({1, -1, 2}), th::num(50), th::num(1e-9)}; }},
    {"regionvoid", 1, [] { auto p = box2(); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); return p; }},
    {"regionseed", 1, [] { auto p = box2(); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); return p; }},
    {"regionsolid", 2, [] { auto p = box2(); p.push_back(th::num(0.5)); p.push_back(th::col({0, 0})); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); p.push_back(th::num(20)); return p; }},
    {"regionprune", 3, [] { auto p = box2(); p.push_back(th::num(1e-4)); p.push_back(th::num(1e-9)); p.push_back(th::num(50)); p.push_back(th::num(2)); return p; }},
    {"regionshadow", 3, [] { return std::vector<Value>{th::mat_rows({{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}), th::col({1, 1, 1, 1, 1, 1}), th::col({3})}; }},
    {"regiondraw", 1, [] { auto p = box2(); p.push_back(th::mat(1, 3, {1, 0, 0})); p.push_back(th::num(0.5)); return p; }},
    {"closedsim", 6, [] { return closedsim_args(false, false); }},
    {"closedsim", 6, [] { return closedsim_args(false, true); }},
    {"closedsim", 6, [] { return closedsim_args(true, false); }},
};

// Replacements tried for every input.
std::vector<Value> hostile_values(const Value &good)
{
    std::vector<Value> v = {
        tessel::make_char("x"), tessel::make_bool(true), th::mat(0, 0, {}), th::num(kNaN), th::num(kInf),
        th::num(-kInf), th::num(0), th::num(-1), th::mat(2, 3, {1, 2, 3, 4, 5, 6}), th::col({1, kNaN, 3}),
        th::col({kInf, 1, -kInf, 2, 0}), tessel::make_struct({{"a", th::num(1)}}),
    };
    // The right shape with poisoned entries.
    Value nan_copy = tessel::make_double(good.rows(), good.cols(), std::vector<double>(static_cast<size_t>(good.numel()), kNaN));
    v.push_back(nan_copy);
    Value inf_copy = tessel::make_double(good.rows(), good.cols(), std::vector<double>(static_cast<size_t>(good.numel()), kInf));
    v.push_back(inf_copy);
    // One more row or column than the others expect.
    v.push_back(tessel::make_double(good.rows() + 1, good.cols(), std::vector<double>(static_cast<size_t>((good.rows() + 1) * good.cols()), 1.0)));
    return v;
}

TEST(HostileInputs, EveryEntryReturnsOrRaisesANamedError)
{
    tessel::register_graphics_functions(tessel::Host::instance());
    const std::set<std::string> allowed_prefixes = {"TQRT:runTime:", "RHC:computation:", "Tessel:graphics:"};
    for (const Entry &e : kEntries) {
        const std::vector<Value> good = e.args();
        for (size_t k = 0; k < good.size(); ++k) {
            for (const Value &bad : hostile_values(good[k])) {
                std::vector<Value> args = e.args();
                args[k] = bad;
                try {
                    tessel::Host::instance().call_plugin(e.name, e.n_out, args);
                } catch (const tessel::Error &err) {
                    bool known = false;
                    for (const auto &p : allowed_prefixes) known = known || err.id().rfind(p, 0) == 0;
                    EXPECT_TRUE(known) << e.name << " input " << k + 1 << ": " << err.id();
                    EXPECT_TRUE(tessel::catalogue_has(err.id())) << err.id() << " has no catalogue text";
                }
                const tessel::CallStats &st = tessel::Host::instance().last_stats();
                EXPECT_EQ(st.blocks_left, 0) << e.name << " input " << k + 1;
                EXPECT_EQ(st.refs_left, 0) << e.name << " input " << k + 1;
            }
        }
    }
}

} // namespace
