// closedsim through the host: its entry and checks, the step count and progress
// report, open loop and the explicit law.
#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"
#include "sim_cases.hpp"

namespace {

using sim::Inputs;
using tessel::Value;
using Vec = std::vector<double>;

// Row t (0-based) of an output matrix.
Vec row(const Value &m, int64_t t)
{
    // A matrix lies column by column, so row t is gathered with a stride of rows(): in a 3 by 2
    // matrix, row 1 is d[1] then d[4]. The index is not checked, so t must be below rows().
    Vec r;
    const double *d = m.doubles();
    for (int64_t j = 0; j < m.cols(); ++j) r.push_back(d[t + j * m.rows()]);
    return r;
}

// The percentages "waitbar" drew during fn, one per report.
std::vector<std::string> progress_reports(const std::function<void()> &fn)
{
    // The bar goes to the host's error stream, so both streams are pointed at local buffers while
    // fn runs. They are detached again before the function returns, because the host would
    // otherwise hold pointers to buffers that no longer exist.
    tessel::Host &h = tessel::Host::instance();
    std::ostringstream out, err;
    h.set_streams(&out, &err);
    fn();
    h.set_streams(nullptr, nullptr);
    std::vector<std::string> got;
    const std::string s = err.str();
    // A report is found by the "] " that ends the drawn bar, and its text runs from there to the
    // next percent sign: "] 40%" yields "40". The search resumes one character on, so bars drawn
    // over one another on one line are still told apart.
    for (size_t at = s.find("] "); at != std::string::npos; at = s.find("] ", at + 1)) {
        got.push_back(s.substr(at + 2, s.find('%', at) - at - 2));
    }
    return got;
}

TEST(SimEntry, ArgumentCountsAndRequestedOutputs)
{
    Inputs in = sim::integrator(3);
    // One argument short and one too many: the two nearest wrong counts. Both must give the same
    // error, whose text states the expected count, 78, and the function's name.
    std::vector<Value> fewer(in.args.begin(), in.args.end() - 1), more = in.args;
    more.push_back(th::num(0));
    for (const auto &args : {fewer, more}) {
        tessel::Error e = th::call_error("closedsim", 6, args);
        EXPECT_EQ(e.id(), "TQRT:runTime:WrongNumberOfInputs");
        EXPECT_NE(std::string(e.what()).find("78"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("closedsim"), std::string::npos) << e.what();
    }
    // Six outputs are the maximum, so asking for a seventh is refused although the arguments
    // themselves are valid.
    EXPECT_EQ(th::call_error("closedsim", 7, in.args).id(), "TQRT:runTime:TooManyOutputArguments");
    std::vector<Value> all = sim::run(in);
    ASSERT_EQ(all.size(), 6u);
    // Widths in output order: moves (one input), plant output (one), plant states (two),
    // controller states (two), status and region. Each has one row per step, here three for Tf =
    // 3.
    const int64_t cols[6] = {1, 1, 2, 2, 1, 1};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(all[k].rows(), 3) << k;
        EXPECT_EQ(all[k].cols(), cols[k]) << k;
    }
    // A call that requests no output still returns the first one, as a call statement in the host
    // language does, so 0 and 1 must give the same single value.
    for (int n_out : {0, 1}) {
        std::vector<Value> one = sim::run(in, n_out);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0].to_vector(), all[0].to_vector()); // mv_seq
    }
}

TEST(SimEntry, FlagsMustBeLogicalScalars)
{
    // Open loop with valid explicit-law data, so that every flag may take either value.
    Inputs base = sim::integrator(2);
    sim::set_saturated_law(base, {0.6, 1.2}, 0.5, 100);
    // With the loop open, flipping "isexplicit" or "isQP" cannot bring in data that was not set
    // up. When "openloop" itself turns false, the explicit law set just above is there to run.
    base["openloop"] = tessel::make_bool(true);
    for (const char *flag : {"isexplicit", "openloop", "isQP", "isPreviewREF", "isPreviewMD", "simBar"}) {
        SCOPED_TRACE(flag);
        // A fresh copy for each flag keeps the other five at their base values, so a failure
        // belongs to the flag named in the trace.
        Inputs in = base;
        for (bool b : {true, false}) {
            in[flag] = tessel::make_bool(b);
            std::ostringstream out, err; // simBar draws its bar here
            tessel::Host::instance().set_streams(&out, &err);
            EXPECT_EQ(sim::run(in).size(), 6u);
            tessel::Host::instance().set_streams(nullptr, nullptr);
        }
        // 0.0 and 1.0 are the doubles that would convert to a logical without loss. Refusing even
        // these shows that the check is on the class of the value, not on its number, and the
        // message must quote the flag's name.
        for (double d : {0.0, 1.0}) {
            in[flag] = th::num(d);
            tessel::Error e = th::call_error("closedsim", 6, in.args);
            EXPECT_EQ(e.id(), "TQRT:runTime:WrongClass");
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + flag + "\""), std::string::npos) << e.what();
        }
    }
}

