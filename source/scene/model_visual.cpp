/*
 * Shows a model instance for a scene object and hands the object's animation, hit-test and
 * property calls on to it. The animator is asked of the instance at each call and not kept, so
 * binding another model needs no further hookup; while there is none, queries give a neutral
 * answer and commands do nothing. Play, stop and resume all work on animation channel 0. Update
 * moves the animator on, and Draw then renders the instance with the owner's current matrix and
 * colour.
 */
#include "source/scene/model_visual.h"

#include "source/directx/graphics.h"
#include "source/directx/model.h"
#include "source/directx/vertex_buffer.h"
#include "source/scene/game_object.h"

// ---- cModelInstanceVisual ----

float cModelInstanceVisual::GetAnimationLength() {
    cAnimator* animator = GetAnimator();
    return animator ? animator->GetAnimationLength() : 0.0f;
}

float cModelInstanceVisual::GetAnimationTime() {
    cAnimator* animator = GetAnimator();
    return animator ? animator->GetTime() : 0.0f;
}

void cModelInstanceVisual::SetAnimationLooped(const std::string& clip, bool looped) {
    if (cAnimator* animator = GetAnimator())
        animator->SetLooped(clip, looped);
}

void cModelInstanceVisual::StopAnimation() {
    if (cAnimator* animator = GetAnimator())
        animator->Stop(0);
}

bool cModelInstanceVisual::IsAnimationPlaying() {
    cAnimator* animator = GetAnimator();
    return animator && animator->GetPlaying();
}

bool cModelInstanceVisual::IsAnimationPlaying(const std::string& clip) {
    cAnimator* animator = GetAnimator();
    // A stopped clip can still be the animator's current one, so the name alone is not enough
    // here; IsCurrentAnimation is the test that ignores playing.
    return animator && animator->GetPlaying() && animator->GetAnimationName() == clip;
}

bool cModelInstanceVisual::IsAnimationLooped() {
    cAnimator* animator = GetAnimator();
    return animator && animator->IsLooped();
}

void AdvanceModelAnimation(cModelInstance& instance, float dt) {
    cAnimator* animator = instance.GetAnimator();
    if (!animator)
        return;
    if (animator->GetPlaying()) {
        animator->Update(dt);
        return;
    }
    // A reset made the instance's own vertices again empty: the held pose is written into them again.
    cVertexBuffer* own = instance.GetOwnVertexBuffer();
    // A zero step writes the pose without moving the time. An animator with no clip name has no
    // pose to hold, and an instance without its own buffer has nothing to refill.
    if (own && own->IsContentsLost() && !animator->GetAnimationName().empty())
        animator->Update(0.0f);
}

void cModelInstanceVisual::Update(float dt) {
    AdvanceModelAnimation(m_instance, dt);
}

void cModelInstanceVisual::UpdateOwnerBounds() {
    const cModel* model = m_instance.GetModel();
    // Without a model a default box is used, so the owner does not keep the bounds of the model it
    // had before.
    const cBoundingBox box = model ? model->box : cBoundingBox();
    const float corners[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    owner->transform.SetLocalBounds(corners);
    owner->transform.FlagWorldChanged();
}

void cModelInstanceVisual::SetAnimationSpeed(const std::string& clip, float seconds) {
    if (cAnimator* animator = GetAnimator())
        animator->SetAnimationSpeed(clip, seconds);
}

void cModelInstanceVisual::SetTextureOffset(float u, float v) {
    m_instance.ApplyTextureOffsets(u, v);
}

void cModelInstanceVisual::BindModel(const std::string& modelName) {
    // The instance takes its own reference; this one goes at the end of the call.
    cResourceRef<cModelResource> model(modelName);
    m_instance.SetModel(model);
}

void cModelInstanceVisual::Play(const std::string& clip, float fade) {
    cAnimator* animator = GetAnimator();
    if (!animator)
        return;
    sAnimationRequest request;
    request.weight = 1.0f;
    request.name = clip;
    // One fade value serves both ends of the clip.
    request.fadeIn = fade;
    request.fadeOut = fade;
    request.flag = 0;
    animator->Play(0, request);
}

// ---- cModelVisual ----

cModelVisual::cModelVisual(cGameObject* owner) : cModelInstanceVisual(owner) {
    // The empty delegate takes the getter's place: both properties only pass values in.
    const cDelegateHolder<std::string&> none;
    owner->properties.BindAccessor("shader", none, MemberDelegate(this, &cModelVisual::SetShader));
    owner->properties.BindAccessor("filter", none, MemberDelegate(this, &cModelVisual::SetFilter));
}

void cModelVisual::SetShader(std::string& effectName) {
    m_instance.SetResource(effectName);
}

void cModelVisual::SetFilter(std::string& text) {
    // The comparison is exact, so "Linear" gives the default filter. The value is only stored here
    // and reaches the device in Draw.
    if (text == "true" || text == "linear")
        m_filter = kFilterLinear;
    else if (text == "anisotropic")
        m_filter = kFilterAnisotropic;
    else
        m_filter = kFilterDefault;
}

void cModelVisual::PlayAnimation(const std::string& clip) {
    Play(clip, 0.3f);
}

void cModelVisual::ResumeAnimation() {
    if (cAnimator* animator = GetAnimator())
        animator->Resume(0);
}

void cModelVisual::SetAnimationTime(float seconds) {
    if (cAnimator* animator = GetAnimator())
        animator->SetTime(seconds);
}

void cModelVisual::SetAnimationPosition(float fraction) {
    // The fraction is scaled by the current length and not clamped here: 0.25 of a 2 s clip seeks
    // to 0.5 s.
    if (cAnimator* animator = GetAnimator())
        animator->SetTime(animator->GetAnimationLength() * fraction);
}

bool cModelVisual::IsCurrentAnimation(const std::string& clip) {
    cAnimator* animator = GetAnimator();
    return animator && animator->GetAnimationName() == clip;
}

std::string cModelVisual::GetAnimationName() {
    cAnimator* animator = GetAnimator();
    return animator ? animator->GetAnimationName() : name;
}

bool cModelVisual::HitTest(const sRay& ray, cVector3d& point) {
    return m_instance.Pick(ray, point);
}

bool cModelVisual::HitTestRay(const sRay& ray) {
    return m_instance.RayHit(ray);
}

void cModelVisual::Draw() {
    if (!HasModel())
        return;
    cGraphics* graphics = cGraphics::Peek();
    // The visual's filter is applied only while the device setting is 0; a filter already chosen
    // there takes precedence over this one.
    if (graphics && graphics->GetTextureFilter() == 0)
        graphics->SetTextureFilter(m_filter);
    // Render is given only the colour, so the world matrix has to be set before it.
    cGraphics::SetWorldTransform(owner->transform.world);
    m_instance.Render(owner->transform.worldColour);
    m_instance.NoteDrawLines(drawLines);
}

// The model is bound first because the later steps read the instance: the bounds come from its
// model and the sleep state from its animator. With shaders available the effect is set to
// "default" again, so a "shader" value meant to last has to be set after the model.
void cModelVisual::SetModel(const std::string& modelName) {
    BindModel(modelName);
    if (cGraphics::s_shadersAvailable)
        m_instance.SetResource("default");
    UpdateOwnerBounds();
    // Sleeps() depends on the animator, which the new model may have brought or taken away.
    NoteSleep();
}
