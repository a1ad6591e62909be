#pragma once

class popup_message;

// Told which button of a popup_message was pressed; it dismisses the popup.
class popup_message_Delegate {
public:
    virtual void popup_message_onClickOk(popup_message* sender, int index) = 0;
    virtual void popup_message_onClickCancel(popup_message* sender, int index) = 0;

protected:
    ~popup_message_Delegate() = default;  // never deleted through the interface
};
