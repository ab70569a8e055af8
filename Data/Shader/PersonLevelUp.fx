// A person who rose a level: the skinned figure of SkinnedRenderObject2
// glowing gold for a few seconds.

#define MAX_ROWS 153

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gLightDir : LIGHTDIR = { 0, -0.7071, 0.7071, 0 };
shared float4 gLightDiffuse : LIGHTDIFFUSE = { 0.7, 0.7, 0.7, 1 };
shared float4 gLightAmbient : LIGHTAMBIENT = { 0.3, 0.3, 0.3, 1 };

float4 gObjectDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
float4 gObjectAmbient : MATAMBIENT = { 1, 1, 1, 1 };
float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4 gInstanceRows[MAX_ROWS] : INSTANCEMATRIXARRAY;
texture gModelTexture : MODELTEXTURE;

sampler2D sModel
{
    texture = gModelTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

vertexshader vsInstanced
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    layout(location = BLENDWEIGHT) in vec4 aWeights;
    layout(location = BLENDINDICES) in vec4 aIndices;
    layout(location = TEXCOORD1) in float aSlot;
    out vec3 vNormal;
    out vec2 vTexCoord;

    void main()
    {
        vec4 p = vec4(aPosition, 1.0);
        vec3 skinned = vec3(0.0);
        vec3 skinnedNormal = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            int bone = int(aIndices[i] + 0.5) * 3;
            vec4 b0 = gInstanceRows(bone);
            vec4 b1 = gInstanceRows(bone + 1);
            vec4 b2 = gInstanceRows(bone + 2);
            skinned += aWeights[i] * vec3(dot(b0, p), dot(b1, p), dot(b2, p));
            skinnedNormal += aWeights[i] * vec3(dot(b0.xyz, aNormal), dot(b1.xyz, aNormal), dot(b2.xyz, aNormal));
        }
        int row = int(aSlot + 0.5) * 3;
        vec4 r0 = gInstanceRows(row);
        vec4 r1 = gInstanceRows(row + 1);
        vec4 r2 = gInstanceRows(row + 2);
        vec4 s = vec4(skinned, 1.0);
        vec3 world = vec3(dot(r0, s), dot(r1, s), dot(r2, s));
        vNormal = vec3(dot(r0.xyz, skinnedNormal), dot(r1.xyz, skinnedNormal), dot(r2.xyz, skinnedNormal));
        vTexCoord = aTexCoord;
        gl_Position = gViewProj * vec4(world, 1.0);
    }
}

pixelshader psInstanced
{
    in vec3 vNormal;
    in vec2 vTexCoord;
    out vec4 oColor;

    void main()
    {
        vec4 albedo = texture(sModel, vTexCoord);
        float lit = max(dot(normalize(vNormal), -normalize(gLightDir.xyz)), 0.0);
        vec3 light = gLightAmbient.rgb * gObjectAmbient.rgb + gLightDiffuse.rgb * gObjectDiffuse.rgb * lit;
        float rim = 1.0 - abs(normalize(vNormal).y);
        vec3 glow = vec3(1.0, 0.82, 0.25);
        oColor = vec4(min(mix(albedo.rgb * light, glow, 0.55) + glow * rim * 0.35, vec3(1.0)), albedo.a);
    }
}

technique Instanced
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        cullmode = none;
        alphablendenable = false;
        vertexshader = vs_3_0 vsInstanced;
        pixelshader = ps_3_0 psInstanced;
    }
}