// The number of rows is Tf with its fraction dropped: 2.5 gives 2 and 0.7 gives 0. Between -1 and
// 0 the result is an empty run, not an error; -1 itself is refused, as the table of faulty inputs
// further down shows.
TEST(SimLoop, StepCountAndProgressReports)
{
    struct Case {
        double Tf;
        int64_t rows;
        std::vector<std::string> reports;
    };
    // A percentage is the step over the unrounded Tf. For 2.5 the steps 1 and 2 give 1/2.5 = 40
    // and 2/2.5 = 80, so the bar ends short of 100; for 3 the one report is at step 2, 66.7
    // rounded to 67. Longer runs do not report at each step: 10 reports at steps 4 and 8.
    const Case cases[] = {
        {0, 0, {}}, {0.7, 0, {}}, {-0.5, 0, {}}, {1, 1, {"100"}}, {2, 2, {"50", "100"}},
        {2.5, 2, {"40", "80"}}, {3, 3, {"67"}}, {10, 10, {"40", "80"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Tf);
        Inputs in = sim::integrator(c.Tf);
        in["simBar"] = tessel::make_bool(true);
        std::vector<Value> out;
        // The outputs are taken out through the capture, so that one run serves both the check on
        // the reports and the check on the row counts.
        std::vector<std::string> reports = progress_reports([&] { out = sim::run(in); });
        EXPECT_EQ(reports, c.reports);
        ASSERT_EQ(out.size(), 6u);
        // Outputs of a run without steps must still exist, with zero rows; the count of six is
        // asserted first.
        for (const Value &o : out) EXPECT_EQ(o.rows(), c.rows);
        in["simBar"] = tessel::make_bool(false);
        EXPECT_TRUE(progress_reports([&] { sim::run(in); }).empty());
    }
}

TEST(SimLoop, OpenLoopFollowsTheModelsWithOffsets)
{
    // Moves from mv_signal (three columns for five steps: the last one repeats), move noise
    // of two columns, offsets everywhere; plant and controller start apart.
    Inputs in = sim::integrator(5);
    in["isexplicit"] = tessel::make_bool(true); // no effect in open loop
    in["mv_signal"] = th::mat(1, 3, {1.0, -0.5, 0.25});
    in["un_signal"] = th::mat(1, 2, {0.125, -0.0625});
    in["xp0"] = th::col({3, 1});
    in["xpoff"] = th::col({1, 0.5});
    in["dxpoff"] = th::col({0.01, -0.02});
    in["upoff"] = th::col({0.3});
    in["uoff"] = th::col({0.2});
    in["ypoff"] = th::col({-1});
    in["yoff"] = th::col({4});
    in["lastx"] = th::col({-1, 2});
    in["xoff"] = th::col({10, 20});
    in["lastu"] = th::col({7});
    in["L"] = th::mat(2, 1, {5, 5}); // e stays zero in open loop
    // The numbers of xoff are copied out before the run and compared after it. The controller
    // state is reported with xoff added, and this would catch a loop that did such arithmetic in
    // the caller's own array.
    const Value xoff_before = in["xoff"];
    const Vec xoff_copy = xoff_before.to_vector();
    std::vector<Value> out = sim::run(in);
    EXPECT_EQ(in["xoff"].to_vector(), xoff_copy);
    const Value &mv = out[0], &y = out[1], &xps = out[2], &xs = out[3];
    // The signals written out per step, with the last column repeated: three columns of moves and
    // two of noise cover five steps, each ending at its own length.
    const double mvsig[5] = {1.0, -0.5, 0.25, 0.25, 0.25}, noise[5] = {0.125, -0.0625, -0.0625, -0.0625, -0.0625};
    // The plant's state is kept as a deviation, so xp0 less xpoff gives the start (2, 0.5). The
    // controller's lastx is already a deviation and is taken as it stands, (-1, 2).
    double xp[2] = {3 - 1, 1 - 0.5}, x[2] = {-1, 2};
    for (int t = 0; t < 5; ++t) {
        SCOPED_TRACE(t);
        // In open loop the status is 1 and the region 0 at each step, even though "isexplicit" is
        // set.
        EXPECT_EQ(row(out[4], t), Vec{1.0});
        EXPECT_EQ(row(out[5], t), Vec{0.0});
        // The recorded move is signal plus noise, without uoff. Exact comparison works because
        // these values are sums of binary fractions, such as 1 + 0.125; the states need a
        // tolerance because 0.3, 0.01 and the like are not exact.
        EXPECT_EQ(row(mv, t), Vec{mvsig[t] + noise[t]});
        // Row t is compared before the expected states advance, so it must hold the state at the
        // start of step t, not the one the step leads to. The offsets come back in here: xpoff on
        // the plant, xoff on the controller, ypoff on the output.
        EXPECT_NEAR(row(xps, t)[0], xp[0] + 1, 1e-12);
        EXPECT_NEAR(row(xps, t)[1], xp[1] + 0.5, 1e-12);
        EXPECT_NEAR(row(xs, t)[0], x[0] + 10, 1e-12);
        EXPECT_NEAR(row(xs, t)[1], x[1] + 20, 1e-12);
        EXPECT_NEAR(row(y, t)[0], xp[0] - 1, 1e-12);
        // The plant gets the noisy move less upoff, the controller's model the clean move less
        // uoff. At t = 0 these are 1.125 - 0.3 = 0.825 and 1 - 0.2 = 0.8, so swapped offsets or
        // misplaced noise would show up.
        const double up = mvsig[t] + noise[t] - 0.3, ud = mvsig[t] - 0.2;
        // The next states are computed into new variables and stored together afterwards, since
        // the first state's update needs the old second state. The dxpoff terms, 0.01 and -0.02,
        // enter the plant alone.
        const double xp1 = xp[0] + xp[1] + 0.5 * up + 0.01, xp2 = xp[1] + up - 0.02;
        const double x1 = x[0] + x[1] + 0.5 * ud, x2 = x[1] + ud;
        xp[0] = xp1, xp[1] = xp2, x[0] = x1, x[1] = x2;
    }
}

TEST(SimLoop, SignalsAndDisturbancesInTheModels)
{
    // One measured disturbance (nv = 2) entering plant and controller through Bvp and Bv,
    // with vpoff - voff added on the plant side only; an unmeasured disturbance of two
    // columns through Bdp and Ddp. Signals shorter than the run repeat their last column.
    Inputs in = sim::integrator(4);
    // nv counts the constant 1 as well as the measured disturbances, so nv = 2 means one real
    // signal. That is why voff, vpoff and the rows of md_signal have size nv - 1 = 1 while Bvp and
    // Bv have two columns.
    in["nv"] = th::num(2);
    in["voff"] = th::col({0.5});
    in["vpoff"] = th::col({2});
    in["md_signal"] = th::mat(1, 2, {1, 3});
    in["Bvp"] = th::mat(2, 2, {1, 0, 0, 0});   // v enters xp1; the constant 1 does nothing
    in["Bv"] = th::mat(2, 2, {0, 1, 0.25, 0}); // v enters x2, the constant 0.25 enters x1
    in["Dvp"] = th::mat(1, 2, {0, 0});
    in["Dvm"] = th::mat(1, 2, {0, 0});
    in["ndp"] = th::num(1);
    in["ud_signal"] = th::mat(1, 2, {-2, 4});
    in["Bdp"] = th::mat(2, 1, {0, 1});
    in["Ddp"] = th::mat(1, 1, {10});
    in["xp0"] = th::col({0, 0});
    in["lastx"] = th::col({0, 0});
    std::vector<Value> out = sim::run(in);
    const double v[4] = {1, 3, 3, 3}, d[4] = {-2, 4, 4, 4};
    double xp[2] = {0, 0}, x[2] = {0, 0};
    for (int t = 0; t < 4; ++t) {
        SCOPED_TRACE(t);
        // Ddp carries the disturbance straight into the output of the same step: at t = 0 the
        // state is 0 and the output 10 * -2 = -20. Through Bdp it reaches the second state one
        // step later.
        EXPECT_NEAR(row(out[1], t)[0], xp[0] + 10 * d[t], 1e-12);
        EXPECT_NEAR(row(out[2], t)[0], xp[0], 1e-12);
        EXPECT_NEAR(row(out[2], t)[1], xp[1], 1e-12);
        EXPECT_NEAR(row(out[3], t)[0], x[0], 1e-12);
        EXPECT_NEAR(row(out[3], t)[1], x[1], 1e-12);
        // At t = 0 the plant sees 1 + (2 - 0.5) = 2.5, while the controller's model below takes v
        // = 1 unshifted. No move term appears in the expected states, so this test relies on the
        // moves staying zero.
        const double vp = v[t] + (2 - 0.5);
        const double xp1 = xp[0] + xp[1] + vp, xp2 = xp[1] + d[t];
        const double x1 = x[0] + x[1] + 0.25, x2 = x[1] + v[t];
        xp[0] = xp1, xp[1] = xp2, x[0] = x1, x[1] = x2;
    }
}

// The saturated law u = sat(-k.x) through the loop, against the law computed directly
// on the controller state that the loop recorded.
TEST(SimExplicit, SaturatedLawMatchesTheDirectLaw)
{
    const std::vector<double> k = {0.6, 1.2};
    const double umax = 0.5;
    Inputs in = sim::integrator(25);
    sim::set_saturated_law(in, k, umax, 100);
    in["xp0"] = th::col({4, -1});
    in["lastx"] = th::col({4, -1});
    // Equal offsets cancel: the loop adds uoff to the move and the plant takes upoff off again.
    // Plant and model then receive the same input, which the comparison of their states below
    // depends on.
    in["uoff"] = th::col({0.75});
    in["upoff"] = th::col({0.75});
    std::vector<Value> out = sim::run(in);
    std::vector<double> regions;
    // Indexed by region number, 1 to 3, with slot 0 left for "no region".
    bool saw[4] = {false, false, false, false};
    for (int t = 0; t < 25; ++t) {
        SCOPED_TRACE(t);
        const Vec x = row(out[3], t); // x + xoff, xoff = 0; M = 0 so the law sees x
        const double kx = k[0] * x[0] + k[1] * x[1];
        // The first step has x = (4, -1), so kx = 2.4 - 1.2 = 1.2, above 0.5: the move is -0.5 in
        // region 2 and 0.25 is recorded. That leads to x = (2.75, -1.5) and kx = -0.15, so the
        // second step is in region 1 with 0.75 + 0.15 = 0.9.
        const double want = kx > umax ? -umax : (kx < -umax ? umax : -kx);
        EXPECT_NEAR(row(out[0], t)[0], 0.75 + want, 1e-12);
        EXPECT_EQ(row(out[4], t), Vec{1.0});
        const double region = row(out[5], t)[0];
        EXPECT_EQ(region, std::fabs(kx) <= umax ? 1.0 : (kx > umax ? 2.0 : 3.0));
        saw[static_cast<int>(region)] = true;
        // Plant equals model: the states agree.
        EXPECT_NEAR(row(out[2], t)[0], x[0], 1e-12);
    }
    // Without this check the test could pass on a run that stayed in one region and so proved
    // little about the choice between them. Region 3 is not demanded, as the run need not reach
    // the upper bound.
    EXPECT_TRUE(saw[1] && saw[2]) << "the run should cross from a bound into the linear region";
}

TEST(SimExplicit, OutsideTheBoxOrNoRegionHoldsTheMove)
{
    const std::vector<double> k = {0.6, 1.2};
    Inputs in = sim::integrator(3);
    sim::set_saturated_law(in, k, 0.5, 1.0); // x1 = 4 lies outside the box
    in["xp0"] = th::col({4, 0});
    in["lastx"] = th::col({4, 0});
    // The held value is lastu, the move before the run. Being positive, it pushes x1 further above
    // the limit of 1.0, so the controller stays outside the box for all three steps.
    in["lastu"] = th::col({0.125});
    in["uoff"] = th::col({1});
    in["un_signal"] = th::mat(1, 1, {0.5});
    std::vector<Value> out = sim::run(in);
    for (int t = 0; t < 3; ++t) {
        // Each row must be 1 + 0.125 + 0.5 = 1.625. A constant value also shows that the noise is
        // added to the output and does not build up in the held move.
        EXPECT_EQ(row(out[0], t), Vec{((1 + 0.125) + 0.5)}); // uoff + u + noise, u held
        EXPECT_EQ(row(out[4], t), Vec{0.0});
        EXPECT_EQ(row(out[5], t), Vec{0.0});
    }
    // No region at all (nr = 0, empty law data): status -2, region 0, move held.
    Inputs none = sim::integrator(2);
    // The wide box of 100 now contains the state, so the hold can come only from the absence of
    // regions. The status tells the two cases apart: 0 outside the box, -2 when no region is
    // found.
    sim::set_saturated_law(none, k, 0.5, 100);
    none["lastu"] = th::col({0.125});
    none["nr"] = th::num(0);
    // With nr = 0 the law has nu*nr = 0 rows, but F keeps three columns because np is still 3. The
    // size checks apply to empty data too.
    none["F"] = th::mat(0, 3, {});
    none["G"] = th::col({});
    none["i1"] = th::col({});
    none["i2"] = th::col({});
    out = sim::run(none);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(row(out[0], t), Vec{0.125});
        EXPECT_EQ(row(out[4], t), Vec{-2.0});
        EXPECT_EQ(row(out[5], t), Vec{0.0});
    }
}

