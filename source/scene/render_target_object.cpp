/*
 * Runs the subtree through an off-screen texture in three steps that share state. Update refreshes
 * the transforms, gives the visual its tint and takes leftover render-target levels off the stack,
 * keeping their number in m_extraLevels. CollectDrawItems enters the object itself in the scene's
 * list, and Draw later gathers the subtree into m_drawList and draws between BeginTarget and
 * EndTarget. Each step asks IsActive for itself, and Draw relies on the count from the preceding
 * Update.
 */
#include "source/scene/render_target_object.h"

#include <cerrno>
#include <cstdlib>

#include "source/directx/camera.h"
#include "source/directx/graphics.h"
#include "source/directx/texture.h"
#include "source/log.h"
#include "source/scene/game_object_manager.h"

cRenderTargetObject::cRenderTargetObject(const std::string& name, cGameObject* parent)
    : cGameObject(name, parent), m_visual(new cRenderTargetVisual(this)) {
    SetVisual(m_visual);
    m_drawList.reserve(kDrawListReserve);
    sortKey = 5;
    properties.BindBool("force", &m_force);
    properties.BindAccessor("fill_color", MemberDelegate(this, &cRenderTargetObject::GetFillColorText),
                            MemberDelegate(this, &cRenderTargetObject::SetFillColorText));
}

cRenderTargetObject::~cRenderTargetObject() {
    // clear() would keep the large reserved block; after the swap the temporary owns it and frees
    // it at the end of the statement.
    tDrawList().swap(m_drawList);
}

void cRenderTargetObject::SetFillColorText(std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    // Parsing stops at the first character that is no hexadecimal digit, so "80ff0000 x" still
    // gives 0x80FF0000. A rejected text leaves the former colour in place.
    const unsigned long long value = std::strtoull(begin, &end, 16);
    if (end == begin || errno == ERANGE || value > 0xFFFFFFFFull) {
        ZT_LOG(1, "Render target %s: fill_color \"%s\" is no hexadecimal ARGB colour", name.c_str(), begin);
        return;
    }
    m_fillColor = static_cast<uint32_t>(value);
}

void cRenderTargetObject::GetFillColorText(std::string& text) {
    text = std::to_string(m_fillColor);
}

bool cRenderTargetObject::IsActive() {
    return m_force || m_visual->IsAnimationPlaying();
}

void cRenderTargetObject::Update(float dt) {
    cGraphics* graphics = cGraphics::Peek();
    // Must be read before the base update, in which the subtree pushes its levels. Index 0 before
    // and 2 after means two levels to pop. Without graphics both readings are -1, so the pop loop
    // does not run.
    const int32_t levelsBefore = graphics ? graphics->GetRenderTargetIndex() : -1;
    cGameObject::Update(dt);
    if (!IsActive()) {
        m_extraLevels = 0;
        return;
    }
    UpdateTransformsFrom(this);
    // The texture is shown in the object's colour; the subtree goes into it without that tint or fade.
    m_visual->SetColor(transform.worldColour);
    const cGameObject* parent = GetParent();
    transform.SetColour(parent ? parent->transform.worldColour : sColor());
    UpdateTransformsFrom(this);
    const int32_t levelsAfter = graphics ? graphics->GetRenderTargetIndex() : -1;
    m_extraLevels = levelsAfter > levelsBefore ? levelsAfter - levelsBefore : 0;
    for (int i = 0; i < m_extraLevels; ++i)
        graphics->PopRenderTarget();
}

void cRenderTargetObject::CollectDrawItems(tDrawList& list, cCamera*& camera) {
    if (!IsActive()) {
        CollectSubtree(list, camera);
        return;
    }
    if (!m_collecting) {
        // Drawn in the scene's order; Draw draws the subtree from its own list.
        list.push_back(sDrawItem{this, camera});
        return;
    }
    // Reached while Draw has m_collecting set: the object is passed over and its shown children
    // are collected, leaving out those with justShown set.
    for (cGameObject* child : node->children)
        if (child->properties.visible && !child->justShown)
            child->CollectDrawItems(list, camera);
}

void cRenderTargetObject::Draw() {
    cGraphics* graphics = cGraphics::Peek();
    if (!IsActive() || !graphics)
        return;
    // The levels the subtree's post effects captured into go back on the stack, inside our target.
    for (int i = 0; i < m_extraLevels; ++i) {
        graphics->PushRenderTarget();
        const int32_t top = graphics->GetRenderTargetIndex();
        if (top >= 0 && static_cast<size_t>(top) < graphics->GetRenderTargets().size())
            graphics->GetRenderTargets()[static_cast<size_t>(top)]->Clear(m_fillColor);
    }
    graphics->SetClipRect(false, cBoundingBox());
    m_visual->BeginTarget(m_fillColor);
    cCamera* camera = graphics->m_currentCamera;
    m_drawList.clear();
    // Without the flag, CollectDrawItems would list this object again instead of its children, and
    // drawing that entry would lead back into Draw.
    m_collecting = true;
    if (cGameObjectManager::Exists())
        cGameObjectManager::Instance()->DrawList(this, m_drawList, camera);
    m_collecting = false;
    cGameObject::Draw();
    // A camera inside the subtree may have replaced the current one; the texture has to be shown
    // with the camera that was current before.
    if (camera && graphics->m_currentCamera != camera)
        camera->Apply();
    graphics->SetDepthEnabled(false);
    m_visual->EndTarget();
    graphics->SetDepthEnabled(true);
}
