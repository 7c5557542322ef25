// The start-up makes its services in one fixed order, which is also the order in which they hear of
// activation changes and are destroyed at exit; the game's object and level-event types come after the
// built-in ones and the first registration of a name wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "game/run_game.h"

#include "game/game_object_types.h"
#include "game/level_event.h"
#include "game/level_script.h"
#include "game/quest_manager.h"
#include "source/dsound/sound_manager.h"
#include "source/profile_manager.h"
#include "source/scene/game_object_manager.h"
#include "source/script/script_server.h"
#include "source/text_manager.h"
#include "platform/headless.h"
#include "platform/headless_gpu.h"
#include "platform/platform.h"
#include "source/directx/graphics.h"
#include "source/input_manager.h"
#include "source/resource/resource_manager.h"
#include "source/singleton.h"

namespace {

// A service that is not in the list gets order.size(), one past the last valid position, so
// callers compare against the size to tell a missing service from a late one.
template <class T> size_t PositionOf(const std::vector<SingletoneBase*>& order) {
    auto found = std::find(order.begin(), order.end(), static_cast<SingletoneBase*>(T::Peek()));
    return static_cast<size_t>(found - order.begin());
}

TEST(RunGame, GraphicsAndItsResourceManagerComeBeforeInput) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    // The headless platform and its GPU keep their state between tests in one process, so the
    // tests that open a window reset both first and destroy the services at the end.
    platform::headless::Reset();
    platform::headless::ResetGpu();
    sStartupInfo info;
    ASSERT_TRUE(CreateWindowAndServices(info));
    const std::vector<SingletoneBase*> order = SingletoneBase::GetCreationOrder();
    const size_t application = PositionOf<cWin32Application>(order);
    const size_t graphics = PositionOf<cGraphics>(order);
    const size_t resources = PositionOf<cResourceManager>(order);
    const size_t input = PositionOf<cInputManager>(order);
    // Checking the last service is enough: with application < graphics < resources < input < size,
    // the earlier three must be in the list too.
    ASSERT_LT(input, order.size()) << "input was made";
    EXPECT_LT(application, graphics);
    EXPECT_LT(graphics, resources);
    EXPECT_LT(resources, input);
    EXPECT_TRUE(cGraphics::IsDeviceOk());
    EXPECT_NE(cInputManager::Peek()->GetDevice(kSlotKeyboard), nullptr) << "input still opens its devices";
    SingletoneBase::DestroyAll();
    platform::headless::ResetGpu();
}

TEST(RunGame, AScreenDrawnPixelForPixelIsNotFiltered) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    platform::headless::ResetGpu();
    sStartupInfo info;
    ASSERT_TRUE(CreateWindowAndServices(info));
    cGraphics* graphics = cGraphics::Peek();
    const cWin32Application* application = cWin32Application::Peek();
    // The premise of the test: the window's client area has the very size of the requested mode,
    // so a drawn pixel lands on one screen pixel. With other sizes the expectations below would
    // have no ground, hence the fatal assertions.
    ASSERT_EQ(application->GetClientWidth(), graphics->GetRequestedMode().width);
    ASSERT_EQ(application->GetClientHeight(), graphics->GetRequestedMode().height);
    EXPECT_EQ(graphics->GetTextureFilter(), uint32_t(platform::kFilterNone)) << "kept for every frame";
    const platform::sGpuState& state = cGraphics::s_device->GetState();
    // Filters are set per texture stage, so the setting graphics remembers is not proof enough;
    // the device's own state is read for both shrinking and enlarging.
    for (uint32_t stage = 0; stage < platform::kGpuStages; ++stage) {
        EXPECT_EQ(state.sampler[stage][platform::kSsMinFilter], uint32_t(platform::kFilterNone)) << stage;
        EXPECT_EQ(state.sampler[stage][platform::kSsMagFilter], uint32_t(platform::kFilterNone)) << stage;
    }
    SingletoneBase::DestroyAll();
    platform::headless::ResetGpu();
}

