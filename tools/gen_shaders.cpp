// gen_shaders: writes the GLSL sources of the demo part's six scene programs into a folder.
//
// Usage: gen_shaders FOLDER
//
// Writes v_<name>.cpp and f_<name>.cpp for the names all, all2, all3, allintro, allfly and
// allrouter (scenes 0 to 5); the demo part reads them from dat/shaders/ below its working
// folder. GLSL 1.20 with the compatibility built-ins: the scenes draw with the fixed-function
// matrices, glColor and client arrays, and set their float uniforms by name ("ttime",
// "ttimebeat", "Slider0", "Slider1", "PosY", "_dat_x", "fog", "beat2", "Active", "_fft";
// each program uses those of its scene).
//
// The picture is read back as R, G, B and copied into engine frames whose bytes run B, G, R:
// every fragment program writes its colour with red and blue exchanged, so that the engine
// shows the colour meant. Alpha is the coverage the source publishes as its fader map: 1 on
// figures and meshes, 0 on the clear colour and the backdrops. Both colour attachments are
// written; the second holds the glow (the brightest part of the colour).
#include "tools/text_output.h"

#include <cstdio>
#include <string>

namespace {

// One vertex program for all six: eye-space position and normal, the object-space position,
// the colour.
const char *const vertex_source = R"(#version 120
varying vec3 v_normal;
varying vec3 v_eye;
varying vec3 v_object;
varying vec4 v_colour;

void main()
{
    gl_Position = ftransform();
    // The model-view's own 3x3, not its inverse: the shadow pass flattens it to rank 2.
    vec3 n = mat3(gl_ModelViewMatrix) * gl_Normal;
    float len = length(n);
    v_normal = len > 1e-6 ? n / len : vec3(0.0, 0.0, 1.0);
    v_eye = (gl_ModelViewMatrix * gl_Vertex).xyz;
    v_object = gl_Vertex.xyz;
    v_colour = gl_Color;
}
)";

// What every fragment program begins with: the scenes' uniforms (a program that leaves one
// unused drops it, and setting it then changes nothing) and the shading helpers.
const char *const fragment_common = R"(#version 120
uniform float ttime;
uniform float ttimebeat;
uniform float Slider0;
uniform float Slider1;
uniform float PosY;
uniform float _dat_x;
uniform float fog;
uniform float beat2;
uniform float Active;
uniform float _fft;
varying vec3 v_normal;
varying vec3 v_eye;
varying vec3 v_object;
varying vec4 v_colour;

// 85 beats a minute in radians a second.
const float beat_rate = 8.9011791;

// Diffuse and specular light from a lamp above the viewer's left shoulder.
vec2 lamp(vec3 n)
{
    vec3 l = normalize(vec3(-0.4, 0.7, 0.6));
    vec3 e = normalize(-v_eye);
    float side = gl_FrontFacing ? 1.0 : -1.0;
    n *= side;
    float diffuse = max(dot(n, l), 0.0);
    float specular = pow(max(dot(reflect(-l, n), e), 0.0), 24.0);
    return vec2(diffuse, specular);
}

// A colour of the hue wheel (0..1).
vec3 hue(float h)
{
    return clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0);
}

// The pulse of the music: 1 on the beat, falling quickly.
float pulse(float seconds)
{
    return pow(max(sin(seconds * beat_rate), 0.0), 6.0);
}

void emit(vec3 colour, float alpha)
{
    colour = clamp(colour, 0.0, 1.0);
    gl_FragData[0] = vec4(colour.bgr, alpha);
    gl_FragData[1] = vec4(max(colour.bgr - 0.6, 0.0) * 2.5, alpha);
}
)";

// Scene 0: figures in blue with green lines before a violet band; the back row dark with
// a rim that beats.
const char *const fragment_all = R"(
void main()
{
    if (Active < 0.5) {
        float stripe = 0.5 + 0.5 * sin(v_object.x * 2.0 + ttimebeat * 1.5);
        float band = smoothstep(-20.0, -2.0, v_object.y);
        vec3 c = v_colour.rgb * (0.7 + 0.6 * stripe) * (0.4 + 0.6 * band);
        c += vec3(0.35, 0.05, 0.5) * pulse(ttimebeat) * stripe * band;
        emit(c, 0.0);
        return;
    }
    vec2 light = lamp(v_normal);
    float rim = pow(1.0 - abs(dot(v_normal, normalize(-v_eye))), 2.0);
    if (_dat_x > 0.5) {
        vec3 line = mix(v_colour.rgb, hue(fract(ttime * 0.07)), 0.35 + 0.3 * Slider0);
        emit(line * (0.8 + 0.4 * pulse(ttimebeat)), 1.0);
    } else if (_fft > 0.5) {
        vec3 c = vec3(0.04, 0.0, 0.07) + rim * mix(vec3(0.6, 0.2, 0.9), vec3(1.0, 0.5, 0.2), pulse(ttimebeat + ttime));
        emit(c, 1.0);
    } else {
        vec3 base = mix(v_colour.rgb, hue(fract(0.6 + ttime * 0.03)), 0.3);
        vec3 c = base * (0.25 + 0.75 * light.x) + vec3(0.8) * light.y + rim * 0.3 * Slider1;
        emit(c, 1.0);
    }
}
)";

