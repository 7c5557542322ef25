/*
 * Fills an options window's check boxes and sliders from the configuration and writes the player's
 * changes back to it at once. Show sets the controls while m_loading is true, and the change
 * handlers return early under that flag, so the controls' own reports are not stored. The plus and
 * minus buttons only move a slider; its on_change report then carries the value to StoreVolume.
 * The two video handlers first compare the box with the settings, then store the new values, and
 * only after that reset the graphics device. Help, back and close are passed on as events to the
 * window's owner.
 */
#include "source/windows/options_menu.h"

#include <algorithm>
#include <cmath>

#include "platform/window.h"
#include "source/config.h"
#include "source/directx/graphics.h"
#include "source/log.h"
#include "source/property.h"
#include "source/scene/cursor_manager.h"
#include "source/string_utils.h"
#include "sources/win32/application.h"

namespace {

const char* const kFullScreenPath = "window_options/fullscreen";
const char* const kLowQualityPath = "window_options/low_quality";
const char* const kMusicPath = "window_options/music";
const char* const kSoundPath = "window_options/sound";
const char* const kMusicVolumeKey = "music_volume";
const char* const kSoundVolumeKey = "sound_volume";

// Only these two spellings count as true, and case matters: "True" or "yes" reads as false.
bool IsTrueText(const std::string& text) {
    return text == "1" || text == "true";
}

bool SettingIsTrue(const char* key) {
    return IsTrueText(cConfig::Instance()->GetValue(key));
}

// The running mode is the low-quality one.
bool IsLowQualityMode() {
    // There is no separate low-quality flag. The mode is recognised by its size, and both sides
    // must match: 800 x 600 is low, 800 x 768 is not.
    cConfig* config = cConfig::Instance();
    return ParseIntPrefix(config->GetValue("video.width")) == 800 &&
           ParseIntPrefix(config->GetValue("video.height")) == 600;
}

// A volume of the settings as the slider's percent: rounded, so that showing it and writing it back gives
// the same volume; a damaged setting (not a number) shows as 0.
int VolumePercent(const char* key) {
    const float volume = ParseFloatPrefix(cConfig::Instance()->GetValue(key));
    // Written as a negated comparison so that a NaN, which fails every comparison, also ends at 0
    // together with zero and negative values.
    if (!(volume > 0.0f))
        return 0;
    // The cap comes before the scaling, so 1.7 shows as 100. A stored 0.296 becomes 29.6 and shows
    // as 30.
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * 100.0f));
}

// Callers write their settings first. Without a graphics object the settings still change, but
// there is no device to reset.
void ResetToRequestedMode() {
    if (cGraphics* graphics = cGraphics::Peek())
        graphics->ResetDevice(graphics->GetRequestedMode());
}

void ShowApplicationWindow(bool show) {
    cWin32Application* application = cWin32Application::Peek();
    if (application && application->GetWindow())
        platform::ShowWindow(application->GetWindow(), show);
}

} // namespace

// The three pointers refer into the window's own events table. Their keys must stay equal to the
// names that OnBack, OnHelp and OnClose fire, or an owner's handler would never be reached.
cOptionsMenu::cOptionsMenu(const std::string& sceneName)
    : cModalWindow("Options Menu", nullptr, false), backEvent(&events["back_to_mmenu"]),
      helpEvent(&events["help"]), closeEvent(&events["close"]) {
    // The children have to exist before anything below looks them up or binds them by path.
    CreateFromScene(sceneName);
    animations->SetAnimationLooped("working", true);
    if (DesktopForcesFullScreen()) {
        if (cGameObject* box = node->FindChildByPath(kFullScreenPath))
            box->properties.SetEnabled(false);
    }
    BindEvent(kFullScreenPath, "on_click", MemberDelegate(this, &cOptionsMenu::OnFullScreen));
    BindEvent(kLowQualityPath, "on_click", MemberDelegate(this, &cOptionsMenu::OnLowQuality));
    BindEvent(kMusicPath, "on_change", MemberDelegate(this, &cOptionsMenu::OnMusicVolume));
    BindEvent(kSoundPath, "on_change", MemberDelegate(this, &cOptionsMenu::OnSoundVolume));
    // One pair of handlers serves both sliders, because StepVolume takes the clicked button's
    // parent as the slider. The buttons must therefore stay direct children of their slider.
    const tObjectHandler plus = MemberDelegate(this, &cOptionsMenu::OnPlus);
    const tObjectHandler minus = MemberDelegate(this, &cOptionsMenu::OnMinus);
    BindEvent("window_options/music/plus", "on_click", plus);
    BindEvent("window_options/music/minus", "on_click", minus);
    BindEvent("window_options/sound/plus", "on_click", plus);
    BindEvent("window_options/sound/minus", "on_click", minus);
    BindEvent("window_options/help", "on_click", MemberDelegate(this, &cOptionsMenu::OnHelp));
    BindEvent("window_options/to_main_menu", "on_click", MemberDelegate(this, &cOptionsMenu::OnBack));
    BindEvent("window_options/close", "on_click", MemberDelegate(this, &cOptionsMenu::OnClose));
    PostAttachToCamera();
}

cOptionsMenu::~cOptionsMenu() = default;

bool cOptionsMenu::DesktopForcesFullScreen() {
    const cGraphics* graphics = cGraphics::Peek();
    // One short side is enough: 800 x 600 and 1024 x 600 are forced, 1024 x 768 is not. Without
    // graphics nothing is forced.
    return graphics && (graphics->GetDesktopWidth() < 801 || graphics->GetDesktopHeight() < 601);
}

