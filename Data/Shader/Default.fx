// The scene's default effect, and the fallback of every ".fx" effect that
// cannot be had. Lit, textured, vertex-coloured surfaces: technique Default
// for static meshes and render objects (position, normal, colour, texture
// coordinate), technique Skinned for skinned meshes (position, normal,
// texture coordinate, four bone weights and indices into gBones).
//
// The scene sets the camera, the sun and the scene material once a frame on
// its common effect; they are shared through the scene's effect pool, so
// every effect of the scene that declares them shared under these names
// sees them.

#define MAX_BONES 48

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gLightDir : LIGHTDIR = { 0, -0.7071, 0.7071, 0 };
shared float4 gLightDiffuse : LIGHTDIFFUSE = { 0.7, 0.7, 0.7, 1 };
shared float4 gLightAmbient : LIGHTAMBIENT = { 0.3, 0.3, 0.3, 1 };
shared float4 gMatDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
shared float4 gMatAmbient : MATAMBIENT = { 1, 1, 1, 1 };

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4x4 gWorldViewProj : WORLDVIEWPROJ;
texture gModelTexture : MODELTEXTURE;
// 0 draws without the texture (a part that has none).
float gTextured = 1;
float4x4 gBones[MAX_BONES];

sampler2D sModel
{
    texture = gModelTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

glsl
{
    vec3 sceneLight(vec3 n)
    {
        float lit = max(dot(normalize(n), -normalize(gLightDir.xyz)), 0.0);
        return gLightAmbient.rgb * gMatAmbient.rgb + gLightDiffuse.rgb * gMatDiffuse.rgb * lit;
    }
}

vertexshader vsStatic
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    layout(location = COLOR0) in vec4 aColor;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    out vec3 vNormal;
    out vec4 vColor;
    out vec2 vTexCoord;

    void main()
    {
        vNormal = mat3(gWorld) * aNormal;
        vColor = aColor;
        vTexCoord = aTexCoord;
        gl_Position = gViewProj * (gWorld * vec4(aPosition, 1.0));
    }
}

vertexshader vsSkinned
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    layout(location = BLENDWEIGHT) in vec4 aWeights;
    layout(location = BLENDINDICES) in vec4 aIndices;
    out vec3 vNormal;
    out vec4 vColor;
    out vec2 vTexCoord;

    void main()
    {
        vec4 position = vec4(0.0);
        vec3 normal = vec3(0.0);
        for (int i = 0; i < 4; ++i) {
            mat4 bone = gBones(int(aIndices[i]));
            position += aWeights[i] * (bone * vec4(aPosition, 1.0));
            normal += aWeights[i] * (mat3(bone) * aNormal);
        }
        vNormal = mat3(gWorld) * normal;
        vColor = vec4(1.0);
        vTexCoord = aTexCoord;
        gl_Position = gViewProj * (gWorld * vec4(position.xyz, 1.0));
    }
}

pixelshader psLit
{
    in vec3 vNormal;
    in vec4 vColor;
    in vec2 vTexCoord;
    out vec4 oColor;

    void main()
    {
        vec4 albedo = vColor;
        if (gTextured != 0.0) {
            albedo *= texture(sModel, vTexCoord);
        }
        oColor = vec4(albedo.rgb * sceneLight(vNormal), albedo.a);
    }
}

technique Default
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        cullmode = ccw;
        alphablendenable = false;
        vertexshader = vs_3_0 vsStatic;
        pixelshader = ps_3_0 psLit;
    }
}

technique Skinned
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        cullmode = ccw;
        alphablendenable = false;
        vertexshader = vs_3_0 vsSkinned;
        pixelshader = ps_3_0 psLit;
    }
}
