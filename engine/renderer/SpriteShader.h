#pragma once

namespace engine {

// The vertex stage sprites are drawn with (attributes a_position 0, a_color 1, a_texCoord 2;
// uniform u_MVPMatrix), for programs that change only the fragment stage.
extern const char* const kSpriteVertexShader;

}  // namespace engine
