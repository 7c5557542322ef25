/*
 * Plays skeletal animations on a model's node tree and turns the pose into one skin matrix per
 * bone. Init flattens the tree, makes a set for each of the model's skeletal animations and, for
 * skinning on the processor, sorts the bone weights by vertex. Play and Stop only start fades;
 * Update advances them, lets the active sets add their weighted keys to sums in the shared nodes,
 * then builds node and skin matrices from those sums. The vertices are moved either here on the
 * processor or by an effect with a bone parameter, and SetShaderParams switches between the two.
 */
#include "source/directx/skeletal_animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "source/directx/graphics.h"
#include "source/directx/model.h"
#include "source/directx/model_instance.h"
#include "source/directx/shader/shader_effect.h"
#include "source/directx/vertex_buffer.h"
#include "source/log.h"
#include "source/string_utils.h"

namespace {

// Below this a blend weight (or the sum of the fades) counts as nothing.
constexpr float kNoWeight = 0.0001f;

const std::string& BonesParameter() {
    // Made once and kept, so that SetShaderParams need not build a string at each call.
    static const std::string name = "g_Bones";
    return name;
}

cVector3d Lerp(const cVector3d& a, const cVector3d& b, float t) {
    return a + (b - a) * t;
}

} // namespace

// ---- Animation sets ----

cSkeletalAnimationSet::cSkeletalAnimationSet(cSkeletalAnimator* animator, const std::string& name,
                                             const sSkeletalAnimationDef& def, const std::vector<float>& keyTimes,
                                             const std::vector<sSkeletalChannel>& channels)
    : m_animator(animator), m_name(name), m_def(def), m_keyTimes(keyTimes) {
    // Channels for nodes the model lacks are dropped. A binding keeps a pointer to the caller's
    // channel, so the channel list must outlive the set and must not be reallocated; the
    // animator's nodes must already be flattened for the lookup.
    for (const sSkeletalChannel& channel : channels) {
        const int32_t node = animator->FindNode(channel.node);
        if (node >= 0)
            m_bindings.push_back(sBinding{static_cast<uint32_t>(node), &channel});
    }
    // The range is turned into key indices: with key times 0, 10, 20, 30 and a range of 10 to 25,
    // the keys are 1 and 3, as 25 rounds up to the key at 30.
    m_firstKey = KeyAtOrAfter(def.first);
    m_lastKey = KeyAtOrAfter(def.last);
    ResetCursor();
}

// The search expects ascending key times. A time past the end gives the last key, and an empty
// list gives 0, which Sample must test before using it as an index.
uint32_t cSkeletalAnimationSet::KeyAtOrAfter(float t) const {
    const size_t count = m_keyTimes.size();
    if (count < 2)
        return 0;
    for (size_t i = 0; i < count; ++i) {
        if (m_keyTimes[i] >= t)
            return static_cast<uint32_t>(i);
    }
    return static_cast<uint32_t>(count - 1);
}

void cSkeletalAnimationSet::ResetCursor() {
    // Sampling moves the cursor forward to the key time.
    m_previousKey = m_nextKey = m_firstKey;
}

void cSkeletalAnimationSet::Start(int channel, const sAnimationRequest& request, float length) {
    m_targetWeight = request.weight;
    m_fade = 0.0f;
    m_fadeIn = request.fadeIn;
    m_fadeOut = request.fadeOut;
    m_channel = channel;
    m_state = kFadingIn;
    m_time = 0.0f;
    m_stateTime = 0.0f;
    m_length = length;
    ResetCursor();
}

// The current fade is kept, so a set stopped halfway through its fade-in sinks from where it is. A
// second call does nothing, or repeated stops would restart the fade-out clock.
void cSkeletalAnimationSet::FadeOut() {
    if (m_state == kFadingOut || m_state == kFinished)
        return;
    m_state = kFadingOut;
    m_stateTime = 0.0f;
}