// Scene 1: the sculptures black with pink and white lines, each layer a shade further into
// the fog, flashing with the accumulated beat.
const char *const fragment_all2 = R"(
void main()
{
    float depth = clamp(fog / 22.0, 0.0, 1.0);
    float flash = 0.5 + 0.5 * sin(beat2 * 3.14159);
    vec2 light = lamp(v_normal);
    vec3 c;
    if (_dat_x < 0.5) {
        c = vec3(0.02, 0.0, 0.04) + vec3(0.15, 0.0, 0.25) * light.x * (1.0 - depth);
    } else {
        vec3 tint = mix(v_colour.rgb, hue(fract(fog * 0.045 + ttime * 0.02)), 0.5 * depth + 0.2 * Slider0);
        c = tint * (0.45 + 0.55 * light.x) + vec3(0.6) * light.y;
        c *= 0.6 + 0.4 * flash;
        c = mix(c, vec3(0.05, 0.0, 0.12), depth * 0.6);
    }
    emit(c, 1.0);
}
)";

// Scene 2: white figures with cyan lines on violet floor bands that shimmer with the music.
const char *const fragment_all3 = R"(
void main()
{
    if (Active < 0.5) {
        float wave = 0.5 + 0.5 * sin(v_object.x * 0.8 - ttimebeat * 3.0);
        vec3 c = v_colour.rgb * (1.2 + 0.8 * wave) + vec3(0.25, 0.0, 0.35) * pulse(ttimebeat) * wave;
        emit(c, 0.0);
        return;
    }
    vec2 light = lamp(v_normal);
    if (_dat_x > 0.5) {
        emit(v_colour.rgb * (0.7 + 0.5 * pulse(ttimebeat - ttime * 0.1)), 1.0);
    } else {
        vec3 base = v_colour.rgb * mix(vec3(1.0), hue(fract(ttime * 0.05)), 0.25 + 0.5 * Slider0);
        emit(base * (0.2 + 0.8 * light.x) + vec3(0.7) * light.y, 1.0);
    }
}
)";

// Scene 3: each of the eight layers in its own hue, lines brightening with the beat; the
// top layer's outline ("fog" 8) in white.
const char *const fragment_allintro = R"(
void main()
{
    vec3 layer = hue(fract(0.55 + fog * 0.06 + ttime * 0.01));
    if (fog > 7.5) {
        emit(vec3(1.0, 0.95, 0.9) * (0.7 + 0.3 * pulse(ttimebeat)), 1.0);
        return;
    }
    vec2 light = lamp(v_normal);
    vec3 c;
    if (dot(v_colour.rgb, vec3(1.0)) < 0.01)
        c = layer * 0.12 * (0.5 + light.x);
    else
        c = mix(v_colour.rgb, layer, 0.6) * (0.6 + 0.4 * pulse(ttimebeat + fog * 0.05));
    emit(c * (1.0 - 0.06 * fog) + vec3(0.1) * Slider1, 1.0);
}
)";

// Scene 4: the tower dark blue with white lines that glow along its height with the beat;
// the figure white.
const char *const fragment_allfly = R"(
void main()
{
    vec2 light = lamp(v_normal);
    float rise = 0.5 + 0.5 * sin(v_object.y * 0.6 - ttime * 2.0 + beat2);
    vec3 c;
    if (dot(v_colour.rgb, vec3(1.0)) < 0.01)
        c = vec3(0.02, 0.04, 0.12) + vec3(0.05, 0.15, 0.35) * light.x;
    else if (_dat_x > 0.5)
        c = vec3(1.0, 0.9, 0.8) * (0.6 + 0.4 * light.x);
    else
        c = mix(vec3(0.3, 0.6, 1.0), vec3(1.0, 0.4, 0.8), rise * Slider0) * (0.5 + 0.7 * rise);
    emit(c, 1.0);
}
)";

// Scene 5: dark heads with lines whose colour depends on the head's place in the line.
const char *const fragment_allrouter = R"(
void main()
{
    vec2 light = lamp(v_normal);
    vec3 c;
    if (dot(v_colour.rgb, vec3(1.0)) < 0.01) {
        c = vec3(0.05, 0.02, 0.03) + vec3(0.25, 0.1, 0.05) * light.x + vec3(0.3) * light.y;
    } else {
        vec3 tint = hue(fract(0.08 + (fog + 2.0) * 0.22 + ttime * 0.01));
        c = mix(vec3(1.0), tint, 0.7) * (0.6 + 0.5 * pulse(ttimebeat + fog * 0.18));
    }
    emit(c + vec3(0.1) * Slider0, 1.0);
}
)";

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const struct {
        const char *name;
        const char *fragment;
    } programs[] = {{"all", fragment_all},           {"all2", fragment_all2},     {"all3", fragment_all3},
                    {"allintro", fragment_allintro}, {"allfly", fragment_allfly}, {"allrouter", fragment_allrouter}};
    for (const auto &p : programs) {
        const std::string vertex = folder + "/v_" + p.name + ".cpp";
        const std::string fragment = folder + "/f_" + p.name + ".cpp";
        if (!write_text_file(vertex, vertex_source) ||
            !write_text_file(fragment, std::string(fragment_common) + p.fragment)) {
            std::fprintf(stderr, "gen_shaders: cannot write into %s\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
