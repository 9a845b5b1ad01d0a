#version 440
// The backdrop's blobs over its sky, both premultiplied: "screen" (1) brightens the sky by
// what is left of its range, sky + blobs × (1 − sky); "normal" (0) lays the blobs over it.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    float screenBlend;
};
layout(binding = 1) uniform sampler2D sky;
layout(binding = 2) uniform sampler2D blobs;

void main()
{
    vec4 s = texture(sky, qt_TexCoord0);
    vec4 b = texture(blobs, qt_TexCoord0);
    vec3 laid = b.rgb + s.rgb * (1.0 - b.a);
    vec3 screened = s.rgb + b.rgb * (1.0 - s.rgb);
    float a = s.a + b.a * (1.0 - s.a);
    fragColor = vec4(mix(laid, screened, screenBlend), a) * qt_Opacity;
}
