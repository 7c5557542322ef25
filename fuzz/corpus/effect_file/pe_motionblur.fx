zt-effect 1
# Post effect of a moving object: the captured picture smeared along the object's velocity, given in
# picture units per sample as g_velocity (x, y; w is 1). Quads come in the 1024 x 768 screen with y
# upwards.

[parameters]
g_cColor    float4    1 1 1 1
g_velocity  float4    0 0 0 1
g_Texture0  texture

[vertex Screen]
out vec2 vUv;
void main() {
    vUv = zt_TexCoord0.xy;
    zt_Output(vec4(zt_Position.x / 512.0 - 1.0, zt_Position.y / 384.0 - 1.0, 0.0, 1.0));
}

[fragment Blur]
in vec2 vUv;
out vec4 color;
const int SAMPLES = 8;
void main() {
    // The picture's v runs downwards while the world's y runs upwards.
    vec2 step = vec2(g_velocity.x, -g_velocity.y) / float(SAMPLES);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < SAMPLES; ++i)
        sum += texture(g_Texture0, vUv + step * float(i));
    color = sum / float(SAMPLES) * g_cColor;
}

[technique Render]
pass Main
    vertex Screen
    fragment Blur
    state cull none
    state depth_test off
    state depth_write off
