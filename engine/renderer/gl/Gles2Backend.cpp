#include "engine/renderer/gl/Gles2Backend.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/base/log.h"
#include "engine/image/Image.h"
#include "engine/renderer/GLProgram.h"
#include "engine/texture/Texture2D.h"

namespace engine {

namespace {

static_assert(sizeof(V2F_C4B_T2F) == 20, "vertex layout");
static_assert(offsetof(V2F_C4B_T2F, r) == 8 && offsetof(V2F_C4B_T2F, u) == 12, "vertex layout");
static_assert(sizeof(Quad) == 4 * sizeof(V2F_C4B_T2F), "quad layout");

const char* kVertexShader = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_MVPMatrix;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_MVPMatrix * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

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

GLuint compileShader(GLenum type, const char* src) {
    GLuint sh = glCreateShader(type);
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(sh, sizeof(info), nullptr, info);
        log("Gles2Backend: shader compile error: %s", info);
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

GLuint buildDefaultProgram() {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, GLProgram::kAttribPosition, "a_position");
    glBindAttribLocation(p, GLProgram::kAttribColor, "a_color");
    glBindAttribLocation(p, GLProgram::kAttribTexCoord, "a_texCoord");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(p, sizeof(info), nullptr, info);
        log("Gles2Backend: link error: %s", info);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void uploadImage(const Image& img) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool complete = img.rgba.size() == size_t(img.width) * size_t(img.height) * 4;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 complete ? img.rgba.data() : nullptr);
}

}  // namespace

Gles2Backend::Gles2Backend() {
    GLint fb = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
    screenFbo_ = unsigned(fb);

    program_ = buildDefaultProgram();
    if (program_) {
        mvpLoc_ = glGetUniformLocation(program_, GLProgram::kUniformMVPMatrix);
        texLoc_ = glGetUniformLocation(program_, GLProgram::kUniformTexture);
    }

    // Colour-only quads sample this.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Indices of the largest batch: two triangles per quad (bl, br, tl) and (tl, br, tr).
    std::vector<uint16_t> idx(Renderer::kMaxQuadsPerBatch * 6);
    for (size_t q = 0; q < Renderer::kMaxQuadsPerBatch; ++q) {
        const uint16_t b = uint16_t(q * 4);
        uint16_t* i = &idx[q * 6];
        i[0] = b; i[1] = uint16_t(b + 1); i[2] = uint16_t(b + 2);
        i[3] = uint16_t(b + 2); i[4] = uint16_t(b + 1); i[5] = uint16_t(b + 3);
    }
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint16_t)), idx.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &vbo_);

    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    current_.fbo = screenFbo_;
    current_.width = vp[2];
    current_.height = vp[3];
    current_.design = Rect(0, 0, float(vp[2]), float(vp[3]));
}

Gles2Backend::~Gles2Backend() {
    if (context_) context_->makeCurrent();
    releaseAll();
    context_.reset();
}

void Gles2Backend::activate() {
    if (context_) context_->makeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, current_.fbo);
}

void Gles2Backend::adoptContext(std::unique_ptr<GlContext> ctx) { context_ = std::move(ctx); }

void Gles2Backend::releaseAll() {
    for (auto& kv : textures_) {
        if (kv.second.fbo) glDeleteFramebuffers(1, &kv.second.fbo);
        if (kv.second.tex) glDeleteTextures(1, &kv.second.tex);
        kv.first->backendHandle = nullptr;
        kv.first->uploadedVersion = 0;
    }
    textures_.clear();
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
    white_ = vbo_ = ibo_ = program_ = 0;
}

void Gles2Backend::beginFrame(int pixelWidth, int pixelHeight, const Rect& visibleDesignRect) {
    saved_.clear();
    current_ = Viewport();
    current_.fbo = screenFbo_;
    current_.width = pixelWidth;
    current_.height = pixelHeight;
    current_.design = visibleDesignRect;
    apply(current_);
    glClearColor(clearColor_.r * clearColor_.a, clearColor_.g * clearColor_.a, clearColor_.b * clearColor_.a,
                 clearColor_.a);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Gles2Backend::apply(const Viewport& v) {
    glBindFramebuffer(GL_FRAMEBUFFER, v.fbo);
    glViewport(0, 0, v.width, v.height);
    applyScissor();
}

void Gles2Backend::applyScissor() {
    if (!current_.scissor) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& d = current_.design;
    const Rect& r = current_.scissorRect;
    const float sx = d.size.width != 0 ? current_.width / d.size.width : 0.0f;
    const float sy = d.size.height != 0 ? current_.height / d.size.height : 0.0f;
    const long x0 = std::lround((r.getMinX() - d.getMinX()) * sx);
    const long x1 = std::lround((r.getMaxX() - d.getMinX()) * sx);
    const long y0 = std::lround((r.getMinY() - d.getMinY()) * sy);
    const long y1 = std::lround((r.getMaxY() - d.getMinY()) * sy);
    glEnable(GL_SCISSOR_TEST);
    glScissor(GLint(x0), GLint(y0), GLsizei(std::max(0L, x1 - x0)), GLsizei(std::max(0L, y1 - y0)));
}

void Gles2Backend::setScissor(bool enabled, const Rect& designRect) {
    current_.scissor = enabled;
    current_.scissorRect = designRect;
    applyScissor();
}

Gles2Backend::GpuTexture* Gles2Backend::prepare(Texture2D* tex) {
    if (!tex) return nullptr;
    auto it = textures_.find(tex);
    if (it == textures_.end()) {
        GpuTexture g;
        glGenTextures(1, &g.tex);
        glBindTexture(GL_TEXTURE_2D, g.tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        uploadImage(tex->image());
        tex->backendHandle = reinterpret_cast<void*>(uintptr_t(g.tex));
        tex->uploadedVersion = tex->version();
        it = textures_.emplace(tex, g).first;
    } else if (tex->version() != tex->uploadedVersion && !tex->isRenderTarget()) {
        // A render target's pixels live on the GPU; its CPU copy is never pushed over them.
        glBindTexture(GL_TEXTURE_2D, it->second.tex);
        uploadImage(tex->image());
        tex->uploadedVersion = tex->version();
    }
    return &it->second;
}

bool Gles2Backend::ensureFbo(GpuTexture& g) {
    if (g.fbo) return true;
    glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, current_.fbo);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        log("Gles2Backend: render target incomplete (0x%x)", unsigned(status));
        glDeleteFramebuffers(1, &g.fbo);
        g.fbo = 0;
        return false;
    }
    return true;
}

