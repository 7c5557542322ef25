// The start-up makes its window and device services in one fixed order, which is also the order in which
// they hear of activation changes and are destroyed at exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/run_game.h"
#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/input_manager.h"
#include "source/resource/resource_manager.h"
#include "source/singleton.h"

namespace {

template <class T> size_t PositionOf(const std::vector<SingletoneBase*>& order) {
    auto found = std::find(order.begin(), order.end(), static_cast<SingletoneBase*>(T::Peek()));
    return static_cast<size_t>(found - order.begin());
}

TEST(RunGame, GraphicsAndItsResourceManagerComeBeforeInput) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    platform::headless::ResetGpu();
    sStartupInfo info;
    ASSERT_TRUE(CreateWindowAndServices(info));
    const std::vector<SingletoneBase*> order = SingletoneBase::GetCreationOrder();
    const size_t application = PositionOf<cWin32Application>(order);
    const size_t graphics = PositionOf<cGraphics>(order);
    const size_t resources = PositionOf<cResourceManager>(order);
    const size_t input = PositionOf<cInputManager>(order);
    ASSERT_LT(input, order.size()) << "input was made";
    EXPECT_LT(application, graphics);
    EXPECT_LT(graphics, resources);
    EXPECT_LT(resources, input);
    EXPECT_TRUE(cGraphics::IsDeviceOk());
    EXPECT_NE(cInputManager::Peek()->GetDevice(kSlotKeyboard), nullptr) << "input still opens its devices";
    SingletoneBase::DestroyAll();
    platform::headless::ResetGpu();
}

} // namespace