TEST(SimExplicit, LawSeesTheStepsReferenceAndDisturbance)
{
    // th = [r; v] of the step (one region without rows, z = r + 100 v): the move grows by
    // the current reference and measured disturbance, their last columns once they end.
    Inputs in = sim::integrator(4);
    sim::set_saturated_law(in, {0.6, 1.2}, 0.5, 1e6);
    in["nv"] = th::num(2);
    in["voff"] = th::col({0});
    in["vpoff"] = th::col({0});
    // Zero disturbance columns keep v out of both models, so it can reach the move only through
    // the parameter vector of the law.
    for (const char *c : {"Bv", "Bvp"}) in[c] = th::mat(2, 2, {0, 0, 0, 0});
    for (const char *c : {"Dvm", "Dvp"}) in[c] = th::mat(1, 2, {0, 0});
    in["ref_signal"] = th::mat(1, 3, {1, 2, 3});
    in["md_signal"] = th::mat(1, 2, {10, 20});
    in["np"] = th::num(2);
    in["nr"] = th::num(1);
    in["F"] = th::mat(1, 2, {1, 100});
    in["G"] = th::col({0});
    in["H"] = th::mat(0, 2, {});
    in["K"] = th::col({});
    // The region's rows of H run from i1 = 1 to i2 = 0, an empty range. With no inequality to
    // fail, any parameter inside the box belongs to region 1.
    in["i1"] = th::col({1});
    in["i2"] = th::col({0});
    // An index of 0 selects nothing from its group. Only the reference and the disturbance are
    // picked, which makes two parameters and matches np = 2; the states may therefore run far off
    // without affecting the law.
    in["xunfindex"] = th::col({0});
    in["refunfindex"] = th::col({1});
    in["uunfindex"] = th::col({0});
    in["mdunfindex"] = th::col({1});
    in["thmin"] = th::col({-1e6, -1e6});
    in["thmax"] = th::col({1e6, 1e6});
    std::vector<Value> out = sim::run(in);
    // The law gives the change of the move, so successive rows are subtracted. With r = 1, 2, 3, 3
    // and v = 10, 20, 20, 20 the changes are 1 + 1000, 2 + 2000, 3 + 2000 and again 2003, and the
    // recorded moves run 1001, 3003, 5006, 7009.
    const double want[4] = {1001, 2002, 2003, 2003};
    double last = 0;
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(row(out[0], t)[0] - last, want[t]) << t;
        EXPECT_EQ(row(out[5], t), Vec{1.0}) << t;
        last = row(out[0], t)[0];
    }
}

