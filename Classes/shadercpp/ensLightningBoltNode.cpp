/*
 * Draws lightning by splitting a straight line again and again at randomly shifted midpoints, with
 * side branches on the way. setStartAndEnd fixes the ends and the number of passes, genSeges grows
 * the tree of segments, genMesh turns it into textured quads and draw submits them. doJitter
 * regrows some branches and leaves the main bolt as it is. Flashes are actions run on a bolt,
 * fading it while it jitters; the node pairs a bright bolt with a dim one, and CflashAction drives
 * such a pair as a single action.
 */
#include "shadercpp/ensLightningBoltNode.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "common/ensDebugDraw.h"
#include "common/ensMath.h"
#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/renderer/Renderer.h"

namespace ens {
namespace lightningBolt {

using engine::Vec2;

// ClineSeg

Vec2 ClineSeg::getDir() const {
    // A segment of no length gets the zero vector instead of a division by zero, so its normal is
    // zero too.
    const float len = getLen();
    return len > 0 ? getVec() / len : Vec2(0, 0);
}

Vec2 ClineSeg::getRightNormal() const {
    const Vec2 d = getDir();
    // A quarter turn clockwise: the direction (1, 0) gives (0, -1).
    return Vec2(d.y, -d.x);
}

// Child lists are links only and own nothing. A segment already listed is refused, so one removal
// is enough to unlink it.
bool ClineSeg::addChildRef(ClineSeg* seg) {
    if (std::find(childList.begin(), childList.end(), seg) != childList.end()) return false;
    childList.push_back(seg);
    return true;
}

bool ClineSeg::removeChildRef(ClineSeg* seg) {
    auto it = std::find(childList.begin(), childList.end(), seg);
    if (it == childList.end()) return false;
    childList.erase(it);
    return true;
}

// ClightningBoltSprite

ClightningBoltSprite::~ClightningBoltSprite() { deleteSegs(); }

// m_segList owns the segments, so deleting goes through it and not through the tree. The head and
// tail point into the same list and are cleared with it; doJitter and setStartAndEnd take null as
// no bolt yet.
void ClightningBoltSprite::deleteSegs() {
    for (ClineSeg* s : m_segList) delete s;
    m_segList.clear();
    m_headSeg = m_tailSeg = nullptr;
}

void ClightningBoltSprite::initProgram() {
    engine::FileUtils* fu = engine::FileUtils::getInstance();
    std::string vsh, fsh;
    const char* vPath = "shader/lightningBolt.vsh";
    const char* fPath = "shader/lightningBolt.fsh";
    if (!fu->getContents(vPath, vsh)) engine::logMissingOnce(vPath);
    if (!fu->getContents(fPath, fsh)) engine::logMissingOnce(fPath);
    auto* p = new CGLProgramWithUnifos();
    p->autorelease();
    p->initWithSources(vsh, fsh);
    // Attribute locations take effect only when the program is linked, so they are bound before
    // link, and the uniforms are looked up after it.
    p->bindAttribLocation("a_position", engine::GLProgram::kAttribPosition);
    p->bindAttribLocation("a_color", engine::GLProgram::kAttribColor);
    p->bindAttribLocation("a_texCoord", engine::GLProgram::kAttribTexCoord);
    p->link();
    p->updateUniforms();
    p->attachUniform("u_opacity");
    m_program = p;
}

bool ClightningBoltSprite::init() {
    initProgram();
    initWithFile("lightingSeg.png");  // a missing picture is a placeholder
    setAnchorPoint(Vec2(0, 0));
    setBlendFunc(engine::BlendFunc::ADDITIVE);
    auto* mesh = new Cmesh();
    mesh->autorelease();
    m_mesh = mesh;
    auto* vbo = new CindexVBO();
    vbo->autorelease();
    m_indexVBO = vbo;
    return true;
}

// Counts the passes needed to bring the pieces down to m_minSegLen. The square root is the longest
// half a split can give, relative to the whole, and x starts at twice that. With no offset, a
// length of 100 and a minimum of 10, x goes 100, 50, 25, 12.5, 6.25, so n is 4. The cap ends the
// loop even for a minimum of zero.
void ClightningBoltSprite::updateNGeneration() {
    const float len = m_startPoint.distance(m_endPoint);
    float x = 2 * len * std::sqrt(m_kOffset * m_kOffset + 0.25f);
    int n = 0;
    while (m_minSegLen < x && n < kMaxGenerations) {
        x /= 2;
        ++n;
    }
    m_nGeneration = n;
}

// Takes the ends in the parent's coordinates and keeps them in the node's own as well. An existing
// bolt is not grown anew but shifted, turned and stretched onto the new ends, so it keeps its
// shape. From (0,0)-(100,0) to (0,0)-(0,50) it turns by a right angle and shrinks by half.
void ClightningBoltSprite::setStartAndEnd(const Vec2& start, const Vec2& end) {
    m_startPointInParent = start;
    m_endPointInParent = end;
    const engine::AffineTransform toNode = getParentToNodeTransform();
    m_startPoint = toNode.apply(start);
    m_endPoint = toNode.apply(end);
    if (m_headSeg && m_tailSeg) {
        // The first piece of a branch off the main bolt carries the branch's end with it.
        auto carriesBranchEnd = [](const ClineSeg* s) { return s->branchID == 1 && s->father && s->father->branchID == 0; };
        auto moveAll = [&](auto&& f) {
            for (ClineSeg* s : m_segList) {
                s->startPoint = f(s->startPoint);
                s->endPoint = f(s->endPoint);
                if (carriesBranchEnd(s)) s->branchEndPoint = f(s->branchEndPoint);
            }
        };
        const Vec2 d = m_startPoint - m_headSeg->startPoint;
        moveAll([&](const Vec2& p) { return p + d; });
        // Read after the shift and held as a copy, because the passes below rewrite the head
        // segment itself while turning about this point.
        const Vec2 h = m_headSeg->startPoint;
        const Vec2 oldVec = m_tailSeg->endPoint - h, newVec = m_endPoint - h;
        if (oldVec.length() > 0 && newVec.length() > 0) {
            const Vec2 cs = calculateCosASinAOfVec1ToVec2(oldVec, newVec);
            moveAll([&](const Vec2& p) { return h + rotateVector2(p - h, cs.x, cs.y); });
        }
        const float oldLen = (m_tailSeg->endPoint - h).length();
        // A bolt whose ends coincide has no length to scale from and keeps its size.
        const float f = oldLen == 0 ? 1 : newVec.length() / oldLen;
        moveAll([&](const Vec2& p) { return h + (p - h) * f; });
        genMesh();
    }
    // The new count serves the next growth; the segments at hand keep their number.
    updateNGeneration();
}

void ClightningBoltSprite::genSeges() {
    deleteSegs();
    auto* root = new ClineSeg(m_startPoint, m_endPoint);
    root->branchID = 0;
    root->generationID = 0;
    root->branchEndPoint = m_endPoint;
    // With no passes the straight line itself is the bolt, owned by the list. Otherwise
    // genSegesFromBranchSeg takes the root over and deletes it.
    if (m_nGeneration == 0) {
        m_segList.push_back(root);
        m_headSeg = m_tailSeg = root;
        return;
    }
    m_segList = genSegesFromBranchSeg(root, m_nGeneration);
    // Each split puts the first half in front and the second half last, so the list begins and
    // ends with the main bolt, whatever branches lie between.
    m_headSeg = m_segList.front();
    m_tailSeg = m_segList.back();
    assert(m_headSeg->branchID == 0 && m_headSeg->father == NULL);
    assert(m_tailSeg->branchID == 0 && (int)m_tailSeg->childList.size() == 0);
}

// Splits seg and its pieces nGeneration times and returns the final pieces, which the caller then
// owns. seg is deleted along the way, except when nGeneration is below 1: then the result is empty
// and seg stays with the caller. The main bolt doubles with each pass, so 4 passes give 16 pieces
// plus the branches.
std::vector<ClineSeg*> ClightningBoltSprite::genSegesFromBranchSeg(ClineSeg* seg, int nGeneration) {
    if (nGeneration < 1) return {};
    std::vector<ClineSeg*> work{seg};
    // Numbering goes on from the pass in which the branch was born: born in pass 2 with 3 passes
    // to go, it runs 3, 4 and 5. The chance of further branches depends on this number.
    const int first = seg->generationID + 1;
    for (int g = first; g < first + nGeneration; ++g) {
        std::vector<ClineSeg*> next;
        for (ClineSeg* piece : work) {
            std::vector<ClineSeg*> parts = splitSeg(piece, g);
            next.insert(next.end(), parts.begin(), parts.end());
        }
        for (ClineSeg* piece : work) delete piece;
        work.swap(next);
    }
    return work;
}

// Replaces seg by two halves, and perhaps a branch, and links them into the tree in its place. seg
// itself is left for the caller to delete.
std::vector<ClineSeg*> ClightningBoltSprite::splitSeg(ClineSeg* seg, int generationID) {
    const float len = seg->getLen();
    // For a length of 100 and an m_kOffset of 0.2 the midpoint moves at most 20 to either side.
    const float off = randomInRange(-len * m_kOffset, len * m_kOffset);
    const Vec2 mid = seg->getMidPoint() + seg->getRightNormal() * off;
    auto* a = new ClineSeg(seg->startPoint, mid);
    auto* b = new ClineSeg(mid, seg->endPoint);
    for (ClineSeg* s : {a, b}) {
        s->branchID = seg->branchID;
        // The halves keep the old number, so a branch's first piece still tells in which pass the
        // branch was born. doJitter works out the remaining passes from it.
        s->generationID = seg->generationID;
        s->branchEndPoint = seg->branchEndPoint;
    }
    a->father = seg->father;
    a->addChildRef(b);
    b->father = a;
    // The children start where seg ends, which is now the end of b, so they move to b and their
    // father links follow.
    b->childList = seg->childList;
    if (seg->father) {
        seg->father->addChildRef(a);
        seg->father->removeChildRef(seg);
    }
    for (ClineSeg* child : seg->childList) child->father = b;
    std::vector<ClineSeg*> result{a};
    // The chance falls with each pass: 1, 0.6, 0.36 and so on, so large forks are common and tiny
    // ones rare.
    if (catchProbability(nPow(0.6f, generationID - 1))) {
        // A branch off the main bolt is 0.6 times as long as the first half; one off a first-level
        // branch 0.72 times.
        const Vec2 dir = rotateVector2(a->getVec(), randomInRange(-3, 3)) * float(nPow(1.2f, seg->branchID) * 0.6);
        auto* c = new ClineSeg(mid, mid + dir);
        c->branchID = seg->branchID + 1;
        c->generationID = generationID;
        // Later splits shorten the first piece but copy this point along, so the whole line of the
        // branch can be recovered from that piece.
        c->branchEndPoint = c->endPoint;
        c->father = a;
        a->addChildRef(c);
        result.push_back(c);
    }
    result.push_back(b);
    return result;
}

// Walks the main bolt from head to tail, collecting the branches that leave it, then regrows a
// random choice of them. Branches of branches go and come with the one they hang on. The main
// segments are never released, so m_headSeg and m_tailSeg stay valid.
void ClightningBoltSprite::doJitter() {
    if (!m_headSeg) return;
    std::vector<ClineSeg*> roots;
    for (ClineSeg* s = m_headSeg; s;) {
        ClineSeg* next = nullptr;
        if (s->childList.size() == 1) {
            next = s->childList[0];
        } else {
            for (ClineSeg* c : s->childList) {
                if (c->branchID == 0) next = c;
                else if (c->branchID == 1) roots.push_back(c);
            }
        }
        s = next;
    }
    std::vector<ClineSeg*> marked, fresh;
    for (ClineSeg* root : roots) {
        root->needReGenerate = catchProbability(m_branchReGenProbability);
        if (!root->needReGenerate) continue;
        marked.push_back(root);
        // Copied before the release below deletes the root. The copy spans the full branch again
        // and drops the children, which are deleted too; its father link is kept, and the first
        // split uses it to attach the new branch.
        auto* copy = new ClineSeg(*root);
        copy->endPoint = root->branchEndPoint;
        copy->childList.clear();
        copy->needReGenerate = false;
        fresh.push_back(copy);
    }
    releaseNeedReGenBranch(marked, m_segList);
    for (ClineSeg* piece : fresh) {
        // branchEndPoint is left as it was, so the shortening doesn't build up: a branch of 100
        // becomes 70 and at the next jitter 70 again.
        piece->endPoint = piece->startPoint + rotateVector2(piece->getVec(), randomInRange(-3, 3)) * 0.7f;
        const int r = m_nGeneration - piece->generationID;
        // A branch born in the last pass has no passes left. genSegesFromBranchSeg would not take
        // the copy over, so it is deleted here and the branch is not regrown.
        if (r <= 0) {
            delete piece;
            continue;
        }
        std::vector<ClineSeg*> t = genSegesFromBranchSeg(piece, r);
        assert(t[0]->father);
        assert((int)t[t.size() - 1]->childList.size() == 0);
        m_segList.insert(m_segList.end(), t.begin(), t.end());
    }
    genMesh();
}

// Unlinks each root from its father first, so no surviving segment keeps a pointer to a deleted
// one, then marks the whole subtree and deletes the marked segments in one go.
void ClightningBoltSprite::releaseNeedReGenBranch(std::vector<ClineSeg*>& branchRoots, std::vector<ClineSeg*>& segList) {
    for (ClineSeg* root : branchRoots) {
        if (root->father) root->father->removeChildRef(root);
        releaseNeedReGenBranch_inn(root, segList);
    }
    // A partition keeps the marked pointers intact behind the others, where they can still be
    // deleted; std::remove_if would leave unspecified values there.
    auto dead = std::stable_partition(segList.begin(), segList.end(), [](ClineSeg* s) { return !s->needReGenerate; });
    for (auto it = dead; it != segList.end(); ++it) delete *it;
    segList.erase(dead, segList.end());
}

// Only marks. Deleting during the walk would destroy the child lists it is still reading.
void ClightningBoltSprite::releaseNeedReGenBranch_inn(ClineSeg* seg, std::vector<ClineSeg*>& segList) {
    seg->needReGenerate = true;
    for (ClineSeg* c : seg->childList) releaseNeedReGenBranch_inn(c, segList);
}

// Rebuilds the mesh from the segments, one quad each, and uploads it. It has to run after any
// change to the segments, since draw uses only the uploaded buffers.
void ClightningBoltSprite::genMesh() {
    if (!m_mesh) return;
    m_mesh->clear();
    for (const ClineSeg* s : m_segList) {
        if (!(s->getLen() > 0)) continue;  // a point: no direction, nothing to draw
        const Vec2 n = s->getRightNormal();
        // Each branch level is thinner and fainter: widths 12, 3.6 and 1.08, alphas 1, 0.4 and
        // 0.16.
        const float w = nPow(0.3f, s->branchID) * 12, alpha = nPow(0.4f, s->branchID);
        const Vec2 m = s->getMidPoint();
        const Vec2 corners[4] = {s->endPoint + n * (w / 2), s->endPoint - n * (w / 2), s->startPoint - n * (w / 2),
                                 s->startPoint + n * (w / 2)};
        const auto i = uint16_t(m_mesh->vlist.size());
        // Each corner moves to 8 times its distance from the midpoint, so a main segment 10 long
        // gets a quad of 80 by 96 and neighbours overlap widely.
        for (const Vec2& c : corners) m_mesh->vlist.push_back(ccpTov2(m + (c - m) * 8));
        // Positions, texture coordinates and colours are parallel lists and must each grow by four
        // per segment, in the same corner order.
        m_mesh->texCoordList.insert(m_mesh->texCoordList.end(), {Cv2(0, 0), Cv2(0, 1), Cv2(1, 1), Cv2(1, 0)});
        m_mesh->colorList.insert(m_mesh->colorList.end(), 3, Cv4(1, 1, 1, alpha));
        m_mesh->colorList.push_back(Cv4(0.5f, 0.5f, 1, alpha));
        // Two triangles share the diagonal from the first to the third corner. The second quad
        // starts at 4 and gives 4, 5, 6 and 4, 6, 7.
        m_mesh->IDtriList.emplace_back(i, uint16_t(i + 1), uint16_t(i + 2));
        m_mesh->IDtriList.emplace_back(i, uint16_t(i + 2), uint16_t(i + 3));
    }
    assert(m_mesh->vlist.size() <= kMaxMeshVertices);
    m_indexVBO->submitPos(m_mesh->vlist, CindexVBO::Usage::Dynamic);
    m_indexVBO->submitTexCoord(m_mesh->texCoordList, CindexVBO::Usage::Dynamic);
    m_indexVBO->submitIndex(m_mesh->IDtriList, CindexVBO::Usage::Dynamic);
    m_indexVBO->submitColor(m_mesh->colorList, CindexVBO::Usage::Static);
}

void ClightningBoltSprite::draw(engine::Renderer* renderer, const engine::AffineTransform& transform) {
    if (!m_indexVBO) return;
    assert(m_program);
    // The node's opacity reaches the shader as a fraction: 51 becomes 0.2, times m_opacityZoom.
    m_program->passUnifoValue1f("u_opacity", float(getOpacity() / 255.0 * m_opacityZoom));
    m_indexVBO->draw(renderer, engine::Primitive::Triangles, getTexture(), m_program, getBlendFunc(), transform);
    if (m_isDrawDebug) debugDraw_segLineAndDot(renderer, transform, 0.5f, 3.0f);
}

void ClightningBoltSprite::debugDraw_segLineAndDot(engine::Renderer* renderer, const engine::AffineTransform& transform,
                                                   float lineWidth, float pointSize) {
    std::vector<Cv2> ends;
    for (const ClineSeg* s : m_segList) ends.insert(ends.end(), {ccpTov2(s->startPoint), ccpTov2(s->endPoint)});
    drawDebugLines(renderer, transform, ends, lineWidth);
    drawDebugDots(renderer, transform, ends, pointSize);
}

void ClightningBoltSprite::debugDraw_segWireFrame(engine::Renderer* renderer, const engine::AffineTransform& transform,
                                                  float lineWidth) {
    if (!m_mesh) return;
    std::vector<Cv2> ends;
    for (const CIDTriangle& t : m_mesh->IDtriList)
        for (int k = 0; k < 3; ++k)
            ends.insert(ends.end(), {m_mesh->vlist[t.getvIDByIndex(k)], m_mesh->vlist[t.getvIDByIndex((k + 1) % 3)]});
    drawDebugLines(renderer, transform, ends, lineWidth);
}

// Flashing

namespace {

// Jitters at every sixth of the flash while under its first quarter: two for any duration.
engine::FiniteTimeAction* jitterSteps(ClightningBoltSprite* bolt, float duration) {
    std::vector<engine::FiniteTimeAction*> steps;
    // In a flash of 1.2 s the jitters come at 0.2 s and 0.4 s, and the bolt then holds its shape
    // while it fades.
    for (float t = 0; t < duration / 4; t += duration / 6) {
        steps.push_back(engine::DelayTime::create(duration / 6));
        steps.push_back(engine::CallFunc::create([bolt] { bolt->doJitter(); }));
    }
    return engine::Sequence::create(steps);
}

}  // namespace

// Starts one flash, or an endless series, on the bolt and returns false if nothing was started.
// The opacity is reset, then faded over the duration, with the jitters running alongside.
bool runFlash(ClightningBoltSprite* bolt, const FlashParams& p) {
    if (!bolt) return false;
    // Written as a negation so that NaN is refused as well.
    if (!(p.flashDuration > 0) || !std::isfinite(p.flashDuration)) {
        engine::log("lightningBolt: a flash of %g s is not positive, not run", double(p.flashDuration));
        return false;
    }
    // Copied out because the callback runs later, when p may be gone.
    const uint8_t reset = p.resetOpacity;
    std::vector<engine::FiniteTimeAction*> fade = {
        engine::CallFunc::create([bolt, reset] { bolt->setOpacity(reset); }),
        engine::FadeTo::create(p.flashDuration, p.fadeTo)};
    // Each round of an endless flash ends by calling genLighting, before the next reset makes the
    // bolt bright again.
    if (p.forever) fade.push_back(engine::CallFunc::create([bolt] { bolt->genLighting(); }));
    std::vector<engine::FiniteTimeAction*> pair;
    if (p.jitter) pair.push_back(jitterSteps(bolt, p.flashDuration));
    pair.push_back(engine::Sequence::create(fade));
    engine::Spawn* flash = engine::Spawn::create(pair);
    if (p.forever) bolt->runAction(engine::RepeatForever::create(flash));
    else bolt->runAction(flash);
    return true;
}

}  // namespace lightningBolt

using lightningBolt::ClightningBoltSprite;
using lightningBolt::FlashParams;

bool ClightningBoltNode::init(const engine::Vec2& start, const engine::Vec2& end) {
    m_startPoint = start;
    m_endPoint = end;
    for (ClightningBoltSprite** b : {&m_lightningBolt, &m_lightningBolt2}) {
        auto* bolt = new ClightningBoltSprite();
        bolt->autorelease();
        bolt->init();
        // The ends come first, because they set the number of passes that the growth uses.
        bolt->setStartAndEnd(start, end);
        bolt->genLighting();
        addChild(bolt);
        *b = bolt;
    }
    return true;
}

void ClightningBoltNode::startAction() {
    m_lightningBolt->setOpacity(255);
    m_lightningBolt2->setOpacity(80);
    flashCallback(m_lightningBolt, 1);
    ClightningBoltSprite* bolt2 = m_lightningBolt2;
    m_lightningBolt2->runAction(engine::Sequence::create(
        engine::DelayTime::create(0), engine::CallFunc::create([bolt2] { runFlash(bolt2, FlashParams{}); })));
}

bool ClightningBoltNode::startInfiniteAction(float duration) {
    FlashParams p;
    p.flashDuration = duration;
    p.fadeTo = 80;
    p.forever = true;
    // The duration is checked by this call, so a refused one leaves both opacities and the second
    // bolt untouched.
    if (!flashForeverCallback(m_lightningBolt, duration)) return false;
    m_lightningBolt->setOpacity(255);
    m_lightningBolt2->setOpacity(80);
    ClightningBoltSprite* bolt2 = m_lightningBolt2;
    // Half a period of delay makes the bolts alternate: with 1 s, one flares at 0, 1 and 2 s, the
    // other at 0.5, 1.5 and 2.5 s.
    m_lightningBolt2->runAction(engine::Sequence::create(engine::DelayTime::create(duration / 2),
                                                         engine::CallFunc::create([bolt2, p] { runFlash(bolt2, p); })));
    return true;
}

bool ClightningBoltNode::flashCallback(ClightningBoltSprite* bolt, float duration) {
    FlashParams p;
    p.flashDuration = duration;
    return runFlash(bolt, p);
}

bool ClightningBoltNode::flashForeverCallback(ClightningBoltSprite* bolt, float duration) {
    FlashParams p;
    p.flashDuration = duration;
    p.fadeTo = 80;
    p.forever = true;
    return runFlash(bolt, p);
}

namespace lightningBolt {

// Returns null when the flash duration is refused, so callers have to check.
CflashAction* CflashAction::create(float duration, float flashDuration) {
    auto* a = new CflashAction();
    if (!a->initWithDuration(duration, flashDuration)) {
        delete a;
        return nullptr;
    }
    a->autorelease();
    return a;
}

bool CflashAction::initWithDuration(float duration, float flashDuration) {
    if (!(flashDuration > 0) || !std::isfinite(flashDuration)) {
        engine::log("CflashAction: a flash of %g s is not positive, refused", double(flashDuration));
        return false;
    }
    if (!ActionInterval::initWithDuration(duration)) return false;
    // Kept as passed in, apart from the base class's own duration, because isDone compares it with
    // -1 and clone passes it on.
    m_requestedDuration = duration;
    m_flashDuration = flashDuration;
    m_isJitter = true;
    m_opacity = 255;
    m_opacity2 = 80;
    return true;
}

CflashAction* CflashAction::clone() const {
    CflashAction* a = create(m_requestedDuration, m_flashDuration);
    if (a) {
        a->m_isJitter = m_isJitter;
        a->m_opacity = m_opacity;
        a->m_opacity2 = m_opacity2;
    }
    return a;
}

FlashParams CflashAction::params() const {
    FlashParams p;
    p.flashDuration = m_flashDuration;
    p.resetOpacity = m_opacity;
    p.fadeTo = m_opacity2;
    p.jitter = m_isJitter;
    p.forever = true;
    return p;
}

// The action itself only measures time; the flashing consists of separate actions on the two
// bolts, which is why stop has to end them explicitly.
void CflashAction::startWithTarget(engine::Node* target) {
    startAnimation(target);
    ActionInterval::startWithTarget(target);
}

void CflashAction::startAnimation(engine::Node* target) {
    auto* node = dynamic_cast<ClightningBoltNode*>(target);
    // On any other kind of node nothing flashes, though the action still runs its time.
    if (!node || !node->bolt() || !node->bolt2()) return;
    node->bolt()->setOpacity(m_opacity);
    node->bolt2()->setOpacity(m_opacity2);
    callBack_flashForever(node->bolt());
    // The dim bolt's own delayed start, with copies of the values.
    ClightningBoltSprite* bolt2 = node->bolt2();
    const FlashParams p = params();
    bolt2->runAction(engine::Sequence::create(engine::DelayTime::create(m_flashDuration / 2),
                                              engine::CallFunc::create([bolt2, p] { runFlash(bolt2, p); })));
}

void CflashAction::callBack_flashForever(ClightningBoltSprite* bolt) {
    m_quarterDuration = m_flashDuration / 4;
    m_sixthDuration = m_flashDuration / 6;
    runFlash(bolt, params());
}

void CflashAction::stopAnimation(engine::Node* target) {
    auto* node = dynamic_cast<ClightningBoltNode*>(target);
    if (!node) return;
    // Stopping everything on the bolts also cancels a delayed start of the dim one that is still
    // waiting.
    for (ClightningBoltSprite* b : {node->bolt(), node->bolt2()})
        if (b) b->stopAllActions();
}

void CflashAction::stop() {
    // Done before the base class stops, while target_ still names the node.
    stopAnimation(target_);
    ActionInterval::stop();
}

// A requested duration of -1 means endless: such an action ends only by being stopped.
bool CflashAction::isDone() const { return m_requestedDuration == -1 ? false : ActionInterval::isDone(); }

}  // namespace lightningBolt
}  // namespace ens