void cSkeletalAnimationSet::Update(float dt) {
    m_stateTime += dt;
    m_time += dt;
    if (m_state == kFadingIn) {
        // The step is measured against a full weight of 1, not the target: with a fade-in of 0.5 s
        // and updates of 0.1 s the fade grows by 0.2, so a target of 0.6 is reached after about
        // 0.3 s and then held. The state still changes at 0.5 s.
        m_fade = m_fadeIn > 0.0f ? std::min(m_fade + dt / m_fadeIn, m_targetWeight) : m_targetWeight;
        if (m_fadeIn <= m_stateTime)
            m_state = kFull;
    } else if (m_state == kFadingOut) {
        // The end is decided by time, not by the fade: a set at 0.5 with a fade-out of 1 s is down
        // to 0 after half a second but stays active for the other half. A fade-out of 0 ends in
        // the same update.
        m_fade = m_fadeOut > 0.0f ? std::max(m_fade - dt / m_fadeOut, 0.0f) : 0.0f;
        if (m_fadeOut <= m_stateTime)
            m_state = kFinished;
    }
}

// The weight is this set's share of all active fades. The set adds to the node sums and never
// overwrites them, so Update must clear them before the first set is sampled.
void cSkeletalAnimationSet::Sample(float w) {
    m_blendWeight = w;
    m_rotationMultiplier = w;
    const std::vector<float>& times = m_keyTimes;
    // Without keys the set has no pose: its nodes keep their rest pose.
    if (times.empty() || m_firstKey >= times.size() || m_lastKey >= times.size())
        return;
    // A set of no length (a speed of 0) cannot wrap: it shows its first key.
    const bool hasLength = m_length > cSkeletalAnimator::kMinLength;
    if (!hasLength) {
        m_time = 0.0f;
    } else if (m_time >= m_length) {
        // The excess is carried into the next round: 2.3 s in a set of 2 s goes on at 0.3 s. The
        // cursor only moves forward, so it has to go back to the first key.
        m_time = std::fmod(m_time, m_length);
        ResetCursor();
    }
    const float fraction = hasLength ? m_time / m_length : 0.0f;
    // Play time is stretched over the key range: 0.5 s of a 2 s set with keys from 10 to 30 is a
    // quarter of the way, key time 15.
    const float keyTime = times[m_firstKey] + fraction * (times[m_lastKey] - times[m_firstKey]);
    if (m_nextKey < m_previousKey || m_nextKey > m_lastKey)
        ResetCursor();
    // Stops at the first key not before the key time, with the previous key just behind it. For
    // keys at 10, 20, 30 and key time 25 that is the pair 20 and 30, blended at 0.5. At the very
    // start both indices stay equal and the first key is used as it is.
    while (m_nextKey < m_lastKey && times[m_nextKey] < keyTime) {
        m_previousKey = m_nextKey;
        ++m_nextKey;
    }
    float between = 0.0f;
    if (m_previousKey != m_nextKey) {
        const float span = times[m_nextKey] - times[m_previousKey];
        // Two keys at the same time have no span to divide by; the later one is shown.
        between = span > 0.0f ? (keyTime - times[m_previousKey]) / span : 1.0f;
    }
    const uint32_t prev = m_previousKey, next = m_nextKey;
    std::vector<sSkeletalNode>& nodes = m_animator->m_nodes;
    for (const sBinding& binding : m_bindings) {
        sSkeletalNode& node = nodes[binding.node];
        const sSkeletalChannel& channel = *binding.channel;
        // A list with fewer keys than the times it is read at contributes nothing.
        if (channel.rotation.size() > next && channel.rotation.size() > prev) {
            cQuaternion q;
            channel.rotation[prev].Slerp(q, channel.rotation[next], between);
            const float r = m_rotationMultiplier;
            // Rotations are summed component by component, which leaves the sum shorter than 1
            // when they differ; ComputeNodeMatrices restores the length.
            node.rotationSum.x += r * q.x;
            node.rotationSum.y += r * q.y;
            node.rotationSum.z += r * q.z;
            node.rotationSum.w += r * q.w;
            // Rotation, scale and position count their weights apart, because a channel may have
            // keys for one and not for the others. What is missing to 1 is filled from the rest
            // pose later.
            node.rotationWeight += w;
            node.changed = true;
        }
        if (channel.scale.size() > next && channel.scale.size() > prev) {
            node.scaleSum += Lerp(channel.scale[prev], channel.scale[next], between) * w;
            node.scaleWeight += w;
            node.changed = true;
        }
        if (channel.position.size() > next && channel.position.size() > prev) {
            node.positionSum += Lerp(channel.position[prev], channel.position[next], between) * w;
            node.positionWeight += w;
            node.changed = true;
        }
    }
}

