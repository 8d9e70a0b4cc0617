// Rows of the picture swaying sideways in a wave that runs down over time. fpar[0].x is the
// time in seconds; fpar[0].y (the pass's first parameter) widens the sway.
uniform sampler2D picture;
uniform vec4 fpar[4];

void main(void)
{
    vec2 at = gl_FragCoord.xy / vec2(1920.0, 1080.0);
    at.x += sin(at.y * 40.0 - fpar[0].x * 3.0) * 0.005 * (1.0 + fpar[0].y);
    gl_FragColor = texture2D(picture, at);
}
