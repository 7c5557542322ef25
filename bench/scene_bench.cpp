// The scene's per-frame walks over a tree of 10000 objects: the update pass (with the tree-state
// refresh) plus the draw collection, reported per object.
#include <benchmark/benchmark.h>

#include "platform/platform.h"
#include "source/scene/game_object_manager.h"

namespace {

constexpr int kObjects = 10000;

// 100 groups of 99 drawn children, each group turned and faded a little, under the scene root.
void BuildTree(cGameObject* root) {
    int made = 0;
    for (int g = 0; made < kObjects; ++g) {
        cGameObject* group = new cGameObject("group" + std::to_string(g), root);
        group->transform.SetLocal(cMatrix().RotationZ(0.01f * static_cast<float>(g)));
        group->transform.SetColour(sColor(1, 1, 1, 0.9f));
        ++made;
        for (int i = 0; i < 99 && made < kObjects; ++i, ++made) {
            cGameObject* item = new cGameObject("item", group);
            item->drawWithoutVisual = 1;
            item->sortKey = i % 4;
            item->transform.SetLocal(cMatrix().Translation(cVector3d(static_cast<float>(i), 0, 0)));
        }
    }
}

void BM_UpdateAndCollect(benchmark::State& state) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    cGameObjectManager* manager = cGameObjectManager::Create();
    BuildTree(manager->GetRoot());
    tDrawList list;
    list.reserve(cGameObjectManager::kDrawListReserve);
    // Half the frames move one group, so a subtree's transforms are recomputed as in a running scene.
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 2)
            manager->GetRoot()->GetChildren()[1]->transform.FlagWorldChanged();
        manager->Update(0.016f);
        list.clear();
        cCamera* camera = nullptr;
        manager->GetRoot()->CollectDrawItems(list, camera);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kObjects,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SingletoneBase::DestroyAll();
}
BENCHMARK(BM_UpdateAndCollect)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
