// Light with shadows: a pixel is lit when it lies nearer to the centre than the occluder
// recorded for its direction in the 1-D shadow map u_texture2 (see shadowMap.fsh). The light
// fades towards its edge; softShadows (0..1) blends in a blur that widens with the distance.
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;   // occlusion map
uniform sampler2D u_texture2;  // 1-D shadow map
uniform vec2 resolution;
uniform float softShadows;

const float PI = 3.14159265;

float lit(float x, float r) {
    return step(r, texture2D(u_texture2, vec2(x, 0.5)).r);
}

void main() {
    vec2 p = v_texCoord * 2.0 - 1.0;
    float r = length(p);
    float x = (atan(p.x, p.y) + PI) / (2.0 * PI);
    float blur = (1.0 / max(resolution.x, 1.0)) * smoothstep(0.0, 1.0, r);
    float centre = lit(x, r);
    float soft = centre * 0.16;
    soft += (lit(x - 4.0 * blur, r) + lit(x + 4.0 * blur, r)) * 0.05;
    soft += (lit(x - 3.0 * blur, r) + lit(x + 3.0 * blur, r)) * 0.09;
    soft += (lit(x - 2.0 * blur, r) + lit(x + 2.0 * blur, r)) * 0.12;
    soft += (lit(x - 1.0 * blur, r) + lit(x + 1.0 * blur, r)) * 0.15;
    float light = mix(centre, soft, clamp(softShadows, 0.0, 1.0));
    light *= 1.0 - texture2D(u_texture, v_texCoord).a;  // occluders stay dark
    float alpha = light * (1.0 - smoothstep(0.0, 1.0, r));  // edge0 < edge1, as GLSL requires
    gl_FragColor = v_color * alpha;
}
