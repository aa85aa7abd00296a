// Test problems for closedsim: the call through the host.
#include "sim_cases.hpp"

#include <sstream>

#include "harness.hpp"

namespace sim {

std::vector<Value> run(const Inputs &in, int n_out) { return th::call("closedsim", n_out, in.args); }

void expect_clean_unwinding(const Inputs &in)
{
    std::ostringstream out, err; // where "waitbar" draws
    tessel::Host::instance().set_streams(&out, &err);
    th::expect_clean_unwinding("closedsim", 6, in.args);
    tessel::Host::instance().set_streams(nullptr, nullptr);
}

} // namespace sim