// ---- The animator ----

cSkeletalAnimator::cSkeletalAnimator(cModelControllerBase* owner) : cAnimator(owner) {}

cSkeletalAnimator::~cSkeletalAnimator() = default;

// Parents are stored before their children, the order ComputeNodeMatrices depends on. The parent
// is kept as an index because the list moves in memory while it grows; the source pointers lead
// into the model's own tree, which must outlive the animator.
void cSkeletalAnimator::FlattenNodes(const std::vector<sModelNode>& nodes, int32_t parent) {
    for (const sModelNode& node : nodes) {
        sSkeletalNode flat;
        flat.source = &node;
        flat.parent = parent;
        m_nodes.push_back(flat);
        FlattenNodes(node.children, static_cast<int32_t>(m_nodes.size() - 1));
    }
}

// When several nodes share a name, the first in the flattened order is found.
int32_t cSkeletalAnimator::FindNode(const std::string& name) const {
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].source->name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void cSkeletalAnimator::MakeSets() {
    // This destroys the sets that the active list points to, so Init empties that list too before
    // anything reads it. New sets look up their nodes at once, so the nodes have to be in place.
    m_sets.clear();
    for (const auto& entry : m_model->skeletalAnimations)
        m_sets[entry.first].reset(new cSkeletalAnimationSet(this, entry.first, entry.second, m_model->skeletalKeyTimes,
                                                            m_model->skeletalChannels));
}

void cSkeletalAnimator::Init(const cModel& model) {
    m_model = &model;
    m_nodes.clear();
    FlattenNodes(model.nodes, -1);
    const size_t boneCount = model.bones.size();
    m_boneNodes.assign(boneCount, -1);
    // Of the nodes carrying a bone, the last in depth-first pre-order moves it.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const uint32_t bone = m_nodes[i].source->bone;
        // A bone number outside the model's bones means the node moves none.
        if (bone < boneCount)
            m_boneNodes[bone] = static_cast<int32_t>(i);
    }
    for (size_t b = 0; b < boneCount; ++b) {
        if (m_boneNodes[b] < 0)
            ZT_LOG(1, "Model '%s': no node carries bone '%s'; it keeps its rest pose", model.name.c_str(),
                   model.bones[b].name.c_str());
    }
    MakeSets();
    // An identity matrix leaves vertices where the model has them, which is how a bone without a
    // node keeps its rest pose.
    m_skin.assign(boneCount, cMatrix::Identity());
    m_active.clear();

    m_influenceStart.clear();
    m_influences.clear();
    // Without the influence lists SkinOnProcessor finds a count of 0 and moves no vertices.
    if (!IsSoftwareSkinned())
        return;
    const uint32_t vertexCount = model.GetVertexCount();
    // Counts are stored one place further on, so that summing them up gives start offsets. Three
    // vertices with 2, 0 and 1 weights give 0, 2, 0, 1 and then 0, 2, 2, 3: vertex 1 has the empty
    // range from 2 to 2.
    m_influenceStart.assign(static_cast<size_t>(vertexCount) + 1, 0);
    for (size_t b = 0; b < boneCount; ++b) {
        for (const sVertexWeight& weight : model.bones[b].weights) {
            if (weight.vertex >= vertexCount) {
                ZT_LOG(1, "Model '%s': bone '%s' weighs vertex %u of %u; the weight is left out",
                       model.name.c_str(), model.bones[b].name.c_str(), static_cast<unsigned>(weight.vertex),
                       static_cast<unsigned>(vertexCount));
                continue;
            }
            ++m_influenceStart[weight.vertex + 1];
        }
    }
    for (size_t v = 0; v < vertexCount; ++v)
        m_influenceStart[v + 1] += m_influenceStart[v];
    m_influences.resize(m_influenceStart[vertexCount]);
    // Next free place of each vertex, in a copy because the start offsets are still needed. The
    // loop below must leave out the same weights as the counting loop, or it would write beyond a
    // vertex's range.
    std::vector<uint32_t> fill(m_influenceStart.begin(), m_influenceStart.end() - 1);
    // Bone order within each vertex, as the weights are listed.
    for (size_t b = 0; b < boneCount; ++b) {
        for (const sVertexWeight& weight : model.bones[b].weights) {
            if (weight.vertex < vertexCount)
                m_influences[fill[weight.vertex]++] = sInfluence{weight.weight, static_cast<uint32_t>(b)};
        }
    }
}

