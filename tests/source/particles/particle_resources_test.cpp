/*
 * Writes small particle-system and emitter files into a temporary folder, loads them by name
 * through the resource manager, and checks the records that come out of whole, odd and damaged
 * bytes. Building a typed reference loads the file, GetData hands out the record or null, and
 * dropping the last reference unloads it. The records then drive live systems and sets, which
 * shows that what was read can be played. The last test leaves files and manager aside and feeds
 * the emitter reader from a memory stream.
 */
#include "source/particles/particle_resources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "source/particles/emitter_data.h"
#include "source/particles/emitter_set.h"
#include "source/particles/particle_system.h"
#include "tests/source/particles/particle_fixtures.h"
#include "tests/support/temp_folder.h"

using namespace particle_fixtures;

namespace {

// GoogleTest builds a new fixture for each test, so no test sees the folder or manager pointer of
// another.
class ParticleResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here skips the test body, so nothing is written under an empty path;
        // TearDown still runs.
        ASSERT_FALSE(folder.Path().empty());
        manager = cResourceManager::Create();
        RegisterParticleResourceTypes();
    }
    void TearDown() override { SingletoneBase::DestroyAll(); }

    static std::string SystemBytes() {
        cMemoryStream stream;
        WriteParticleSystemData(stream, PlainSystem());
        // The size is passed along because the bytes hold zeros, at which a plain C string would
        // end.
        return std::string(stream.GetBuffer(), stream.GetSize());
    }
    // Two emitters, each a list of emitter tracks followed by a list of particle tracks; the first
    // fills only the former, the second only the latter.
    static std::string EmitterBytes() {
        cByteBuilder b;
        b.U32(2);
        Emitter(b, {sTrackSpec{kPropScale, kKindCurve, 0, {{1.5f, 10.0f}}}}, {});
        Emitter(b, {}, {sTrackSpec{kPropColor, kKindParticleCurve, 3, {{0.0f, 1, 1, 0, 0}}}});
        // After the emitters come the texture name, the emitter's own name and the looping byte,
        // which is the last byte of the file.
        b.Str("spark").Str("fire").Byte(1);
        return b.Bytes();
    }

    cTempFolder folder;
    // Set from Create in SetUp and not deleted by the fixture itself.
    cResourceManager* manager = nullptr;
};

TEST_F(ParticleResourcesTest, FilesLoadByExtensionAndBuildSystemsAndSets) {
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "smoke.psys", SystemBytes()));
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "fire.emitter", EmitterBytes()));
    // The files are written before the group is asked for, so they are in place whenever the
    // manager looks into the folder.
    manager->GetGroup(folder.Path());

    cResourceRef<cParticleResource> smoke("smoke");
    ASSERT_TRUE(smoke);
    EXPECT_STREQ(smoke->GetTypeName(), "particle");
    ASSERT_NE(smoke->GetData(), nullptr);
    EXPECT_EQ(smoke->GetData()->textureName, "spark");
    cParticleSystem system(smoke->GetData());
    system.Play("loop");
    system.Update(0.1f);
    EXPECT_EQ(system.GetParticles().size(), 1u);

    cResourceRef<cEmitterResource> fire("fire");
    ASSERT_TRUE(fire);
    const sEmitterResourceData* data = fire->GetData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->emitters.size(), 2u);
    // The length comes from the time of the scale key, 1.5.
    EXPECT_EQ(data->emitters[0]->duration, 1.5f);
    EXPECT_EQ(data->emitters[1]->particleTracks[0]->ownerId, 0);
    EXPECT_EQ(data->textureName, "spark");
    EXPECT_EQ(data->texture, nullptr); // no texture resource has the name
    EXPECT_EQ(data->name, "fire");
    EXPECT_TRUE(data->looping);
    cEmitterSet set(data);
    EXPECT_EQ(set.instances.size(), 2u);
    set.SetEffect("default_color_attr"); // no such effect: drawn without one
    EXPECT_EQ(set.GetEffect(), nullptr);
    // The requested name is kept even though no effect was found for it.
    EXPECT_EQ(set.GetEffectName(), "default_color_attr");
    EXPECT_EQ(set.duration, 1.5f);

    // The last release unloads: the emitter record goes, the particle-system record stays for its systems.
    fire.Reset();
    smoke.Reset();
    // The registry is read directly, since a new reference would load the data again and hide the
    // unloading.
    EXPECT_NE(manager->GetRegistry<cParticleResource>()["smoke"]->GetData(), nullptr);
    EXPECT_EQ(manager->GetRegistry<cEmitterResource>()["fire"]->GetData(), nullptr);
    // The entry outlives its data, and naming it again reads the file a second time.
    fire.SetByName("fire");
    ASSERT_NE(fire->GetData(), nullptr);
    EXPECT_EQ(fire->GetData()->emitters.size(), 2u);
}

