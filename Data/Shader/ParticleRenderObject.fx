// Every particle of a scene in one pass: camera-facing quads whose texture
// is a cell of the particle atlas. The vertex carries the cell (COLOR1: row
// in blue, column in green) and the blend kind (COLOR1 alpha: 1 blends over
// what lies behind, 0 adds light), so alpha-blended smoke and additive fire
// share one draw call: the colour leaves premultiplied and the blend is
// one, inverse source alpha.

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gCameraPos : CAMERAPOS;
shared float4 gFogColor : FOGCOLOR;
shared float4 gFogParams : FOGPARAMS;

float4 gParticleDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
float4 gParticleAmbient : MATAMBIENT = { 1, 1, 1, 1 };
float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4x4 gWorldViewProj : WORLDVIEWPROJ;
texture gAtlas : MODELTEXTURE;

sampler2D sAtlas
{
    texture = gAtlas;
    minfilter = linear;
    magfilter = linear;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
}

vertexshader vsParticle
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = COLOR0) in vec4 aColor;
    layout(location = COLOR1) in vec4 aCell;
    layout(location = TEXCOORD0) in vec2 aCorner;
    out vec4 vColor;
    out vec2 vTexCoord;
    out float vBlend;
    out float vDistance;

    void main()
    {
        vColor = aColor * gParticleDiffuse;
        vTexCoord = vec2(aCell.g, aCell.b) + aCorner;
        vBlend = aCell.a;
        vec4 world = gWorld * vec4(aPosition, 1.0);
        vDistance = length(world.xyz - gCameraPos.xyz);
        gl_Position = gWorldViewProj * vec4(aPosition, 1.0);
    }
}

pixelshader psParticle
{
    in vec4 vColor;
    in vec2 vTexCoord;
    in float vBlend;
    in float vDistance;
    out vec4 oColor;

    void main()
    {
        vec4 texel = texture(sAtlas, vTexCoord) * vColor;
        float density = gFogParams.x * vDistance;
        float clear = clamp(exp(-density * density), 0.0, 1.0);
        // Fog hides what adds light and tints what covers.
        vec3 colour = mix(mix(vec3(0.0), gFogColor.rgb, vBlend), texel.rgb, clear);
        oColor = vec4(colour * texel.a, texel.a * vBlend);
    }
}

technique Default
{
    pass P0
    {
        zenable = true;
        zwriteenable = false;
        zfunc = lessequal;
        cullmode = none;
        alphablendenable = true;
        srcblend = one;
        destblend = invsrcalpha;
        vertexshader = vs_3_0 vsParticle;
        pixelshader = ps_3_0 psParticle;
    }
}
