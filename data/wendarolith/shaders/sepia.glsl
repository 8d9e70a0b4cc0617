// The picture in warm brown tones: its grey tinted towards old photographic paper.
uniform sampler2D picture;

void main(void)
{
    vec4 c = texture2D(picture, gl_FragCoord.xy / vec2(1920.0, 1080.0));
    float luma = dot(c.rgb, vec3(76.0, 151.0, 28.0) / 256.0);
    gl_FragColor = vec4(luma * vec3(1.0, 0.8, 0.55), c.a);
}
