/*
 * Draws the renderer's commands with OpenGL ES 2, either on the framebuffer found bound at
 * start-up or on an offscreen screen of its own. Each draw selects a program, uploads what changed
 * in textures and buffers, and sends GL only the state that differs from cache_, so code that
 * changes GL state behind the cache has to invalidate the matching entry. Textures and buffers get
 * their GL objects on first use and are refreshed when their version moves on. current_ describes
 * the framebuffer and viewport being drawn to, and saved_ stacks it while render targets nest.
 * Everything here needs the right context to be current, which activate and the destructor see to
 * when the backend owns one.
 */
#include "engine/renderer/gl/Gles2Backend.h"
#include "engine/renderer/SpriteShader.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GpuBuffer.h"
#include "engine/texture/Texture2D.h"

namespace engine {

namespace {

const GLenum kBgra = 0x80E1;  // GL_BGRA_EXT
// Room for the built-in programs' vertices (three attributes) in llvmpipe's vertex buffer.
const size_t kLlvmpipeQuadsPerDraw = 16;

// Vertices are uploaded as raw bytes: two floats of position (8 bytes), four colour bytes (up to
// 12), two floats of texture coordinates (up to 20). Padding in either struct would shift what the
// attributes read.
static_assert(sizeof(V2F_C4B_T2F) == 20, "vertex layout");
static_assert(offsetof(V2F_C4B_T2F, r) == 8 && offsetof(V2F_C4B_T2F, u) == 12, "vertex layout");
static_assert(sizeof(Quad) == 4 * sizeof(V2F_C4B_T2F), "quad layout");

// Texture and vertex colour are both premultiplied.
const char* kFragmentShader = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Pictures as they are: commands without vertex colour.
const char* kPlainVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

const char* kPlainFragmentShader = R"(
precision mediump float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Drops what is at or below the threshold (the clipping node's stencil).
const char* kAlphaTestFragmentShader = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";

// Returns 0 when the shader cannot be created or compiled; the failed object is deleted here and
// the driver's message logged.
GLuint compileShader(GLenum type, const std::string& src) {
    GLuint sh = glCreateShader(type);
    if (!sh) return 0;
    const char* text = src.c_str();
    glShaderSource(sh, 1, &text, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(sh, GL_INFO_LOG_LENGTH, &len);
        // At least one character, so that &info[0] is valid even when the driver reports an empty
        // log.
        std::string info(size_t(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(sh, len, nullptr, &info[0]);
        log("GLProgram: %s shader compile error: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment", info.c_str());
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

// Compiles and links a pair of shaders, returning 0 on failure with nothing left behind. Attribute
// names are tied to fixed locations so that one attribute setup serves every program.
GLuint linkProgram(const std::string& vsh, const std::string& fsh,
                   const std::vector<std::pair<std::string, int>>& attribs) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vsh);
    // Not compiled when the vertex shader failed, so on the failure path below at most the vertex
    // shader remains to be deleted.
    GLuint fs = vs ? compileShader(GL_FRAGMENT_SHADER, fsh) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Locations take effect at link time, so they must be bound before glLinkProgram.
    for (const auto& a : attribs) glBindAttribLocation(p, GLuint(a.second), a.first.c_str());
    glLinkProgram(p);
    // The shaders are still attached, so GL only marks them and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::string info(size_t(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(p, len, nullptr, &info[0]);
        log("GLProgram: link error: %s", info.c_str());
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

const std::vector<std::pair<std::string, int>>& builtInAttribs() {
    static const std::vector<std::pair<std::string, int>> a = {{"a_position", GLProgram::kAttribPosition},
                                                               {"a_color", GLProgram::kAttribColor},
                                                               {"a_texCoord", GLProgram::kAttribTexCoord}};
    return a;
}

GLenum glPrimitive(Primitive p) {
    switch (p) {
        case Primitive::Triangles: return GL_TRIANGLES;
        case Primitive::TriangleStrip: return GL_TRIANGLE_STRIP;
        case Primitive::TriangleFan: return GL_TRIANGLE_FAN;
        case Primitive::Lines: return GL_LINES;
        case Primitive::LineStrip: return GL_LINE_STRIP;
        case Primitive::LineLoop: return GL_LINE_LOOP;
        case Primitive::Points: return GL_POINTS;
    }
    // Reached for a value outside the enum; the cases above return for each named one.
    return GL_TRIANGLES;
}

// Column-major a * b.
Renderer::Mat4 multiply(const Renderer::Mat4& a, const Renderer::Mat4& b) {
    // Element (row, col) is stored at col * 4 + row, as GL expects. The product applies b to a
    // point first, then a.
    Renderer::Mat4 r{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[k * 4 + row] * b[col * 4 + k];
            r[col * 4 + row] = s;
        }
    return r;
}

bool isIdentity(const AffineTransform& t) {
    return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1 && t.tx == 0 && t.ty == 0;
}

// A new texture, bound on the active unit, clamped at its edges.
GLuint newTexture(GLint filter) {
    // The texture stays bound, so a caller has to reset cache_.textures[0] if the cache is in use.
    // Clamping together with a filter that needs no mipmaps is what lets ES 2 sample sizes that
    // are not powers of two.
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return tex;
}

// A stencil buffer of w x h attached to the bound framebuffer.
GLuint attachStencil(int w, int h) {
    // Works on whichever framebuffer is bound and does not check it; the caller tests completeness
    // and owns the returned renderbuffer.
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, rb);
    return rb;
}

void uploadImage(const Image& img) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // When the pixel count does not match the size, only storage is allocated and its contents are
    // undefined, rather than GL reading past the end of the vector.
    const bool complete = img.rgba.size() == size_t(img.width) * size_t(img.height) * 4;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 complete ? img.rgba.data() : nullptr);
}

}  // namespace

Gles2Backend::Gles2Backend() { setUp(); }

// Draws into a texture of the given size in place of a window. If the size or framebuffer is not
// usable, screenOk_ turns false; if the main built-in program failed to build, the constructor
// stops earlier.
Gles2Backend::Gles2Backend(int width, int height) {
    setUp();
    if (!program_.program) return;
    if (width <= 0 || height <= 0 || !makeOwnScreen(width, height)) {
        log("Gles2Backend: no offscreen framebuffer of %d x %d", width, height);
        screenOk_ = false;
        return;
    }
    screenFbo_ = ownScreen_.fbo;
    // Describes the whole screen as the current viewport, with one design unit per pixel, so
    // drawing works before the first beginFrame.
    current_.fbo = screenFbo_;
    current_.width = current_.boxWidth = width;
    current_.height = current_.boxHeight = height;
    current_.design = Rect(0, 0, float(width), float(height));
    apply(current_);
}

// Creates the colour texture and framebuffer of the offscreen screen, trying BGRA first and
// falling back to RGBA on the same texture. Leaves the framebuffer bound and returns whether it is
// complete.
bool Gles2Backend::makeOwnScreen(int width, int height) {
    GpuTexture& g = ownScreen_;
    g.tex = newTexture(GL_NEAREST);
    glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    // llvmpipe draws axis-aligned quads as rectangles only into BGRA without depth or stencil:
    // the stencil is attached while clips use it.
    bool complete = false;
    // May be null when no context is current, hence the check before searching it.
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (ext && std::strstr(ext, "GL_EXT_texture_format_BGRA8888")) {
        glTexImage2D(GL_TEXTURE_2D, 0, kBgra, width, height, 0, kBgra, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
        // Remembered beyond this call: draw splits quad batches only on a BGRA screen.
        complete = screenBgra_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!complete) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The value ~0u stands for an unknown binding; it matches no name in use, so the next draw
    // binds its texture again.
    cache_.textures[0] = ~0u;
    return complete;
}

// Builds the programs, the white texture and the shared buffers. The context must already be
// current, and constructors run this before anything else.
void Gles2Backend::setUp() {
    // The window's framebuffer is asked for rather than taken to be 0, because some platforms draw
    // to one with another name.
    GLint fb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    screenFbo_ = unsigned(fb);

    for (BuiltIn* b : {&program_, &plain_, &alphaTest_}) {
        if (b == &plain_) b->program = linkProgram(kPlainVertexShader, kPlainFragmentShader, builtInAttribs());
        else
            b->program = linkProgram(kSpriteVertexShader, b == &program_ ? kFragmentShader : kAlphaTestFragmentShader,
                                     builtInAttribs());
        // One failed program does not stop the others. Draws need program_, while a missing plain
        // or alpha-test program makes draw fall back to it.
        if (!b->program) continue;
        b->mvp = glGetUniformLocation(b->program, GLProgram::kUniformMVPMatrix);
        b->texture = glGetUniformLocation(b->program, GLProgram::kUniformTexture);
        b->alphaThreshold = glGetUniformLocation(b->program, "u_alphaThreshold");
        // Uniforms are set on the program in use. The sampler's unit is part of the program's
        // state, so setting it once to unit 0 is enough.
        glUseProgram(b->program);
        glUniform1i(b->texture, 0);
    }

    // A program reading a colour the command does not give reads opaque white.
    glVertexAttrib4f(GLProgram::kAttribColor, 1, 1, 1, 1);

    // Colour-only quads sample this.
    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = newTexture(GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);

    // Indices of the largest batch: two triangles per quad (bl, br, tl) and (tl, br, tr).
    std::vector<uint16_t> idx(Renderer::kMaxQuadsPerBatch * 6);
    // The second quad (q = 1) gets 4, 5, 6 and 6, 5, 7. The last one starts at vertex 16382 * 4 =
    // 65528 and ends at 65531, which still fits in 16 bits.
    for (size_t q = 0; q < Renderer::kMaxQuadsPerBatch; ++q) {
        const uint16_t b = uint16_t(q * 4);
        uint16_t* i = &idx[q * 6];
        i[0] = b; i[1] = uint16_t(b + 1); i[2] = uint16_t(b + 2);
        i[3] = uint16_t(b + 2); i[4] = uint16_t(b + 1); i[5] = uint16_t(b + 3);
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    // These stream buffers have no storage yet; draw sizes them when data first needs it.
    glGenBuffers(DrawCommand::kMaxStreams, streamVbo_);
    glGenBuffers(1, &streamIbo_);

    // llvmpipe sets up a pair of triangles forming an axis-aligned rectangle as one rectangle
    // (about half the work on this thread) only within a draw whose vertices fit its vertex
    // buffer at once: quads go to it a few at a time.
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (renderer && std::strstr(renderer, "llvmpipe")) quadsPerDraw_ = kLlvmpipeQuadsPerDraw;

    // Until the first beginFrame the size is taken from the viewport that GL reports.
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    current_.fbo = screenFbo_;
    current_.width = current_.boxWidth = vp[2];
    current_.height = current_.boxHeight = vp[3];
    current_.design = Rect(0, 0, float(vp[2]), float(vp[3]));
}

// GL objects must be deleted while their context is current, so the context is made current first
// and destroyed last.
Gles2Backend::~Gles2Backend() {
    if (context_) context_->makeCurrent();
    releaseAll();
    context_.reset();
}

void Gles2Backend::activate() {
    if (context_) context_->makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, current_.fbo);
}

// Takes ownership of the context. Without one, the backend works in whichever context its user
// keeps current.
void Gles2Backend::adoptContext(std::unique_ptr<GlContext> ctx) { context_ = std::move(ctx); }

// Deletes every GL object made here and zeroes the names. The textures and buffers themselves live
// on elsewhere, so their handle and uploaded version are reset to keep them from referring to
// deleted objects.
void Gles2Backend::releaseAll() {
    for (auto& kv : textures_) {
        if (kv.second.fbo) glDeleteFramebuffers(1, &kv.second.fbo);
        if (kv.second.stencil) glDeleteRenderbuffers(1, &kv.second.stencil);
        if (kv.second.tex) glDeleteTextures(1, &kv.second.tex);
        kv.first->backendHandle = nullptr;
        kv.first->uploadedVersion = 0;
    }
    textures_.clear();
    for (auto& kv : buffers_) {
        glDeleteBuffers(1, &kv.second);
        kv.first->backendHandle = nullptr;
        kv.first->uploadedVersion = 0;
    }
    buffers_.clear();
    applied_.clear();
    mvps_.clear();
    if (ownScreen_.fbo) glDeleteFramebuffers(1, &ownScreen_.fbo);
    if (ownScreen_.stencil) glDeleteRenderbuffers(1, &ownScreen_.stencil);
    if (ownScreen_.tex) glDeleteTextures(1, &ownScreen_.tex);
    ownScreen_ = GpuTexture();
    screenStencilAttached_ = screenStencilUsed_ = screenBgra_ = false;
    if (white_) glDeleteTextures(1, &white_);
    // GL ignores zero names, so this is fine for buffers that were never made.
    glDeleteBuffers(DrawCommand::kMaxStreams, streamVbo_);
    if (streamIbo_) glDeleteBuffers(1, &streamIbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    for (BuiltIn* b : {&program_, &plain_, &alphaTest_})
        if (b->program) glDeleteProgram(b->program);
    white_ = ibo_ = streamIbo_ = 0;
    program_ = plain_ = alphaTest_ = BuiltIn();
    for (unsigned& v : streamVbo_) v = 0;
}

// Starts a frame on the screen: drops targets left open, fits the design into the surface and
// clears colour and stencil.
void Gles2Backend::beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect) {
    saved_.clear();
    // The last frame did not clip, so the stencil is detached and quads can take the faster
    // rectangle path again. The renderbuffer itself is kept for ensureStencil to attach later.
    if (screenStencilAttached_ && !screenStencilUsed_) {
        glBindFramebuffer(GL_FRAMEBUFFER, ownScreen_.fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        screenStencilAttached_ = false;
    }
    screenStencilUsed_ = false;
    current_ = Viewport();
    current_.fbo = screenFbo_;
    current_.width = pixelWidth;
    current_.height = pixelHeight;
    current_.design = visibleDesignRect;
    fitDesign(pixelWidth, pixelHeight, visibleDesignRect, current_);
    apply(current_);
    prepareClear();  // the clear covers the bars too: it ignores the viewport
    // The framebuffer holds premultiplied colour, so (1, 0.5, 0) at alpha 0.5 is cleared as (0.5,
    // 0.25, 0, 0.5).
    glClearColor(clearColor_.r * clearColor_.a, clearColor_.g * clearColor_.a, clearColor_.b * clearColor_.a,
                 clearColor_.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Finds the largest centred box with the design's proportions. A 480 x 320 design on 1000 x 600
// pixels scales by min(2.083, 1.875) = 1.875, giving 900 x 600 with x = 50 and y = 0.
void Gles2Backend::fitDesign(int pixelWidth, int pixelHeight, const Rect& design, Viewport& v) {
    v.x = v.y = 0;
    v.boxWidth = pixelWidth;
    v.boxHeight = pixelHeight;
    const float dw = design.size.width, dh = design.size.height;
    // With an empty design or surface there is no scale to compute; the whole surface set above
    // stands, and the division is avoided.
    if (dw <= 0 || dh <= 0 || pixelWidth <= 0 || pixelHeight <= 0) return;
    const float s = std::min(float(pixelWidth) / dw, float(pixelHeight) / dh);
    const long w = std::lround(dw * s), h = std::lround(dh * s);
    // within a pixel of the surface (rounding of a design made for it): the whole surface
    if (std::labs(w - pixelWidth) > 1) v.boxWidth = int(std::max(1L, w));
    // At least one pixel, so that an extremely flat design does not end up with an empty viewport.
    if (std::labs(h - pixelHeight) > 1) v.boxHeight = int(std::max(1L, h));
    v.x = (pixelWidth - v.boxWidth) / 2;
    v.y = (pixelHeight - v.boxHeight) / 2;
}

void Gles2Backend::apply(const Viewport& v) {
    glBindFramebuffer(GL_FRAMEBUFFER, v.fbo);
    glViewport(v.x, v.y, v.boxWidth, v.boxHeight);
}

// Opens the scissor and write masks so that a following glClear reaches every pixel, then marks
// those states unknown so the next applyClip sends them again.
void Gles2Backend::prepareClear() {
    // A clear obeys the scissor box and the write masks of the last draw.
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    // The box given to glScissor is not touched, so cache_.scissorBox remains valid. A colorWrite
    // of -1 equals neither 0 nor 1 and forces the next glColorMask.
    cache_.scissorKnown = cache_.stencilKnown = false;
    cache_.colorWrite = -1;
}

// Sends scissor, stencil and colour mask to GL where they differ from the cache. The scissor comes
// in design units and is converted with the current viewport, so the same rectangle gives another
// box in another target.
void Gles2Backend::applyClip(const ClipState& clip) {
    bool scissor = clip.scissor;
    int box[4] = {0, 0, 0, 0};
    if (scissor) {
        const Rect& d = current_.design;
        const Rect& r = clip.scissorRect;
        const float sx = d.size.width != 0 ? current_.boxWidth / d.size.width : 0.0f;
        const float sy = d.size.height != 0 ? current_.boxHeight / d.size.height : 0.0f;
        // Edges are rounded, not sizes, so rectangles that share an edge also share it in pixels.
        // With x = 50 and a scale of 1.875, design 16 to 32 becomes pixels 80 to 110, a width of
        // 30.
        const long x0 = current_.x + std::lround((r.getMinX() - d.getMinX()) * sx);
        const long x1 = current_.x + std::lround((r.getMaxX() - d.getMinX()) * sx);
        const long y0 = current_.y + std::lround((r.getMinY() - d.getMinY()) * sy);
        const long y1 = current_.y + std::lround((r.getMaxY() - d.getMinY()) * sy);
        box[0] = int(x0);
        box[1] = int(y0);
        // glScissor rejects negative sizes, so an inverted rectangle becomes an empty one.
        box[2] = int(std::max(0L, x1 - x0));
        box[3] = int(std::max(0L, y1 - y0));
    }
    if (!cache_.scissorKnown || cache_.scissor != scissor) {
        if (scissor) glEnable(GL_SCISSOR_TEST);
        else glDisable(GL_SCISSOR_TEST);
        cache_.scissor = scissor;
        cache_.scissorKnown = true;
    }
    // The box is compared in pixels, so returning from a render target needs no extra
    // invalidation.
    if (scissor && !std::equal(box, box + 4, cache_.scissorBox)) {
        glScissor(box[0], box[1], box[2], box[3]);
        std::copy(box, box + 4, cache_.scissorBox);
    }

    const StencilState& st = clip.stencil;
    if (!cache_.stencilKnown || cache_.stencil != st) {
        // When the test is off, the other values are not sent. That is fine for the cache, as a
        // later enabled state differs from this one and is then sent whole.
        if (!st.enabled) glDisable(GL_STENCIL_TEST);
        else {
            glEnable(GL_STENCIL_TEST);
            glStencilFunc(GLenum(st.func), st.ref, st.readMask);
            glStencilMask(st.writeMask);
            glStencilOp(GLenum(st.fail), GLenum(st.depthFail), GLenum(st.pass));
        }
        cache_.stencil = st;
        cache_.stencilKnown = true;
    }
    const int colorWrite = clip.colorWrite ? 1 : 0;
    if (cache_.colorWrite != colorWrite) {
        const GLboolean on = clip.colorWrite ? GL_TRUE : GL_FALSE;
        glColorMask(on, on, on, on);
        cache_.colorWrite = colorWrite;
    }
}

// True when drawing goes to the offscreen screen itself, not to a render target or a window.
bool Gles2Backend::onOwnScreen() const { return !current_.target && ownScreen_.fbo && current_.fbo == ownScreen_.fbo; }

// Makes sure that the bound framebuffer has a stencil before a clipped draw, creating or
// re-attaching it on demand. Returns false if the framebuffer will not take one, and draw then
// skips the command.
bool Gles2Backend::ensureStencil() {
    const bool screen = onOwnScreen();
    GpuTexture* g = screen ? &ownScreen_ : current_.target;
    if (!g) return true;  // a window's surface has its own (asked for at start-up)
    // Tells the next beginFrame to keep the stencil attached.
    if (screen) screenStencilUsed_ = true;
    if (g->stencil && (!screen || screenStencilAttached_)) return true;
    if (g->stencil) {
        // The screen's renderbuffer exists but beginFrame had detached it, so it only needs
        // attaching again.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, g->stencil);
    } else {
        g->stencil = attachStencil(current_.width, current_.height);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            log("Gles2Backend: no stencil for a render target");
            // The incomplete attachment is taken off again so that unclipped draws to this target
            // still work.
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glDeleteRenderbuffers(1, &g->stencil);
            g->stencil = 0;
            return false;
        }
    }
    if (screen) screenStencilAttached_ = true;
    // A newly attached stencil holds undefined or old values and has to be zeroed. This resets
    // cached clip state, so it must happen before draw calls applyClip.
    prepareClear();
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    return true;
}

// Returns the GL side of a texture, creating it on first use and uploading again when the version
// changed. Uploads bind on the active unit, which must be unit 0 because only that cache entry is
// reset.
Gles2Backend::GpuTexture* Gles2Backend::prepare(Texture2D* tex) {
    if (!tex) return nullptr;
    auto it = textures_.find(tex);
    if (it == textures_.end()) {
        GpuTexture g;
        g.tex = newTexture(GL_LINEAR);
        // For a render target this first upload is what gives the texture its storage.
        uploadImage(tex->image());
        cache_.textures[0] = ~0u;
        tex->backendHandle = reinterpret_cast<void*>(uintptr_t(g.tex));
        tex->uploadedVersion = tex->version();
        it = textures_.emplace(tex, g).first;
    } else if (tex->version() != tex->uploadedVersion && !tex->isRenderTarget()) {
        // A render target's pixels live on the GPU; its CPU copy is never pushed over them.
        glBindTexture(GL_TEXTURE_2D, it->second.tex);
        uploadImage(tex->image());
        cache_.textures[0] = ~0u;
        tex->uploadedVersion = tex->version();
    }
    return &it->second;
}

// Creates the framebuffer that draws into a texture, once per texture. On failure g.fbo returns to
// 0, so a later call tries again.
bool Gles2Backend::ensureFbo(GpuTexture& g) {
    if (g.fbo) return true;
    glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Puts the current target back at once, so that creating a framebuffer in the middle of a
    // frame does not redirect later draws.
    glBindFramebuffer(GL_FRAMEBUFFER, current_.fbo);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("Gles2Backend: render target incomplete (0x%x)", unsigned(status));
        glDeleteFramebuffers(1, &g.fbo);
        g.fbo = 0;
        return false;
    }
    return true;
}

// Returns the GL name of a buffer, uploading its data if the version changed. The buffer is left
// bound only when an upload took place, so callers bind the name themselves.
unsigned Gles2Backend::prepareBuffer(GpuBuffer* buffer) {
    auto it = buffers_.find(buffer);
    if (it == buffers_.end()) {
        GLuint name = 0;
        glGenBuffers(1, &name);
        it = buffers_.emplace(buffer, name).first;
        buffer->backendHandle = reinterpret_cast<void*>(uintptr_t(name));
        buffer->uploadedVersion = 0;
    }
    if (buffer->uploadedVersion != buffer->version()) {
        const GLenum target = buffer->kind() == GpuBuffer::Kind::Index ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
        glBindBuffer(target, it->second);
        glBufferData(target, GLsizeiptr(buffer->size()), buffer->size() ? buffer->data().data() : nullptr,
                     buffer->usage() == GpuBuffer::Usage::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        buffer->uploadedVersion = buffer->version();
    }
    return it->second;
}

// A buffer that was never drawn has no entry here and nothing to delete.
void Gles2Backend::bufferDestroyed(GpuBuffer* buffer) {
    auto it = buffers_.find(buffer);
    if (it == buffers_.end()) return;
    glDeleteBuffers(1, &it->second);
    buffers_.erase(it);
}

unsigned Gles2Backend::buildProgram(const std::string& vsh, const std::string& fsh,
                                    const std::vector<std::pair<std::string, int>>& attribs) {
    const GLuint p = linkProgram(vsh, fsh, attribs);
    // Makes the next draw call glUseProgram again instead of relying on the cached name.
    cache_.program = ~0u;
    return p;
}

int Gles2Backend::uniformLocation(unsigned program, const std::string& name) {
    return program ? glGetUniformLocation(program, name.c_str()) : -1;
}

void Gles2Backend::deleteProgram(unsigned program) {
    if (!program) return;
    // GL may give the same name to a later program. Entries left behind would make draw believe
    // that the new program already holds these uniforms and this matrix.
    applied_.erase(program);
    mvps_.erase(program);
    if (cache_.program == program) cache_.program = ~0u;
    glDeleteProgram(program);
}

// Sends a snapshot's values to the program, which must already be in use, since glUniform calls
// act on the current program.
void Gles2Backend::applyUniforms(unsigned glProgram, GLProgram* program, const UniformSnapshot& values) {
    if (!values) return;
    auto it = applied_.find(glProgram);
    // Comparing pointers is enough: snapshots are immutable, and applied_ keeps the last one
    // alive, so its address cannot be reused for another.
    if (it != applied_.end() && it->second == values) return;  // the program object holds them already
    for (const auto& kv : *values) {
        if (kv.first == GLProgram::kUniformMVPMatrix) continue;  // set per draw from the command
        const int loc = program->getUniformLocation(kv.first);
        // GL reports -1 for names the program does not have, including uniforms the linker dropped
        // as unused.
        if (loc < 0) continue;
        const UniformValue& v = kv.second;
        const GLsizei n = v.count;
        switch (v.kind) {
            case UniformValue::Kind::Int:
                // A vector shorter than size * count is skipped, as GL would read past its end. A
                // vec3 array of 4 needs 12 values; the same rule guards the other two kinds.
                if (v.i.size() < size_t(v.size) * size_t(n)) break;
                if (v.size == 1) glUniform1iv(loc, n, v.i.data());
                else if (v.size == 2) glUniform2iv(loc, n, v.i.data());
                else if (v.size == 3) glUniform3iv(loc, n, v.i.data());
                else if (v.size == 4) glUniform4iv(loc, n, v.i.data());
                break;
            case UniformValue::Kind::Matrix:
                if (v.f.size() < size_t(v.size) * size_t(n)) break;
                if (v.size == 4) glUniformMatrix2fv(loc, n, GL_FALSE, v.f.data());
                else if (v.size == 9) glUniformMatrix3fv(loc, n, GL_FALSE, v.f.data());
                else if (v.size == 16) glUniformMatrix4fv(loc, n, GL_FALSE, v.f.data());
                break;
            case UniformValue::Kind::Float:
                if (v.f.size() < size_t(v.size) * size_t(n)) break;
                if (v.size == 1) glUniform1fv(loc, n, v.f.data());
                else if (v.size == 2) glUniform2fv(loc, n, v.f.data());
                else if (v.size == 3) glUniform3fv(loc, n, v.f.data());
                else if (v.size == 4) glUniform4fv(loc, n, v.f.data());
                break;
        }
    }
    applied_[glProgram] = values;
}

// Draws one command from start to finish: stencil, program, uniforms, textures, blend, clip,
// vertex streams, then the indexed or plain draw call. State left over from earlier draws is
// reused only as far as cache_ knows it.
void Gles2Backend::draw(const DrawCommand& c) {
    if (c.count == 0 || !program_.program) return;
    // Without a stencil the clip cannot be honoured, so the command is dropped rather than drawn
    // unclipped. This comes first because attaching a stencil clears it and resets cached clip
    // state.
    if (c.clip.stencil.enabled && !ensureStencil()) return;

    // Program and its uniforms.
    const bool custom = c.program && c.program->ensureLinked();
    // A threshold of 1 or more means no alpha test. A linked program of the command's own takes
    // precedence and has to do any such test itself.
    const bool alphaTest = !custom && c.clip.alphaThreshold < 1 && alphaTest_.program;
    const bool plain = !custom && !alphaTest && plain_.program && !c.hasAttrib(GLProgram::kAttribColor);
    const BuiltIn& builtIn = alphaTest ? alphaTest_ : plain ? plain_ : program_;
    const unsigned glProgram = custom ? c.program->getProgram() : builtIn.program;
    if (cache_.program != glProgram) {
        glUseProgram(glProgram);
        cache_.program = glProgram;
    }
    const Renderer::Mat4 projection = Renderer::ortho(current_.design);
    Renderer::Mat4 mvp = projection;
    if (!isIdentity(c.transform)) {
        const AffineTransform& t = c.transform;
        // The 2D transform as a column-major matrix: x becomes a * x + c * y + tx and y becomes b
        // * x + d * y + ty, before the projection. An identity transform skips this product.
        mvp = multiply(projection, Renderer::Mat4{t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1});
    }
    if (custom) applyUniforms(glProgram, c.program, c.uniforms);
    const int mvpLoc = custom ? c.program->getUniformLocation(GLProgram::kUniformMVPMatrix) : builtIn.mvp;
    auto last = mvps_.find(glProgram);
    // Uniforms belong to the program and survive switching, so the last matrix is remembered per
    // program and sent only when it differs.
    if (mvpLoc >= 0 && (last == mvps_.end() || last->second != mvp)) {
        glUniformMatrix4fv(mvpLoc, 1, GL_FALSE, mvp.data());
        mvps_[glProgram] = mvp;
    }
    if (alphaTest) glUniform1f(builtIn.alphaThreshold, c.clip.alphaThreshold);

    // Textures: every upload first (it binds on unit 0), then each unit's binding.
    GLuint names[DrawCommand::kMaxTextures] = {};
    for (size_t unit = 0; unit < DrawCommand::kMaxTextures; ++unit) {
        Texture2D* t = c.textures[unit];
        // An empty unit 0 gets the white texture, so that colour-only commands show their vertex
        // colours. Other empty units keep name 0 and are left as they are.
        if (!t && unit > 0) continue;
        names[unit] = white_;
        if (t) {
            if (GpuTexture* g = prepare(t)) names[unit] = g->tex;
        }
    }
    for (size_t unit = 0; unit < DrawCommand::kMaxTextures; ++unit) {
        const GLuint tex = names[unit];
        if (!tex) continue;
        if (cache_.textures[unit] != tex) {
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, tex);
            cache_.textures[unit] = tex;
            // Unit 0 stays the active one between draws, because newTexture and the uploads bind
            // on the active unit.
            if (unit != 0) glActiveTexture(GL_TEXTURE0);
        }
    }

    if (cache_.blendSrc != c.blend.src || cache_.blendDst != c.blend.dst) {
        // The value ~0u means no blend function was set yet, so blending is switched on once, at
        // the first draw.
        if (cache_.blendSrc == ~0u) glEnable(GL_BLEND);
        glBlendFunc(GLenum(c.blend.src), GLenum(c.blend.dst));
        cache_.blendSrc = c.blend.src;
        cache_.blendDst = c.blend.dst;
    }
    applyClip(c.clip);
    // The width matters to line primitives alone; for others the cache is left untouched, so the
    // next line draw still compares correctly.
    if (c.lineWidth != cache_.lineWidth &&
        (c.primitive == Primitive::Lines || c.primitive == Primitive::LineStrip || c.primitive == Primitive::LineLoop)) {
        glLineWidth(c.lineWidth);
        cache_.lineWidth = c.lineWidth;
    }

    // Vertex streams and attributes.
    GLuint streamNames[DrawCommand::kMaxStreams] = {};
    for (size_t s = 0; s < c.streamCount; ++s) {
        const VertexStream& vs = c.streams[s];
        if (vs.buffer) {
            streamNames[s] = prepareBuffer(vs.buffer);
            continue;
        }
        streamNames[s] = streamVbo_[s];
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo_[s]);
        // Storage grows to at least double, so slowly rising sizes do not reallocate on each draw:
        // holding 1000 bytes and needing 1200 allocates 2000.
        if (vs.bytes > streamBytes_[s]) {
            streamBytes_[s] = std::max(vs.bytes, streamBytes_[s] * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(streamBytes_[s]), nullptr, GL_DYNAMIC_DRAW);
        }
        if (vs.data && vs.bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vs.bytes), vs.data);
    }
    unsigned wanted = 0;
    // Starts unknown because prepareBuffer may or may not have left its buffer bound.
    // glVertexAttribPointer captures the buffer bound at the time of the call, so the right one
    // must be bound for each attribute.
    GLuint bound = ~0u;
    for (size_t i = 0; i < c.attribCount; ++i) {
        const VertexAttrib& a = c.attribs[i];
        // An attribute naming a stream the command does not have is skipped; its location then
        // stays out of wanted and is disabled below.
        if (a.stream >= c.streamCount) continue;
        if (bound != streamNames[a.stream]) glBindBuffer(GL_ARRAY_BUFFER, bound = streamNames[a.stream]);
        glVertexAttribPointer(a.location, a.components, a.type == AttribType::Float ? GL_FLOAT : GL_UNSIGNED_BYTE,
                              a.normalized ? GL_TRUE : GL_FALSE, a.stride,
                              reinterpret_cast<const void*>(uintptr_t(a.offset)));
        wanted |= 1u << a.location;
    }
    // Walks the bits that differ from the last draw. Going from 0b111 to 0b101 leaves 0b010, so
    // only location 1 is switched off, and the colour is then read from its constant value, opaque
    // white.
    for (unsigned loc = 0, changed = wanted ^ cache_.enabledAttribs; changed; ++loc, changed >>= 1) {
        if (!(changed & 1)) continue;
        if (wanted & (1u << loc)) glEnableVertexAttribArray(loc);
        else glDisableVertexAttribArray(loc);
    }
    cache_.enabledAttribs = wanted;

    const GLenum mode = glPrimitive(c.primitive);
    // With an element buffer bound, GL takes the start as a byte offset: index 6 is passed as 12.
    const void* offset = reinterpret_cast<const void*>(uintptr_t(c.first * sizeof(uint16_t)));
    switch (c.indices) {
        case DrawCommand::Indices::None:
            glDrawArrays(mode, GLint(c.first), GLsizei(c.count));
            break;
        case DrawCommand::Indices::Quads: {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
            // The shared index buffer covers one largest batch, so a longer count is cut to its
            // 98298 indices.
            const size_t count = std::min(c.count, Renderer::kMaxQuadsPerBatch * 6);
            // Split only where the rectangles can be taken: the BGRA screen without its stencil.
            const bool rectangles = quadsPerDraw_ && screenBgra_ && onOwnScreen() && !screenStencilAttached_;
            // 16 quads make 96 indices, so a batch of 40 quads (240 indices) goes out as 96, 96
            // and 48. Otherwise the step is the whole count and the loop runs once.
            const size_t step = rectangles ? quadsPerDraw_ * 6 : count;
            for (size_t done = 0; done < count; done += step)
                glDrawElements(mode, GLsizei(std::min(step, count - done)), GL_UNSIGNED_SHORT,
                               reinterpret_cast<const void*>(uintptr_t((c.first + done) * sizeof(uint16_t))));
            break;
        }
        case DrawCommand::Indices::Span: {
            if (!c.indexData) break;
            const size_t bytes = c.count * sizeof(uint16_t);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
            if (bytes > streamIboBytes_) {
                streamIboBytes_ = std::max(bytes, streamIboBytes_ * 2);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(streamIboBytes_), nullptr, GL_DYNAMIC_DRAW);
            }
            // Copies just the range in use, beginning at c.first, which is why the draw below
            // starts at offset 0.
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(bytes), c.indexData + c.first);
            glDrawElements(mode, GLsizei(c.count), GL_UNSIGNED_SHORT, nullptr);
            break;
        }
        case DrawCommand::Indices::Buffer:
            // A range that runs past the end of the index buffer is not drawn at all.
            if (!c.indexBuffer || (c.first + c.count) * sizeof(uint16_t) > c.indexBuffer->size()) break;
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, prepareBuffer(c.indexBuffer));
            glDrawElements(mode, GLsizei(c.count), GL_UNSIGNED_SHORT, offset);
            break;
    }
}

