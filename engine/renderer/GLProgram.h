#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/types.h"
#include "engine/renderer/Uniforms.h"

namespace engine {

// A GLSL ES program. Attributes are bound before linking: "a_position" = 0, "a_color" = 1,
// "a_texCoord" = 2. The backend sets "u_MVPMatrix" (projection times the command's
// transform) when it draws with this program.
//
// Uniform values are recorded here and copied into each draw command that uses the program;
// the backend passes a command's copy to GL when it draws that command, so two nodes sharing
// a program are each drawn with their own values. A program made under the null backend, or
// under an earlier backend, links lazily on its next use. The backend does all GL work.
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
    // The backend's handle of the linked program, 0 when not linked.
    unsigned getProgram() const { return linked() ? program_ : 0; }

    // Location in the linked program, cached by name; -1 when unknown or not linked.
    int getUniformLocation(const std::string& name);
    void setUniform1f(const std::string& name, float v);
    void setUniform2f(const std::string& name, float a, float b);
    void setUniform4f(const std::string& name, float a, float b, float c, float d);
    void setUniform1i(const std::string& name, int v);
    void setUniformMat4(const std::string& name, const float* columnMajor16);
    // The general form: `size` components per element (a matrix: 4, 9 or 16), `count` elements.
    void setUniformFloats(const std::string& name, const float* v, int size, int count, bool matrix = false);
    void setUniformInts(const std::string& name, const int* v, int size, int count);
    // Records "u_MVPMatrix" = the renderer's projection times the given node transform. A draw
    // sets it from its own command's transform and target instead.
    void setUniformsForBuiltins(const AffineTransform& model);

    using UniformValue = engine::UniformValue;
    // The last value set under that name, or nullptr.
    const UniformValue* uniformValue(const std::string& name) const;
    // The values as they are now, shared until the next change.
    const UniformSnapshot& uniformSnapshot() const { return values_; }

    const std::string& vertexSource() const { return vsh_; }
    const std::string& fragmentSource() const { return fsh_; }

protected:
    GLProgram() = default;

private:
    void setValue(const std::string& name, UniformValue&& v);
    bool build();
    void forgetGL();

    std::string vsh_, fsh_;
    bool hasSources_ = false;
    unsigned program_ = 0;
    unsigned generation_ = 0;  // backend generation program_ belongs to; 0 = none
    unsigned failedGeneration_ = 0;
    std::vector<std::pair<std::string, int>> extraAttribs_;
    std::map<std::string, int> locations_;
    UniformSnapshot values_ = std::make_shared<const UniformValues>();
};

}  // namespace engine
