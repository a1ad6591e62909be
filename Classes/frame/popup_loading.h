#pragma once
#include "frame/PopupLayer.h"

class ActivityIndicator;

// The busy screen Management shows: a dark veil with a spinning indicator in the middle.
class popup_loading : public PopupLayer {
public:
    static popup_loading* create();
    ~popup_loading() override;

    void show() override;
    void dismiss() override;  // stops and removes the indicator first
    void setIndex(int i) { index = i; }

protected:
    friend class PopupLayer;  // make<T>()
    popup_loading() = default;
    bool init() override;
    void onExit() override;  // Management forgets a popup that leaves with its scene

private:
    void forgetInManagement();
    int index = 0;
    ActivityIndicator* indicator = nullptr;
};