// Pushes the queued commands to the GPU without waiting for them; finish waits.
void Gles2Backend::endFrame() { glFlush(); }

void Gles2Backend::finish() { glFinish(); }

// Reads the state from GL itself, not from cache_, so the two can be compared. Costly, as each
// query may wait for the driver.
Gles2Backend::BoundState Gles2Backend::boundState() const {
    BoundState st;
    GLint v = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &v);
    st.framebuffer = unsigned(v);
    if (st.framebuffer) {
        GLint type = 0, name = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        // ES 2 allows asking for the name only when something is attached, so the type is checked
        // first; without a texture the name stays 0.
        if (type == GL_TEXTURE)
            glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        st.colorAttachment = unsigned(name);
    }
    glGetIntegerv(GL_VIEWPORT, st.viewport);
    glGetIntegerv(GL_CURRENT_PROGRAM, &v);
    st.program = unsigned(v);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (unsigned unit = 0; unit < DrawCommand::kMaxTextures; ++unit) {
        // Bindings are per unit and can be read only for the active one. The unit found active is
        // restored after the loop, as draw counts on unit 0.
        glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
        st.textures[unit] = unsigned(v);
    }
    glActiveTexture(GLenum(active));
    st.activeUnit = active - GL_TEXTURE0;
    st.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    glGetIntegerv(GL_BLEND_SRC_RGB, &v);
    st.blendSrc = uint32_t(v);
    glGetIntegerv(GL_BLEND_DST_RGB, &v);
    st.blendDst = uint32_t(v);
    st.scissor = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, st.scissorBox);
    st.stencil.enabled = glIsEnabled(GL_STENCIL_TEST) == GL_TRUE;
    glGetIntegerv(GL_STENCIL_FUNC, &v);
    st.stencil.func = uint32_t(v);
    glGetIntegerv(GL_STENCIL_REF, &st.stencil.ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &v);
    // GL's default mask has all bits set; with the 8-bit stencil only the low byte matters, so the
    // rest is cut off to make values comparable.
    st.stencil.readMask = uint32_t(v) & 0xff;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &v);
    st.stencil.writeMask = uint32_t(v) & 0xff;
    glGetIntegerv(GL_STENCIL_FAIL, &v);
    st.stencil.fail = uint32_t(v);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &v);
    st.stencil.depthFail = uint32_t(v);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &v);
    st.stencil.pass = uint32_t(v);
    GLboolean mask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    for (int i = 0; i < 4; ++i) st.colorWrite[i] = mask[i] == GL_TRUE;
    return st;
}

