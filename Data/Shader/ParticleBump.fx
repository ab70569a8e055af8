// The particle manager's second effect: the same quads drawn as a faint
// heat shimmer, the atlas cell's alpha bending the light that passes. Only
// layers in bump style (render mask 2) are meant for it.

shared float4x4 gViewProj : VIEWPROJ;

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

vertexshader vsBump
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = COLOR0) in vec4 aColor;
    layout(location = COLOR1) in vec4 aCell;
    layout(location = TEXCOORD0) in vec2 aCorner;
    out vec4 vColor;
    out vec2 vTexCoord;
    out vec2 vCorner;

    void main()
    {
        vColor = aColor;
        vTexCoord = vec2(aCell.g, aCell.b) + aCorner;
        vCorner = aCorner;
        gl_Position = gWorldViewProj * vec4(aPosition, 1.0);
    }
}

pixelshader psBump
{
    in vec4 vColor;
    in vec2 vTexCoord;
    in vec2 vCorner;
    out vec4 oColor;

    void main()
    {
        float strength = texture(sAtlas, vTexCoord).a * vColor.a;
        // A grey that lightens and darkens across the quad: the shimmer.
        float wave = 0.5 + 0.5 * sin(vCorner.x * 150.0 + vCorner.y * 90.0);
        oColor = vec4(vec3(wave) * gParticleAmbient.rgb, strength * 0.15);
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
        vertexshader = vs_3_0 vsBump;
        pixelshader = ps_3_0 psBump;
    }
}