bool cSkeletalAnimator::IsSoftwareSkinned() const {
    const cGraphics* graphics = cGraphics::Peek();
    const platform::sGpuCaps caps = graphics ? graphics->GetCaps() : platform::sGpuCaps();
    // Hardware skinning asks for 4 matrices per vertex and a matrix index of at least 80. Without
    // a graphics object the answer comes from default caps.
    return caps.maxVertexBlendMatrices < 4 || caps.maxVertexBlendMatrixIndex < 80;
}

// A set that is fading out still counts as playing.
bool cSkeletalAnimator::IsPlaying(int channel) const {
    for (const cSkeletalAnimationSet* set : m_active) {
        if (set->GetChannel() == channel && set->GetState() != cSkeletalAnimationSet::kFinished)
            return true;
    }
    return false;
}

// During a cross-fade several sets share the channel, and the longest one counts. A silent channel
// gives 0.
float cSkeletalAnimator::GetLength(int channel) const {
    float length = 0.0f;
    for (const cSkeletalAnimationSet* set : m_active) {
        if (set->GetChannel() == channel)
            length = std::max(length, set->GetLength());
    }
    return length;
}

const cMatrix& cSkeletalAnimator::GetBoneMatrix(const std::string& name) const {
    if (!m_model)
        return cMatrix::Identity();
    const int index = FindStringIndex(m_model->boneNames, name);
    // A name listed at a position that has no bone has no matrix either.
    if (index < 0 || static_cast<size_t>(index) >= m_skin.size())
        return cMatrix::Identity();
    // This is a reference into the live matrices, so the next Update can change what the caller
    // sees.
    return m_skin[static_cast<size_t>(index)];
}

cSkeletalAnimationSet* cSkeletalAnimator::FindSet(const std::string& name) const {
    auto found = m_sets.find(name);
    return found == m_sets.end() ? nullptr : found->second.get();
}

void cSkeletalAnimator::Play(int channel, const sAnimationRequest& request) {
    cSkeletalAnimationSet* set = FindSet(request.name);
    // A set has a single clock and fade, so it cannot run twice: a request for one that is active,
    // even if fading out, is ignored, and the channel carries on as before.
    if (!set || std::find(m_active.begin(), m_active.end(), set) != m_active.end())
        return;
    // The old sets start fading out before the new one joins the list; in the other order the new
    // one would be stopped too.
    Stop(channel);
    m_playing = true;
    float length = 1.0f;
    auto duration = m_durations.find(set->GetDefinition().secondName);
    // A set without an entry among the durations plays for 1 second.
    if (duration != m_durations.end())
        length = duration->second;
    set->Start(channel, request, length);
    m_active.push_back(set);
}

// Nothing is removed here: the sets stay active through their fade-out, and Update takes them off
// the list once finished.
void cSkeletalAnimator::Stop(int channel) {
    for (cSkeletalAnimationSet* set : m_active) {
        if (set->GetChannel() == channel)
            set->FadeOut();
    }
}

