// Flat textured squares on the strategic map: the dots of paths and figure
// links, the quads of radius rings. Position and one texture pair, unlit,
// blended by the texture's alpha over the ground without writing depth.

shared float4x4 gViewProj : VIEWPROJ;

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
texture gModelTexture : MODELTEXTURE;

sampler2D sModel
{
    texture = gModelTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = clamp;
    addressv = clamp;
}

vertexshader vsSimple
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    out vec2 vTexCoord;

    void main()
    {
        vTexCoord = aTexCoord;
        gl_Position = gViewProj * (gWorld * vec4(aPosition, 1.0));
    }
}

pixelshader psSimple
{
    in vec2 vTexCoord;
    out vec4 oColor;

    void main()
    {
        oColor = texture(sModel, vTexCoord);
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
        srcblend = srcalpha;
        destblend = invsrcalpha;
        vertexshader = vs_3_0 vsSimple;
        pixelshader = ps_3_0 psSimple;
    }
}
