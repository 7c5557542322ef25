zt-effect 1
# Models: the stage-0 texture tinted by the colour, lit by up to four point lights.

[parameters]
g_mWorld          matrix
g_mWorldViewProj  matrix
g_cColor          float4    1 1 1 1
g_cAmbient        float4    0.45 0.45 0.45 1
g_Texture0        texture
g_TextureOffset0  matrix
g_vLightPos       float4[4]
g_vLightColor     float4[4]

[common]
// Texture coordinates through the texture's transform (its picture scale and scroll offset).
vec2 ToPicture(vec4 uv) {
    return (g_TextureOffset0 * vec4(uv.xy, 1.0, 0.0)).xy;
}

[vertex Unlit]
out vec2 vUv;
out vec3 vLight;
void main() {
    vUv = ToPicture(zt_TexCoord0);
    vLight = vec3(1.0);
    zt_Output(g_mWorldViewProj * vec4(zt_Position.xyz, 1.0));
}

[vertex Lit]
// LIGHTS comes from the technique's pass.
out vec2 vUv;
out vec3 vLight;
void main() {
    vUv = ToPicture(zt_TexCoord0);
    vec3 world = (g_mWorld * vec4(zt_Position.xyz, 1.0)).xyz;
    vec3 normal = normalize(mat3(g_mWorld) * zt_Normal + vec3(0.0, 0.0, 1e-6));
    vec3 light = g_cAmbient.rgb;
    for (int i = 0; i < LIGHTS; ++i) {
        vec3 toLight = g_vLightPos[i].xyz - world;
        float distance2 = max(dot(toLight, toLight), 1e-6);
        light += g_vLightColor[i].rgb * max(dot(normal, toLight * inversesqrt(distance2)), 0.0);
    }
    vLight = min(light, vec3(1.0));
    zt_Output(g_mWorldViewProj * vec4(zt_Position.xyz, 1.0));
}

[fragment Textured]
in vec2 vUv;
in vec3 vLight;
out vec4 color;
void main() {
    color = texture(g_Texture0, vUv) * g_cColor * vec4(vLight, 1.0);
}

[technique RenderNoLight]
pass Main
    vertex Unlit
    fragment Textured

[technique RenderLight1]
pass Main
    vertex Lit
    fragment Textured
    define LIGHTS 1

[technique RenderLight2]
pass Main
    vertex Lit
    fragment Textured
    define LIGHTS 2

[technique RenderLight3]
pass Main
    vertex Lit
    fragment Textured
    define LIGHTS 3

[technique RenderLight4]
pass Main
    vertex Lit
    fragment Textured
    define LIGHTS 4
