// 1-D shadow map: column x is the direction theta = x * 2pi - pi around the light's centre;
// the output's red channel is the distance (0 = centre, 1 = edge) to the first occluder
// of the occlusion map u_texture along that direction.
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 resolution;  // light size in pixels
uniform float upScale;    // occlusion map scale
uniform float accuracy;   // ray samples per pixel of radius, 0..1

const float PI = 3.14159265;
const int MAX_STEPS = 512;

void main() {
    float theta = v_texCoord.x * 2.0 * PI - PI;
    vec2 dir = vec2(sin(theta), cos(theta));
    float steps = clamp(0.5 * resolution.y * upScale * accuracy, 1.0, float(MAX_STEPS));
    float nearest = 1.0;
    for (int i = 0; i < MAX_STEPS; ++i) {
        float r = float(i) / steps;
        if (r >= 1.0) break;
        if (texture2D(u_texture, 0.5 + 0.5 * r * dir).a > 0.75) {
            nearest = r;
            break;
        }
    }
    gl_FragColor = vec4(vec3(nearest), 1.0);
}
