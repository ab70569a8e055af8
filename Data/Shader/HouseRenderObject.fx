// Houses of a battle map (model-file objects with the house's own effect):
// textured walls and roofs lit by the sun, darkened where the shadow map
// hides them, both faces drawn (the house switches culling off), texels of
// alpha below one half cut out (window frames, fences). Where the house
// shows its specular (w_showHouseSpec), the part's SPECULARTEXTURE masks a
// glint of the sun; "Black.dds" shows none. Fogged with the scene's fog.

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gCameraPos : CAMERAPOS;
shared float4 gFogColor : FOGCOLOR;
shared float4 gFogParams : FOGPARAMS;
shared texture gShadowMap : SHADOWMAP;
shared float gSmapInvWidth : SMAPINVWIDTH = 0.0009765625;
shared float gSmapInvHeight : SMAPINVHEIGHT = 0.0009765625;
shared float4 gLightDir : LIGHTDIR = { 0, -0.7071, 0.7071, 0 };
shared float4 gLightDiffuse : LIGHTDIFFUSE = { 0.7, 0.7, 0.7, 1 };
shared float4 gLightAmbient : LIGHTAMBIENT = { 0.3, 0.3, 0.3, 1 };
shared float4 gInLightColor : INLIGHTCOLOR = { 1, 1, 1, 1 };
shared float4 gInShadowColor : INSHADOWCOLOR = { 0.5, 0.5, 0.5, 1 };
shared float4 gMatDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
shared float4 gMatAmbient : MATAMBIENT = { 1, 1, 1, 1 };

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4x4 gWorldViewProj : WORLDVIEWPROJ;
float4x4 gShadowMatrix : SHADOWMAPMATRIX;
texture gHouseTexture : MODELTEXTURE;
texture gGlintTexture : SPECULARTEXTURE;

sampler2D sHouse
{
    texture = gHouseTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

sampler2D sGlint
{
    texture = gGlintTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

sampler2D sShadow
{
    texture = gShadowMap;
    minfilter = point;
    magfilter = point;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
}

vertexshader vsHouse
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    layout(location = COLOR0) in vec4 aColor;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    out vec3 vPosition;
    out vec3 vNormal;
    out vec4 vColor;
    out vec2 vTexCoord;
    out vec4 vShadow;

    void main()
    {
        vPosition = (gWorld * vec4(aPosition, 1.0)).xyz;
        vNormal = mat3(gWorld) * aNormal;
        vColor = aColor;
        vTexCoord = aTexCoord;
        vShadow = gShadowMatrix * vec4(aPosition, 1.0);
        gl_Position = gWorldViewProj * vec4(aPosition, 1.0);
    }
}

pixelshader psHouse
{
    in vec3 vPosition;
    in vec3 vNormal;
    in vec4 vColor;
    in vec2 vTexCoord;
    in vec4 vShadow;
    out vec4 oColor;

    void main()
    {
        vec4 albedo = texture(sHouse, vTexCoord) * vColor;
        if (albedo.a < 0.5) {
            discard;
        }
        // Both faces are drawn: the one seen from behind turns its normal round.
        vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
        vec3 toSun = -normalize(gLightDir.xyz);
        // One tap of the shadow map: houses are large, their shadows plain.
        vec3 p = vShadow.xyz / vShadow.w;
        float sun = 1.0;
        if (p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0 && p.z < 1.0) {
            sun = p.z - 0.003 <= texture(sShadow, p.xy).r ? 1.0 : 0.0;
        }
        vec3 shade = mix(gInShadowColor.rgb, gInLightColor.rgb, sun);
        float facing = max(dot(n, toSun), 0.0);
        vec3 light = gLightAmbient.rgb * gMatAmbient.rgb + gLightDiffuse.rgb * gMatDiffuse.rgb * facing * shade;
        vec3 toEye = normalize(gCameraPos.xyz - vPosition);
        float glint = pow(max(dot(reflect(-toSun, n), toEye), 0.0), 16.0) * sun;
        vec3 colour = albedo.rgb * light + gLightDiffuse.rgb * texture(sGlint, vTexCoord).rgb * glint;
        float density = gFogParams.x * length(vPosition - gCameraPos.xyz);
        oColor = vec4(mix(gFogColor.rgb, colour, clamp(exp(-density * density), 0.0, 1.0)), 1.0);
    }
}

technique Default
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        cullmode = none;
        alphablendenable = false;
        vertexshader = vs_3_0 vsHouse;
        pixelshader = ps_3_0 psHouse;
    }
}
