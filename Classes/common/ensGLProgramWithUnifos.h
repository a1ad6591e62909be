#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/renderer/GLProgram.h"

namespace ens {

// A GL program with a table of the uniforms its user attached by name. Values set through
// the table travel with the next draw command that uses the program. A name never attached,
// or one the linked program lacks (location -1), is ignored. A program not linked yet (made
// before a GL backend exists) keeps the values of every attached name for when it links.
class CGLProgramWithUnifos : public engine::GLProgram {
public:
    CGLProgramWithUnifos() = default;
    ~CGLProgramWithUnifos() override = default;

    // The name's location goes in the table (-1 when the program has no such uniform or is
    // not linked yet; looked up again once it links).
    void attachUniform(const std::string& name);
    // The table's location for name, -1 when absent, lacking or not linked.
    int unifoLocation(const std::string& name);

    void passUnifoValue1f(const std::string& name, float v);
    void passUnifoValue1i(const std::string& name, int v);
    void passUnifoValueNfv(const std::string& name, const float* v, int arrayLen);
    void passUnifoValueNfvN(const std::string& name, const float* v, int arrayLen, int arrayCount);
    void passUnifoValueNiv(const std::string& name, const int* v, int arrayLen);
    void passUnifoValueMatrixNfv(const std::string& name, const float* v, int arrayLen);
    void passUnifoValueNfv(const std::string& name, const std::vector<float>& v);
    void passUnifoValueNiv(const std::string& name, const std::vector<int>& v);
    void passUnifoValueMatrixNfv(const std::string& name, const std::vector<float>& v);

private:
    // Whether a value for name is kept: attached, and the linked program has it (or it is
    // not linked yet).
    bool attached(const std::string& name);
    std::map<std::string, int> m_unifoMap;
};

}  // namespace ens
