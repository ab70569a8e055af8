// The shadow pass of the trees: their instanced copies (slots and rows as
// in TreesRenderObject.fx) seen from the sun's light camera, the depth
// written as colour as in ShadowMap.fx. Texels the drawing cuts out (alpha
// below one half) cast no shadow either, so crowns throw dappled shade.

#define MAX_ROWS 153

shared float4x4 gLightViewProj : LIGHTVIEWPROJ;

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

vertexshader vsTreeShadow
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    layout(location = TEXCOORD1) in float aSlot;
    out vec2 vTexCoord;
    out float vDepth;

    void main()
    {
        int row = int(aSlot + 0.5) * 3;
        vec4 p = vec4(aPosition, 1.0);
        vec3 world = vec3(dot(gInstanceRows(row), p), dot(gInstanceRows(row + 1), p), dot(gInstanceRows(row + 2), p));
        gl_Position = gLightViewProj * vec4(world, 1.0);
        vTexCoord = aTexCoord;
        vDepth = gl_Position.z / gl_Position.w;
    }
}

pixelshader psTreeDepth
{
    in vec2 vTexCoord;
    in float vDepth;
    out vec4 oColor;

    void main()
    {
        if (texture(sModel, vTexCoord).a < 0.5) {
            discard;
        }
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
        vertexshader = vs_3_0 vsTreeShadow;
        pixelshader = ps_3_0 psTreeDepth;
    }
}
