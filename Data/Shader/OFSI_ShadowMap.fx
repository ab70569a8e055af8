// The shadow pass of instanced copies: their depth seen from the sun's
// light camera (LIGHTVIEWPROJ; VIEWPROJ stays the player's camera all
// frame). Rows and slots as in OFSIRenderObject.fx.

#define MAX_ROWS 153

shared float4x4 gLightViewProj : LIGHTVIEWPROJ;

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4 gInstanceRows[MAX_ROWS] : INSTANCEMATRIXARRAY;

vertexshader vsShadow
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = TEXCOORD1) in float aSlot;

    void main()
    {
        int row = int(aSlot + 0.5) * 3;
        vec4 p = vec4(aPosition, 1.0);
        vec3 world = vec3(dot(gInstanceRows(row), p), dot(gInstanceRows(row + 1), p), dot(gInstanceRows(row + 2), p));
        gl_Position = gLightViewProj * vec4(world, 1.0);
    }
}

pixelshader psDepth
{
    out vec4 oColor;

    void main()
    {
        oColor = vec4(gl_FragCoord.z);
    }
}

technique ShadowMap
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        cullmode = none;
        alphablendenable = false;
        vertexshader = vs_3_0 vsShadow;
        pixelshader = ps_3_0 psDepth;
    }
}
