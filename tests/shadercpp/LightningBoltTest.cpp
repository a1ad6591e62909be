/*
 * Checks how a lightning bolt is grown, moved, jittered, flashed and drawn. A bolt is a tree of
 * pieces linked by father and childList, split in rounds from the line between its ends, and its
 * glow mesh has one quad per piece. Most tests read the tree and the mesh without GL, while the
 * last group renders real pixels. Growth is random, so bolts are made from a fixed seed and the
 * checks hold for the shape of the tree, not for exact points. Bolts are autoreleased, and tests
 * that clear the pool do so last or hold a reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "effects/PictureDir.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/RefPtr.h"
#include "engine/base/log.h"
#include "engine/director/Director.h"
#include "engine/renderer/GlFixture.h"
#include "engine/renderer/Renderer.h"
#include "engine/texture/TextureCache.h"
#include "shadercpp/ensLightningBoltNode.h"

using ens::ClightningBoltNode;
using ens::lightningBolt::CflashAction;
using ens::lightningBolt::ClightningBoltSprite;
using ens::lightningBolt::ClineSeg;
using engine::Vec2;

namespace {

// The seed comes first so that the same arguments grow the same bolt. The minimum piece length is
// set before the ends, because setting the ends works out the number of rounds that genLighting
// then runs. The caller gets an autoreleased bolt and must hold a reference to keep it past a
// clearing of the pool.
ClightningBoltSprite* makeBolt(Vec2 start, Vec2 end, long seed = 7, float minSegLen = 14) {
    srand48(seed);
    auto* b = new ClightningBoltSprite();
    b->autorelease();
    b->init();
    b->setMinSegLen(minSegLen);
    b->setStartAndEnd(start, end);
    b->genLighting();
    return b;
}

// Follows the children with branchID 0 from the head until a piece has none, which gives the main
// line in order from start to end. Side branches carry another branchID and are passed over.
std::vector<ClineSeg*> mainBolt(const ClightningBoltSprite* b) {
    std::vector<ClineSeg*> out;
    for (ClineSeg* s = b->headSeg(); s;) {
        out.push_back(s);
        ClineSeg* next = nullptr;
        for (ClineSeg* c : s->childList)
            if (c->branchID == 0) next = c;
        s = next;
    }
    return out;
}

// Every link points both ways and stays inside the bolt's own pieces.
void expectConsistentTree(const ClightningBoltSprite* b) {
    const std::set<ClineSeg*> all(b->segList().begin(), b->segList().end());
    // The set drops repeated pointers, so equal sizes prove that no piece is listed twice.
    EXPECT_EQ(all.size(), b->segList().size());
    for (ClineSeg* s : b->segList()) {
        if (s->father) {
            EXPECT_TRUE(all.count(s->father));
            // The father must list the piece exactly once; a piece without a father, such as the
            // head, skips this.
            EXPECT_EQ(std::count(s->father->childList.begin(), s->father->childList.end(), s), 1);
        }
        for (ClineSeg* c : s->childList) {
            EXPECT_TRUE(all.count(c));
            EXPECT_EQ(c->father, s);
            EXPECT_EQ(c->startPoint, s->endPoint);
        }
    }
}

// Feeds the action manager frames of 1/60 s, since no main loop runs here. Adding up floats can
// give one frame more than expected, so the checks on times leave some room.
void stepActions(float seconds) {
    engine::ActionManager* m = engine::Director::getInstance()->getActionManager();
    for (float t = 0; t < seconds; t += 1.0f / 60) m->update(1.0f / 60);
}

// The pack's glow picture, and the pictures and pool emptied after each test.
class BoltFixture : public ::testing::Test {
protected:
    // Renderer::backend() can still be used and can record draws after this, so no test in this
    // group needs GL.
    void SetUp() override { engine::Renderer::setBackend(nullptr); }
    PackRoot pack;
    PictureDir dir;
};

}  // namespace

using LightningBolt = BoltFixture;
using LightningBoltFlash = BoltFixture;

// Each round halves the pieces until they are shorter than the minimum: 100 points with a minimum
// of 14 go to 50, 25 and 12.5, three rounds, and 1280 points reach 10 after seven. The step from
// no round to one lies between 13.5 and 13.6, slightly below the minimum itself. Halving never
// gets down to a minimum of zero or less, so there the cap decides.
TEST_F(LightningBolt, RoundsFollowTheLengthAndAreCappedForTinyOrNoMinimumPieces) {
    engine::Renderer::setBackend(nullptr);
    struct Case {
        float length, minSegLen;
        int rounds;
    } cases[] = {{13.5f, 14, 0}, {13.6f, 14, 1}, {100, 14, 3}, {1280, 14, 7},
                 {100, 0, ClightningBoltSprite::kMaxGenerations}, {100, -3, ClightningBoltSprite::kMaxGenerations},
                 {1e6f, 14, ClightningBoltSprite::kMaxGenerations}};
    for (const Case& c : cases) {
        ClightningBoltSprite* b = makeBolt(Vec2(10, 10), Vec2(10 + c.length, 10), 3, c.minSegLen);
        EXPECT_EQ(b->nGeneration(), c.rounds) << c.length << " " << c.minSegLen;
        // Holds for the capped bolts too, whose pieces would otherwise be the most likely to
        // outgrow one mesh.
        EXPECT_LE(b->mesh()->vlist.size(), ens::kMaxMeshVertices);
        if (c.rounds == 0) {
            // Without a round the bolt is the one straight piece it began as, head and tail at
            // once.
            ASSERT_EQ(b->segList().size(), 1u);
            EXPECT_EQ(b->headSeg(), b->tailSeg());
        }
    }
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(LightningBolt, AHundredPointBoltHasEightMainPiecesAndABranchAndItsQuads) {
    engine::Renderer::setBackend(nullptr);
    for (long seed : {1, 2, 3, 4, 5}) {
        ClightningBoltSprite* b = makeBolt(Vec2(20, 30), Vec2(120, 30), seed);
        ASSERT_EQ(b->nGeneration(), 3);
        const std::vector<ClineSeg*> main = mainBolt(b);
        // Three rounds of halving make 2 * 2 * 2 = 8 pieces on the main line; whatever the list
        // has beyond them belongs to branches.
        ASSERT_EQ(main.size(), 8u) << seed;
        EXPECT_EQ(main.front(), b->headSeg());
        EXPECT_EQ(main.back(), b->tailSeg());
        EXPECT_EQ(b->headSeg()->startPoint, Vec2(20, 30));
        EXPECT_EQ(b->tailSeg()->endPoint, Vec2(120, 30));
        EXPECT_GT(b->segList().size(), 8u);  // the first round always branches
        expectConsistentTree(b);
        // One glow quad per piece, its colours and indices as laid out.
        ASSERT_EQ(b->mesh()->vlist.size(), 4 * b->segList().size());
        EXPECT_EQ(b->mesh()->IDtriList.size(), 2 * b->segList().size());
        EXPECT_FLOAT_EQ(b->mesh()->colorList[3].r(), 0.5f);
        EXPECT_FLOAT_EQ(b->mesh()->colorList[0].a(), 1.0f);  // the head is on the main bolt
    }
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(LightningBolt, MovingTheEndsMovesTheExistingPieces) {
    engine::Renderer::setBackend(nullptr);
    const Vec2 h(20, 30), end(120, 50);
    ClightningBoltSprite* b = makeBolt(h, end);
    // Copies of the points, because moving the bolt changes the pieces in place.
    std::vector<std::pair<Vec2, Vec2>> before;
    for (const ClineSeg* s : b->segList()) before.emplace_back(s->startPoint, s->endPoint);
    const size_t count = b->segList().size();

    b->setStartAndEnd(h, end);  // the same points: nothing moves
    for (size_t i = 0; i < count; ++i) {
        EXPECT_NEAR(b->segList()[i]->endPoint.x, before[i].second.x, 1e-3);
        EXPECT_NEAR(b->segList()[i]->endPoint.y, before[i].second.y, 1e-3);
    }
    b->setStartAndEnd(h, h + (end - h) * 2);  // twice as far: every piece scaled by 2 about h
    // The same number of pieces shows that moving only shifts what is there; new pieces come with
    // the next genLighting.
    ASSERT_EQ(b->segList().size(), count);
    for (size_t i = 0; i < count; ++i) {
        const Vec2 s = h + (before[i].first - h) * 2, e = h + (before[i].second - h) * 2;
        EXPECT_NEAR(b->segList()[i]->startPoint.x, s.x, 1e-2);
        EXPECT_NEAR(b->segList()[i]->startPoint.y, s.y, 1e-2);
        EXPECT_NEAR(b->segList()[i]->endPoint.x, e.x, 1e-2);
        EXPECT_NEAR(b->segList()[i]->endPoint.y, e.y, 1e-2);
    }
    // The length goes from about 102 to 204 points. Three halvings would leave 25.5, still over
    // the minimum of 14, and a fourth gives 12.7.
    EXPECT_EQ(b->nGeneration(), 4);  // the next growth fits the new length
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(LightningBolt, JitterKeepsTheMainBoltAndRegrowsOnlyMarkedBranches) {
    engine::Renderer::setBackend(nullptr);
    ClightningBoltSprite* b = makeBolt(Vec2(0, 0), Vec2(200, 0), 11);
    const std::vector<ClineSeg*> pieces = b->segList();
    std::vector<Vec2> ends;
    for (const ClineSeg* s : pieces) ends.push_back(s->endPoint);
    const unsigned version = b->indexVBO()->posBuffer->version();

    b->setBranchReGenProbability(0);
    b->doJitter();
    // With a probability of 0 no branch is marked, so the very same pieces stay at the very same
    // points.
    EXPECT_EQ(b->segList(), pieces);
    for (size_t i = 0; i < pieces.size(); ++i) EXPECT_EQ(b->segList()[i]->endPoint, ends[i]);
    EXPECT_NE(b->indexVBO()->posBuffer->version(), version);  // the quads are rebuilt

    // Pointers and end points are both kept: the main line must survive jitter as the same
    // objects, not as equal copies.
    const std::vector<ClineSeg*> main = mainBolt(b);
    std::vector<Vec2> mainEnds;
    for (const ClineSeg* s : main) mainEnds.push_back(s->endPoint);
    b->setBranchReGenProbability(1);
    // Several rounds, since each one removes branches and links new ones into the tree the
    // previous one left.
    for (int i = 0; i < 5; ++i) {
        b->doJitter();
        expectConsistentTree(b);
        ASSERT_EQ(mainBolt(b), main);
        for (size_t k = 0; k < main.size(); ++k) EXPECT_EQ(main[k]->endPoint, mainEnds[k]);
        // A branch born in the last round has no rounds left to regrow: it is gone.
        for (const ClineSeg* s : main)
            for (const ClineSeg* c : s->childList) EXPECT_LT(c->generationID, b->nGeneration());
    }
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(LightningBolt, ABoltWhoseStartIsItsEndDrawsNothingAndHasNoNaN) {
    engine::Renderer::setBackend(nullptr);
    engine::Renderer::backend()->setRecording(true);
    ClightningBoltSprite* b = makeBolt(Vec2(40, 40), Vec2(40, 40));
    EXPECT_EQ(b->nGeneration(), 0);
    EXPECT_TRUE(b->mesh()->vlist.empty());
    // An old length of zero gives no ratio to scale the pieces by, the case in which a division
    // would produce NaN. The next call then stretches that same bolt to 40 points.
    b->setStartAndEnd(Vec2(50, 40), Vec2(50, 40));  // moving a bolt of no length
    b->setStartAndEnd(Vec2(50, 40), Vec2(90, 40));
    for (const ClineSeg* s : b->segList()) {
        EXPECT_FALSE(std::isnan(s->startPoint.x) || std::isnan(s->endPoint.x) || std::isnan(s->endPoint.y));
    }
    b->setStartAndEnd(Vec2(50, 40), Vec2(50, 40));
    for (const ens::Cv2& v : b->mesh()->vlist) EXPECT_FALSE(std::isnan(v.x()) || std::isnan(v.y()));
    engine::Renderer* r = engine::Renderer::getInstance();
    r->beginFrame(64, 64, engine::Rect(0, 0, 64, 64));
    b->visit(r, engine::AffineTransform::IDENTITY);
    r->endFrame();
    // Recording was switched on before the bolt was made, so an empty record means that the visit
    // issued no draw at all.
    EXPECT_TRUE(engine::Renderer::backend()->record().empty());
    engine::Renderer::setBackend(nullptr);
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(LightningBoltFlash, AFlashOfNoDurationIsRefusedAndRunsNothing) {
    engine::Renderer::setBackend(nullptr);
    std::vector<std::string> lines;
    // The sink refers to the local list of lines, so it is taken out again before the list goes
    // away.
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    auto* node = new ClightningBoltNode();
    node->autorelease();
    node->init(Vec2(0, 0), Vec2(100, 0));
    EXPECT_FALSE(node->flashCallback(node->bolt(), 0));
    EXPECT_FALSE(node->startInfiniteAction(-1));
    EXPECT_EQ(CflashAction::create(-1, 0), nullptr);
    engine::setLogSink(nullptr);
    EXPECT_EQ(node->bolt()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->bolt2()->getNumberOfRunningActions(), 0u);
    // Each of the three refused calls logs one line. The last comes from create, whose second
    // argument is the length of a flash; its -1 is the total time and is allowed.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[2].find("CflashAction: a flash of 0 s is not positive"), std::string::npos) << lines[2];
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(LightningBoltFlash, AFlashJittersTwiceThenFadesOut) {
    engine::Renderer::setBackend(nullptr);
    auto* node = new ClightningBoltNode();
    node->autorelease();
    node->init(Vec2(0, 0), Vec2(100, 0));
    node->dispatchEnter();
    node->bolt()->setBranchReGenProbability(1);  // each jitter replaces the branches
    node->startAction();
    EXPECT_EQ(node->bolt()->getOpacity(), 255);
    EXPECT_EQ(node->bolt2()->getOpacity(), 80);
    stepActions(0.5f);
    // Halfway through the fade an opacity that began at 255 is near 127; the range leaves room for
    // a few frames either way.
    EXPECT_GT(node->bolt()->getOpacity(), 90);
    EXPECT_LT(node->bolt()->getOpacity(), 165);
    // Brings the total to 1.1 s, past the end of the flash, so both bolts are dark and their
    // actions have finished.
    stepActions(0.6f);
    EXPECT_EQ(node->bolt()->getOpacity(), 0);
    EXPECT_EQ(node->bolt2()->getOpacity(), 0);
    EXPECT_EQ(node->bolt()->getNumberOfRunningActions(), 0u);
    // Leaving and cleaning up come before the pool is cleared, as that may free the node.
    node->dispatchExit();
    node->cleanup();
    engine::AutoreleasePool::getInstance()->clear();
}

TEST_F(LightningBoltFlash, TheFlashActionRunsForeverAndItsBoltsOutliveIt) {
    engine::Renderer::setBackend(nullptr);
    auto* node = new ClightningBoltNode();
    node->autorelease();
    // The pool is cleared in the middle of this test, and this reference keeps the node and its
    // bolts alive through it.
    engine::RefPtr<ClightningBoltNode> keep(node);
    node->init(Vec2(0, 0), Vec2(100, 0));
    node->dispatchEnter();
    {
        engine::RefPtr<CflashAction> a(CflashAction::create(-1, 0.6f));
        ASSERT_TRUE(a);
        a->setOpacities(200, 50);
        engine::RefPtr<CflashAction> c(a->clone()), r(a->reverse());
        ASSERT_TRUE(c && r);
        EXPECT_FLOAT_EQ(c->flashDuration(), 0.6f);
        EXPECT_FALSE(c->isDone());
        a->startWithTarget(node);
        EXPECT_EQ(node->bolt()->getOpacity(), 200);
        EXPECT_EQ(node->bolt2()->getOpacity(), 50);
        // Ten seconds of steps; a total time of -1 never runs out.
        for (int i = 0; i < 600; ++i) a->step(1.0f / 60);
        EXPECT_FALSE(a->isDone());
        // Lets go of the pool's references, so the action and its copies die with the scope's own
        // pointers.
        engine::AutoreleasePool::getInstance()->clear();
    }  // the action is gone without stop(); the bolts' actions hold no part of it
    const ClineSeg* head = node->bolt()->headSeg();
    // Long enough for two flashes of 0.6 s. The bolts regrow between flashes, which is why the
    // head is a new piece afterwards.
    stepActions(1.3f);  // the bolts flash on, fading to 50 and regrowing after each flash
    EXPECT_NE(node->bolt()->headSeg(), head);
    EXPECT_EQ(node->bolt()->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->bolt2()->getNumberOfRunningActions(), 1u);

    engine::RefPtr<CflashAction> timed(CflashAction::create(1, 0.6f));
    timed->startWithTarget(node);
    // One step more than the 60 that make up a second, so that float rounding cannot leave the
    // action just short of its end.
    for (int i = 0; i < 61; ++i) timed->step(1.0f / 60);
    EXPECT_TRUE(timed->isDone());
    // Reaching its time does not end the bolts' own actions; stop does. The counts of zero also
    // show that starting this action left nothing of the earlier endless flash running.
    timed->stop();  // stops both bolts' flashing
    EXPECT_EQ(node->bolt()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->bolt2()->getNumberOfRunningActions(), 0u);
    node->dispatchExit();
    node->cleanup();
    engine::AutoreleasePool::getInstance()->clear();
}

using LightningBoltGl = GlFixture;

TEST_F(LightningBoltGl, TheGlowAddsOntoWhatIsBelowScaledByOpacity) {
    PackRoot pack;
    PictureDir dir;
    ClightningBoltSprite* b = makeBolt(Vec2(32, 4), Vec2(32, 60));
    engine::Texture2D* red = engine::TextureCache::getInstance()->addImage(dir.picture(8, 8, {255, 0, 0, 255}));
    ASSERT_TRUE(red);
    // A pure red picture makes the glow touch only the channel that the blue background lacks.
    b->setTexture(red);
    // Draws the background first and the bolt over it, then reads the middle of the 64 by 64
    // picture, which the vertical bolt passes.
    auto frame = [&](uint8_t opacity) {
        b->setOpacity(opacity);
        begin();
        r->addQuad(nullptr, nullptr, engine::BlendFunc::ALPHA_PREMULTIPLIED, rect(0, 0, 64, 64, {0, 0, 160, 255}));
        b->visit(r, engine::AffineTransform::IDENTITY);
        return at(end(), 32, 32);
    };
    const engine::Color4B dim = frame(60), bright = frame(200), none = frame(0);
    // Added: red rises while the blue below stays as it was (a blend over it would darken it).
    EXPECT_GT(dim.r, 20);
    EXPECT_GT(bright.r, dim.r + 40);
    // Blue must still be 160 at the higher opacity, and green must stay at 0.
    EXPECT_RGB_NEAR(engine::Color4B(bright.r, 0, 160, 255), bright.r, bright.g, bright.b);
    EXPECT_RGB_NEAR(none, 0, 0, 160);
}

// A bolt made before the GL backend existed glows as one made under it.
TEST_F(LightningBoltGl, ABoltMadeHeadlessLightsItsLineOnceDrawnWithGl) {
    PackRoot pack;
    PictureDir dir;
    auto litAlongTheLine = [&](ClightningBoltSprite* b) {
        begin();
        b->visit(r, engine::AffineTransform::IDENTITY);
        const engine::Image img = end();
        int lit = 0;
        // Looks along x = 32 at the 40 rows the bolt spans and counts those that are clearly red.
        for (int y = 12; y < 52; ++y) lit += at(img, 32, y).r > 40;
        return lit;
    };
    engine::Renderer::setBackend(nullptr);
    engine::RefPtr<ClightningBoltSprite> headless(makeBolt(Vec2(32, 12), Vec2(32, 52)));
    auto backend = engine::makeHeadlessGlBackend(kSize, kSize);
    ASSERT_TRUE(backend);
    // The fixture's pointer is taken before the backend is moved into the renderer, since the
    // local pointer is empty after that.
    gl = static_cast<engine::Gles2Backend*>(backend.get());
    engine::Renderer::setBackend(std::move(backend));
    const int madeHeadless = litAlongTheLine(headless);
    // The same seed and ends grow the same bolt, so the two counts must be equal and not merely
    // close.
    const int madeUnderGl = litAlongTheLine(makeBolt(Vec2(32, 12), Vec2(32, 52)));
    EXPECT_GE(madeUnderGl, 36);
    EXPECT_EQ(madeHeadless, madeUnderGl);
    // Released here, while the GL backend it was drawn with is still set.
    headless = nullptr;
}

TEST_F(LightningBolt, DebugOutlinesShowEachPieceAndEachGlowTriangle) {
    engine::Renderer::backend()->setRecording(true);
    ClightningBoltSprite* b = makeBolt(Vec2(0, 0), Vec2(100, 0));
    b->setDrawDebug(true);
    engine::Renderer* r = engine::Renderer::getInstance();
    r->beginFrame(64, 64, engine::Rect(0, 0, 64, 64));
    b->visit(r, engine::AffineTransform::IDENTITY);
    b->debugDraw_segWireFrame(r, engine::AffineTransform::IDENTITY, 1);
    r->endFrame();
    std::vector<size_t> lineCounts;
    for (const engine::DrawRecord& d : engine::Renderer::backend()->recordedDraws())
        if (d.command.primitive == engine::Primitive::Lines) lineCounts.push_back(d.command.count);
    // Visiting in debug mode draws one line of two vertices per piece. The wire frame then draws
    // three edges per triangle, which is six vertices, or twelve for the two triangles of a piece.
    EXPECT_EQ(lineCounts, (std::vector<size_t>{2 * b->segList().size(), 6 * b->mesh()->IDtriList.size()}));
    engine::Renderer::setBackend(nullptr);
}
