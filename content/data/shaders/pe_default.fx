zt-effect 1
# Post effects: draws a captured picture on a screen quad, tinted by the colour (its alpha fades the
# processed picture against the captured one). Quads come in the 1024 x 768 screen with y upwards.

[parameters]
g_cColor    float4    1 1 1 1
g_Texture0  texture

[vertex Screen]
out vec2 vUv;
void main() {
    vUv = zt_TexCoord0.xy;
    zt_Output(vec4(zt_Position.x / 512.0 - 1.0, zt_Position.y / 384.0 - 1.0, 0.0, 1.0));
}

[fragment Picture]
in vec2 vUv;
out vec4 color;
void main() {
    color = texture(g_Texture0, vUv) * g_cColor;
}

[technique Render]
pass Main
    vertex Screen
    fragment Picture
    state cull none
    state depth_test off
    state depth_write off
