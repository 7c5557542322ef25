#pragma once
// The three modal boxes the game asks short questions with: an Ok box, a Yes/No box and an edit box for a
// name. They are made once on the loading thread (CreateMessageBoxes) and shown from the main thread with
// texts the caller has already looked up; the answer goes to the caller's handlers, invoked with a null
// object.
//
// A box is busy while it appears or works: a second request then is dropped. A box on its way out is not
// busy, so a handler may ask the next question at once, on this box or another, and it is shown. A box
// answers once: after its answer (or a Hide) neither a key nor a click reaches it until it is shown again.

#include <string>

#include "source/windows/game_window.h"

// What the Ok, Yes/No and edit boxes share: the answer events, the answered flag and the texts.
class cDialogBox : public cModalWindow {
public:
    // Builds the box detached from the scene description of that name (logged when missing: the box then
    // has no children and only the keys answer it); its idle "working" animation loops.
    cDialogBox(const std::string& windowName, const std::string& sceneName, const char* firstEventName,
               const char* secondEventName);

    // Keys answer the box; once it has answered, its children take no input either.
    bool HandleInput() override;
    // Opens the box for one answer.
    void Show() override;
    // The box takes no answer from here on.
    void Hide() override;

    // Appearing or working.
    bool IsBusy() const { return properties.visible && IsUp(); }
    bool IsAnswered() const { return answered; }
    // Hides the box, then invokes the handler with null (when set). Hiding first lets the handler ask a
    // follow-up question on this very box. Nothing once the box has answered.
    void Answer(tObjectHandler* event);
    void OnFirst(cGameObject* sender);
    void OnSecond(cGameObject* sender);

    tObjectHandler* firstEvent;
    tObjectHandler* secondEvent = nullptr;

protected:
    // This frame's keys; called only while the box can answer.
    virtual void HandleKeys() = 0;
    // Sets the "text" property of the child at path; a missing child is logged and skipped.
    void SetChildText(const std::string& path, const std::u16string& text);
    // Moves the box over its siblings and shows it.
    void Present();

    bool answered = true;
};

class cMessageBox : public cDialogBox {
public:
    enum eLayout { kLayoutOk, kLayoutYesNo };

    // Ok: "Message Box ( Ok )" from "mb_ok", event "on_ok". Yes/No: "Message Box (Yes/No )" from "mb_yn",
    // events "on_yes" and "on_no".
    explicit cMessageBox(eLayout layout);
    ~cMessageBox() override;

    // Dropped (false) while the box is busy. The buttons read what the layout gives them.
    bool Ask(const std::u16string& title, const std::u16string& message, const tObjectHandler& first,
             const tObjectHandler& second);
    // The Yes/No layout for a question whose yes gives something up: the buttons read the texts of the keys
    // yesLabel and noLabel, and Enter answers no, as Escape does. Only a click on the yes button gives that
    // answer. Dropped (false) while the box is busy.
    bool AskCarefully(const std::u16string& title, const std::u16string& message, const char* yesLabel,
                      const char* noLabel, const tObjectHandler& onYes, const tObjectHandler& onNo);

    const eLayout layout;

protected:
    // Enter answers with the first event ("on_ok", "on_yes"), or with "on_no" when the question asked so;
    // Escape answers "on_no".
    void HandleKeys() override;

private:
    // Sets the label's "text_id"; a missing label is logged and skipped.
    void SetLabel(const char* path, const std::string& key);

    // The text keys the Yes/No layout's button labels came with.
    std::string m_yesLabel, m_noLabel;
    // This question's Enter answers "on_no".
    bool m_enterSaysNo = false;
};

class cEditBoxDialog : public cDialogBox {
public:
    // "Edit Box" from "edit_box", events "on_accept", "on_cancel" and "on_edit".
    cEditBoxDialog();
    ~cEditBoxDialog() override;

    // Dropped (false) while the box is busy. The initial text is UTF-8.
    bool Ask(const std::u16string& title, const std::u16string& message, const std::string& initialText,
             const tObjectHandler& onAccept, const tObjectHandler& onCancel, const tObjectHandler& onEdit);
    // The edit field's text without the blanks and control characters at its ends, as UTF-8.
    void GetText(std::string& out) const;
    // The edit field's "on_change": notes whether there is a name, enables the ok button exactly then and
    // tells the "on_edit" handler.
    void OnEditChange(cGameObject* sender);

    tObjectHandler* editEvent;
    bool hasText = false;

protected:
    // Enter accepts when there is a name; Escape cancels.
    void HandleKeys() override;

private:
    void RefreshHasText(cGameObject* field);

    // While the box itself sets the initial text, the change is not the player's: "on_edit" stays quiet.
    bool m_settingText = false;
};

// Makes each box that does not exist yet, in the order Ok, Yes/No, edit box, and posts it below the scene
// camera object; the boxes are published only once complete. Runs on the loading thread.
void CreateMessageBoxes();
// Title and message are already localised. A call before CreateMessageBoxes, or while the box is busy,
// is dropped.
void ShowMessageBoxOk(const std::u16string& title, const std::u16string& message, const tObjectHandler& onOk);
void ShowMessageBoxYesNo(const std::u16string& title, const std::u16string& message,
                         const tObjectHandler& onYes, const tObjectHandler& onNo);
// A Yes/No question whose yes gives something up (see cMessageBox::AskCarefully): the labels are text keys.
void ShowMessageBoxYesNoCarefully(const std::u16string& title, const std::u16string& message,
                                  const char* yesLabel, const char* noLabel, const tObjectHandler& onYes,
                                  const tObjectHandler& onNo);
void ShowEditBox(const std::u16string& title, const std::u16string& message, const std::string& initialText,
                 const tObjectHandler& onAccept, const tObjectHandler& onCancel,
                 const tObjectHandler& onEdit);
// Hides every box that is up.
void CloseMessageBoxes();
// One of the three boxes shows: the scene under it takes no clicks.
bool IsAnyMessageBoxUp();

// The boxes once published, else null.
cMessageBox* GetMessageBoxOk();
cMessageBox* GetMessageBoxYesNo();
cEditBoxDialog* GetEditBoxDialog();
