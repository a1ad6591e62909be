#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/types.h"

namespace engine {

// A GLSL ES program. Attributes are bound before linking: "a_position" = 0, "a_color" = 1,
// "a_texCoord" = 2. The backend sets "u_MVPMatrix" and "u_texture" (unit 0) when it draws a
// batch with this program.
//
// Uniform values are always recorded, so effect code runs against the null backend too; with
// a GL backend they are also passed to GL (the program is made current for that). A program
// made under the null backend, or under an earlier backend, links lazily on its next use.
class GLProgram : public Ref {
public:
    static constexpr int kAttribPosition = 0;
    static constexpr int kAttribColor = 1;
    static constexpr int kAttribTexCoord = 2;
    static const char* const kUniformMVPMatrix;  // "u_MVPMatrix"
    static const char* const kUniformTexture;    // "u_texture"

    // Reads, compiles and links; autoreleased. A missing file is logged once and gives a
    // program that never links.
    static GLProgram* createWithFilenames(const std::string& vshPath, const std::string& fshPath);
    static GLProgram* createWithSources(const std::string& vsh, const std::string& fsh);
    ~GLProgram() override;

    // Step by step (for derived programs): init, optional extra attributes, link, updateUniforms.
    bool initWithFilenames(const std::string& vshPath, const std::string& fshPath);
    bool initWithSources(const std::string& vsh, const std::string& fsh);
    void bindAttribLocation(const std::string& name, int index);
    bool link();
    // Looks up the built-in uniforms and points "u_texture" at unit 0.
    void updateUniforms();

    bool linked() const;
    // Links if needed (the current backend is a GL one); false when it cannot be linked.
    bool ensureLinked();
    void use();
    unsigned getProgram() const { return linked() ? program_ : 0; }

    // Location in the linked program, cached by name; -1 when unknown or not linked.
    int getUniformLocation(const std::string& name);
    void setUniform1f(const std::string& name, float v);
    void setUniform2f(const std::string& name, float a, float b);
    void setUniform4f(const std::string& name, float a, float b, float c, float d);
    void setUniform1i(const std::string& name, int v);
    void setUniformMat4(const std::string& name, const float* columnMajor16);
    // "u_MVPMatrix" = the renderer's projection times the given node transform.
    void setUniformsForBuiltins(const AffineTransform& model);

    struct UniformValue {
        enum class Kind { Float, Int, Mat4 } kind = Kind::Float;
        int count = 0;         // floats used (1, 2, 4, 16) or 1 for Int
        float f[16] = {};
        int i = 0;
    };
    // The last value set under that name, or nullptr.
    const UniformValue* uniformValue(const std::string& name) const;

    const std::string& vertexSource() const { return vsh_; }
    const std::string& fragmentSource() const { return fsh_; }

protected:
    GLProgram() = default;

private:
    void setValue(const std::string& name, const UniformValue& v);
    void pushToGL(int location, const UniformValue& v);
    bool build();
    void forgetGL();

    std::string vsh_, fsh_;
    bool hasSources_ = false;
    unsigned program_ = 0;
    unsigned generation_ = 0;  // backend generation program_ belongs to; 0 = none
    unsigned failedGeneration_ = 0;
    std::vector<std::pair<std::string, int>> extraAttribs_;
    std::map<std::string, int> locations_;
    std::map<std::string, UniformValue> values_;
};

}  // namespace engine