// Reads a uniform back from the program currently in use. The result is empty if no program is in
// use, the name is unknown, or components is 0 or above 16.
std::vector<float> Gles2Backend::uniformInUse(const std::string& name, size_t components, bool integer) const {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    if (!program || components == 0 || components > 16) return {};
    const GLint loc = glGetUniformLocation(GLuint(program), name.c_str());
    if (loc < 0) return {};
    std::vector<float> out(components);
    if (integer) {
        // 16 values hold the largest uniform, a 4 x 4 matrix. GL writes as many as the uniform
        // has, whatever components says, so the array is not sized by it.
        GLint values[16] = {};
        glGetUniformiv(GLuint(program), loc, values);
        for (size_t i = 0; i < components; ++i) out[i] = float(values[i]);
    } else {
        GLfloat values[16] = {};
        glGetUniformfv(GLuint(program), loc, values);
        out.assign(values, values + components);
    }
    return out;
}

// Directs drawing to a texture until endTarget. Failure is reported before anything is saved or
// changed in current_, so a failed call needs no matching endTarget.
bool Gles2Backend::beginTarget(Texture2D* target, const Color4F& clear, bool doClear) {
    GpuTexture* g = prepare(target);
    if (!g || !ensureFbo(*g)) return false;
    saved_.push_back(current_);
    current_ = Viewport();
    current_.fbo = g->fbo;
    current_.width = current_.boxWidth = target->getPixelsWide();
    current_.height = current_.boxHeight = target->getPixelsHigh();
    current_.design = Rect(0, 0, float(current_.width), float(current_.height));
    current_.target = g;
    // The framebuffer must be bound before the clear below, which acts on the bound one.
    apply(current_);
    if (doClear) {
        prepareClear();
        glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

void Gles2Backend::endTarget() {
    // An unmatched call changes nothing; beginFrame empties the stack, so an end that arrives
    // after a new frame began lands here.
    if (saved_.empty()) return;
    current_ = saved_.back();
    saved_.pop_back();
    apply(current_);
}

// Deletes the GL objects of a texture that is going away; the map is keyed by address, so a stale
// entry could be mistaken for a new texture at the same place.
void Gles2Backend::textureDestroyed(Texture2D* tex) {
    auto it = textures_.find(tex);
    if (it == textures_.end()) return;
    if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
    if (it->second.stencil) glDeleteRenderbuffers(1, &it->second.stencil);
    if (it->second.tex) glDeleteTextures(1, &it->second.tex);
    // GL may reuse the deleted name, and a cached match would then skip binding the new texture.
    for (unsigned& t : cache_.textures)
        if (t == it->second.tex) t = ~0u;
    textures_.erase(it);
}

// Reads a framebuffer into straight-alpha RGBA, rows in GL order with the bottom first; callers
// flip them when needed. On failure out is left unchanged.
bool Gles2Backend::readFramebuffer(unsigned fbo, int w, int h, Image& out) {
    if (w <= 0 || h <= 0) return false;
    // Clears errors from earlier calls, so that the check after the read reports on the read
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    PixelBytes px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Later draws expect the current target to be bound, so it is put back even if the read
    // failed.
    glBindFramebuffer(GL_FRAMEBUFFER, current_.fbo);
    if (glGetError() != GL_NO_ERROR) return false;
    out.width = w;
    out.height = h;
    out.rgba = std::move(px);
    // Framebuffers hold premultiplied colour; Image is straight alpha.
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        // Divides the alpha back out with rounding: 64 at alpha 128 gives (64 * 255 + 64) / 128 =
        // 128. A channel above its alpha would pass 255 and is capped, and alpha 0 gives black to
        // avoid dividing by zero.
        const unsigned a = out.rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = a ? uint8_t(std::min(255u, (out.rgba[i + c] * 255u + a / 2) / a)) : 0;
    }
    return true;
}

namespace {
// Swaps rows from both ends towards the middle; with an odd height the middle row stays in place.
void flipRows(Image& img) {
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height / 2; ++y)
        std::swap_ranges(img.rgba.begin() + y * row, img.rgba.begin() + (y + 1) * row,
                         img.rgba.begin() + (img.height - 1 - y) * row);
}
}  // namespace

// Reads what is being drawn to at the moment, either the open render target or the screen, and
// turns it top row first.
bool Gles2Backend::readPixels(Image& out) {
    if (!readFramebuffer(current_.fbo, current_.width, current_.height, out)) return false;
    flipRows(out);
    return true;
}

// Reads through the texture's framebuffer, since ES 2 has no call to read a texture directly. A
// texture not seen before is uploaded first.
bool Gles2Backend::readTexture(Texture2D* tex, Image& out) {
    GpuTexture* g = prepare(tex);
    if (!g || !ensureFbo(*g)) return false;
    if (!readFramebuffer(g->fbo, tex->getPixelsWide(), tex->getPixelsHigh(), out)) return false;
    // A drawn target's first row is the picture's bottom; an uploaded picture's is its top.
    if (tex->isRenderTarget()) flipRows(out);
    return true;
}

}  // namespace engine
