#pragma once
#include <cstdint>
#include <vector>

#include "common/ensGLProgramWithUnifos.h"
#include "common/ensSimpleClasses.h"
#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/node/Sprite.h"

namespace ens {
namespace lightningBolt {

// One straight piece of a bolt, a node of the bolt's tree. Points are in the bolt sprite's
// node space. The links are not owning: the sprite owns every piece.
class ClineSeg {
public:
    ClineSeg() = default;
    ClineSeg(const engine::Vec2& start, const engine::Vec2& end) { init(start, end); }
    virtual ~ClineSeg() = default;
    ClineSeg(const ClineSeg&) = default;
    ClineSeg& operator=(const ClineSeg&) = default;

    void init(const engine::Vec2& start, const engine::Vec2& end) {
        startPoint = start;
        endPoint = end;
    }
    void initParameter() {
        branchID = generationID = -1;
        father = nullptr;
        needReGenerate = false;
    }
    float getLen() const { return getVec().length(); }
    engine::Vec2 getVec() const { return endPoint - startPoint; }
    // (0, 0) for a piece of no length.
    engine::Vec2 getDir() const;
    engine::Vec2 getRightNormal() const;
    engine::Vec2 getMidPoint() const { return (startPoint + endPoint) * 0.5f; }
    bool addChildRef(ClineSeg* seg);
    bool removeChildRef(ClineSeg* seg);

    engine::Vec2 startPoint, endPoint;
    engine::Vec2 branchEndPoint;  // end of the whole branch this piece belongs to
    int branchID = -1;            // 0 on the main bolt, 1 on a branch off it, ...
    int generationID = -1;        // round in which this piece's branch started
    ClineSeg* father = nullptr;
    std::vector<ClineSeg*> childList;
    bool needReGenerate = false;
};

// A branching bolt between two points grown by midpoint displacement, drawn as additive glow
// quads through its own program. Allocate with new, autorelease, init(), setStartAndEnd,
// then genLighting(); doJitter() regrows some branches.
class ClightningBoltSprite : public engine::Sprite {
public:
    // More rounds would not fit 16-bit indices (at most 3 pieces per piece and round, 4
    // vertices per piece): 3^8 x 4 = 26,244 vertices.
    static constexpr int kMaxGenerations = 8;

    ClightningBoltSprite() = default;
    ~ClightningBoltSprite() override;

    bool init() override;
    void initProgram();
    // Rounds of subdivision for the current length, at most kMaxGenerations.
    void updateNGeneration();
    void genLighting() {
        genSeges();
        genMesh();
    }
    void genSeges();
    std::vector<ClineSeg*> genSegesFromBranchSeg(ClineSeg* seg, int nGeneration);
    std::vector<ClineSeg*> splitSeg(ClineSeg* seg, int generationID);
    void doJitter();
    void releaseNeedReGenBranch(std::vector<ClineSeg*>& branchRoots, std::vector<ClineSeg*>& segList);
    void releaseNeedReGenBranch_inn(ClineSeg* seg, std::vector<ClineSeg*>& segList);
    void genMesh();
    // The end points in the parent's space; an existing bolt is moved onto them.
    void setStartAndEnd(const engine::Vec2& start, const engine::Vec2& end);
    void draw(engine::Renderer* renderer, const engine::AffineTransform& transform) override;

    const std::vector<ClineSeg*>& segList() const { return m_segList; }
    ClineSeg* headSeg() const { return m_headSeg; }
    ClineSeg* tailSeg() const { return m_tailSeg; }
    int nGeneration() const { return m_nGeneration; }
    const engine::Vec2& startPoint() const { return m_startPoint; }
    const engine::Vec2& endPoint() const { return m_endPoint; }
    const Cmesh* mesh() const { return m_mesh; }
    CindexVBO* indexVBO() const { return m_indexVBO; }
    CGLProgramWithUnifos* program() const { return m_program; }
    void setMinSegLen(float len) { m_minSegLen = len; }
    float minSegLen() const { return m_minSegLen; }
    void setBranchReGenProbability(float p) { m_branchReGenProbability = p; }
    void setDrawDebug(bool on) { m_isDrawDebug = on; }
    // The outline of every glow triangle.
    void debugDraw_segWireFrame(engine::Renderer* renderer, const engine::AffineTransform& transform, float lineWidth);

private:
    void deleteSegs();
    void debugDraw_segLineAndDot(engine::Renderer* renderer, const engine::AffineTransform& transform, float lineWidth,
                                 float pointSize);