TEST(SimEntry, UnwindsAtEveryAllocationFailure)
{
    Inputs in = sim::integrator(3);
    sim::set_saturated_law(in, {0.6, 1.2}, 0.5, 100);
    // The bar is switched on so that the failures are also tried on a run that draws progress
    // reports.
    in["simBar"] = tessel::make_bool(true);
    sim::expect_clean_unwinding(in);
}

} // namespace

namespace {

using th::kInf;
using th::kNaN;

enum Mode { QP, EXPLICIT, OPEN };

// Valid data for every mode; the flags pick the mode.
Inputs any_mode(Mode m)
{
    Inputs in = sim::integrator(3);
    sim::set_saturated_law(in, {0.6, 1.2}, 0.5, 100);
    sim::set_mpc(in, 3, 1.0, 0.1, 0.5);
    // The flags are set after the helpers, so they override whatever mode a helper chose. QP is
    // the case where both are false.
    in["openloop"] = tessel::make_bool(m == OPEN);
    in["isexplicit"] = tessel::make_bool(m == EXPLICIT);
    return in;
}

TEST(SimEntry, ChecksNameTheInputsAtFault)
{
    struct Case {
        Mode mode;
        // Some faults need several inputs changed at once. With degrees = 0, Hinv must shrink to 0
        // by 0 and isQP be off, or another check would fail before the one on degrees against nu.
        std::vector<std::pair<const char *, Value>> set;
        const char *id;
        std::vector<const char *> names;
    };
    const std::string big(32768, 'x');
    // Several entries sit just past a limit. Tf = 1073741825 (2^30 + 1) still fits 32 bits but is
    // too long a run, while 2^31 is no valid Tf. Ac with 32768 rows exceeds a 16-bit count. H has
    // four rows, so a region ending at row 5 or starting at row 0 is refused. A maxiter of 32767.5
    // rounds to 32768 and 0.4 to 0, both outside the range.
    const Case cases[] = {
        // Counts and the number of steps.
        {OPEN, {{"nxp", th::num(1.5)}}, "ClosedSimBadCount", {"nxp"}},
        {OPEN, {{"nv", th::num(0)}}, "ClosedSimBadCount", {"nv"}},
        {OPEN, {{"nu", th::num(-1)}}, "ClosedSimBadCount", {"nu"}},
        {OPEN, {{"p", th::num(kNaN)}}, "ClosedSimBadCount", {"p"}},
        {OPEN, {{"degrees", th::num(kInf)}}, "ClosedSimBadCount", {"degrees"}},
        {OPEN, {{"ny", th::num(3e9)}}, "ClosedSimBadCount", {"ny"}},
        {OPEN, {{"Tf", th::num(kNaN)}}, "ClosedSimBadTf", {"Tf"}},
        {OPEN, {{"Tf", th::num(-kInf)}}, "ClosedSimBadTf", {"Tf"}},
        {OPEN, {{"Tf", th::num(-1)}}, "ClosedSimBadTf", {"Tf"}},
        {OPEN, {{"Tf", th::num(2147483648.0)}}, "ClosedSimBadTf", {"Tf"}},
        {OPEN, {{"Tf", th::num(1073741825.0)}}, "ClosedSimTooLong", {"Tf"}},
        {OPEN, {{"p", th::num(2e9)}}, "ClosedSimHorizon", {"p"}},
        // Size relations of the models, offsets and signals.
        {OPEN, {{"xp0", th::col({1, 2, 3})}}, "ClosedSimSize", {"xp0", "nxp"}},
        {OPEN, {{"Bup", th::mat(2, 2, {0, 0, 0, 0})}}, "ClosedSimSize", {"Bup", "nu"}},
        {OPEN, {{"Cm", th::mat(2, 2, {0, 0, 0, 0})}}, "ClosedSimSize", {"Cm", "nym"}},
        {OPEN, {{"Ddp", th::mat(1, 1, {0})}}, "ClosedSimSize", {"Ddp", "ndp"}},
        {OPEN, {{"voff", th::col({0})}}, "ClosedSimSize", {"voff", "nv - 1"}},
        {OPEN, {{"L", th::mat(1, 2, {0, 0})}}, "ClosedSimSize", {"L", "nx"}},
        {OPEN, {{"myindex", th::col({2})}}, "ClosedSimBadIndex", {"myindex", "ny"}},
        {OPEN, {{"myindex", th::col({kNaN})}}, "ClosedSimBadIndex", {"myindex"}},
        {OPEN, {{"myindex", th::col({0.5})}}, "ClosedSimBadIndex", {"myindex"}},
        {OPEN, {{"nxQP", th::num(3)}}, "ClosedSimOrder", {"nxQP", "nx"}},
        {OPEN, {{"ref_signal", th::mat(1, 0, {})}}, "ClosedSimEmptySignal", {"ref_signal"}},
        {OPEN, {{"md_signal", th::mat(1, 1, {0})}}, "ClosedSimSize", {"md_signal", "nv - 1"}},
        {OPEN, {{"un_signal", th::mat(2, 1, {0, 0})}}, "ClosedSimSize", {"un_signal", "nu"}},
        // Quadratic-program mode.
        {QP, {{"p", th::num(0)}}, "ClosedSimBadCount", {"p"}},
        {QP, {{"Kx", th::mat(3, 4, std::vector<double>(12, 0.0))}}, "ClosedSimSize", {"Kx", "nxQP"}},
        {QP, {{"Kr", th::mat(3, 2, std::vector<double>(6, 0.0))}}, "ClosedSimTooFewColumns", {"Kr"}},
        {QP, {{"Kv", th::mat(3, 4, std::vector<double>(12, 0.0))}}, "ClosedSimSize", {"Kv", "(p+1)*nv"}},
        {QP, {{"Kut", th::mat(2, 4, std::vector<double>(8, 0.0))}}, "ClosedSimSize", {"Kut"}},
        {QP, {{"Hinv", th::mat(3, 3, std::vector<double>(9, 0.0))}}, "ClosedSimSize", {"Hinv", "degrees"}},
        {QP, {{"degrees", th::num(0)}, {"Hinv", th::mat(0, 0, {})}, {"isQP", tessel::make_bool(false)}},
         "ClosedSimOrder", {"degrees", "nu"}},
        {QP, {{"Linv", th::mat(4, 3, std::vector<double>(12, 0.0))}}, "ClosedSimSize", {"Linv", "degrees"}},
        {QP, {{"Ac", th::mat(6, 3, std::vector<double>(18, 0.0))}}, "ClosedSimSize", {"Ac", "degrees"}},
        {QP, {{"Ac", th::mat(32768, 4, std::vector<double>(131072, 0.0))}}, "ClosedSimCount16", {"Ac"}},
        {QP, {{"degrees", th::num(40000)}}, "ClosedSimCount16", {"degrees"}},
        {QP, {{"Mlim", th::col({1, 1})}}, "ClosedSimSize", {"Mlim", "rows of Ac"}},
        {QP, {{"Mu1", th::mat(6, 2, std::vector<double>(12, 0.0))}}, "ClosedSimSize", {"Mu1", "nu"}},
        {QP, {{"Mv", th::mat(6, 3, std::vector<double>(18, 0.0))}}, "ClosedSimSize", {"Mv", "(p+1)*nv"}},
        // Fixed data that is not finite, in the mode that reads it.
        {OPEN, {{"Ap", th::mat(2, 2, {1, 0, kNaN, 1})}}, "ClosedSimNotFinite", {"Ap"}},
        {OPEN, {{"L", th::mat(2, 1, {0, kInf})}}, "ClosedSimNotFinite", {"L"}},
        {OPEN, {{"Bv", th::mat(2, 1, {-kInf, 0})}}, "ClosedSimNotFinite", {"Bv"}},
        {QP, {{"Cm", th::mat(1, 2, {kNaN, 0})}}, "ClosedSimNotFinite", {"Cm"}},
        {QP, {{"Kx", th::mat(2, 4, {0, 0, kNaN, 0, 0, 0, 0, 0})}}, "ClosedSimNotFinite", {"Kx"}},
        {QP, {{"utarget", th::col({kNaN})}}, "ClosedSimNotFinite", {"utarget"}},
        {QP, {{"Mlim", th::col({kNaN, 1, 1, 1, 1, 1})}}, "ClosedSimNaNLimit", {"Mlim"}},
        {QP, {{"Mx", th::mat(6, 2, {0, 0, 0, 0, 0, kInf, 0, 0, 0, 0, 0, 0})}}, "ClosedSimNotFinite", {"Mx"}},
        {EXPLICIT, {{"H", th::mat(4, 3, {kNaN, -0.6, -0.6, 0.6, 1.2, -1.2, -1.2, 1.2, 0, 0, 0, 0})}},
         "ClosedSimNotFinite", {"H"}},
        {EXPLICIT, {{"G", th::col({0, kInf, 0.5})}}, "ClosedSimNotFinite", {"G"}},
        {EXPLICIT, {{"thmin", th::col({-100, kInf, -100})}}, "ClosedSimBadBound", {"thmin"}},
        {EXPLICIT, {{"thmax", th::col({100, 100, -kInf})}}, "ClosedSimBadBound", {"thmax"}},
        {EXPLICIT, {{"thmax", th::col({kNaN, 100, 100})}}, "ClosedSimBadBound", {"thmax"}},
        // The iteration limit must round to 1 .. 32767.
        {QP, {{"maxiter", th::num(65536)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        {QP, {{"maxiter", th::num(65537)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        {QP, {{"maxiter", th::num(32767.5)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        {QP, {{"maxiter", th::num(1e308)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        {QP, {{"maxiter", th::num(kInf)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        {QP, {{"maxiter", th::num(kNaN)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        {QP, {{"maxiter", th::num(-1)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        {QP, {{"maxiter", th::num(0.4)}}, "ClosedSimBadMaxiter", {"maxiter"}},
        // Explicit mode.
        {EXPLICIT, {{"nr", th::num(1.5)}}, "ClosedSimBadCount", {"nr"}},
        {EXPLICIT, {{"F", th::mat(2, 3, std::vector<double>(6, 0.0))}}, "ClosedSimSize", {"F", "nu*nr"}},
        {EXPLICIT, {{"G", th::col({0, 0})}}, "ClosedSimSize", {"G", "nu*nr"}},
        {EXPLICIT, {{"H", th::mat(4, 2, std::vector<double>(8, 0.0))}}, "ClosedSimSize", {"H", "np"}},
        {EXPLICIT, {{"K", th::col({0, 0, 0})}}, "ClosedSimSize", {"K", "rows of H"}},
        {EXPLICIT, {{"i2", th::col({2, 3})}}, "ClosedSimSize", {"i2", "nr"}},
        {EXPLICIT, {{"i2", th::col({2, 3, 5})}}, "ClosedSimBadRegion", {"i1", "i2", "H"}},
        {EXPLICIT, {{"i1", th::col({0, 3, 4})}}, "ClosedSimBadRegion", {"i1", "i2", "H"}},
        {EXPLICIT, {{"i1", th::col({-kInf, 3, 4})}, {"i2", th::col({-kInf, 3, 4})}}, "ClosedSimBadRegion", {"i1"}},
        {EXPLICIT, {{"xunfindex", th::col({3, 1})}}, "ClosedSimBadIndex", {"xunfindex", "nxQP"}},
        {EXPLICIT, {{"uunfindex", th::col({kNaN})}}, "ClosedSimBadIndex", {"uunfindex", "nu"}},
        {EXPLICIT, {{"mdunfindex", th::col({1})}}, "ClosedSimBadIndex", {"mdunfindex", "nv - 1"}},
        {EXPLICIT, {{"xunfindex", th::col({1, 2, 1})}}, "ClosedSimParameterLength", {"xunfindex", "np"}},
        {EXPLICIT, {{"thmax", th::col({1, 1})}}, "ClosedSimSize", {"thmax", "np"}},
    };
    for (const Case &c : cases) {
        // Each case starts from valid data again, so the error can come only from the inputs it
        // sets.
        Inputs in = any_mode(c.mode);
        std::string what;
        for (const auto &s : c.set) {
            in[s.first] = s.second;
            what += std::string(s.first) + " ";
        }
        SCOPED_TRACE(what);
        tessel::Error e = th::call_error("closedsim", 6, in.args);
        EXPECT_EQ(e.id(), std::string("RHC:computation:") + c.id);
        for (const char *n : c.names) {
            // A name may stand in quotes, as an input does, or in parentheses, as a size does: for
            // "nv - 1" the text (nv - 1) is accepted. The delimiters matter, since a bare search
            // for "p" or "L" would match almost any message.
            const std::string quoted = std::string("\"") + n + "\"", bare = std::string("(") + n + ")";
            const std::string msg = e.what();
            EXPECT_TRUE(msg.find(quoted) != std::string::npos || msg.find(bare) != std::string::npos)
                << n << " not named in: " << msg;
        }
    }
}

TEST(SimEntry, DataOfTheModeNotInUseIsNotLookedAt)
{
    for (Mode m : {QP, EXPLICIT, OPEN}) {
        Inputs in = any_mode(m);
        in["xoff"] = th::col({0.5, -0.25}); // and the caller's xoff stays as it was
        // The replacements are faults that the mode using them would refuse: empty matrices here,
        // NaN columns of the wrong size for the explicit law below. A run that succeeds therefore
        // shows that they were not checked.
        if (m != QP)
            for (const char *n : {"Kx", "Kr", "Hinv", "Linv", "Ac", "Mx"}) in[n] = th::mat(0, 0, {});
        if (m != EXPLICIT)
            for (const char *n : {"F", "G", "H", "i1", "thmin"}) in[n] = th::col({std::nan("")});
        // Open loop skips only the finiteness of the estimator's data. The replacements keep their
        // proper sizes and myindex stays a valid index, because the table above expects a wrong
        // size of Cm or a bad myindex to be refused in this mode, and likewise an infinite L.
        if (m == OPEN) {
            in["myindex"] = th::col({1});
            in["Cm"] = th::mat(1, 2, {kNaN, 0}); // the estimator is not run in open loop
            in["Dvm"] = th::mat(1, 1, {kInf});
            in["M"] = th::mat(2, 1, {kNaN, 0});
        }
        if (m != QP) in["maxiter"] = th::num(kNaN);
        EXPECT_EQ(sim::run(in).size(), 6u) << m;
        EXPECT_EQ(in["xoff"].to_vector(), (Vec{0.5, -0.25})) << m;
    }
    // QP mode without constraints (isQP false) reads neither Linv, Ac's columns nor the
    // right-side data.
    Inputs in = any_mode(QP);
    in["isQP"] = tessel::make_bool(false);
    // Kx, Kr and Hinv keep their data: without constraints the solution is still formed from the
    // linear term and Hinv.
    for (const char *n : {"Linv", "Ac", "Mx", "Mu1", "Mv"}) in[n] = th::mat(0, 0, {});
    in["Mlim"] = th::col({kNaN});
    in["maxiter"] = th::num(-1);
    EXPECT_EQ(sim::run(in).size(), 6u);
}

// Infinities that mean "no bound" are accepted, and the iteration limit is rounded.
TEST(SimEntry, NoBoundInfinitiesAndRoundedLimits)
{
    Inputs law = any_mode(EXPLICIT);
    // An infinity is accepted only on the side where it removes the bound: -Inf below, +Inf above.
    // The opposite signs, which no parameter could satisfy, are refused as ClosedSimBadBound in
    // the table above.
    law["thmin"] = th::col({-kInf, -100, -kInf});
    law["thmax"] = th::col({kInf, kInf, 100});
    EXPECT_EQ(sim::run(law).size(), 6u);
    // These values round to 1, 3 and 32767, so both ends of the accepted range are reached from a
    // fraction. Their neighbours 0.4 and 32767.5 are refused in the table.
    for (double maxiter : {0.5, 2.6, 32767.4}) {
        Inputs qp = any_mode(QP);
        qp["maxiter"] = th::num(maxiter);
        EXPECT_EQ(sim::run(qp).size(), 6u) << maxiter;
    }
    // The entry of a matrix at fault is given as (row, column).
    Inputs qp = any_mode(QP);
    qp["Ac"] = th::mat(6, 4, [] {
        Vec v(24, 0.0);
        // Element 7 counts from 0 down the columns of a matrix with six rows: 7 = 1 * 6 + 1 is the
        // second row of the second column, which the message gives counted from 1 as (2, 2).
        v[7] = kNaN;
        return v;
    }());
    const std::string msg = th::call_error("closedsim", 6, qp.args).what();
    EXPECT_NE(msg.find("\"Ac\" holds NaN at entry (2, 2)"), std::string::npos) << msg;
}

} // namespace
