// Grass in the wind: the picture sways sideways, more towards its top (texture row 0) and
// not at all at its foot.
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_time;  // seconds since the wave started

void main() {
    float height = 1.0 - v_texCoord.y;
    float sway = sin(u_time * 2.0 + v_texCoord.x * 6.0) * 0.04 * height * height;
    gl_FragColor = v_color * texture2D(u_texture, vec2(v_texCoord.x + sway, v_texCoord.y));
}
