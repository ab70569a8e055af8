// The shadow casters' effect: every renderable of a scene draws its shadow
// with it, seen from the sun's fitted light camera, into "ShadowMapRT" and
// the depth texture "ShadowmapZ". The colour written is the depth as well,
// so that without depth textures the float target holds the shadow map.
// Only pass 0 of it is drawn.

shared float4x4 gLightViewProj : LIGHTVIEWPROJ;

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };

vertexshader vsCaster
{
    layout(location = POSITION) in vec3 aPosition;
    out float vDepth;

    void main()
    {
        gl_Position = gLightViewProj * (gWorld * vec4(aPosition, 1.0));
        vDepth = gl_Position.z / gl_Position.w;
    }
}

pixelshader psDepth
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
        vertexshader = vs_3_0 vsCaster;
        pixelshader = ps_3_0 psDepth;
    }
}