void cOptionsMenu::Show() {
    cModalWindow::Show();
    // On a forced desktop the box is ticked even when "video.window" is true; the setting itself
    // is left as it is.
    const bool fullScreen = DesktopForcesFullScreen() || !SettingIsTrue("video.window");
    // The boxes and sliders report what they are given; those reports are not the player's choices.
    m_loading = true;
    if (cGameObject* box = node->FindChildByPath(kFullScreenPath))
        box->properties.SetProperty("checked", BoolToString(fullScreen));
    if (cGameObject* box = node->FindChildByPath(kLowQualityPath)) {
        const std::string lowQuality = BoolToString(IsLowQualityMode());
        if (box->properties.GetProperty("checked") != lowQuality)
            box->properties.SetProperty("checked", lowQuality);
    }
    if (cGameObject* slider = node->FindChildByPath(kMusicPath))
        slider->properties.SetProperty("cur", IntToString(VolumePercent(kMusicVolumeKey)));
    if (cGameObject* slider = node->FindChildByPath(kSoundPath))
        slider->properties.SetProperty("cur", IntToString(VolumePercent(kSoundVolumeKey)));
    m_loading = false;
    // In front of the scene, where it was in x and y.
    cMatrix world = transform.world;
    // Row 3 of the matrix holds the translation, so only z is replaced and any rotation or scale
    // stays.
    world.m[3][2] = -1000.0f;
    transform.SetWorldMatrix(world);
}

void cOptionsMenu::StoreVolume(cGameObject* slider, const char* key) {
    if (m_loading || !slider)
        return;
    // With a stored 0.296 the slider shows 30. A report of 30 leaves 0.296 in place, while a
    // report of 40 stores the fraction 0.4.
    const int percent = static_cast<int>(std::lround(ParseFloatPrefix(slider->properties.GetProperty("cur"))));
    // A report of the value the setting already shows (a slider tells every set, also an unchanged one)
    // keeps the setting's own digits.
    if (percent == VolumePercent(key))
        return;
    cConfig::Instance()->SetValue(key, FloatToString(static_cast<float>(percent) / 100.0f));
}

void cOptionsMenu::OnMusicVolume(cGameObject* slider) {
    StoreVolume(slider, kMusicVolumeKey);
}

void cOptionsMenu::OnSoundVolume(cGameObject* slider) {
    StoreVolume(slider, kSoundVolumeKey);
}

void cOptionsMenu::StepVolume(cGameObject* button, int step) {
    cGameObject* slider = button ? button->GetParent() : nullptr;
    if (!slider)
        return;
    // The sum is clamped before it is written: plus at 95 gives 105 and ends at 100, minus at 4
    // gives -6 and ends at 0.
    const float value = ParseFloatPrefix(slider->properties.GetProperty("cur")) + static_cast<float>(step);
    const int clamped = static_cast<int>(std::lround(std::clamp(value, 0.0f, 100.0f)));
    slider->properties.SetProperty("cur", IntToString(clamped));
}

void cOptionsMenu::OnPlus(cGameObject* button) {
    StepVolume(button, 10);
}

void cOptionsMenu::OnMinus(cGameObject* button) {
    StepVolume(button, -10);
}

void cOptionsMenu::OnFullScreen(cGameObject* box) {
    // On a small desktop the box only shows the forced full screen: there is no mode to switch to.
    if (m_loading || !box || DesktopForcesFullScreen())
        return;
    // The setting and the box are opposites: checked means not windowed. A ticked box with
    // "video.window" false already agrees, so the device is not reset for nothing.
    const bool windowed = SettingIsTrue("video.window");
    const bool checked = IsTrueText(box->properties.GetProperty("checked"));
    if (windowed == !checked)
        return;
    cConfig::Instance()->SetValue("video.window", checked ? "false" : "true");
    ResetToRequestedMode();
}

void cOptionsMenu::OnLowQuality(cGameObject* box) {
    if (m_loading || !box)
        return;
    const bool low = IsTrueText(box->properties.GetProperty("checked"));
    if (low == IsLowQualityMode())
        return;
    // Graphics and cursor manager are both optional here. The size settings are written in any
    // case, and only the parts that exist are switched.
    cGraphics* graphics = cGraphics::Peek();
    if (graphics)
        graphics->SetTextureQuality(!low);
    // The window would show the resize half done.
    const bool windowed = graphics && graphics->GetRequestedMode().windowed;
    // The flag was read before the reset and is used again at the end, so the window is shown
    // again exactly when it was hidden here.
    if (windowed)
        ShowApplicationWindow(false);
    cConfig* config = cConfig::Instance();
    // The low pair must match the one tested in IsLowQualityMode, or the box would not recognise
    // the mode it has just set. Leaving low quality goes to 1024 x 768, whatever size was set
    // before low quality was chosen.
    config->SetValue("video.width", low ? "800" : "1024");
    config->SetValue("video.height", low ? "600" : "768");
    ResetToRequestedMode();
    if (cCursorManager* cursors = cCursorManager::Peek())
        cursors->SetSystemMode(low);
    if (windowed)
        ShowApplicationWindow(true);
}

// Unlike OnClose, this handler and OnBack leave the window showing; what happens to it is up to
// whoever handles the event.
void cOptionsMenu::OnHelp(cGameObject*) {
    FireEvent("help");
}

void cOptionsMenu::OnBack(cGameObject*) {
    FireEvent("back_to_mmenu");
}

void cOptionsMenu::OnClose(cGameObject*) {
    Hide();
    FireEvent("close");
}