void cSkeletalAnimator::ComputeNodeMatrices() {
    // Pre-order: every parent's world matrix is ready before its children's.
    for (sSkeletalNode& node : m_nodes) {
        const sModelNode& rest = *node.source;
        cQuaternion rotation = rest.rotation;
        // The sum is turned towards the rest rotation by the missing weight: with 0.75 collected,
        // a quarter of the way. At a full weight the sum is used alone.
        if (node.rotationWeight > kNoWeight)
            node.rotationSum.Slerp(rotation, rest.rotation, 1.0f - node.rotationWeight);
        // A blend of different rotations is shorter than 1: the matrix is of the rotation, not a shrink.
        const float length = std::sqrt(cQuaternion::Dot(rotation, rotation));
        // Opposite rotations can cancel out, and dividing by a length near 0 would fill the matrix
        // with huge or invalid numbers.
        if (length > 1e-6f) {
            rotation.x /= length;
            rotation.y /= length;
            rotation.z /= length;
            rotation.w /= length;
        }
        // The sum already carries its weights, so only the rest is added: with 0.6 collected, 0.4
        // of the rest scale.
        const cVector3d scale =
            node.scaleWeight > kNoWeight ? node.scaleSum + rest.scale * (1.0f - node.scaleWeight) : rest.scale;
        const cVector3d position = node.positionWeight > kNoWeight
                                       ? node.positionSum + rest.position * (1.0f - node.positionWeight)
                                       : rest.position;
        cMatrix local;
        local.FromQuaternion(rotation);
        const float scales[3] = {scale.x, scale.y, scale.z};
        // Scaling the rows applies the scale along the node's own axes, before the rotation, as
        // vectors are rows. The translation is set afterwards and stays unscaled.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                local.m[row][col] *= scales[row];
        }
        local.SetTranslation(position);
        if (node.parent >= 0)
            local.Multiply(node.world, m_nodes[static_cast<size_t>(node.parent)].world);
        else
            node.world = local;
        // A moved parent carries along children that have no keys of their own, so every node
        // counts as changed and all skin matrices are renewed.
        node.changed = true;
    }
}

void cSkeletalAnimator::Update(float dt) {
    cVertexBuffer* own = m_owner ? m_owner->GetOwnVertexBuffer() : nullptr;
    const bool lost = own && own->IsContentsLost();
    // With nothing playing the last pose simply stays. Only a vertex buffer that lost its contents
    // has to be filled and skinned again.
    if (m_active.empty() && !lost)
        return;
    for (sSkeletalNode& node : m_nodes) {
        node.scaleSum = cVector3d();
        node.positionSum = cVector3d();
        // All zeros and not an identity, because the rotations are added onto it.
        node.rotationSum = cQuaternion(0.0f, 0.0f, 0.0f, 0.0f);
        node.scaleWeight = node.rotationWeight = node.positionWeight = 0.0f;
        node.changed = false;
    }
    float total = 0.0f;
    for (cSkeletalAnimationSet* set : m_active)
        set->Update(dt);
    // Finished sets leave before the fades are added up, so they take no share of the pose.
    m_active.erase(std::remove_if(m_active.begin(), m_active.end(),
                                  [](const cSkeletalAnimationSet* set) {
                                      return set->GetState() == cSkeletalAnimationSet::kFinished;
                                  }),
                   m_active.end());
    for (const cSkeletalAnimationSet* set : m_active)
        total += set->GetFade();
    m_playing = !m_active.empty();
    // With no fade yet, for example after a step of 0 s into a fade-in, the previous pose is kept
    // and the division avoided.
    if (!m_active.empty() && total > kNoWeight) {
        // Fades count relative to each other: 0.2 and 0.6 become shares of 0.25 and 0.75. A set
        // playing alone gets the full share even at the start of its fade-in.
        for (cSkeletalAnimationSet* set : m_active)
            set->Sample(set->GetFade() / total);
        ComputeNodeMatrices();
    }
    // The bone's offset is applied first, then the world matrix of its node. Matrices of bones
    // without a node, or of nodes not recomputed in this update, stay as they were.
    for (size_t b = 0; b < m_skin.size(); ++b) {
        const int32_t node = m_boneNodes[b];
        if (node >= 0 && m_nodes[static_cast<size_t>(node)].changed)
            m_model->bones[b].offset.Multiply(m_skin[b], m_nodes[static_cast<size_t>(node)].world);
    }
    if (!m_effectSkinning)
        SkinOnProcessor();
}

