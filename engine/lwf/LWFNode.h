#pragma once
#include <string>

#include "engine/node/Node.h"

namespace engine {

class LWF;
class Texture2D;

// Scene-graph node that shows and runs one movie description (see lwf/Description.h).
// The node's position is the movie's top-left corner (anchor (0, 1)); its content size is
// the description's stage size. The movie advances in the node's per-frame update, so it
// runs while the node is on stage, shown or hidden, and stands still off stage.
// Our movies carry no art: the node draws the description's picture over its content
// rectangle, or nothing when none is named.
class LWFNode : public Node {
public:
    // Never null: a missing or unreadable file is logged and gives a movie of no known labels.
    static LWFNode* create(const std::string& lwfPath);
    ~LWFNode() override;

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    const std::string& getPath() const { return path_; }

    LWF* lwf = nullptr;

protected:
    LWFNode() = default;
    void initWithFile(const std::string& lwfPath);
    // Holds the picture the movie shows now.
    void takePicture();

private:
    std::string path_;
    std::string picturePath_;  // picture of texture_
    Texture2D* texture_ = nullptr;
    bool missing_ = false;  // no description: drawn as a placeholder card
};

}  // namespace engine
