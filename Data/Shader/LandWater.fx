// Ground and water surfaces drawn through the scene.
//   Land   the ground texture (MODELTEXTURE) lit by the sun, shadowed
//          through the shadow map and fogged.
//   Water  the water colour texture (MODELTEXTURE) mixed with the reflected
//          scene (ENVIRONMENTTEXTURE, in screen space) by the Fresnel ramp
//          (FRESNELTEXTURE, reflectance by the cosine of the view angle),
//          its surface rippled over time.

shared float4x4 gViewProj : VIEWPROJ;
// The shadow matrix is this times the world, made as the world is set.
shared float4x4 gLightViewProjTex : LIGHTVIEWPROJTEX;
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
shared texture gFresnel : FRESNELTEXTURE;
shared float4 gTime : TIME;

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4x4 gWorldViewProj : WORLDVIEWPROJ;
float4x4 gShadowMatrix : SHADOWMAPMATRIX;
texture gSurface : MODELTEXTURE;
texture gReflection : ENVIRONMENTTEXTURE;

sampler2D sSurface
{
    texture = gSurface;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

sampler2D sReflection
{
    texture = gReflection;
    minfilter = linear;
    magfilter = linear;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
}

sampler2D sFresnel
{
    texture = gFresnel;
    minfilter = linear;
    magfilter = linear;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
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

glsl
{
    float sunVisibility(vec4 shadowCoords)
    {
        vec3 p = shadowCoords.xyz / shadowCoords.w;
        if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z >= 1.0) {
            return 1.0;
        }
        const float bias = 0.003;
        float lit = 0.0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                vec2 at = p.xy + vec2(float(dx) * gSmapInvWidth, float(dy) * gSmapInvHeight);
                lit += p.z - bias <= texture(sShadow, at).r ? 1.0 : 0.0;
            }
        }
        return lit / 9.0;
    }

    vec3 fogged(vec3 colour, vec3 position)
    {
        float density = gFogParams.x * length(position - gCameraPos.xyz);
        return mix(gFogColor.rgb, colour, clamp(exp(-density * density), 0.0, 1.0));
    }
}

vertexshader vsSurface
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    out vec3 vPosition;
    out vec3 vNormal;
    out vec2 vTexCoord;
    out vec4 vShadow;
    out vec4 vClip;

    void main()
    {
        vPosition = (gWorld * vec4(aPosition, 1.0)).xyz;
        vNormal = mat3(gWorld) * aNormal;
        vTexCoord = aTexCoord;
        vShadow = gShadowMatrix * vec4(aPosition, 1.0);
        gl_Position = gWorldViewProj * vec4(aPosition, 1.0);
        vClip = gl_Position;
    }
}

pixelshader psLand
{
    in vec3 vPosition;
    in vec3 vNormal;
    in vec2 vTexCoord;
    in vec4 vShadow;
    in vec4 vClip;
    out vec4 oColor;

    void main()
    {
        vec3 n = normalize(vNormal);
        vec4 ground = texture(sSurface, vTexCoord);
        float facing = max(dot(n, -normalize(gLightDir.xyz)), 0.0);
        vec3 shade = mix(gInShadowColor.rgb, gInLightColor.rgb, sunVisibility(vShadow));
        vec3 light = gLightAmbient.rgb * gMatAmbient.rgb + gLightDiffuse.rgb * gMatDiffuse.rgb * facing * shade;
        oColor = vec4(fogged(ground.rgb * light, vPosition), 1.0);
    }
}

pixelshader psWater
{
    in vec3 vPosition;
    in vec3 vNormal;
    in vec2 vTexCoord;
    in vec4 vShadow;
    in vec4 vClip;
    out vec4 oColor;

    void main()
    {
        float t = gTime.x;
        vec2 ripple = vec2(sin(vPosition.x * 0.3 + t * 1.7), cos(vPosition.z * 0.37 + t * 1.3)) * 0.01;
        vec3 n = normalize(vNormal + vec3(ripple.x, 0.0, ripple.y) * 4.0);
        vec3 toEye = normalize(gCameraPos.xyz - vPosition);
        float reflectance = texture(sFresnel, vec2(clamp(dot(toEye, n), 0.0, 1.0), 0.5)).r;
        vec2 screen = vec2(vClip.x, -vClip.y) / vClip.w * 0.5 + 0.5;
        vec3 reflected = texture(sReflection, screen + ripple).rgb;
        vec3 water = texture(sSurface, vTexCoord + ripple).rgb;
        float facing = max(dot(n, -normalize(gLightDir.xyz)), 0.0);
        vec3 shade = mix(gInShadowColor.rgb, gInLightColor.rgb, sunVisibility(vShadow));
        vec3 lit = water * (gLightAmbient.rgb + gLightDiffuse.rgb * facing * shade);
        vec3 colour = mix(lit, reflected, reflectance);
        oColor = vec4(fogged(colour, vPosition), mix(0.6, 1.0, reflectance));
    }
}

technique Land
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        cullmode = ccw;
        alphablendenable = false;
        vertexshader = vs_3_0 vsSurface;
        pixelshader = ps_3_0 psLand;
    }
}

technique Water
{
    pass P0
    {
        zenable = true;
        zwriteenable = false;
        cullmode = ccw;
        alphablendenable = true;
        srcblend = srcalpha;
        destblend = invsrcalpha;
        vertexshader = vs_3_0 vsSurface;
        pixelshader = ps_3_0 psWater;
    }
}
