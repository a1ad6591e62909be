#include "engine/renderer/GLProgram.h"

#include <GLES2/gl2.h>

#include <cstring>

#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/renderer/Renderer.h"

namespace engine {

const char* const GLProgram::kUniformMVPMatrix = "u_MVPMatrix";
const char* const GLProgram::kUniformTexture = "u_texture";

namespace {

bool glBackendActive() { return !Renderer::backend()->isNull(); }

// GLSL ES fragment shaders need a default float precision; add one when the source has none.
std::string withPrecision(const std::string& fsh) {
    if (fsh.find("precision") != std::string::npos) return fsh;
    size_t insertAt = 0;
    while (insertAt < fsh.size()) {
        size_t p = fsh.find_first_not_of(" \t\r\n", insertAt);
        if (p == std::string::npos || (fsh.compare(p, 8, "#version") != 0 && fsh.compare(p, 10, "#extension") != 0))
            break;
        size_t eol = fsh.find('\n', p);
        insertAt = eol == std::string::npos ? fsh.size() : eol + 1;
    }
    std::string out = fsh.substr(0, insertAt);
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + "precision mediump float;\n" + fsh.substr(insertAt);
}

GLuint compile(GLenum type, const std::string& src) {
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
        std::string info(size_t(len > 1 ? len : 1), '\0');
        glGetShaderInfoLog(sh, len, nullptr, &info[0]);
        log("GLProgram: %s shader compile error: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
            info.c_str());
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

GLProgram* GLProgram::createWithFilenames(const std::string& vshPath, const std::string& fshPath) {
    auto* p = new GLProgram();
    p->initWithFilenames(vshPath, fshPath);
    p->link();
    p->updateUniforms();
    p->autorelease();
    return p;
}

GLProgram* GLProgram::createWithSources(const std::string& vsh, const std::string& fsh) {
    auto* p = new GLProgram();
    p->initWithSources(vsh, fsh);
    p->link();
    p->updateUniforms();
    p->autorelease();
    return p;
}

GLProgram::~GLProgram() {
    // A program of an earlier backend died with its context.
    if (program_ && generation_ == Renderer::backendGeneration() && glBackendActive()) glDeleteProgram(program_);
}

bool GLProgram::initWithFilenames(const std::string& vshPath, const std::string& fshPath) {
    FileUtils* fu = FileUtils::getInstance();
    std::string vsh, fsh;
    bool ok = true;
    if (!fu->getContents(vshPath, vsh)) { logMissingOnce(vshPath); ok = false; }
    if (!fu->getContents(fshPath, fsh)) { logMissingOnce(fshPath); ok = false; }
    if (!ok) return false;
    return initWithSources(vsh, fsh);
}

bool GLProgram::initWithSources(const std::string& vsh, const std::string& fsh) {
    forgetGL();
    vsh_ = vsh;
    fsh_ = fsh;
    hasSources_ = !vsh.empty() && !fsh.empty();
    failedGeneration_ = 0;
    return hasSources_;
}

void GLProgram::bindAttribLocation(const std::string& name, int index) {
    for (auto& a : extraAttribs_) {
        if (a.first == name) { a.second = index; return; }
    }
    extraAttribs_.emplace_back(name, index);
    if (linked()) {  // takes effect on the next link
        glBindAttribLocation(program_, GLuint(index), name.c_str());
    }
}

bool GLProgram::link() {
    if (!hasSources_ || !glBackendActive()) return false;
    forgetGL();
    return build();
}

void GLProgram::updateUniforms() {
    if (!linked()) return;
    getUniformLocation(kUniformMVPMatrix);
    if (getUniformLocation(kUniformTexture) >= 0 && !uniformValue(kUniformTexture)) setUniform1i(kUniformTexture, 0);
}

bool GLProgram::linked() const { return program_ != 0 && generation_ == Renderer::backendGeneration(); }

bool GLProgram::ensureLinked() {
    if (linked()) return true;
    if (!hasSources_ || !glBackendActive() || failedGeneration_ == Renderer::backendGeneration()) return false;
    forgetGL();
    if (!build()) return false;
    updateUniforms();
    return true;
}

void GLProgram::use() {
    if (ensureLinked()) glUseProgram(program_);
}

bool GLProgram::build() {
    const unsigned gen = Renderer::backendGeneration();
    GLuint vs = compile(GL_VERTEX_SHADER, vsh_);
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, withPrecision(fsh_)) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        failedGeneration_ = gen;
        return false;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glBindAttribLocation(prog, kAttribPosition, "a_position");
    glBindAttribLocation(prog, kAttribColor, "a_color");
    glBindAttribLocation(prog, kAttribTexCoord, "a_texCoord");
    for (const auto& a : extraAttribs_) glBindAttribLocation(prog, GLuint(a.second), a.first.c_str());
    glLinkProgram(prog);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(prog, GL_INFO_LOG_LENGTH, &len);
        std::string info(size_t(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(prog, len, nullptr, &info[0]);
        log("GLProgram: link error: %s", info.c_str());
        glDeleteProgram(prog);
        failedGeneration_ = gen;
        return false;
    }
    program_ = prog;
    generation_ = gen;
    // Values set before linking (or under an earlier context) carry over.
    for (const auto& kv : values_) {
        const int loc = getUniformLocation(kv.first);
        if (loc >= 0) pushToGL(loc, kv.second);
    }
    return true;
}

void GLProgram::forgetGL() {
    if (program_ && generation_ == Renderer::backendGeneration() && glBackendActive()) glDeleteProgram(program_);
    program_ = 0;
    generation_ = 0;
    locations_.clear();
}

int GLProgram::getUniformLocation(const std::string& name) {
    if (!linked()) return -1;
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const int loc = glGetUniformLocation(program_, name.c_str());
    locations_[name] = loc;
    return loc;
}

const GLProgram::UniformValue* GLProgram::uniformValue(const std::string& name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void GLProgram::setValue(const std::string& name, const UniformValue& v) {
    values_[name] = v;
    const int loc = getUniformLocation(name);
    if (loc >= 0) pushToGL(loc, v);
}

void GLProgram::pushToGL(int loc, const UniformValue& v) {
    glUseProgram(program_);
    switch (v.kind) {
        case UniformValue::Kind::Int: glUniform1i(loc, v.i); break;
        case UniformValue::Kind::Mat4: glUniformMatrix4fv(loc, 1, GL_FALSE, v.f); break;
        case UniformValue::Kind::Float:
            if (v.count == 1) glUniform1f(loc, v.f[0]);
            else if (v.count == 2) glUniform2f(loc, v.f[0], v.f[1]);
            else glUniform4f(loc, v.f[0], v.f[1], v.f[2], v.f[3]);
            break;
    }
}

void GLProgram::setUniform1f(const std::string& name, float v) {
    UniformValue u;
    u.count = 1;
    u.f[0] = v;
    setValue(name, u);
}

void GLProgram::setUniform2f(const std::string& name, float a, float b) {
    UniformValue u;
    u.count = 2;
    u.f[0] = a;
    u.f[1] = b;
    setValue(name, u);
}

void GLProgram::setUniform4f(const std::string& name, float a, float b, float c, float d) {
    UniformValue u;
    u.count = 4;
    u.f[0] = a;
    u.f[1] = b;
    u.f[2] = c;
    u.f[3] = d;
    setValue(name, u);
}

void GLProgram::setUniform1i(const std::string& name, int v) {
    UniformValue u;
    u.kind = UniformValue::Kind::Int;
    u.count = 1;
    u.i = v;
    setValue(name, u);
}

void GLProgram::setUniformMat4(const std::string& name, const float* m) {
    if (!m) return;
    UniformValue u;
    u.kind = UniformValue::Kind::Mat4;
    u.count = 16;
    std::memcpy(u.f, m, sizeof(u.f));
    setValue(name, u);
}

void GLProgram::setUniformsForBuiltins(const AffineTransform& t) {
    const float* p = Renderer::getInstance()->projectionMatrix();
    const float m[16] = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
    float r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += p[k * 4 + row] * m[col * 4 + k];
            r[col * 4 + row] = s;
        }
    setUniformMat4(kUniformMVPMatrix, r);
}

}  // namespace engine
