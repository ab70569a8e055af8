// Falling leaves and other small flying things of a battle: each a quad in
// world coordinates whose texture is one cell of the leaf atlas. The vertex
// colour carries the leaf's fading: its alpha counts down once the leaf has
// landed. Lit by the sun on both faces (a leaf turns as it falls, so it has
// no one side), texels of little alpha cut out, the rest blended without
// writing depth, fogged with the scene's fog.

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gCameraPos : CAMERAPOS;
shared float4 gFogColor : FOGCOLOR;
shared float4 gFogParams : FOGPARAMS;
shared float4 gLightDiffuse : LIGHTDIFFUSE = { 0.7, 0.7, 0.7, 1 };
shared float4 gLightAmbient : LIGHTAMBIENT = { 0.3, 0.3, 0.3, 1 };
shared float4 gMatDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
shared float4 gMatAmbient : MATAMBIENT = { 1, 1, 1, 1 };

texture gLeafAtlas : MODELTEXTURE;

sampler2D sLeaves
{
    texture = gLeafAtlas;
    minfilter = linear;
    magfilter = linear;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
}

vertexshader vsPetty
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = COLOR0) in vec4 aColor;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    out vec4 vColor;
    out vec2 vTexCoord;
    out float vDistance;

    void main()
    {
        vColor = aColor;
        vTexCoord = aTexCoord;
        vDistance = length(aPosition - gCameraPos.xyz);
        gl_Position = gViewProj * vec4(aPosition, 1.0);
    }
}

pixelshader psPetty
{
    in vec4 vColor;
    in vec2 vTexCoord;
    in float vDistance;
    out vec4 oColor;

    void main()
    {
        vec4 leaf = texture(sLeaves, vTexCoord) * vColor;
        if (leaf.a < 0.1) {
            discard;
        }
        // Half the sun on either face: light through a thin leaf.
        vec3 light = gLightAmbient.rgb * gMatAmbient.rgb + 0.5 * gLightDiffuse.rgb * gMatDiffuse.rgb;
        float density = gFogParams.x * vDistance;
        vec3 colour = mix(gFogColor.rgb, leaf.rgb * light, clamp(exp(-density * density), 0.0, 1.0));
        oColor = vec4(colour, leaf.a);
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
        vertexshader = vs_3_0 vsPetty;
        pixelshader = ps_3_0 psPetty;
    }
}
