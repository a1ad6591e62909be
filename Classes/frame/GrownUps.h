#pragma once

// What the frame's promotion widgets need of the menus: whether the grown-ups' page is down,
// and the grown-ups' gate that stands before a page leading out of the app. The game's entry
// provides both at every launch (they go with the engine context); until then the page is
// never down and no gate opens.
struct GrownUps {
    bool (*pageDown)() = nullptr;
    void (*gate)(int index) = nullptr;  // index as popup_gate takes it (3: the more-apps page)

    static void provide(const GrownUps& links);
    static bool isPageDown();
    // False when no gate is provided.
    static bool openGate(int index);
};
