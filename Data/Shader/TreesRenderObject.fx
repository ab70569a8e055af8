// The trees, bushes and grass of a map: instanced copies of each type's
// mesh as the shared instanced renderer hands them over (the slot of a
// copy in TEXCOORD1, three rows of its world matrix in gInstanceRows).
// Leaves and grass cut their texture's transparent texels out, and show
// both faces.
//
// The scene sets the camera and the sun once a frame through the shared
// parameters; the object's two colour factors are its own.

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
    layout(location = TEXCOORD1) in float aSlot;
    out vec3 vNormal;
    out vec2 vTexCoord;

    void main()
    {
        int row = int(aSlot + 0.5) * 3;
        vec4 r0 = gInstanceRows(row);
        vec4 r1 = gInstanceRows(row + 1);
        vec4 r2 = gInstanceRows(row + 2);
        vec4 p = vec4(aPosition, 1.0);
        vec3 world = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
        vNormal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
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
        if (albedo.a < 0.5) {
            discard;
        }
        oColor = vec4(albedo.rgb * light, 1.0);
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
