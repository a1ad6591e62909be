#include "engine/lwf/LWFNode.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/lwf/Description.h"
#include "engine/lwf/LWF.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/Texture2D.h"
#include "engine/texture/TextureCache.h"

namespace engine {

LWFNode* LWFNode::create(const std::string& lwfPath) {
    auto* node = new LWFNode();
    node->init();
    node->initWithFile(lwfPath);
    node->autorelease();
    return node;
}

void LWFNode::initWithFile(const std::string& lwfPath) {
    path_ = lwfPath;
    lwf::Description d;
    missing_ = !lwf::Description::load(lwfPath, d);
    if (missing_) logMissingOnce(lwfPath);
    delete lwf;
    lwf = new LWF(std::move(d));
    // the picture is taken when it changes, not when drawn: a run that draws nothing loads
    // (and logs) the same pictures at the same moments
    lwf->setPictureListener([this]() { takePicture(); });
    setAnchorPoint(Vec2(0, 1));
    setContentSize(lwf->getSize());
    if (missing_) {
        // a missing movie shows the placeholder card of its path, at the card's size
        if (Texture2D* card = TextureCache::getInstance()->addImage(lwfPath)) setContentSize(card->getContentSize());
    }
    takePicture();
}

void LWFNode::takePicture() {
    const std::string& picture = missing_ ? path_ : lwf->currentPicture();
    if (picture == picturePath_ && (texture_ || picture.empty())) return;
    Texture2D* tex = picture.empty() ? nullptr : TextureCache::getInstance()->addImage(picture);
    if (tex) tex->retain();
    if (texture_) texture_->release();
    texture_ = tex;
    picturePath_ = picture;
}

LWFNode::~LWFNode() {
    delete lwf;
    if (texture_) texture_->release();
}

void LWFNode::onEnter() {
    Node::onEnter();
    // dispatchEnter marks the node running before it calls this hook, so the update is scheduled
    // unpaused.
    scheduleUpdate();
}

void LWFNode::update(float dt) {
    if (!lwf) return;
    retain();  // a handler may remove this node
    lwf->exec(dt);
    release();
}

void LWFNode::draw(Renderer* renderer, const AffineTransform& t) {
    if (!lwf || !texture_ || displayedOpacity_ == 0) return;

    // the whole picture stretched over the content rectangle
    const float w = contentSize_.width, h = contentSize_.height;
    Quad q;
    auto corner = [&](V2F_C4B_T2F& v, float x, float y, float u, float tv) {
        Vec2 p = t.apply(Vec2(x, y));
        v.x = p.x;
        v.y = p.y;
        v.u = u;
        v.v = tv;  // v grows downward in the picture
    };
    corner(q.bl, 0, 0, 0, 1);
    corner(q.br, w, 0, 1, 1);
    corner(q.tl, 0, h, 0, 0);
    corner(q.tr, w, h, 1, 0);
    const uint8_t a = displayedOpacity_;
    const uint8_t r = uint8_t(displayedColor_.r * a / 255);
    const uint8_t g = uint8_t(displayedColor_.g * a / 255);
    const uint8_t b = uint8_t(displayedColor_.b * a / 255);
    for (V2F_C4B_T2F* v : {&q.bl, &q.br, &q.tl, &q.tr}) {
        v->r = r;
        v->g = g;
        v->b = b;
        v->a = a;
    }
    renderer->addQuad(texture_, nullptr, BlendFunc::ALPHA_PREMULTIPLIED, q);
}

}  // namespace engine
