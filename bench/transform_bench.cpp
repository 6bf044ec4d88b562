// The transform math everyone calls, next to the plain formulas it replaced (same results to
// the bit), and the object transforms built on it. No display needed:
// touchdown_bench --benchmark_filter='Transform'
//
// Where it stands (RelWithDebInfo, the shared 15-core dev machine, ns per call, medians):
//
//                                         plain   now
//   Quat::normalized, unit inputs         3.8     6.4
//   Quat::normalized, each feeding next   15      8.8
//   Mat4 * Mat4                           16      4.8
//   Mat4::transform_point (both inline)   0.95    1.8
//   root write + leaf read, 64 children           36
//   leaf position, rotation, matrix, still        4.8
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Mat4.h"
#include "platform/math/Quat.h"
#include "tests/support/PlainMath.h"

namespace td {
namespace {

std::vector<Quat> unit_rotations() {
    std::vector<Quat> qs;
    for (int i = 0; i < 256; ++i)
        qs.push_back(Quat::from_euler(float(i) * 7.3f, float(i) * 3.1f, float(i) * 1.7f));
    return qs;
}

void BM_TransformNormalized(benchmark::State& state) {
    const bool plain = state.range(0) == 0;
    const std::vector<Quat> qs = unit_rotations();
    size_t i = 0;
    for (auto _ : state) {
        const Quat q = qs[i++ & 255];
        benchmark::DoNotOptimize(plain ? plain_normalized(q) : q.normalized());
    }
}
BENCHMARK(BM_TransformNormalized)->Arg(0)->Arg(1)->ArgName("now");

// Each result feeds the next, as a write and the matrix built from it do.
void BM_TransformNormalizedChained(benchmark::State& state) {
    const bool plain = state.range(0) == 0;
    Quat q = Quat::from_euler(10, 20, 30);
    for (auto _ : state) {
        q = plain ? plain_normalized(q) : q.normalized();
        benchmark::DoNotOptimize(q);
    }
}
BENCHMARK(BM_TransformNormalizedChained)->Arg(0)->Arg(1)->ArgName("now");

void BM_TransformProduct(benchmark::State& state) {
    const bool plain = state.range(0) == 0;
    const Mat4 a = Mat4::trs({1, 2, 3}, Quat::from_euler(10, 20, 30), {1, 2, 1});
    Mat4 b = Mat4::trs({4, 5, 6}, Quat::from_euler(5, 6, 7), {1, 1, 1});
    for (auto _ : state) {
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(plain ? plain_product(a, b) : a * b);
    }
}
BENCHMARK(BM_TransformProduct)->Arg(0)->Arg(1)->ArgName("now");

void BM_TransformPoint(benchmark::State& state) {
    const bool plain = state.range(0) == 0;
    const Mat4 m = Mat4::trs({1, 2, 3}, Quat::from_euler(10, 20, 30), {1, 2, 1});
    Vec3 p{4, 5, 6};
    for (auto _ : state) {
        benchmark::DoNotOptimize(p);
        benchmark::DoNotOptimize(plain ? plain_transform_point(m, p) : m.transform_point(p));
    }
}
BENCHMARK(BM_TransformPoint)->Arg(0)->Arg(1)->ArgName("now");

// A root with 64 unwatched children, each with one child: the root moves, one leaf is read.
void BM_TransformRootMoveThenLeafRead(benchmark::State& state) {
    Object root("Root");
    Object* leaf = nullptr;
    for (int i = 0; i < 64; ++i) {
        Object& c = root.add_child(std::make_unique<Object>("C"));
        c.set_local_position({float(i), 0, 0});
        leaf = &c.add_child(std::make_unique<Object>("L"));
        leaf->set_local_position({0, 1, 0});
    }
    float x = 0;
    for (auto _ : state) {
        root.set_local_position({x += 0.01f, 0, 0});
        benchmark::DoNotOptimize(leaf->position());
    }
}
BENCHMARK(BM_TransformRootMoveThenLeafRead);

// Reads with nothing moving: what game code does many times a frame.
void BM_TransformStillReads(benchmark::State& state) {
    Object root("Root");
    root.set_local_euler({0, 30, 0});
    Object& mid = root.add_child(std::make_unique<Object>("Mid"));
    mid.set_local_position({0, 0, 5});
    Object& leaf = mid.add_child(std::make_unique<Object>("Leaf"));
    leaf.set_local_position({1, 0, 0});
    for (auto _ : state) {
        benchmark::DoNotOptimize(leaf.position());
        benchmark::DoNotOptimize(leaf.rotation());
        benchmark::DoNotOptimize(leaf.local_to_world());
    }
}
BENCHMARK(BM_TransformStillReads);

}  // namespace
}  // namespace td
