zt-effect 1
# Particles and other batches with a colour per vertex: the stage-0 texture times the vertex colour
# times the colour.

[parameters]
g_mWorldViewProj  matrix
g_cColor          float4    1 1 1 1
g_Texture0        texture
g_TextureOffset0  matrix

[vertex Coloured]
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = (g_TextureOffset0 * vec4(zt_TexCoord0.xy, 1.0, 0.0)).xy;
    vColor = zt_Color;
    zt_Output(g_mWorldViewProj * vec4(zt_Position.xyz, 1.0));
}

[fragment Textured]
in vec2 vUv;
in vec4 vColor;
out vec4 color;
void main() {
    color = texture(g_Texture0, vUv) * vColor * g_cColor;
}

[technique RenderNoLight]
pass Main
    vertex Coloured
    fragment Textured
