// The strategic map's objects: zone border ribbons in their owners'
// textures, city and fortification figures, the pins of displaced person
// figures. Textured, lit by the sun on both sides, blended by the texture's
// alpha.

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gLightDir : LIGHTDIR = { 0, -0.7071, 0.7071, 0 };
shared float4 gLightDiffuse : LIGHTDIFFUSE = { 0.7, 0.7, 0.7, 1 };
shared float4 gLightAmbient : LIGHTAMBIENT = { 0.3, 0.3, 0.3, 1 };
shared float4 gMatDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
shared float4 gMatAmbient : MATAMBIENT = { 1, 1, 1, 1 };

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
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

vertexshader vsObject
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

pixelshader psObject
{
    in vec3 vNormal;
    in vec4 vColor;
    in vec2 vTexCoord;
    out vec4 oColor;

    void main()
    {
        // Both sides lit alike: border ribbons lie flat either way up.
        float lit = abs(dot(normalize(vNormal), -normalize(gLightDir.xyz)));
        vec3 light = gLightAmbient.rgb * gMatAmbient.rgb + gLightDiffuse.rgb * gMatDiffuse.rgb * lit;
        vec4 albedo = vColor * texture(sModel, vTexCoord);
        oColor = vec4(albedo.rgb * light, albedo.a);
    }
}

technique Default
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        zfunc = lessequal;
        cullmode = none;
        alphablendenable = true;
        srcblend = srcalpha;
        destblend = invsrcalpha;
        vertexshader = vs_3_0 vsObject;
        pixelshader = ps_3_0 psObject;
    }
}
