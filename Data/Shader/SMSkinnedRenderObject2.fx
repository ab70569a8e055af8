// The shadow pass of the skinned figures: each copy placed by its bones,
// then by its world matrix (rows and slots as in SkinnedRenderObject2.fx),
// seen from the sun's light camera, the depth written as colour as in
// ShadowMap.fx.

#define MAX_ROWS 153

shared float4x4 gLightViewProj : LIGHTVIEWPROJ;

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4 gInstanceRows[MAX_ROWS] : INSTANCEMATRIXARRAY;

vertexshader vsSkinnedShadow
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = BLENDWEIGHT) in vec4 aWeights;
    layout(location = BLENDINDICES) in vec4 aIndices;
    layout(location = TEXCOORD1) in float aSlot;
    out float vDepth;

    void main()
    {
        vec4 p = vec4(aPosition, 1.0);
        vec3 skinned = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            int bone = int(aIndices[i] + 0.5) * 3;
            skinned += aWeights[i]
                * vec3(dot(gInstanceRows(bone), p), dot(gInstanceRows(bone + 1), p), dot(gInstanceRows(bone + 2), p));
        }
        int row = int(aSlot + 0.5) * 3;
        vec4 s = vec4(skinned, 1.0);
        vec3 world = vec3(dot(gInstanceRows(row), s), dot(gInstanceRows(row + 1), s), dot(gInstanceRows(row + 2), s));
        gl_Position = gLightViewProj * vec4(world, 1.0);
        vDepth = gl_Position.z / gl_Position.w;
    }
}

pixelshader psSkinnedDepth
{
    in float vDepth;
    out vec4 oColor;

    void main()
    {
        oColor = vec4(vDepth, vDepth, vDepth, 1.0);
    }
}

technique ShadowMap
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        zfunc = lessequal;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsSkinnedShadow;
        pixelshader = ps_3_0 psSkinnedDepth;
    }
}
