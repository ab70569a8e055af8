// Decals laid on the ground (craters, scorches, road strips): textured,
// lit by the sun, faded by the alpha of their vertex colours and blended
// over the terrain without writing depth. The decal manager sets the
// decals' own material on every draw, so it is not the shared scene
// material: other effects keep theirs.

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gCameraPos : CAMERAPOS;
shared float4 gFogColor : FOGCOLOR;
shared float4 gFogParams : FOGPARAMS;
shared float4 gLightDir : LIGHTDIR = { 0, -0.7071, 0.7071, 0 };
shared float4 gLightDiffuse : LIGHTDIFFUSE = { 0.7, 0.7, 0.7, 1 };
shared float4 gLightAmbient : LIGHTAMBIENT = { 0.3, 0.3, 0.3, 1 };

float4 gDecalDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
float4 gDecalAmbient : MATAMBIENT = { 1, 1, 1, 1 };
float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4x4 gWorldViewProj : WORLDVIEWPROJ;
texture gDecalTexture : MODELTEXTURE;

sampler2D sDecal
{
    texture = gDecalTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

vertexshader vsDecal
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    layout(location = COLOR0) in vec4 aColor;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    out vec3 vPosition;
    out vec3 vNormal;
    out vec4 vColor;
    out vec2 vTexCoord;

    void main()
    {
        vPosition = (gWorld * vec4(aPosition, 1.0)).xyz;
        vNormal = mat3(gWorld) * aNormal;
        vColor = aColor;
        vTexCoord = aTexCoord;
        gl_Position = gWorldViewProj * vec4(aPosition, 1.0);
    }
}

pixelshader psDecal
{
    in vec3 vPosition;
    in vec3 vNormal;
    in vec4 vColor;
    in vec2 vTexCoord;
    out vec4 oColor;

    void main()
    {
        vec4 albedo = texture(sDecal, vTexCoord) * vColor;
        float lit = max(dot(normalize(vNormal), -normalize(gLightDir.xyz)), 0.0);
        vec3 light = gLightAmbient.rgb * gDecalAmbient.rgb + gLightDiffuse.rgb * gDecalDiffuse.rgb * lit;
        float density = gFogParams.x * length(vPosition - gCameraPos.xyz);
        vec3 colour = mix(gFogColor.rgb, albedo.rgb * light, clamp(exp(-density * density), 0.0, 1.0));
        oColor = vec4(colour, albedo.a);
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
        vertexshader = vs_3_0 vsDecal;
        pixelshader = ps_3_0 psDecal;
    }
}
