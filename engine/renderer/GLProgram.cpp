/*
 * Keeps shader sources and uniform values, and builds the GL program from them when a real backend
 * is active. A program id counts only for the backend generation it was built in; after a backend
 * change the program is built again on demand from the kept sources. Uniform values live apart
 * from GL in a shared map that is replaced rather than edited, so draw commands holding an older
 * map keep the values they were added with. With the null backend nothing is linked, but values
 * are still recorded.
 */
#include "engine/renderer/GLProgram.h"


#include "engine/base/FileUtils.h"
#include "engine/base/log.h"
#include "engine/renderer/Renderer.h"

namespace engine {

// Shaders must declare these exact names to receive the matrix and the texture unit.
const char* const GLProgram::kUniformMVPMatrix = "u_MVPMatrix";
const char* const GLProgram::kUniformTexture = "u_texture";

namespace {

bool glBackendActive() { return !Renderer::backend()->isNull(); }

// GLSL ES fragment shaders need a default float precision; add one when the source has none.
std::string withPrecision(const std::string& fsh) {
    if (fsh.find("precision") != std::string::npos) return fsh;
    // GLSL wants #version first and #extension before other code, so the precision line goes after
    // them. For a source starting with "#version 100" and a newline, insertAt becomes 13.
    size_t insertAt = 0;
    while (insertAt < fsh.size()) {
        size_t p = fsh.find_first_not_of(" \t\r\n", insertAt);
        if (p == std::string::npos || (fsh.compare(p, 8, "#version") != 0 && fsh.compare(p, 10, "#extension") != 0))
            break;
        size_t eol = fsh.find('\n', p);
        insertAt = eol == std::string::npos ? fsh.size() : eol + 1;
    }
    std::string out = fsh.substr(0, insertAt);
    // A directive that ends the source without a newline would otherwise run into the precision
    // line.
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + "precision mediump float;\n" + fsh.substr(insertAt);
}

}  // namespace

// Returns an object even when a file is missing or nothing could be linked; linked() tells. It is
// autoreleased, so a caller that keeps it must retain it.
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

GLProgram::~GLProgram() { forgetGL(); }

bool GLProgram::initWithFilenames(const std::string& vshPath, const std::string& fshPath) {
    FileUtils* fu = FileUtils::getInstance();
    std::string vsh, fsh;
    bool ok = true;
    // Both files are tried before giving up, so each missing one is logged. On failure the earlier
    // sources stay in place.
    if (!fu->getContents(vshPath, vsh)) { logMissingOnce(vshPath); ok = false; }
    if (!fu->getContents(fshPath, fsh)) { logMissingOnce(fshPath); ok = false; }
    if (!ok) return false;
    return initWithSources(vsh, fsh);
}

bool GLProgram::initWithSources(const std::string& vsh, const std::string& fsh) {
    // The old program no longer matches the new sources. Uniform values and extra attributes are
    // kept.
    forgetGL();
    vsh_ = vsh;
    fsh_ = fsh;
    hasSources_ = !vsh.empty() && !fsh.empty();
    // A failure of the old sources must not stop ensureLinked() from trying the new ones.
    failedGeneration_ = 0;
    return hasSources_;
}

void GLProgram::bindAttribLocation(const std::string& name, int index) {
    for (auto& a : extraAttribs_) {
        if (a.first == name) { a.second = index; return; }
    }
    extraAttribs_.emplace_back(name, index);  // takes effect on the next link
}

// Builds again even when already linked or after a failure in this generation, which is how newly
// bound attributes take effect.
bool GLProgram::link() {
    if (!hasSources_ || !glBackendActive()) return false;
    forgetGL();
    return build();
}

void GLProgram::updateUniforms() {
    if (!linked()) return;
    getUniformLocation(kUniformMVPMatrix);
    // The sampler gets unit 0 only if no value was set before, so relinking keeps a unit chosen by
    // the caller.
    if (getUniformLocation(kUniformTexture) >= 0 && !uniformValue(kUniformTexture)) setUniform1i(kUniformTexture, 0);
}

bool GLProgram::linked() const { return program_ != 0 && generation_ == Renderer::backendGeneration(); }

// Tries a failing source once per backend generation, so repeated calls do not compile it again
// each time.
bool GLProgram::ensureLinked() {
    if (linked()) return true;
    if (!hasSources_ || !glBackendActive() || failedGeneration_ == Renderer::backendGeneration()) return false;
    forgetGL();
    if (!build()) return false;
    updateUniforms();
    return true;
}

bool GLProgram::build() {
    const unsigned gen = Renderer::backendGeneration();
    std::vector<std::pair<std::string, int>> attribs = {
        {"a_position", kAttribPosition}, {"a_color", kAttribColor}, {"a_texCoord", kAttribTexCoord}};
    attribs.insert(attribs.end(), extraAttribs_.begin(), extraAttribs_.end());
    // Only the fragment source needs the precision line; vertex shaders have a default float
    // precision.
    const unsigned prog = Renderer::backend()->buildProgram(vsh_, withPrecision(fsh_), attribs);
    if (!prog) {
        failedGeneration_ = gen;
        return false;
    }
    program_ = prog;
    generation_ = gen;
    return true;
}

void GLProgram::forgetGL() {
    // A program of an earlier backend died with its context.
    if (program_ && generation_ == Renderer::backendGeneration() && glBackendActive())
        Renderer::backend()->deleteProgram(program_);
    program_ = 0;
    generation_ = 0;
    // Locations belong to one linked program and must be looked up again after the next build.
    locations_.clear();
}

int GLProgram::getUniformLocation(const std::string& name) {
    if (!linked()) return -1;
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const int loc = Renderer::backend()->uniformLocation(program_, name);
    // A result of -1 is cached too, so a name the program lacks is asked for once. The -1 for an
    // unlinked program is not cached.
    locations_[name] = loc;
    return loc;
}

const GLProgram::UniformValue* GLProgram::uniformValue(const std::string& name) const {
    auto it = values_->find(name);
    return it == values_->end() ? nullptr : &it->second;
}

void GLProgram::setValue(const std::string& name, UniformValue&& v) {
    auto it = values_->find(name);
    if (it != values_->end() && it->second == v) return;  // unchanged: commands keep sharing
    // Commands may hold the current values: change a copy.
    auto next = std::make_shared<UniformValues>(*values_);
    (*next)[name] = std::move(v);
    // A command that took the map while a value was 1 still sees 1 after it is set to 2 here.
    values_ = std::move(next);
}

// Size is the number of floats per element and count the number of elements: size 4 with count 2
// copies 8 floats, which v must hold. Null or non-positive input leaves the old value.
void GLProgram::setUniformFloats(const std::string& name, const float* v, int size, int count, bool matrix) {
    if (!v || size < 1 || count < 1) return;
    UniformValue u;
    u.kind = matrix ? UniformValue::Kind::Matrix : UniformValue::Kind::Float;
    u.size = size;
    u.count = count;
    u.f.assign(v, v + size_t(size) * size_t(count));
    setValue(name, std::move(u));
}

void GLProgram::setUniformInts(const std::string& name, const int* v, int size, int count) {
    if (!v || size < 1 || count < 1) return;
    UniformValue u;
    u.kind = UniformValue::Kind::Int;
    u.size = size;
    u.count = count;
    u.i.assign(v, v + size_t(size) * size_t(count));
    setValue(name, std::move(u));
}

void GLProgram::setUniform1f(const std::string& name, float v) { setUniformFloats(name, &v, 1, 1); }

void GLProgram::setUniform2f(const std::string& name, float a, float b) {
    const float v[2] = {a, b};
    setUniformFloats(name, v, 2, 1);
}

void GLProgram::setUniform4f(const std::string& name, float a, float b, float c, float d) {
    const float v[4] = {a, b, c, d};
    setUniformFloats(name, v, 4, 1);
}

void GLProgram::setUniform1i(const std::string& name, int v) { setUniformInts(name, &v, 1, 1); }

// Takes 16 floats, column by column.
void GLProgram::setUniformMat4(const std::string& name, const float* m) { setUniformFloats(name, m, 16, 1, true); }

void GLProgram::setUniformsForBuiltins(const AffineTransform& t) {
    const float* p = Renderer::getInstance()->projectionMatrix();
    // The 2D transform as a column-major 4x4 matrix: the translation fills the last column, so tx
    // is at index 12 and ty at 13.
    const float m[16] = {t.a, t.b, 0, 0, t.c, t.d, 0, 0, 0, 0, 1, 0, t.tx, t.ty, 0, 1};
    float r[16];
    // Computes projection * transform, so vertices are transformed first and projected second.
    // With an identity transform the result equals the projection.
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += p[k * 4 + row] * m[col * 4 + k];
            r[col * 4 + row] = s;
        }
    setUniformMat4(kUniformMVPMatrix, r);
}

}  // namespace engine
