// The picture's colours inverted; alpha kept.
uniform sampler2D picture;

void main(void)
{
    vec4 c = texture2D(picture, gl_FragCoord.xy / vec2(1920.0, 1080.0));
    gl_FragColor = vec4(1.0 - c.rgb, c.a);
}
