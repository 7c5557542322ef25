/*
 * Puts up the game's short modal questions and hands each answer back to whoever asked. A request
 * goes from a Show function through BoxOrLog to the box's Ask, which refuses while busy, writes
 * the texts, stores the handlers in the event slots and presents the box. The answer returns by a
 * button's "on_click" or by HandleKeys, and both end in Answer. The answered flag ties the two
 * halves together: Show clears it, Hide sets it, and Answer and HandleInput test it. The atomic
 * pointers hand the finished boxes from the loading thread to the main thread, so
 * CreateMessageBoxes must run before a request can be shown.
 */
#include "source/windows/message_box.h"

#include <atomic>

#include "source/input_manager.h"
#include "source/log.h"
#include "source/scene/editbox_object.h"
#include "source/scene/game_object_manager.h"
#include "source/string_utils.h"

namespace {

// Paths start at the box's own node. The Ok and Yes/No scenes share the parent
// "window_profile_small", so one title and one message path serve both; the edit box has a parent
// of its own.
const char* const kTitlePath = "window_profile_small/text_title";
const char* const kMessagePath = "window_profile_small/text_window";
const char* const kOkPath = "window_profile_small/ok";
const char* const kYesPath = "window_profile_small/yes";
const char* const kNoPath = "window_profile_small/no";
const char* const kYesLabelPath = "window_profile_small/yes/label";
const char* const kNoLabelPath = "window_profile_small/no/label";
const char* const kEditTitlePath = "window_profile_small_q/text_title";
const char* const kEditMessagePath = "window_profile_small_q/text_window";
const char* const kEditFieldPath = "window_profile_small_q/edit_box";
const char* const kEditOkPath = "window_profile_small_q/ok";
const char* const kEditCancelPath = "window_profile_small_q/cancel";

// Written once by the loading thread after the box is complete, read by the main thread.
std::atomic<cMessageBox*> g_okBox{nullptr};
std::atomic<cMessageBox*> g_yesNoBox{nullptr};
std::atomic<cEditBoxDialog*> g_editBox{nullptr};

// Clears the slot only while it still holds this box, so a destructor may try a slot that belongs
// to another box. A failed exchange overwrites its first argument with the value found, hence the
// local copy.
template <class T> void Forget(std::atomic<T*>& slot, T* box) {
    T* expected = box;
    slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

// From the key presses, not the held keys: a quick press inside one slow frame still counts.
bool EnterPressed() {
    // Without an input manager no key counts as pressed.
    const cInputManager* input = cInputManager::Peek();
    return input && (input->WasPressed(platform::kKeyReturn) || input->WasPressed(platform::kKeyNumpadEnter));
}

bool EscapePressed() {
    const cInputManager* input = cInputManager::Peek();
    return input && input->WasPressed(platform::kKeyEscape);
}

// Everything up to and including the space goes from both ends.
std::u16string TrimBlanks(const std::u16string& text) {
    // Each loop stops at the other's index, so a text of blanks alone ends with first equal to
    // last and gives an empty string. For " Al b " first becomes 1 and last 5, and the four
    // characters "Al b" remain with their inner blank.
    size_t first = 0, last = text.size();
    while (first < last && text[first] <= u' ')
        ++first;
    while (last > first && text[last - 1] <= u' ')
        --last;
    return text.substr(first, last - first);
}

// The store must stay last: its release order pairs with the acquire loads of the readers, so a
// thread that sees the pointer also sees the sorting and the attachment done before it. The sort
// value 200 is set after the 100 of the constructors.
template <class T> void Publish(std::atomic<T*>& slot, T* box) {
    box->SetSortRecursive(200);
    box->PostAttachToCamera();
    slot.store(box, std::memory_order_release);
}

} // namespace

// ---- cDialogBox ----

cDialogBox::cDialogBox(const std::string& windowName, const std::string& sceneName,
                       const char* firstEventName, const char* secondEventName)
    : cModalWindow(windowName, nullptr, false), firstEvent(&events[firstEventName]) {
    // With no second name the pointer stays null, which Answer treats as an answer without a
    // handler.
    if (secondEventName)
        secondEvent = &events[secondEventName];
    CreateFromScene(sceneName);
    animations->SetAnimationLooped("working", true);
}

// The flag is read again after the keys: an answer by key returns true in the same frame, unless
// its handler asked again on this box, in which case Show has cleared the flag and the new
// question gets false.
bool cDialogBox::HandleInput() {
    if (!answered)
        HandleKeys();
    return answered;
}

void cDialogBox::Show() {
    answered = false;
    cModalWindow::Show();
}

// Called directly, as CloseMessageBoxes does, this ends the question without invoking any handler.
void cDialogBox::Hide() {
    answered = true;
    cModalWindow::Hide();
}

void cDialogBox::Answer(tObjectHandler* event) {
    if (answered)
        return;
    // A copy: the handler may ask again and so replace itself while it runs.
    tObjectHandler handler = event ? *event : tObjectHandler();
    // In the other order this Hide would close the follow-up question the handler had just opened,
    // and mark it answered.
    Hide();
    if (!handler.IsNull())
        handler->Invoke(nullptr);
}

void cDialogBox::OnFirst(cGameObject*) {
    Answer(firstEvent);
}

void cDialogBox::OnSecond(cGameObject*) {
    Answer(secondEvent);
}

void cDialogBox::SetChildText(const std::string& path, const std::u16string& text) {
    cGameObject* child = node->FindChildByPath(path);
    if (!child) {
        ZT_LOG(1, "%s has no text object %s", name.c_str(), path.c_str());
        return;
    }
    // Whatever a box is given reads whole inside its area: a long name or path is not cut off, and a
    // long text neither runs under the title nor over the buttons.
    child->properties.SetProperty("fit_box", "1");
    child->properties.SetProperty("text", WideToUtf8(text));
}

void cDialogBox::Present() {
    MoveInSiblings(false);
    Show();
}

// ---- cMessageBox ----

cMessageBox::cMessageBox(eLayout layout)
    : cDialogBox(layout == kLayoutOk ? "Message Box ( Ok )" : "Message Box (Yes/No )",
                 layout == kLayoutOk ? "mb_ok" : "mb_yn", layout == kLayoutOk ? "on_ok" : "on_yes",
                 layout == kLayoutOk ? nullptr : "on_no"),
      layout(layout) {
    if (layout == kLayoutOk) {
        BindEvent(kOkPath, "on_click", MemberDelegate(static_cast<cDialogBox*>(this), &cDialogBox::OnFirst));
    } else {
        BindEvent(kYesPath, "on_click", MemberDelegate(static_cast<cDialogBox*>(this), &cDialogBox::OnFirst));
        BindEvent(kNoPath, "on_click", MemberDelegate(static_cast<cDialogBox*>(this), &cDialogBox::OnSecond));
        // AskCarefully overwrites these keys on the labels, so the originals are kept for the next
        // Ask to put back.
        if (const cGameObject* label = node->FindChildByPath(kYesLabelPath))
            m_yesLabel = label->properties.GetProperty("text_id");
        if (const cGameObject* label = node->FindChildByPath(kNoLabelPath))
            m_noLabel = label->properties.GetProperty("text_id");
    }
    SetSortRecursive(100);
}

// One class serves both layouts, so both slots are tried; the one holding the other box is left
// alone.
cMessageBox::~cMessageBox() {
    Forget(g_okBox, this);
    Forget(g_yesNoBox, this);
}

bool cMessageBox::Ask(const std::u16string& title, const std::u16string& message, const tObjectHandler& first,
                      const tObjectHandler& second) {
    // Tested before anything is written, so a refused request leaves the texts and handlers of the
    // question on screen as they are.
    if (IsBusy())
        return false;
    // The labels and the Enter of a careful question before are not this one's.
    if (layout == kLayoutYesNo && m_enterSaysNo) {
        // m_enterSaysNo also tells that the labels were replaced, so it must be read here before
        // it is cleared below.
        SetLabel(kYesLabelPath, m_yesLabel);
        SetLabel(kNoLabelPath, m_noLabel);
    }
    m_enterSaysNo = false;
    // A layout without its message object still asks: answering a question nobody saw could quit the
    // game or delete a profile.
    SetChildText(kTitlePath, title);
    SetChildText(kMessagePath, message);
    *firstEvent = first;
    // The Ok layout has no second event, and a second handler passed to it is ignored.
    if (secondEvent)
        *secondEvent = second;
    Present();
    return true;
}

// The plain Ask comes first because it resets the labels and the Enter rule; set before it, both
// would be lost. A wrong layout or a busy box returns false with nothing changed.
bool cMessageBox::AskCarefully(const std::u16string& title, const std::u16string& message, const char* yesLabel,
                               const char* noLabel, const tObjectHandler& onYes, const tObjectHandler& onNo) {
    if (layout != kLayoutYesNo || !Ask(title, message, onYes, onNo))
        return false;
    SetLabel(kYesLabelPath, yesLabel);
    SetLabel(kNoLabelPath, noLabel);
    // A second quick Enter, meant for the question before, must not give up what this one asks about.
    m_enterSaysNo = true;
    return true;
}

void cMessageBox::SetLabel(const char* path, const std::string& key) {
    if (cGameObject* label = node->FindChildByPath(path))
        label->properties.SetProperty("text_id", key);
    else
        ZT_LOG(1, "%s has no button label %s", name.c_str(), path);
}

// Enter is tested first and wins when both keys are pressed in one frame. The Ok layout ignores
// Escape, and as AskCarefully refuses that layout, its Enter stays with the first event.
void cMessageBox::HandleKeys() {
    if (EnterPressed())
        Answer(m_enterSaysNo ? secondEvent : firstEvent);
    else if (layout == kLayoutYesNo && EscapePressed())
        Answer(secondEvent);
}

// ---- cEditBoxDialog ----

cEditBoxDialog::cEditBoxDialog()
    : cDialogBox("Edit Box", "edit_box", "on_accept", "on_cancel"), editEvent(&events["on_edit"]) {
    BindEvent(kEditOkPath, "on_click", MemberDelegate(static_cast<cDialogBox*>(this), &cDialogBox::OnFirst));
    BindEvent(kEditCancelPath, "on_click",
              MemberDelegate(static_cast<cDialogBox*>(this), &cDialogBox::OnSecond));
    BindEvent(kEditFieldPath, "on_change", MemberDelegate(this, &cEditBoxDialog::OnEditChange));
    SetSortRecursive(100);
}

cEditBoxDialog::~cEditBoxDialog() {
    Forget(g_editBox, this);
}

bool cEditBoxDialog::Ask(const std::u16string& title, const std::u16string& message,
                         const std::string& initialText, const tObjectHandler& onAccept,
                         const tObjectHandler& onCancel, const tObjectHandler& onEdit) {
    if (IsBusy())
        return false;
    SetChildText(kEditTitlePath, title);
    SetChildText(kEditMessagePath, message);
    cGameObject* field = node->FindChildByPath(kEditFieldPath);
    if (field) {
        // Setting the text can run OnEditChange at once, while editEvent still holds the previous
        // question's handler; the flag keeps that handler from being invoked.
        m_settingText = true;
        field->properties.SetProperty("text", initialText);
        m_settingText = false;
    } else {
        // The box opens all the same, but with no field there is no name: the ok button is
        // disabled and Enter does nothing, which leaves cancel and Escape.
        ZT_LOG(1, "%s has no edit field %s", name.c_str(), kEditFieldPath);
    }
    // Also for a field that does not report its change: the last question's name must not count.
    RefreshHasText(field);
    *firstEvent = onAccept;
    *secondEvent = onCancel;
    *editEvent = onEdit;
    Present();
    return true;
}

// Trims just as RefreshHasText does, so a text that counts as a name there is not empty here. A
// missing field empties out.
void cEditBoxDialog::GetText(std::string& out) const {
    const cGameObject* field = node->FindChildByPath(kEditFieldPath);
    out = field ? WideToUtf8(TrimBlanks(Utf8ToWide(field->properties.GetProperty("text")))) : std::string();
}

// The flag and the button change together, so Enter and a click follow one rule: "  " blocks both,
// " Bo " allows both. A null field counts as no name.
void cEditBoxDialog::RefreshHasText(cGameObject* field) {
    hasText = field && !TrimBlanks(Utf8ToWide(field->properties.GetProperty("text"))).empty();
    if (cGameObject* ok = node->FindChildByPath(kEditOkPath))
        ok->properties.SetEnabled(hasText);
}

// The name check runs even while the box sets its own text; only the handler is held back then. A
// null sender falls back to looking up the field.
void cEditBoxDialog::OnEditChange(cGameObject* sender) {
    RefreshHasText(sender ? sender : node->FindChildByPath(kEditFieldPath));
    if (m_settingText || editEvent->IsNull())
        return;
    // A copy, since a handler that closes this box and asks again overwrites *editEvent while it
    // runs.
    tObjectHandler handler = *editEvent;
    handler->Invoke(nullptr);
}

void cEditBoxDialog::HandleKeys() {
    if (EnterPressed()) {
        // What was typed in the same frame as the Enter belongs to the answer.
        if (cEditboxObject* field = dynamic_cast<cEditboxObject*>(node->FindChildByPath(kEditFieldPath)))
            field->TakeKeyPresses();
        // Tested only after the field has taken its keys, so a first letter typed together with
        // Enter can count. Without a name the box stays open.
        if (hasText)
            Answer(firstEvent);
    } else if (EscapePressed()) {
        Answer(secondEvent);
    }
}

// ---- the process-wide boxes ----

void CreateMessageBoxes() {
    // Each slot is checked by itself, so a repeated call makes only the boxes that are absent.
    // Check and store are separate steps, so two threads must not run this at once.
    if (!g_okBox.load(std::memory_order_acquire))
        Publish(g_okBox, new cMessageBox(cMessageBox::kLayoutOk));
    if (!g_yesNoBox.load(std::memory_order_acquire))
        Publish(g_yesNoBox, new cMessageBox(cMessageBox::kLayoutYesNo));
    if (!g_editBox.load(std::memory_order_acquire))
        Publish(g_editBox, new cEditBoxDialog());
}

namespace {

template <class T> T* BoxOrLog(std::atomic<T*>& slot, const char* what) {
    T* box = slot.load(std::memory_order_acquire);
    if (!box)
        ZT_LOG(1, "%s asked before the message boxes exist; dropped", what);
    return box;
}

} // namespace

// The result of Ask is ignored: a request dropped by a busy box leaves no log line, and its
// handler is not invoked.
void ShowMessageBoxOk(const std::u16string& title, const std::u16string& message,
                      const tObjectHandler& onOk) {
    if (cMessageBox* box = BoxOrLog(g_okBox, "Ok box"))
        box->Ask(title, message, onOk, tObjectHandler());
}

void ShowMessageBoxYesNo(const std::u16string& title, const std::u16string& message,
                         const tObjectHandler& onYes, const tObjectHandler& onNo) {
    if (cMessageBox* box = BoxOrLog(g_yesNoBox, "Yes/No box"))
        box->Ask(title, message, onYes, onNo);
}

void ShowMessageBoxYesNoCarefully(const std::u16string& title, const std::u16string& message,
                                  const char* yesLabel, const char* noLabel, const tObjectHandler& onYes,
                                  const tObjectHandler& onNo) {
    if (cMessageBox* box = BoxOrLog(g_yesNoBox, "Yes/No box"))
        box->AskCarefully(title, message, yesLabel, noLabel, onYes, onNo);
}

// The handlers are invoked with a null object, so the typed name has to be fetched through
// GetEditBoxDialog and GetText.
void ShowEditBox(const std::u16string& title, const std::u16string& message, const std::string& initialText,
                 const tObjectHandler& onAccept, const tObjectHandler& onCancel,
                 const tObjectHandler& onEdit) {
    if (cEditBoxDialog* box = BoxOrLog(g_editBox, "Edit box"))
        box->Ask(title, message, initialText, onAccept, onCancel, onEdit);
}

// Uses Hide and not Answer, so the pending questions end without their handlers. A box already on
// its way out is not busy and is passed over.
void CloseMessageBoxes() {
    cDialogBox* boxes[] = {g_okBox.load(std::memory_order_acquire),
                           g_yesNoBox.load(std::memory_order_acquire),
                           g_editBox.load(std::memory_order_acquire)};
    for (cDialogBox* box : boxes)
        if (box && box->IsBusy())
            box->Hide();
}

// Looks at visibility and not IsBusy, so a box still on its way out counts as up.
bool IsAnyMessageBoxUp() {
    const cDialogBox* boxes[] = {g_okBox.load(std::memory_order_acquire),
                                 g_yesNoBox.load(std::memory_order_acquire),
                                 g_editBox.load(std::memory_order_acquire)};
    for (const cDialogBox* box : boxes)
        if (box && box->properties.visible)
            return true;
    return false;
}

// Null before the box is published, and again once its destructor has cleared the slot.
cMessageBox* GetMessageBoxOk() {
    return g_okBox.load(std::memory_order_acquire);
}

cMessageBox* GetMessageBoxYesNo() {
    return g_yesNoBox.load(std::memory_order_acquire);
}

cEditBoxDialog* GetEditBoxDialog() {
    return g_editBox.load(std::memory_order_acquire);
}
