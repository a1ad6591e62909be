#pragma once

class popup_pause;

// Told which button of a popup_pause was pressed.
class popup_pause_Delegate {
public:
    virtual void popup_pause_onClickPlay(popup_pause* sender, int index) = 0;
    virtual void popup_pause_onClickPre(popup_pause* sender, int index) = 0;
    virtual void popup_pause_onClickNext(popup_pause* sender, int index) = 0;

protected:
    ~popup_pause_Delegate() = default;  // never deleted through the interface
};
