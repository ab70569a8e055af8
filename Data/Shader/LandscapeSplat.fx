// The ground splatted from four layers: the four quarters of one texture
// (MODELTEXTURE: grass, earth, sand, stone, from the top left, row by row),
// each repeated over the ground every 16 units of its world position and
// mixed by the weights the vertex colour carries (red, green, blue, alpha
// for the quarters in that order; the weights are made to sum to one). Lit
// by the sun through the vertex normal, fogged with the scene's fog; opaque,
// drawn first under what stands on it.

shared float4x4 gViewProj : VIEWPROJ;
shared float4 gCameraPos : CAMERAPOS;
shared float4 gFogColor : FOGCOLOR;
shared float4 gFogParams : FOGPARAMS;
shared float4 gLightDir : LIGHTDIR = { 0, -0.7071, 0.7071, 0 };
shared float4 gLightDiffuse : LIGHTDIFFUSE = { 0.7, 0.7, 0.7, 1 };
shared float4 gLightAmbient : LIGHTAMBIENT = { 0.3, 0.3, 0.3, 1 };
shared float4 gMatDiffuse : MATDIFFUSE = { 1, 1, 1, 1 };
shared float4 gMatAmbient : MATAMBIENT = { 1, 1, 1, 1 };

float4x4 gWorld : WORLD = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
float4x4 gWorldViewProj : WORLDVIEWPROJ;
texture gLayers : MODELTEXTURE;

sampler2D sLayers
{
    texture = gLayers;
    minfilter = linear;
    magfilter = linear;
    mipfilter = none;
    addressu = clamp;
    addressv = clamp;
}

glsl
{
    // The layer of a quarter at the point, kept half a texel inside it.
    vec3 layer(vec2 corner, vec2 repeat)
    {
        vec2 inside = clamp(repeat, vec2(0.002), vec2(0.998));
        return texture(sLayers, corner + inside * 0.5).rgb;
    }
}

vertexshader vsSplat
{
    layout(location = POSITION) in vec3 aPosition;
    layout(location = NORMAL) in vec3 aNormal;
    layout(location = COLOR0) in vec4 aWeights;
    out vec3 vPosition;
    out vec3 vNormal;
    out vec4 vWeights;

    void main()
    {
        vPosition = (gWorld * vec4(aPosition, 1.0)).xyz;
        vNormal = mat3(gWorld) * aNormal;
        vWeights = aWeights;
        gl_Position = gWorldViewProj * vec4(aPosition, 1.0);
    }
}

pixelshader psSplat
{
    in vec3 vPosition;
    in vec3 vNormal;
    in vec4 vWeights;
    out vec4 oColor;

    void main()
    {
        vec2 repeat = fract(vPosition.xz / 16.0);
        float total = max(vWeights.r + vWeights.g + vWeights.b + vWeights.a, 0.0001);
        vec4 w = vWeights / total;
        vec3 ground = layer(vec2(0.0, 0.0), repeat) * w.r + layer(vec2(0.5, 0.0), repeat) * w.g
            + layer(vec2(0.0, 0.5), repeat) * w.b + layer(vec2(0.5, 0.5), repeat) * w.a;
        float lit = max(dot(normalize(vNormal), -normalize(gLightDir.xyz)), 0.0);
        vec3 light = gLightAmbient.rgb * gMatAmbient.rgb + gLightDiffuse.rgb * gMatDiffuse.rgb * lit;
        float density = gFogParams.x * length(vPosition - gCameraPos.xyz);
        oColor = vec4(mix(gFogColor.rgb, ground * light, clamp(exp(-density * density), 0.0, 1.0)), 1.0);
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
        vertexshader = vs_3_0 vsSplat;
        pixelshader = ps_3_0 psSplat;
    }
}
