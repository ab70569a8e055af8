// The scene's common effect. The scene sets the frame's values on it once a
// frame (camera, sun, shadow map, fog, local lights, time); they live in the
// scene's effect pool, where every effect that declares them shared under
// these names and types reads them.
//
// Its techniques are the post-processing of the frame, each one full-screen
// pass over the screen quad. The last one is drawn with the frame copied to
// "fsRT0" (MODELTEXTURE) and the glow in "GlowRT" (SPECULARTEXTURE); the
// glow chain draws "ToneMap", "HBlur" and "VBlur" into "TempRT", each
// reading the previous result from "GlowRT".
//   FogOfWarWithBump  the frame with a light relief (the default)
//   FadeOut           the frame faded towards gFadeOutColor
//   AddGlow           the frame plus the blurred glow
//   AddGlow2          the frame screened with the blurred glow
//   ToneMap           the bright parts of the glow texture
//   HBlur, VBlur      the glow texture blurred along x, along y
//   Summa             what the models left in "fsRT0" plus the glow

shared float4x4 gView : VIEW;
shared float4x4 gProj : PROJ;
shared float4x4 gViewProj : VIEWPROJ;
shared float4 gCameraDir : CAMERADIR;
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
shared float4x4 gLightViewProj : LIGHTVIEWPROJ;
shared float4x4 gLightViewProjTex : LIGHTVIEWPROJTEX;
shared float4 gMatDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
shared float4 gMatAmbient : MATAMBIENT = { 1, 1, 1, 1 };
shared texture gFresnel : FRESNELTEXTURE;
shared float4 gLocalLightDiffuse[10] : LOCALLIGHTDIFFUSE;
shared float4 gLocalLightAmbient[10] : LOCALLIGHTAMBIENT;
shared float4 gLocalLightPos[10] : LOCALLIGHTPOS;
shared float4 gTime : TIME;

texture gFrame : MODELTEXTURE;
texture gGlow : SPECULARTEXTURE;
float gFadeOutValue = 1;
float4 gFadeOutColor = { 0, 0, 0, 1 };
float4 gLuminanceFactor = { 0.6, 0.6, 0.6, 0 };
float4 gBloomSaturation = { 0.5, 0.5, 0.5, 0 };
float4 gBrightnessFactor = { 1, 1, 1, 1 };

sampler2D sFrame
{
    texture = gFrame;
    minfilter = linear;
    magfilter = linear;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
}

sampler2D sGlow
{
    texture = gGlow;
    minfilter = linear;
    magfilter = linear;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
}

glsl
{
    float luminance(vec3 c)
    {
        return dot(c, vec3(0.299, 0.587, 0.114));
    }

    // A Gaussian of thirteen taps a texel and a half apart along step: a
    // halo of some ten texels of the glow texture.
    vec3 blurGlow(vec2 uv, vec2 step)
    {
        const float weights[7] = float[7](0.1610, 0.1486, 0.1169, 0.0784, 0.0448, 0.0217, 0.0090);
        vec3 sum = texture(sGlow, uv).rgb * weights[0];
        for (int i = 1; i < 7; ++i) {
            vec2 offset = step * (1.5 * float(i));
            sum += texture(sGlow, uv + offset).rgb * weights[i];
            sum += texture(sGlow, uv - offset).rgb * weights[i];
        }
        return sum;
    }

    vec2 glowTexel()
    {
        return vec2(1.0) / vec2(textureSize(sGlow, 0));
    }
}

vertexshader vsQuad
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = TEXCOORD0) in vec2 aTexCoord;
    out vec2 vUV;

    void main()
    {
        vUV = aTexCoord;
        gl_Position = vec4(aPosition.xy, 0.5, 1.0);
    }
}

pixelshader psFogOfWarWithBump
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        vec2 texel = vec2(1.0) / vec2(textureSize(sFrame, 0));
        vec3 colour = texture(sFrame, vUV).rgb;
        float before = luminance(texture(sFrame, vUV - texel).rgb);
        float after = luminance(texture(sFrame, vUV + texel).rgb);
        oColor = vec4(clamp(colour + vec3(after - before) * 0.1, 0.0, 1.0), 1.0);
    }
}

pixelshader psFadeOut
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        vec3 colour = texture(sFrame, vUV).rgb;
        oColor = vec4(mix(gFadeOutColor.rgb, colour, clamp(gFadeOutValue, 0.0, 1.0)), 1.0);
    }
}

pixelshader psAddGlow
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        vec3 colour = texture(sFrame, vUV).rgb;
        vec3 glow = texture(sGlow, vUV).rgb * gBrightnessFactor.rgb;
        oColor = vec4(clamp(colour + glow, 0.0, 1.0), 1.0);
    }
}

pixelshader psAddGlow2
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        vec3 colour = texture(sFrame, vUV).rgb;
        vec3 glow = clamp(texture(sGlow, vUV).rgb * gBrightnessFactor.rgb, 0.0, 1.0);
        oColor = vec4(vec3(1.0) - (vec3(1.0) - colour) * (vec3(1.0) - glow), 1.0);
    }
}

pixelshader psToneMap
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        vec3 colour = texture(sGlow, vUV).rgb;
        vec3 threshold = gLuminanceFactor.rgb;
        vec3 bright = max(colour - threshold, vec3(0.0)) / max(vec3(1.0) - threshold, vec3(0.001));
        // Saturation 0.5 keeps the colour; below greys it, above deepens it.
        float grey = luminance(bright);
        bright = mix(vec3(grey), bright, gBloomSaturation.rgb * 2.0);
        oColor = vec4(clamp(bright, 0.0, 1.0), 1.0);
    }
}

pixelshader psHBlur
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        oColor = vec4(blurGlow(vUV, vec2(glowTexel().x, 0.0)), 1.0);
    }
}

pixelshader psVBlur
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        oColor = vec4(blurGlow(vUV, vec2(0.0, glowTexel().y)), 1.0);
    }
}

pixelshader psSumma
{
    in vec2 vUV;
    out vec4 oColor;

    void main()
    {
        oColor = vec4(clamp(texture(sFrame, vUV).rgb + texture(sGlow, vUV).rgb, 0.0, 1.0), 1.0);
    }
}

technique FogOfWarWithBump
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psFogOfWarWithBump;
    }
}

technique FadeOut
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psFadeOut;
    }
}

technique AddGlow
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psAddGlow;
    }
}

technique AddGlow2
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psAddGlow2;
    }
}

technique ToneMap
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psToneMap;
    }
}

technique HBlur
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psHBlur;
    }
}

technique VBlur
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psVBlur;
    }
}

technique Summa
{
    pass P0
    {
        zenable = false;
        zwriteenable = false;
        cullmode = none;
        alphablendenable = false;
        alphatestenable = false;
        vertexshader = vs_3_0 vsQuad;
        pixelshader = ps_3_0 psSumma;
    }
}
