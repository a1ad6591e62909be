/*
 * Sends uniform values to the program by name, but only for names attached beforehand. Each setter
 * asks attached() first, which also refreshes the stored location, and then leaves the work to the
 * base class.
 */
#include "common/ensGLProgramWithUnifos.h"

#include <cassert>

namespace ens {

void CGLProgramWithUnifos::attachUniform(const std::string& name) { m_unifoMap[name] = getUniformLocation(name); }

int CGLProgramWithUnifos::unifoLocation(const std::string& name) {
    auto it = m_unifoMap.find(name);
    if (it == m_unifoMap.end()) return -1;
    // The program's own lookup follows it through a later link or a new backend.
    it->second = getUniformLocation(name);
    return it->second;
}

bool CGLProgramWithUnifos::attached(const std::string& name) {
    // A location of -1 can mean never attached, absent from the program or not linked yet; the
    // second test lets through just the last, by asking for a table entry and an unlinked program.
    return unifoLocation(name) >= 0 || (m_unifoMap.count(name) && !linked());
}

void CGLProgramWithUnifos::passUnifoValue1f(const std::string& name, float v) {
    if (attached(name)) setUniformFloats(name, &v, 1, 1);
}

void CGLProgramWithUnifos::passUnifoValue1i(const std::string& name, int v) {
    if (attached(name)) setUniformInts(name, &v, 1, 1);
}

void CGLProgramWithUnifos::passUnifoValueNfv(const std::string& name, const float* v, int arrayLen) {
    passUnifoValueNfvN(name, v, arrayLen, 1);
}

// arrayLen is the number of floats per element and arrayCount the number of elements: three vec2
// values need arrayLen 2, arrayCount 3 and six floats at v.
void CGLProgramWithUnifos::passUnifoValueNfvN(const std::string& name, const float* v, int arrayLen, int arrayCount) {
    assert(arrayLen >= 1 && arrayLen <= 4);
    if (attached(name)) setUniformFloats(name, v, arrayLen, arrayCount);
}

void CGLProgramWithUnifos::passUnifoValueNiv(const std::string& name, const int* v, int arrayLen) {
    assert(arrayLen >= 1 && arrayLen <= 4);
    if (attached(name)) setUniformInts(name, v, arrayLen, 1);
}

void CGLProgramWithUnifos::passUnifoValueMatrixNfv(const std::string& name, const float* v, int arrayLen) {
    // Here arrayLen counts the whole matrix: 4, 9 or 16 floats for 2 x 2, 3 x 3 or 4 x 4.
    assert(arrayLen == 4 || arrayLen == 9 || arrayLen == 16);
    if (attached(name)) setUniformFloats(name, v, arrayLen, 1, true);
}

// The vector's size serves as the component count, so it must hold 1 to 4 floats.
void CGLProgramWithUnifos::passUnifoValueNfv(const std::string& name, const std::vector<float>& v) {
    passUnifoValueNfv(name, v.data(), int(v.size()));
}

void CGLProgramWithUnifos::passUnifoValueNiv(const std::string& name, const std::vector<int>& v) {
    passUnifoValueNiv(name, v.data(), int(v.size()));
}

void CGLProgramWithUnifos::passUnifoValueMatrixNfv(const std::string& name, const std::vector<float>& v) {
    passUnifoValueMatrixNfv(name, v.data(), int(v.size()));
}

}  // namespace ens