void cSkeletalAnimator::SkinOnProcessor() {
    m_pendingSkin = false;
    cVertexBuffer* own = m_owner ? m_owner->GetOwnVertexBuffer() : nullptr;
    if (!own || !m_model)
        return;
    const uint32_t stride = m_model->GetStride();
    const uint32_t modelCount = m_model->GetVertexCount();
    // Filling copies the complete model vertices. The loop below writes only positions, so the
    // other vertex data and the vertices without influences depend on this copy.
    if (own->IsContentsLost() || own->GetCount() != modelCount)
        own->Fill(m_model->vertices.data(), modelCount);
    const uint32_t count = std::min<uint32_t>(modelCount, static_cast<uint32_t>(
                                                              m_influenceStart.empty() ? 0 : m_influenceStart.size() - 1));
    // A position is three floats, 12 bytes, at the start of each vertex; both buffers must have
    // the same layout because one stride serves for reading and writing.
    if (count == 0 || stride < 12 || own->GetStride() != stride)
        return;
    auto* out = static_cast<uint8_t*>(own->Lock(0, 0));
    if (!out)
        return;
    // Positions are read from the model and not from the own buffer, where the last pose would be
    // transformed once more at every update.
    const uint8_t* in = m_model->vertices.data();
    const uint32_t* start = m_influenceStart.data();
    const sInfluence* influences = m_influences.data();
    const cMatrix* skin = m_skin.data();
    // One influence added to the sums: weight x (position transformed by the skin matrix).
    auto add = [skin](const sInfluence& influence, const float* p, float& x, float& y, float& z) {
        const float w = influence.weight;
        const float(*m)[4] = skin[influence.bone].m;
        x += w * (p[0] * m[0][0] + p[1] * m[1][0] + p[2] * m[2][0] + m[3][0]);
        y += w * (p[0] * m[0][1] + p[1] * m[1][1] + p[2] * m[2][1] + m[3][1]);
        z += w * (p[0] * m[0][2] + p[1] * m[1][2] + p[2] * m[2][2] + m[3][2]);
    };
    for (uint32_t v = 0; v < count; ++v) {
        const uint32_t first = start[v], end = start[v + 1];
        if (first == end)
            continue;
        float p[3];
        // The vertices are plain bytes with a variable stride, so the floats are copied out and
        // need no alignment.
        std::memcpy(p, in + static_cast<size_t>(v) * stride, sizeof(p));
        float x = 0.0f, y = 0.0f, z = 0.0f;
        const sInfluence* influence = influences + first;
        if (end - first == 4) {
            // The usual four influences, unrolled (the same sums in the same order).
            add(influence[0], p, x, y, z);
            add(influence[1], p, x, y, z);
            add(influence[2], p, x, y, z);
            add(influence[3], p, x, y, z);
        } else {
            // The sums are not divided by the total weight: weights of 0.5 and 0.5 place the
            // vertex midway between its two transformed positions.
            for (uint32_t k = first; k < end; ++k, ++influence)
                add(*influence, p, x, y, z);
        }
        const float result[3] = {x, y, z};
        std::memcpy(out + static_cast<size_t>(v) * stride, result, sizeof(result));
    }
    own->Unlock();
}

void cSkeletalAnimator::SetShaderParams(cShaderEffect* effect) {
    const EffectHandle bones = effect ? effect->GetParameter(BonesParameter()).handle : 0;
    const bool byEffect = bones != 0;
    // The switch is made only when the kind of skinning changes, with a null effect counting as
    // skinning on the processor.
    if (byEffect != m_effectSkinning) {
        m_effectSkinning = byEffect;
        if (m_owner)
            m_owner->UseModelVertices(byEffect);
        // Back on the processor: the own vertices have not followed the pose meanwhile.
        m_pendingSkin = !byEffect;
    }
    // The matrices are handed over at each call; the effect cuts them to its array size and raises
    // its version only if they differ.
    if (byEffect)
        effect->SetMatrixArray(bones, m_skin.data(), static_cast<uint32_t>(m_skin.size()));
    else if (m_pendingSkin)
        SkinOnProcessor();
}

cAnimator* cSkeletalAnimator::Clone(cModelControllerBase* owner) const {
    auto* clone = new cSkeletalAnimator(owner);
    // The copied nodes keep pointing into the same model, so that model must outlive the clone as
    // well.
    clone->m_model = m_model;
    clone->m_nodes = m_nodes;
    clone->m_skin = m_skin;
    clone->m_boneNodes = m_boneNodes;
    clone->m_influenceStart = m_influenceStart;
    clone->m_influences = m_influences;
    clone->CopyOverrides(*this);
    // Sets write into the nodes of the animator they were made for, so the clone needs its own,
    // made after its nodes are copied. The active list is not copied: the clone holds the pose
    // until something is played on it.
    if (m_model)
        clone->MakeSets();
    // The copied pose reaches the clone's own vertices at its first draw.
    clone->m_pendingSkin = true;
    return clone;
}
