// The picture in grey, weighted as the engine's pixel loops weigh luma (76 R, 151 G, 28 B).
uniform sampler2D picture;

void main(void)
{
    vec4 c = texture2D(picture, gl_FragCoord.xy / vec2(1920.0, 1080.0));
    float luma = dot(c.rgb, vec3(76.0, 151.0, 28.0) / 256.0);
    gl_FragColor = vec4(vec3(luma), c.a);
}