    engine::RefPtr<CGLProgramWithUnifos> m_program;
    engine::Vec2 m_startPointInParent, m_endPointInParent;
    engine::Vec2 m_startPoint, m_endPoint;
    std::vector<ClineSeg*> m_segList;  // owning
    int m_nGeneration = 0;
    ClineSeg* m_headSeg = nullptr;
    ClineSeg* m_tailSeg = nullptr;
    engine::RefPtr<Cmesh> m_mesh;
    engine::RefPtr<CindexVBO> m_indexVBO;
    float m_kOffset = 0.13f;
    float m_minSegLen = 14.0f;
    float m_branchReGenProbability = 0.5f;
    float m_opacityZoom = 1.2f;
    bool m_isDrawDebug = false;
};

// How a bolt flashes: `flashDuration` seconds a flash, two jitters in its first quarter, the
// opacity reset then faded to `fadeTo`; a forever flash regrows the bolt after each fade.
struct FlashParams {
    float flashDuration = 1;
    uint8_t resetOpacity = 255;
    uint8_t fadeTo = 0;
    bool jitter = true;
    bool forever = false;
};
// Runs the flash on the bolt; false (logged, nothing run) when the flash duration is not
// positive, which would give no flash or a forever loop of nothing.
bool runFlash(ClightningBoltSprite* bolt, const FlashParams& params);

}  // namespace lightningBolt

// Two bolts over the same points, one bright and one dim, flashing by actions. Create as a
// node (new, autorelease) and init.
class ClightningBoltNode : public engine::Node {
public:
    ClightningBoltNode() = default;
    using engine::Node::init;
    bool init(const engine::Vec2& start, const engine::Vec2& end);
    // One flash of 1 s on each bolt.
    void startAction();
    // Flashes of `duration` seconds forever, the dim bolt half a flash later; false (logged)
    // when duration is not positive.
    bool startInfiniteAction(float duration);
    bool flashCallback(lightningBolt::ClightningBoltSprite* bolt, float duration);
    bool flashForeverCallback(lightningBolt::ClightningBoltSprite* bolt, float duration);
    static void actionGenerateLighting(lightningBolt::ClightningBoltSprite* bolt) { bolt->genLighting(); }
    static void actionJitter(lightningBolt::ClightningBoltSprite* bolt) { bolt->doJitter(); }
    static void actionResetOpacity(lightningBolt::ClightningBoltSprite* bolt) { bolt->setOpacity(255); }

    lightningBolt::ClightningBoltSprite* bolt() const { return m_lightningBolt; }
    lightningBolt::ClightningBoltSprite* bolt2() const { return m_lightningBolt2; }

private:
    engine::Vec2 m_startPoint, m_endPoint;
    lightningBolt::ClightningBoltSprite* m_lightningBolt = nullptr;   // children
    lightningBolt::ClightningBoltSprite* m_lightningBolt2 = nullptr;
};

namespace lightningBolt {

// Flashes the two bolts of its target, a ClightningBoltNode, for its duration; a duration of
// -1 flashes until the action is stopped. The bolts' own actions carry copies of the values,
// so they stay valid after this action is gone.
class CflashAction : public engine::ActionInterval {
public:
    // nullptr (logged) when flashDuration is not positive.
    static CflashAction* create(float duration, float flashDuration);
    bool initWithDuration(float duration, float flashDuration);
    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float) override {}
    bool isDone() const override;
    // A new action with the same settings (a flash reads the same backwards).
    CflashAction* reverse() const override { return clone(); }
    CflashAction* clone() const;

    void startAnimation(engine::Node* target);
    void stopAnimation(engine::Node* target);
    void callBack_flashForever(ClightningBoltSprite* bolt);
    void callBack_genLightning(ClightningBoltSprite* bolt) { bolt->genLighting(); }
    void callBack_jitter(ClightningBoltSprite* bolt) { bolt->doJitter(); }
    void callBack_resetOpacity(ClightningBoltSprite* bolt) { bolt->setOpacity(m_opacity); }

    void setJitter(bool on) { m_isJitter = on; }
    void setOpacities(uint8_t bright, uint8_t dim) {
        m_opacity = bright;
        m_opacity2 = dim;
    }
    float flashDuration() const { return m_flashDuration; }

private:
    CflashAction() = default;
    FlashParams params() const;

    float m_requestedDuration = 0;
    float m_flashDuration = 1;
    float m_quarterDuration = 0;
    float m_sixthDuration = 0;
    bool m_isJitter = true;
    uint8_t m_opacity = 255;
    uint8_t m_opacity2 = 80;
};

}  // namespace lightningBolt
}  // namespace ens
