// The sort family: sortIdx (through sort and sort_with_index) against a stable sort
// with NaN last, on fixed cases and seeded random vectors around the block size.
#include "harness.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "sort.h"
#include "sortIdx.h"
#include "sort_with_index.h"

namespace {

using th::kInf;
using th::kNaN;


// Builds a quiet NaN that carries its own tag, so a bitwise comparison can tell one NaN from
// another and notice two of them changing places.
double nan_with_payload(uint64_t payload, bool negative)
{
    // The mask keeps the low 51 bits, so no payload can reach the quiet bit, the exponent or the
    // sign.
    uint64_t bits = 0x7ff8000000000000ULL | (payload & 0x0007ffffffffffffULL);
    if (negative) bits |= 0x8000000000000000ULL;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// The sorted values and the 1-based positions they came from, held in vectors that outlive the
// plug-in call.
struct Sorted {
    std::vector<double> x;
    std::vector<int32_t> idx;
};

// Runs sortIdx on a column holding v, inside a plug-in call.
Sorted run_sortIdx(const std::vector<double> &v)
{
    Sorted s;
    th::in_call([&] {
        tqxArray_real_T *x = nullptr;
        tqxArray_int32_T *idx = nullptr;
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);
        th::record(&x, 1, static_cast<int32_t>(v.size()), 1, v);
        TQX_INIT(&idx, 1);
        sortIdx(x, idx);
        EXPECT_EQ(x->size[0], static_cast<int32_t>(v.size()));
        EXPECT_EQ(idx->size[0], static_cast<int32_t>(v.size()));
        // Copied out here because both arrays are freed before the call ends.
        s.x.assign(x->data, x->data + x->size[0]);
        s.idx.assign(idx->data, idx->data + idx->size[0]);
        TQX_FREE(&idx);
        TQX_FREE(&x);
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    });
    return s;
}

// The reference: std::stable_sort of the positions, NaN after every number.
std::vector<int32_t> reference_order(const std::vector<double> &v)
{
    std::vector<int32_t> p(v.size());
    for (size_t i = 0; i < v.size(); i++) p[i] = static_cast<int32_t>(i);
    // A NaN is never less than anything, and every number is less than a NaN. Two NaNs are
    // therefore equivalent and keep their input order. A bare v[a] < v[b] would make NaN
    // equivalent to every number, which is not the consistent ordering std::stable_sort needs. {3,
    // NaN, 1, 2} gives the positions 2, 3, 0, 1.
    std::stable_sort(p.begin(), p.end(), [&](int32_t a, int32_t b) {
        if (std::isnan(v[a])) return false;
        if (std::isnan(v[b])) return true;
        return v[a] < v[b];
    });
    return p;
}

// Values moved as bit patterns and the 1-based permutation of the reference.
void expect_matches_reference(const std::vector<double> &v, const Sorted &s, const char *what)
{
    std::vector<int32_t> ref = reference_order(v);
    // Both sizes are asserted first, since the loop indexes s.x and s.idx up to v.size().
    ASSERT_EQ(s.x.size(), v.size()) << what;
    ASSERT_EQ(s.idx.size(), v.size()) << what;
    for (size_t k = 0; k < v.size(); k++) {
        ASSERT_EQ(s.idx[k], ref[k] + 1) << what << ", n " << v.size() << ", position " << k;
        ASSERT_EQ(0, std::memcmp(&s.x[k], &v[ref[k]], sizeof(double)))
            << what << ", n " << v.size() << ", position " << k;
    }
}

TEST(Poly2Sort, FixedCases)
{
    struct Case {
        std::vector<double> in;
        std::vector<double> out;
        std::vector<int32_t> idx;
    };
    // Ties show stability in idx: in {2, 1, 2, 1} the ones sit at 2 and 4 and the twos at 1 and 3,
    // hence {2, 4, 1, 3}. The two signed-zero cases keep their input order because the zeros
    // compare equal.
    const Case cases[] = {
        {{}, {}, {}},
        {{5}, {5}, {1}},
        {{3, kNaN, 1, 2}, {1, 2, 3, kNaN}, {3, 4, 1, 2}},
        {{2, 1, 2, 1}, {1, 1, 2, 2}, {2, 4, 1, 3}},
        {{0.0, -0.0}, {0.0, -0.0}, {1, 2}},
        {{-0.0, 0.0}, {-0.0, 0.0}, {1, 2}},
        {{kNaN, 5, kNaN}, {5, kNaN, kNaN}, {2, 1, 3}},
        {{kInf, kNaN, -kInf, 0}, {-kInf, 0, kInf, kNaN}, {3, 4, 1, 2}},
        {{7, 6, 5, 4, 3, 2, 1}, {1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1}},
        {{4, 4, 4, 1, 3, 2, 1}, {1, 1, 2, 3, 4, 4, 4}, {4, 7, 6, 5, 1, 2, 3}},
    };
    for (const Case &c : cases) {
        Sorted s = run_sortIdx(c.in);
        ASSERT_EQ(s.x.size(), c.out.size());
        for (size_t k = 0; k < c.out.size(); k++) {
            EXPECT_EQ(0, std::memcmp(&s.x[k], &c.out[k], sizeof(double))) << "n " << c.in.size() << " at " << k;
        }
        EXPECT_EQ(s.idx, c.idx) << "n " << c.in.size();
        // The handwritten answers and the reference order are thus checked against each other as
        // well.
        expect_matches_reference(c.in, s, "fixed case");
    }
}

// The networks of four and of three see every order of distinct and tied values.
TEST(Poly2Sort, EveryOrderOfSmallGroups)
{
    for (int n = 2; n <= 8; n++) {
        // The digits form a base-3 counter, so length n runs through all 3^n vectors over {0, 1,
        // 2}: 9 for n = 2, 6561 for n = 8.
        std::vector<int> digits(static_cast<size_t>(n), 0);
        for (;;) {
            std::vector<double> v(digits.begin(), digits.end());
            expect_matches_reference(v, run_sortIdx(v), "small group");
            // Adds one with carry: {2, 0} becomes {0, 1}. When the carry leaves the last digit, k
            // equals n and every vector has been seen.
            size_t k = 0;
            while (k < digits.size() && ++digits[k] == 3) digits[k++] = 0;
            if (k == digits.size()) break;
        }
    }
}

// Random vectors of every length 0..1000 (and 255, 256, 257, 600 again with other
// mixes): ties, signed zeros, infinities and NaNs of different payloads and signs.
TEST(Poly2Sort, RandomVectorsMatchStableSort)
{
    std::mt19937_64 rng(20240531);
    auto draw = [&](int mix) {
        // One draw supplies both choices: its remainder modulo 10 picks the kind, and higher bits
        // pick the sign or value.
        uint64_t r = rng();
        switch (static_cast<int>(r % 10)) {
        case 0: return nan_with_payload(rng(), (r >> 8) & 1);
        case 1: return (r >> 8) & 1 ? 0.0 : -0.0;
        case 2: return (r >> 8) & 1 ? kInf : -kInf;
        default:
            // Mix 0 gives the integers -4 to 4, so ties are frequent. The other mix centres a
            // 53-bit integer by subtracting 2^52 and scales it by 2^-40, giving values from -4096
            // up to just below 4096.
            return mix == 0 ? static_cast<double>(static_cast<int>((r >> 16) % 9) - 4)
                            : std::ldexp(static_cast<double>(static_cast<int64_t>(r >> 11)) - 4503599627370496.0, -40);
        }
    };
    std::vector<int> lengths;
    for (int n = 0; n <= 1000; n++) lengths.push_back(n);
    for (int n : {255, 256, 257, 600, 512, 513, 768, 1000}) lengths.push_back(n);
    int round = 0;
    for (int n : lengths) {
        std::vector<double> v(static_cast<size_t>(n));
        const int mix = round++ % 2;
        for (double &d : v) d = draw(mix);
        expect_matches_reference(v, run_sortIdx(v), "random");
        // A failed ASSERT in the helper returns only from the helper, so the loop has to stop
        // itself.
        if (HasFatalFailure()) return;
    }
}

// n >= 256 with fewer than 256 numbers takes the short road; more than 256 numbers
// with NaNs mixed in takes the block road with a tail.
TEST(Poly2Sort, NaNHeavyVectorsAroundTheBlockSize)
{
    std::mt19937_64 rng(99);
    struct Case { int n; int nans; };
    // The counts of real numbers left are 200, 256, 255, 512, 255 and 0, on both sides of 256 and
    // exactly on it.
    for (Case c : {Case{300, 100}, Case{300, 44}, Case{300, 45}, Case{600, 88}, Case{256, 1}, Case{256, 256}}) {
        std::vector<double> v(static_cast<size_t>(c.n));
        for (double &d : v) d = static_cast<double>(static_cast<int>(rng() % 31) - 15);
        std::vector<size_t> pos(v.size());
        for (size_t i = 0; i < pos.size(); i++) pos[i] = i;
        std::shuffle(pos.begin(), pos.end(), rng);
        // Taking the first entries of a shuffled position list gives exactly c.nans distinct
        // places. Each NaN gets a different payload, so any reordering among them shows.
        for (int k = 0; k < c.nans; k++) v[pos[static_cast<size_t>(k)]] = nan_with_payload(static_cast<uint64_t>(k) + 1, k % 2);
        expect_matches_reference(v, run_sortIdx(v), "NaN-heavy");
    }
}

TEST(Poly2Sort, SortAndSortWithIndex)
{
    const std::vector<double> v = {3, kNaN, -0.0, 1, 0.0, 2, nan_with_payload(7, true)};
    // The sortIdx result serves as the yardstick for both wrappers; its idx here is {3, 5, 4, 6,
    // 1, 2, 7}.
    const Sorted ref = run_sortIdx(v);
    th::in_call([&] {
        tqxArray_real_T *x = nullptr, *y = nullptr;
        tqxArray_int32_T *idx = nullptr;
        tqrtHeapReferenceStackEnterFcnKv1(root_tls);
        th::record(&x, 1, static_cast<int32_t>(v.size()), 1, v);
        th::record(&y, 1, static_cast<int32_t>(v.size()), 1, v);
        TQX_INIT(&idx, 1);
        // A permutation record that held more entries comes back with exactly numel(x).
        tqx_resize(idx, 20, 1);
        sort(x);
        sort_with_index(y, idx);
        ASSERT_EQ(x->size[0], 7);
        ASSERT_EQ(idx->size[0], 7);
        EXPECT_EQ(0, std::memcmp(x->data, ref.x.data(), 7 * sizeof(double)));
        EXPECT_EQ(0, std::memcmp(y->data, ref.x.data(), 7 * sizeof(double)));
        EXPECT_EQ(std::vector<int32_t>(idx->data, idx->data + 7), ref.idx);
        // One value, and an empty vector.
        x->size[0] = 1;
        x->data[0] = 4.5;
        // idx still has seven entries from the previous sort and must come back with one.
        sort_with_index(x, idx);
        EXPECT_EQ(idx->size[0], 1);
        EXPECT_EQ(idx->data[0], 1);
        EXPECT_EQ(x->data[0], 4.5);
        x->size[0] = 0;
        sort(x);
        sort_with_index(x, idx);
        EXPECT_EQ(x->size[0], 0);
        EXPECT_EQ(idx->size[0], 0);
        TQX_FREE(&idx);
        TQX_FREE(&y);
        TQX_FREE(&x);
        tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    });
}

} // namespace