void Gles2Backend::drawBatch(const QuadBatch& batch) {
    if (batch.quads.empty() || !program_) return;

    GLuint tex = white_;
    if (batch.texture) {
        if (GpuTexture* g = prepare(batch.texture)) tex = g->tex;
    }

    const Renderer::Mat4 projection = Renderer::ortho(current_.design);
    const float* mvp = projection.data();
    if (batch.program && batch.program->ensureLinked()) {
        batch.program->use();
        batch.program->setUniformMat4(GLProgram::kUniformMVPMatrix, mvp);
        batch.program->setUniform1i(GLProgram::kUniformTexture, 0);
    } else {
        glUseProgram(program_);
        glUniformMatrix4fv(mvpLoc_, 1, GL_FALSE, mvp);
        glUniform1i(texLoc_, 0);
    }

    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex);
    glEnable(GL_BLEND);
    glBlendFunc(GLenum(batch.blend.src), GLenum(batch.blend.dst));

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(GLProgram::kAttribPosition);
    glEnableVertexAttribArray(GLProgram::kAttribColor);
    glEnableVertexAttribArray(GLProgram::kAttribTexCoord);

    const GLsizei stride = sizeof(V2F_C4B_T2F);
    for (size_t first = 0; first < batch.quads.size(); first += Renderer::kMaxQuadsPerBatch) {
        const size_t n = std::min(Renderer::kMaxQuadsPerBatch, batch.quads.size() - first);
        const size_t bytes = n * sizeof(Quad);
        if (bytes > vboBytes_) {
            vboBytes_ = std::max(bytes, vboBytes_ * 2);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboBytes_), nullptr, GL_DYNAMIC_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), &batch.quads[first]);
        glVertexAttribPointer(GLProgram::kAttribPosition, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, x)));
        glVertexAttribPointer(GLProgram::kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                              reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, r)));
        glVertexAttribPointer(GLProgram::kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(offsetof(V2F_C4B_T2F, u)));
        glDrawElements(GL_TRIANGLES, GLsizei(n * 6), GL_UNSIGNED_SHORT, nullptr);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Gles2Backend::endFrame() { glFlush(); }

bool Gles2Backend::beginTarget(Texture2D* target, const Color4F& clear, bool doClear) {
    GpuTexture* g = prepare(target);
    if (!g || !ensureFbo(*g)) return false;
    saved_.push_back(current_);
    current_ = Viewport();
    current_.fbo = g->fbo;
    current_.width = target->getPixelsWide();
    current_.height = target->getPixelsHigh();
    current_.design = Rect(0, 0, float(current_.width), float(current_.height));
    apply(current_);
    if (doClear) {
        glClearColor(clear.r * clear.a, clear.g * clear.a, clear.b * clear.a, clear.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    return true;
}

void Gles2Backend::endTarget() {
    if (saved_.empty()) return;
    current_ = saved_.back();
    saved_.pop_back();
    apply(current_);
}

void Gles2Backend::textureDestroyed(Texture2D* tex) {
    auto it = textures_.find(tex);
    if (it == textures_.end()) return;
    if (it->second.fbo) glDeleteFramebuffers(1, &it->second.fbo);
    if (it->second.tex) glDeleteTextures(1, &it->second.tex);
    textures_.erase(it);
}

bool Gles2Backend::readFramebuffer(unsigned fbo, int w, int h, Image& out) {
    if (w <= 0 || h <= 0) return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glBindFramebuffer(GL_FRAMEBUFFER, current_.fbo);
    if (glGetError() != GL_NO_ERROR) return false;
    out.width = w;
    out.height = h;
    out.rgba = std::move(px);
    // Framebuffers hold premultiplied colour; Image is straight alpha.
    for (size_t i = 0; i < out.rgba.size(); i += 4) {
        const unsigned a = out.rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = a ? uint8_t(std::min(255u, (out.rgba[i + c] * 255u + a / 2) / a)) : 0;
    }
    return true;
}

namespace {
void flipRows(Image& img) {
    const size_t row = size_t(img.width) * 4;
    for (int y = 0; y < img.height / 2; ++y)
        std::swap_ranges(img.rgba.begin() + y * row, img.rgba.begin() + (y + 1) * row,
                         img.rgba.begin() + (img.height - 1 - y) * row);
}
}  // namespace

bool Gles2Backend::readPixels(Image& out) {
    if (!readFramebuffer(current_.fbo, current_.width, current_.height, out)) return false;
    flipRows(out);
    return true;
}

bool Gles2Backend::readTexture(Texture2D* tex, Image& out) {
    GpuTexture* g = prepare(tex);
    if (!g || !ensureFbo(*g)) return false;
    if (!readFramebuffer(g->fbo, tex->getPixelsWide(), tex->getPixelsHigh(), out)) return false;
    // A drawn target's first row is the picture's bottom; an uploaded picture's is its top.
    if (tex->isRenderTarget()) flipRows(out);
    return true;
}

}  // namespace engine
