// The glow picture of a segment, tinted by the vertex colour and faded by u_opacity.
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_opacity;

void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord) * u_opacity;
}
