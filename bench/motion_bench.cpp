// The motion player over N animated objects (1000, 10000), each playing a looping clip of 31 keys of
// rotation, scale, position and colour from its own phase: one frame of every player's update (time, key
// cursor, slerp, pose over the rest rotation, colour) against a plain loop over arrays doing the same steps
// for the same clip and writing the same local matrices and colours. Before timing both sides run the same
// frames and every matrix and colour is compared bit for bit.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "platform/platform.h"
#include "source/quaternion.h"
#include "source/resource/resource_manager.h"
#include "source/scene/motion_player.h"
#include "source/scene/motion_resource.h"
#include "source/scene/transform.h"
#include "sources/win32/memory_stream.h"
#include "tests/support/byte_builder.h"

namespace {

const int kCounts[] = {1000, 10000};
constexpr int kKeys = 31;
constexpr float kStep = 1.0f / 60.0f, kLength = 1.25f;

// 31 keys at frames 0..30: a turn about z, a swelling scale, a path and a fading colour.
std::string MotionBytes() {
    cByteBuilder b;
    b.U32(kKeys);
    for (int k = 0; k < kKeys; ++k)
        b.F32(float(k)).F32(std::sin(0.2f * float(k))).F32(0.0f).F32(0.0f);
    b.U32(kKeys);
    for (int k = 0; k < kKeys; ++k)
        b.F32(0.0f).F32(0.0f).F32(std::sin(0.05f * float(k))).F32(std::cos(0.05f * float(k)));
    b.U32(kKeys);
    for (int k = 0; k < kKeys; ++k)
        b.F32(0.01f * float(k)).F32(0.02f * float(k)).F32(0.0f).F32(0.0f);
    b.U32(kKeys);
    for (int k = 0; k < kKeys; ++k)
        b.F32(1.0f).F32(1.0f - float(k) / 60.0f).F32(0.5f).F32(1.0f);
    b.U32(kKeys);
    for (int k = 0; k < kKeys; ++k)
        b.F32(float(k));
    return b.Bytes();
}

struct sResource {
    cResourceRef<cMotionResource> motion;
    sResource() {
        platform::SetBackendForTests(platform::eBackend::Headless);
        RegisterResourceType<cMotionResource>("motion_resource", {"motion"});
        const std::string bytes = MotionBytes();
        auto* stream = new cMemoryStream();
        stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        stream->Seek(0, kStreamBegin);
        cResourceManager::Instance()
            ->CreateResource("motion_resource", "idle", cResourceFile(cSharedPtr<cStream>(stream), ""))
            ->Register();
        motion.SetByName("idle");
    }
};

sResource& Resource() {
    static sResource resource;
    return resource;
}

// The objects: each at its own rest pose, its clip started at its own phase.
struct sObjects {
    std::vector<cTransform> transforms;
    std::vector<std::unique_ptr<cMotionPlayer>> players;

    explicit sObjects(int n) : transforms(n) {
        for (int i = 0; i < n; ++i) {
            cMatrix rest;
            rest.RotationZ(0.001f * float(i));
            transforms[i].SetLocal(rest);
            players.emplace_back(new cMotionPlayer(&transforms[i], Resource().motion));
            sMotionClip clip;
            clip.name = "idle";
            clip.first = 0.0f;
            clip.last = float(kKeys - 1);
            clip.length = kLength;
            clip.loop = 1;
            players.back()->AddClips({clip});
            players.back()->Play("idle");
            players.back()->SetTime(kLength * float(i % 97) / 97.0f);
        }
    }
};

// The same players as arrays: the clip's key range, each object's time, cursor and rest pose.
struct sPlain {
    const sMotionData* keys;
    int32_t first, last;
    float firstTime, lastTime;
    std::vector<float> time;
    std::vector<int32_t> prev, next;
    std::vector<cMatrix> restRotation;
    std::vector<cVector3d> restScale;
    std::vector<cTransform>* targets;

    // Starts from the players' state as their seeks left it.
    explicit sPlain(sObjects& objects) : targets(&objects.transforms) {
        keys = Resource().motion->GetData();
        const cMotionPlayer& p = *objects.players[0];
        first = p.firstKey;
        last = p.lastKey;
        firstTime = p.firstKeyTime;
        lastTime = p.lastKeyTime;
        for (const auto& player : objects.players) {
            time.push_back(player->time);
            prev.push_back(player->prevKey);
            next.push_back(player->nextKey);
            restRotation.push_back(player->restRotation);
            restScale.push_back(player->restScale);
        }
    }

