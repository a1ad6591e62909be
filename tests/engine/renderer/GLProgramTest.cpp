/*
 * Checks shader programs with and without a GL context. Without one, a program never links but
 * still records the uniform values set on it, which the tests read back through uniformValue().
 * The last test carries such a program over to a real GL backend, where drawing with it links it
 * and applies the recorded values. The backend is global state, so each test sets the one it needs
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlFixture.h"
#include "engine/base/log.h"
#include "engine/renderer/GLProgram.h"

using namespace engine;

namespace {
const char* kVsh =
    "attribute vec4 a_position; uniform mat4 u_MVPMatrix;\n"
    "void main() { gl_Position = u_MVPMatrix * a_position; }\n";
const char* kFsh = "uniform vec4 u_tint; void main() { gl_FragColor = u_tint; }\n";
}  // namespace

TEST(GLProgramHeadless, RecordsUniformsWithoutAContext) {
    Renderer::setBackend(nullptr);
    GLProgram* p = GLProgram::createWithSources(kVsh, kFsh);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->linked());
    EXPECT_EQ(p->getUniformLocation("u_tint"), -1);
    p->setUniform1f("u_opacity", 0.25f);
    p->setUniform2f("resolution", 3, 4);
    p->setUniform1i("u_texture2", 1);
    p->setUniform1f("u_opacity", 0.5f);  // the last value wins
    const GLProgram::UniformValue* v = p->uniformValue("u_opacity");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->count, 1);
    EXPECT_FLOAT_EQ(v->f[0], 0.5f);
    ASSERT_NE(p->uniformValue("resolution"), nullptr);
    EXPECT_FLOAT_EQ(p->uniformValue("resolution")->f[1], 4.0f);
    EXPECT_EQ(p->uniformValue("u_texture2")->kind, GLProgram::UniformValue::Kind::Int);
    EXPECT_EQ(p->uniformValue("u_never"), nullptr);

    // Built-ins: projection of the frame times the node transform.
    Renderer::getInstance()->beginFrame(10, 10, Rect(0, 0, 100, 100));
    AffineTransform t;
    t.tx = 50;
    t.ty = 50;
    p->setUniformsForBuiltins(t);
    const GLProgram::UniformValue* mvp = p->uniformValue("u_MVPMatrix");
    ASSERT_NE(mvp, nullptr);
    // The view is 100 units wide, so the x scale is 2 / 100 = 0.02, and tx = 50 maps to 50 * 0.02
    // - 1 = 0. The matrix is column-major, which puts the x translation at index 12. The 10 x 10
    // pixel size has no part in this.
    EXPECT_NEAR(mvp->f[12], 0.0f, 1e-6);  // node origin at the centre of the view
    EXPECT_NEAR(mvp->f[0], 0.02f, 1e-6);
    Renderer::getInstance()->endFrame();
    AutoreleasePool::getInstance()->clear();
}

TEST(GLProgramHeadless, MissingShaderFileIsLoggedOnce) {
    Renderer::setBackend(nullptr);
    // Reported names are remembered across calls, so the memory is emptied first; otherwise an
    // earlier report of the same files could swallow the lines expected here.
    resetMissingLog();
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    GLProgram* a = GLProgram::createWithFilenames("shader/none.vsh", "shader/none.fsh");
    GLProgram::createWithFilenames("shader/none.vsh", "shader/none.fsh");
    // The sink captures the local vector by reference and must be gone before that vector is.
    setLogSink(nullptr);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->linked());
    const std::vector<std::string> want = {"missing content: shader/none.vsh", "missing content: shader/none.fsh"};
    EXPECT_EQ(lines, want);
    AutoreleasePool::getInstance()->clear();
}

TEST(GLProgramLazyLink, ProgramMadeHeadlessLinksOnAGlBackendWithItsValues) {
    if (!EglHeadless::available()) GTEST_SKIP() << "no offscreen GLES2 context";
    Renderer::setBackend(nullptr);
    GLProgram* p = GLProgram::createWithSources(kVsh, kFsh);
    // Keeps the program alive across both backend changes, whatever happens to the autorelease
    // pool; the release() near the end balances it.
    p->retain();
    p->setUniform4f("u_tint", 1, 1, 0, 1);
    auto backend = makeHeadlessGlBackend(16, 16);
    ASSERT_TRUE(backend);
    // Taken before the move: the renderer owns the backend afterwards, and this pointer is good
    // only until the next setBackend().
    auto* gl = static_cast<Gles2Backend*>(backend.get());
    Renderer::setBackend(std::move(backend));
    Renderer* r = Renderer::getInstance();
    r->beginFrame(16, 16, Rect(0, 0, 16, 16));
    r->addQuad(nullptr, p, BlendFunc::ALPHA_PREMULTIPLIED, GlFixture::rect(0, 0, 16, 16));
    r->endFrame();
    EXPECT_TRUE(p->linked());
    Image img;
    ASSERT_TRUE(gl->readPixels(img));
    EXPECT_RGB_NEAR(GlFixture::at(img, 8, 8), 255, 255, 0);

    // A new backend (new context) makes the old program object stale; it links again.
    Renderer::setBackend(makeHeadlessGlBackend(16, 16));
    EXPECT_FALSE(p->linked());
    EXPECT_TRUE(p->ensureLinked());
    p->release();
    AutoreleasePool::getInstance()->clear();
    Renderer::setBackend(nullptr);
}