TEST(RunGame, TheGameServicesFollowInTheirOrderWithTheGameTypesAfterTheBuiltInOnes) {
    platform::SetBackendForTests(platform::eBackend::Headless);
    platform::headless::Reset();
    platform::headless::ResetGpu();
    sStartupInfo info;
    ASSERT_TRUE(CreateWindowAndServices(info));
    // The game services build on the window, graphics and input, so this call comes second.
    CreateGameServices(true);
    const std::vector<SingletoneBase*> order = SingletoneBase::GetCreationOrder();
    // Listed in the expected order of creation. Input, the last service of the first step, leads
    // the list and so ties the two steps together.
    const size_t positions[] = {
        PositionOf<cInputManager>(order),  PositionOf<cScriptServer>(order),
        PositionOf<cQuestManager>(order),  PositionOf<cLevelScript>(order),
        PositionOf<cProfileManager>(order), PositionOf<cGameObjectManager>(order),
        PositionOf<cTextManager>(order),   PositionOf<cSoundManager>(order),
    };
    // Starts at 1 because every entry is compared with the one before it. Entry 0 needs no size
    // check: being below entry 1, which is in the list, it is in the list as well.
    for (size_t i = 1; i < sizeof positions / sizeof positions[0]; ++i) {
        ASSERT_LT(positions[i], order.size()) << i;
        EXPECT_LT(positions[i - 1], positions[i]) << i;
    }

    cObjectFactory& factory = cGameObjectManager::Instance()->factory;
    const char* const gameTypes[] = {"touristmetr", "building_page",     "material_page", "worker_page",
                                     "construction_page", "level_button", "icon_switcher", "ignore_z"};
    // Starts from a built-in type, so the first game type must have a higher index than
    // "geometry", and each later one a higher index than its forerunner.
    int previous = factory.GetIndex("geometry");
    for (const char* type : gameTypes) {
        const int index = factory.GetIndex(type);
        EXPECT_GT(index, previous) << type << " comes after the types before it";
        previous = index;
        cGameObject* made = factory.Create(index, "made", nullptr);
        ASSERT_NE(made, nullptr) << type;
        // The object reports the name it was looked up by, which shows that the index leads to the
        // matching creator and not to a neighbour's.
        EXPECT_EQ(made->GetTypeName(), type);
        delete made;
    }
    // A second registration keeps the first creator.
    RegisterGameObjectTypes(factory);
    // Offers a different creator under a taken name. Had it replaced the first, the object made
    // below would be a plain geometry object and the cast to cIgnoreZ would give null.
    factory.Register("ignore_z", &cGeometryObject::Create);
    cGameObject* made = factory.Create(factory.GetIndex("ignore_z"), "made", nullptr);
    EXPECT_NE(dynamic_cast<cIgnoreZ*>(made), nullptr);
    delete made;
    // The page types carry their flag set.
    made = factory.Create(factory.GetIndex("building_page"), "page", nullptr);
    EXPECT_TRUE(static_cast<cBuildingPage*>(made)->hasContent);
    delete made;
    SingletoneBase::DestroyAll();
    platform::headless::ResetGpu();
}

TEST(RunGame, TheLevelEventTypesAreRegisteredOnceInTheirOrder) {
    RegisterLevelEventTypes();
    cEventRegistry& registry = cEventRegistry::Instance();
    const char* const names[] = {"breakdown", "drown_tourist", "run_out_of_stock", "building_sale",
                                 "sale_by_type"};
    for (int i = 0; i < 5; ++i) {
        // The index must equal the place in the array, from 0 to 4, so a type registered ahead of
        // these or between them would fail the check.
        EXPECT_EQ(registry.GetIndex(names[i]), i) << names[i];
        std::unique_ptr<cLevelEvent> event(registry.Create(names[i]));
        ASSERT_NE(event, nullptr);
        EXPECT_STREQ(event->GetTypeName(), names[i]);
    }
    // The cast gives the lambda the base pointer as its return type, as a creator needs. If this
    // one took over, "breakdown" would make an event that calls itself "sale_by_type".
    registry.Register("breakdown", [] { return static_cast<cLevelEvent*>(new cSaleByTypeEvent()); });
    std::unique_ptr<cLevelEvent> first(registry.Create("breakdown"));
    EXPECT_STREQ(first->GetTypeName(), "breakdown") << "the first registration wins";
    // An unknown name gives null and -1, so it can't be mistaken for index 0, which belongs to
    // "breakdown".
    EXPECT_EQ(registry.Create("flood"), nullptr);
    EXPECT_EQ(registry.GetIndex("flood"), -1);
}

} // namespace
