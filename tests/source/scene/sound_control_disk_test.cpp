// labels: threads
// A real run of the "sound_control" object on SDL's disk audio driver: a clip of its motion plays in scene
// updates that follow the real clock, and each key's sound comes out once, whole, at about its time.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/dsound/sound_manager.h"
#include "source/dsound/sound_player.h"
#include "source/scene/game_object_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/sound_control_object.h"
#include "tests/support/disk_audio.h"
#include "tests/support/headless_scene.h"
#include "tests/support/scene_content.h"
#include "tests/support/sound_fixtures.h"
#include "tests/support/sound_test_support.h"
#include "tests/support/wait.h"

namespace {

using test::FileSize;

// The runs of consecutive audible frames (either channel above the threshold) of interleaved stereo.
struct sRun {
    size_t first;
    size_t frames;
};
std::vector<sRun> AudibleRuns(const std::vector<int16_t>& out, size_t fromFrame) {
    std::vector<sRun> runs;
    for (size_t frame = fromFrame; frame * 2 + 1 < out.size(); ++frame) {
        const bool audible = std::abs(out[frame * 2]) > 1000 || std::abs(out[frame * 2 + 1]) > 1000;
        if (!audible)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().frames == frame)
            ++runs.back().frames;
        else
            runs.push_back(sRun{frame, 1});
    }
    return runs;
}

TEST(SoundControlDisk, EachKeySoundsOnceAtItsTime) {
    std::string folder, path;
    ASSERT_TRUE(test::OpenDiskAudio(folder, path));
    cConfig::Instance()->SetValue("sound_volume", "1.0");
    cGraphics* graphics = cGraphics::Create();
    ASSERT_TRUE(graphics->CreateDevice(graphics->GetRequestedMode()));
    cGameObjectManager* scene = cGameObjectManager::Create();
    cSoundManager* sound = cSoundManager::Create();
    ASSERT_TRUE(sound->GetDevice().IsReady()) << "SDL's disk audio driver is unavailable";
    cSoundPlayer::Create();

    // A quarter second of a 441 Hz square wave, never looped.
    std::vector<int16_t> samples;
    for (int i = 0; i < 11025; ++i) {
        const int16_t v = (i % 100) < 50 ? 16000 : -16000;
        samples.push_back(v);
        samples.push_back(v);
    }
    auto sounds = std::make_unique<test::cSoundResources>();
    sounds->Make("beep", test::MakeWav(test::sWavSpec(), test::Pcm16(samples)));

    // Key times in frames 0 to 3; the clip "go" runs them in 3 s, and the keys sound at 1 s and 2 s.
    test::cSceneContent content;
    test::sMotionKeys keys;
    keys.times = {0.0f, 1.0f, 2.0f, 3.0f};
    for (float t : keys.times)
        keys.positions.push_back({t, 0, 0, 0});
    content.AddMotion("ruler", test::MotionBytes(keys));
    content.DeclareScene("beeps", "<sound_control name=\"sc\" motion=\"ruler\" sound1=\"1, beep\" "
                                  "sound2=\"2, beep\"><add_motion name=\"go\" first=\"0\" last=\"3\" "
                                  "length=\"3\"/></sound_control>");
    {
        cResourceRef<cSceneResource> description("beeps");
        ASSERT_TRUE(description);
        ASSERT_TRUE(scene->GetRoot()->CreateChildren(description->GetRoot()));
    }
    auto* control = dynamic_cast<cSoundControlObject*>(scene->GetRoot()->node->FindChild("sc"));
    ASSERT_NE(control, nullptr);
    ASSERT_EQ(control->keys.size(), 2u);

    // The scene runs on the real clock while SDL writes what it plays: four seconds of output after the
    // clip starts cover both keys and the ends of their sounds.
    const long started = FileSize(path);
    control->motions->PlayMotion("go");
    auto last = std::chrono::steady_clock::now();
    test::WaitUntil([&] {
        const auto now = std::chrono::steady_clock::now();
        scene->Update(std::chrono::duration<float>(now - last).count());
        last = now;
        return FileSize(path) >= started + 176400L * 4;
    });
    DeleteSceneObjects(*scene);
    content.Clear();
    SingletoneBase::DestroyAll();
    sounds.reset();
    platform::ResetAudioBackendForTests();

    const std::vector<int16_t> out = test::ReadPcm16File(path);
    // Each beep is one run of a quarter second (the square wave has no quiet frames; the device may blend
    // a frame at its edges), the second about a second after the first: a loaded machine delays frames
    // and the device's writes, so only a lower bound holds. The output starts with the first sound, so
    // the file tells nothing of the time before it.
    const std::vector<sRun> runs = AudibleRuns(out, size_t(started / 4));
    ASSERT_EQ(runs.size(), 2u) << "two keys, each sounding once";
    for (const sRun& run : runs)
        EXPECT_NEAR(double(run.frames), 11025.0, 20.0) << "the whole beep, once";
    const double apart = double(runs[1].first - runs[0].first) / 44100.0;
    EXPECT_GT(apart, 0.6) << "the second key sounds about a second after the first";
    test::RemoveFolder(folder);
}

} // namespace