    void Frame(float dt) {
        const float* T = keys->times.data();
        const sMotionKey* rotations = keys->rotations.data();
        const sMotionKey* scales = keys->scales.data();
        const sMotionKey* positions = keys->positions.data();
        const sMotionKey* colours = keys->colours.data();
        for (size_t i = 0; i < time.size(); ++i) {
            float t = time[i] + dt;
            int32_t a = prev[i], b = next[i];
            if (t >= kLength) {
                t = std::fmod(t, kLength);
                a = b = first;
            }
            time[i] = t;
            float fraction = t / kLength;
            fraction = !(fraction > 0.0f) ? 0.0f : fraction < 1.0f ? fraction : 1.0f;
            const float frame = firstTime + (lastTime - firstTime) * fraction;
            while (b < last && frame > T[b]) {
                a = b;
                ++b;
            }
            while (a > first && frame < T[a]) {
                b = a;
                --a;
            }
            prev[i] = a;
            next[i] = b;
            float w = 0.0f;
            if (b != a) {
                const float span = T[b] - T[a];
                if (span > 0.0f) {
                    w = (frame - T[a]) / span;
                    w = !(w > 0.0f) ? 0.0f : w < 1.0f ? w : 1.0f;
                }
            }
            cQuaternion q;
            cQuaternion(rotations[a].x, rotations[a].y, rotations[a].z, rotations[a].w)
                .Slerp(q, cQuaternion(rotations[b].x, rotations[b].y, rotations[b].z, rotations[b].w), w);
            cMatrix pose;
            pose.FromQuaternion(q);
            const cVector3d scale =
                restScale[i] + cVector3d(scales[a].x + (scales[b].x - scales[a].x) * w,
                                         scales[a].y + (scales[b].y - scales[a].y) * w,
                                         scales[a].z + (scales[b].z - scales[a].z) * w);
            const float factors[3] = {scale.x, scale.y, scale.z};
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 4; ++c)
                    pose.m[r][c] *= factors[r];
            pose.SetTranslation(cVector3d(positions[a].x + (positions[b].x - positions[a].x) * w,
                                          positions[a].y + (positions[b].y - positions[a].y) * w,
                                          positions[a].z + (positions[b].z - positions[a].z) * w));
            cTransform& target = (*targets)[i];
            target.SetLocal(pose * restRotation[i]);
            const sMotionKey& ca = colours[a];
            const sMotionKey& cb = colours[b];
            target.SetColour(sColor(ca.x + (cb.x - ca.x) * w, ca.y + (cb.y - ca.y) * w, ca.z + (cb.z - ca.z) * w,
                                    ca.w + (cb.w - ca.w) * w));
        }
    }
};

// Two sets of the same objects, one played by the players and one by the plain loop, for two clip lengths
// of frames; every local matrix and colour the same.
bool SameFrames(int n) {
    sObjects ours(n), theirs(n);
    sPlain plain(theirs);
    for (int f = 0; f < 150; ++f) {
        for (auto& player : ours.players)
            player->Update(kStep);
        plain.Frame(kStep);
    }
    for (int i = 0; i < n; ++i) {
        if (std::memcmp(&ours.transforms[i].local, &theirs.transforms[i].local, sizeof(cMatrix)) != 0 ||
            std::memcmp(&ours.transforms[i].colour, &theirs.transforms[i].colour, sizeof(sColor)) != 0) {
            std::fprintf(stderr, "motions, %d: object %d differs\n", n, i);
            return false;
        }
    }
    return true;
}

void BM_Players(benchmark::State& state, int n) {
    sObjects objects(n);
    for (auto _ : state)
        for (auto& player : objects.players)
            player->Update(kStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

void BM_Plain(benchmark::State& state, int n) {
    sObjects objects(n);
    sPlain plain(objects);
    for (auto _ : state)
        plain.Frame(kStep);
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
}

} // namespace

int main(int argc, char** argv) {
    if (!Resource().motion || !Resource().motion->GetData()) {
        std::fprintf(stderr, "the motion did not load\n");
        return 1;
    }
    for (int n : kCounts)
        if (!SameFrames(n))
            return 1;
    const int result = RunSizedPairs(argc, argv, {kCounts[0], kCounts[1]}, {"BM_Players", BM_Players},
                                     {"BM_Plain", BM_Plain}, 9, "motion players over %d objects / plain loop");
    Resource().motion.Reset();
    SingletoneBase::DestroyAll();
    return result;
}
