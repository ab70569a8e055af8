// Model-file objects drawn through the scene: textured parts lit by the sun
// (darkened where the shadow map says it is hidden) and by up to ten local
// lights, fogged with the scene's fog. The part's second texture
// (SPECULARTEXTURE, "Black.dds" when it has none) masks the preview texture
// (ENVIRONMENTTEXTURE), mirrored in as an environment map.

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
shared float4 gLocalLightDiffuse[10] : LOCALLIGHTDIFFUSE;
shared float4 gLocalLightAmbient[10] : LOCALLIGHTAMBIENT;
shared float4 gLocalLightPos[10] : LOCALLIGHTPOS;

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4x4 gWorldViewProj : WORLDVIEWPROJ;
float4x4 gShadowMatrix : SHADOWMAPMATRIX;
texture gModelTexture : MODELTEXTURE;
texture gSpecularTexture : SPECULARTEXTURE;
texture gEnvironmentTexture : ENVIRONMENTTEXTURE;

sampler2D sModel
{
    texture = gModelTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

sampler2D sSpecular
{
    texture = gSpecularTexture;
    minfilter = linear;
    magfilter = linear;
    mipfilter = linear;
    addressu = wrap;
    addressv = wrap;
}

sampler2D sEnvironment
{
    texture = gEnvironmentTexture;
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
    // 1 where the sun reaches the point, 0 where a caster hides it, in
    // between along shadow edges (nine taps of the shadow map).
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

    vec3 localLights(vec3 position, vec3 n)
    {
        vec3 sum = vec3(0.0);
        for (int i = 0; i < 10; ++i) {
            vec3 toLight = gLocalLightPos(i).xyz - position;
            float distanceSquared = max(dot(toLight, toLight), 1.0);
            float facing = max(dot(n, normalize(toLight)), 0.0);
            sum += (gLocalLightAmbient(i).rgb + gLocalLightDiffuse(i).rgb * facing) / distanceSquared;
        }
        return sum;
    }

    vec3 fogged(vec3 colour, vec3 position)
    {
        float density = gFogParams.x * length(position - gCameraPos.xyz);
        return mix(gFogColor.rgb, colour, clamp(exp(-density * density), 0.0, 1.0));
    }
}

vertexshader vsObject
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
        vec4 world = gWorld * vec4(aPosition, 1.0);
        vPosition = world.xyz;
        vNormal = mat3(gWorld) * aNormal;
        vColor = aColor;
        vTexCoord = aTexCoord;
        vShadow = gShadowMatrix * vec4(aPosition, 1.0);
        gl_Position = gWorldViewProj * vec4(aPosition, 1.0);
    }
}

pixelshader psObject
{
    in vec3 vPosition;
    in vec3 vNormal;
    in vec4 vColor;
    in vec2 vTexCoord;
    in vec4 vShadow;
    out vec4 oColor;

    void main()
    {
        vec3 n = normalize(vNormal);
        vec4 albedo = texture(sModel, vTexCoord) * vColor;
        float facing = max(dot(n, -normalize(gLightDir.xyz)), 0.0);
        vec3 shade = mix(gInShadowColor.rgb, gInLightColor.rgb, sunVisibility(vShadow));
        vec3 light = gLightAmbient.rgb * gMatAmbient.rgb + gLightDiffuse.rgb * gMatDiffuse.rgb * facing * shade
            + localLights(vPosition, n);
        vec3 view = normalize(vPosition - gCameraPos.xyz);
        vec3 mirrored = reflect(view, n);
        vec3 environment = texture(sEnvironment, mirrored.xz * 0.5 + 0.5).rgb;
        vec3 colour = albedo.rgb * light + environment * texture(sSpecular, vTexCoord).rgb;
        oColor = vec4(fogged(colour, vPosition), albedo.a);
    }
}

technique Default
{
    pass P0
    {
        zenable = true;
        zwriteenable = true;
        cullmode = ccw;
        alphablendenable = false;
        vertexshader = vs_3_0 vsObject;
        pixelshader = ps_3_0 psObject;
    }
}