TEST_F(ParticleResourcesTest, AnEmptyAndAnOddTrackLoadWithOneLogLineAndTheOtherTracksApply) {
    cByteBuilder b;
    b.U32(1);
    // Three tracks do not fit their kind: a curve without keys, a range with three keys and a
    // range with one. Only the angle curve is regular, and its two equal keys make the expected
    // value independent of the time.
    Emitter(b,
            {sTrackSpec{kPropScale, kKindCurve, 0, {}}, sTrackSpec{kPropMass, kKindRange, 0, {{0, 4}, {0, 4}, {1, 9}}},
             sTrackSpec{kPropAngle, kKindCurve, 0, {{0.0f, 2.0f}, {2.0f, 2.0f}}}},
            {sTrackSpec{kPropLifeTime, kKindRange, 0, {{0.0f, 7.0f}}}});
    b.Str("spark").Str("odd").Byte(0);
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "odd.emitter", b.Bytes()));
    manager->GetGroup(folder.Path());

    // Capturing starts before the reference is built, because building it loads the file and
    // writes the log.
    testing::internal::CaptureStderr();
    cResourceRef<cEmitterResource> odd("odd");
    ASSERT_TRUE(odd);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(odd->GetData(), nullptr) << log;
    EXPECT_NE(log.find("Emitter \"odd\": 3 tracks have keys that do not fit their kind"), std::string::npos)
        << log;
    // The other line: the emitter's picture, which this content lacks, is told as missing and the emitter
    // as its user.
    EXPECT_NE(log.find("Warning: Missing texture spark: no file spark in the content, used by emitter odd\n"),
              std::string::npos)
        << log;
    // The three odd tracks share one line, so with the missing texture there are two.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    const cEmitterData& emitter = *odd->GetData()->emitters.at(0);
    // Odd tracks stay in the list; they are reported, not dropped.
    EXPECT_EQ(emitter.emitterTracks.size(), 3u);
    // The angle curve's key at 2 outlasts the mass track's last key at 1.
    EXPECT_EQ(emitter.duration, 2.0f);

    cEmitterSet set(odd->GetData());
    set.Play();
    set.Update(0.5f, sColor(1, 1, 1, 1));
    const sParticle& state = set.instances.at(0)->state;
    // The angle curve applies; the odd range gives its whole pair (4 to 4); the empty curve gives nothing
    // over the frame's reset; the lone range key gives no lifetime, so the frame's reset stands.
    EXPECT_FLOAT_EQ(state.angle, 2.0f);
    EXPECT_FLOAT_EQ(state.mass, 4.0f);
    EXPECT_EQ(state.scale, 0.0f);
    EXPECT_EQ(state.lifeTime, 0.0f);
}

TEST_F(ParticleResourcesTest, DamagedFilesAreHandedOutWithoutData) {
    const std::string systemBytes = SystemBytes();
    const std::string emitter = EmitterBytes();
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "cut.psys", systemBytes.substr(0, systemBytes.size() - 3)));
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "empty.psys", ""));
    // Only the looping byte is lost, yet the whole record is refused.
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "cut.emitter", emitter.substr(0, emitter.size() - 1)));
    // The second emitter's one track claims kind 12.
    std::string badKind = emitter;
    // Skips the emitter count (4), the first emitter's track list (25: count, property, kind,
    // flag, key count, one key of two floats) and its empty particle list (4), giving 33.
    const size_t secondEmitter = 4 + (4 + 4 + 4 + 1 + 4 + 8) + 4;
    // Past the second emitter's empty list, its track count and the property, 33 + 12 = 45 is the
    // low byte of the kind.
    badKind[secondEmitter + 4 + 4 + 4] = 12;
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "kind.emitter", badKind));
    // The file is four bytes long: a huge emitter count with nothing behind it.
    ASSERT_TRUE(cTempFolder::WriteFile(folder / "count.emitter", cByteBuilder().U32(0x40000000).Bytes()));
    manager->GetGroup(folder.Path());

    for (const char* name : {"cut", "empty"}) {
        testing::internal::CaptureStderr();
        cResourceRef<cParticleResource> ref(name);
        const std::string log = testing::internal::GetCapturedStderr();
        // A damaged file still gives a valid reference, so users must test GetData and not the
        // reference alone.
        ASSERT_TRUE(ref) << name;
        EXPECT_EQ(ref->GetData(), nullptr) << name;
        EXPECT_NE(log.find("Error: Particle system \"" + std::string(name) + "\""), std::string::npos) << log;
    }
    // "cut" exists as both .psys and .emitter; the reference's type decides which one is loaded.
    for (const char* name : {"cut", "kind", "count"}) {
        testing::internal::CaptureStderr();
        cResourceRef<cEmitterResource> ref(name);
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(ref) << name;
        EXPECT_EQ(ref->GetData(), nullptr) << name;
        EXPECT_NE(log.find("Error: Emitter"), std::string::npos) << name << ": " << log;
    }
    // A null record builds systems and sets that do nothing.
    cParticleSystem system(nullptr);
    system.Update(1.0f);
    cEmitterSet set(nullptr);
    set.Play();
    set.Update(1.0f, sColor());
    EXPECT_FALSE(set.playing);
}

TEST_F(ParticleResourcesTest, ZeroEmittersStillCarryTheirNamesAndAFailedReadKeepsTheOldRecord) {
    const std::string bare = cByteBuilder().U32(0).Str("tex").Str("empty").Byte(0).Bytes();
    cMemoryStream stream;
    Fill(stream, bare);
    sEmitterResourceData data;
    ASSERT_TRUE(ReadEmitterFile(stream, data, "bare"));
    EXPECT_TRUE(data.emitters.empty());
    EXPECT_EQ(data.textureName, "tex");
    // The name comes from the bytes, not from the "bare" passed to the reader.
    EXPECT_EQ(data.name, "empty");
    EXPECT_FALSE(data.looping);

    // Twenty bytes end inside the first track's key count, which spans bytes 17 to 20, long before
    // the names.
    Fill(stream, EmitterBytes().substr(0, 20));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadEmitterFile(stream, data, "cut"));
    // Ends the capture and discards the text, keeping the expected error out of the test output.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(data.name, "empty");
}

} // namespace
