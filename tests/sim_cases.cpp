// Test problems for closedsim: the call through the host.
#include "sim_cases.hpp"

#include "harness.hpp"

namespace sim {

std::vector<Value> run(const Inputs &in, int n_out) { return th::call("closedsim", n_out, in.args); }

} // namespace sim
