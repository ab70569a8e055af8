// The D3DX effect objects of our stand-in: effects, effect pools, shader
// constant tables and buffers, over the compiler of D3DXEffectCompiler.cpp.
#include "platform/d3d9/CountedObject.h"
#include "platform/d3d9/D3DX9.h"
#include "platform/d3d9/D3DX9Effect.h"
#include "platform/d3d9/D3DXEffectCompiler.h"

#include "platform/LogSink.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <strings.h>

namespace d3dxfx {
namespace {

// The values in ascending order, each once, as a std::set would hold them.
template <class T> void makeSortedSet(std::vector<T>& values)
{
    // Sorting first puts equal values side by side so std::unique can fold them; for {7, 3, 7, 1}
    // the sort gives {1, 3, 7, 7}, unique moves {1, 3, 7} to the front, and erase drops the
    // leftover tail.
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

// Handles are (kind << 12) | index: small numbers no name pointer can have.
enum HandleKind : uintptr_t { kParameter = 1, kTechnique = 2, kPass = 3, kAnnotation = 4, kConstant = 5 };
// The index takes the low 12 bits and the kind the bits above, so kind 5 with index 0xFFF gives
// 0x5FFF, still below the 0x10000 that isHandle accepts; build refuses any table larger than this.
constexpr uintptr_t kMaxHandleIndex = 0xFFF;

// For example kPass with index 7 gives 0x3007; an index above 0xFFF would spill into the kind
// bits, which is why build caps every table at 4095 entries.
D3DXHANDLE makeHandle(HandleKind kind, size_t index)
{
    return reinterpret_cast<D3DXHANDLE>((static_cast<uintptr_t>(kind) << 12) | index);
}

// Handles and names are told apart only by this range: null is neither, and any value from 1 to
// 0xFFFF is taken as a handle.
bool isHandle(D3DXHANDLE handle)
{
    auto value = reinterpret_cast<uintptr_t>(handle);
    return value != 0 && value < 0x10000;
}

// The index of a handle of that kind, or -1 (also for names).
int64_t handleIndex(D3DXHANDLE handle, HandleKind kind)
{
    // Names and null give -1, so callers fall back to a name search or fail.
    if (!isHandle(handle)) {
        return -1;
    }
    auto value = reinterpret_cast<uintptr_t>(handle);
    // A handle of another kind is rejected here; 0x3007 asked for as kTechnique gives kind 3
    // against 2 and so -1. The index is not checked against any table, so callers compare it with
    // their own sizes.
    if ((value >> 12) != kind) {
        return -1;
    }
    return static_cast<int64_t>(value & kMaxHandleIndex);
}

// One counter for the whole process, starting at 1, so no two changes of any stores share a
// version; a ShaderRecord's sent version of 0 therefore never matches a store that has been
// initialised.
uint64_t nextVersion()
{
    static uint64_t version = 0;
    return ++version;
}

// Store words keep each type's raw bits: a Bool is nonzero or zero, an Int is a signed integer
// (word 0xFFFFFFFF reads as -1.0f), and anything else is the bit pattern of a float.
float wordToFloat(ValueType type, uint32_t word)
{
    if (type == ValueType::Bool) {
        return word != 0 ? 1.0f : 0.0f;
    }
    if (type == ValueType::Int) {
        return static_cast<float>(static_cast<int32_t>(word));
    }
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The reverse of wordToFloat: any nonzero float makes a Bool 1, and an Int truncates toward zero,
// so 2.7f stores 2 and -2.7f stores -2.
uint32_t floatToWord(ValueType type, float value)
{
    if (type == ValueType::Bool) {
        return value != 0.0f ? 1u : 0u;
    }
    if (type == ValueType::Int) {
        return static_cast<uint32_t>(static_cast<int32_t>(value));
    }
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Numeric means the type has words per element; textures and the other types that have none are
// refused by every number setter and getter.
bool isNumeric(ValueType type)
{
    return wordsPerElement(type) > 0;
}

// Rows and columns start at 1 so scalars and object types report 1x1; a matrix is always reported
// as 4x4 row class, because its floats are kept and sent in memory order.
void describe(ValueType type, D3DXPARAMETER_CLASS& klass, D3DXPARAMETER_TYPE& kind, UINT& rows, UINT& columns)
{
    rows = 1;
    columns = 1;
    switch (type) {
    case ValueType::Bool:
        klass = D3DXPC_SCALAR;
        kind = D3DXPT_BOOL;
        break;
    case ValueType::Int:
        klass = D3DXPC_SCALAR;
        kind = D3DXPT_INT;
        break;
    case ValueType::Float:
        klass = D3DXPC_SCALAR;
        kind = D3DXPT_FLOAT;
        break;
    case ValueType::Float2:
    case ValueType::Float3:
    case ValueType::Float4:
        klass = D3DXPC_VECTOR;
        kind = D3DXPT_FLOAT;
        columns = wordsPerElement(type);
        break;
    case ValueType::Float4x4:
        klass = D3DXPC_MATRIX_ROWS;
        kind = D3DXPT_FLOAT;
        rows = 4;
        columns = 4;
        break;
    case ValueType::Texture:
        klass = D3DXPC_OBJECT;
        kind = D3DXPT_TEXTURE;
        break;
    case ValueType::Sampler2D:
        klass = D3DXPC_OBJECT;
        kind = D3DXPT_SAMPLER2D;
        break;
    case ValueType::SamplerCube:
        klass = D3DXPC_OBJECT;
        kind = D3DXPT_SAMPLERCUBE;
        break;
    case ValueType::String:
        klass = D3DXPC_OBJECT;
        kind = D3DXPT_STRING;
        break;
    }
}

using d3d9::CountedObject;
using d3d9::handOut;

// The buffer's bytes start zeroed; a size of 0 makes GetBufferPointer give null rather than a
// pointer into an empty vector.
class BufferImpl final : public CountedObject<ID3DXBuffer> {
public:
    explicit BufferImpl(DWORD bytes)
        : m_bytes(bytes, 0)
    {
    }
    void* GetBufferPointer() override { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

// The terminating NUL is copied as well, so "ab" gives a 3-byte buffer whose pointer can be read
// as a C string.
ID3DXBuffer* textBuffer(const std::string& text)
{
    auto* buffer = new BufferImpl(static_cast<DWORD>(text.size() + 1));
    std::memcpy(buffer->GetBufferPointer(), text.c_str(), text.size() + 1);
    return buffer;
}

// A parameter's value; shared parameters share one through the pool.
struct ValueStore {
    // The type and element count must match between effects that share this store through a pool;
    // build refuses a mismatch.
    ValueType type = ValueType::Float;
    uint32_t elements = 0;
    // All elements' words, one after another, in the raw encoding that wordToFloat reads.
    std::vector<uint32_t> words;
    IDirect3DBaseTexture9* texture = nullptr; // one reference held
    // Bumped by changed() on every write, so CommitChanges resends only the constants whose store
    // moved past the version last sent.
    uint64_t version = 0;

    ValueStore() = default;
    // Copies are deleted because the store owns one texture reference, and a copy would release it
    // twice.
    ValueStore(const ValueStore&) = delete;
    ValueStore& operator=(const ValueStore&) = delete;
    ~ValueStore()
    {
        if (texture != nullptr) {
            texture->Release();
        }
    }
    // Every setter calls this after writing, even when no word changed, so a later CommitChanges
    // sends the value again.
    void changed() { version = nextVersion(); }
};

class EffectPoolImpl final : public CountedObject<ID3DXEffectPool> {
public:
    // One store per shared name; effects of the pool hold the same shared_ptr in their m_stores,
    // so a value set through one effect is seen by all of them and the store lives as long as any
    // holder.
    std::map<std::string, std::shared_ptr<ValueStore>> shared;
};

// Writes `count` floats of a constant of `type` into registers from `first`,
// packed as the shader reads them; at most `registerLimit` registers.
uint32_t packRegisters(ValueType type, const float* values, uint32_t count, uint32_t registerLimit,
    std::vector<float>& registers)
{
    // A matrix takes one row of 4 floats per register; every other type takes one element per
    // register, at least one float, so a scalar still fills a register of its own.
    uint32_t perRegister = type == ValueType::Float4x4 ? 4 : std::max<uint32_t>(1, wordsPerElement(type));
    // Rounding up: with 3 words per element, 6 values need (6 + 2) / 3 = 2 registers, laid out as
    // [a b c 0 d e f 0].
    uint32_t needed = (count + perRegister - 1) / perRegister;
    // The constant's register count caps the write, so values past it are dropped; a limit of 1 in
    // the example above sends only a, b and c.
    needed = std::min(needed, registerLimit);
    // assign reuses the caller's vector and zeroes it, so the unused components of each register
    // are sent as 0.
    registers.assign(static_cast<size_t>(needed) * 4, 0.0f);
    for (uint32_t i = 0; i < count && i / perRegister < needed; ++i) {
        registers[(i / perRegister) * 4 + i % perRegister] = values[i];
    }
    // 0 when there were no values or the limit is 0; callers then skip the device call.
    return needed;
}

class ConstantTableImpl final : public CountedObject<ID3DXConstantTable> {
public:
    // The text is the shader function the table was read from and is handed back as the buffer;
    // vertex chooses which stage's registers the setters write.
    ConstantTableImpl(std::string text, bool vertex, std::vector<TableConstant> constants)
        : m_text(std::move(text))
        , m_vertex(vertex)
        , m_constants(std::move(constants))
    {
    }

    void* GetBufferPointer() override { return m_text.data(); }
    // The size counts the terminating NUL of the text.
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_text.size() + 1); }

    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override
    {
        if (desc == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        desc->Creator = "Kelmo effect compiler";
        // The version follows the stage the table was read for, 3.0 in both cases.
        desc->Version = m_vertex ? D3DVS_VERSION(3, 0) : D3DPS_VERSION(3, 0);
        desc->Constants = static_cast<UINT>(m_constants.size());
        return D3D_OK;
    }

    // Each handle names exactly one constant, so count is always 1.
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override
    {
        const TableConstant* c = find(constant);
        if (c == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        if (desc != nullptr) {
            *desc = D3DXCONSTANT_DESC {};
            desc->Name = c->name.c_str();
            desc->RegisterSet = c->set;
            desc->RegisterIndex = c->registerIndex;
            desc->RegisterCount = c->registerCount;
            describe(c->type, desc->Class, desc->Type, desc->Rows, desc->Columns);
            desc->Elements = c->elements;
            // Bytes are words per element times 4 times the element count, with a non-array
            // counting as one element: 3 words per element and 4 elements give 3 * 4 * 4 = 48.
            desc->Bytes = wordsPerElement(c->type) * 4 * std::max<uint32_t>(1, c->elements);
        }
        if (count != nullptr) {
            *count = 1;
        }
        return D3D_OK;
    }

    D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) override
    {
        // Constants have no members, so only a null parent is accepted, and the index is the
        // constant's position in the table.
        if (parent != nullptr || index >= m_constants.size()) {
            return nullptr;
        }
        return makeHandle(kConstant, index);
    }

    D3DXHANDLE GetConstantByName(D3DXHANDLE parent, LPCSTR name) override
    {
        if (parent != nullptr || name == nullptr) {
            return nullptr;
        }
        // The comparison is exact and case-sensitive; the first constant with the name wins.
        for (size_t i = 0; i < m_constants.size(); ++i) {
            if (m_constants[i].name == name) {
                return makeHandle(kConstant, i);
            }
        }
        return nullptr;
    }

    HRESULT SetValue(IDirect3DDevice9* device, D3DXHANDLE constant, LPCVOID data, UINT bytes) override
    {
        if (data == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // The data is taken as bytes / 4 floats, without conversion, and goes down the float path.
        std::vector<float> values(bytes / 4);
        std::memcpy(values.data(), data, values.size() * 4);
        return SetFloatArray(device, constant, values.data(), static_cast<UINT>(values.size()));
    }
    HRESULT SetBool(IDirect3DDevice9* device, D3DXHANDLE constant, BOOL value) override
    {
        // Only float4 registers are written here, so a BOOL becomes 1.0f or 0.0f.
        float f = value != 0 ? 1.0f : 0.0f;
        return SetFloatArray(device, constant, &f, 1);
    }
    HRESULT SetInt(IDirect3DDevice9* device, D3DXHANDLE constant, INT value) override
    {
        // The integer is converted to float, since these setters write float registers only.
        auto f = static_cast<float>(value);
        return SetFloatArray(device, constant, &f, 1);
    }
    HRESULT SetFloat(IDirect3DDevice9* device, D3DXHANDLE constant, FLOAT value) override
    {
        return SetFloatArray(device, constant, &value, 1);
    }
    HRESULT SetVector(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXVECTOR4* vector) override
    {
        if (vector == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // The components go in x, y, z, w order, filling one register for a 4-wide constant.
        const float values[4] = { vector->x, vector->y, vector->z, vector->w };
        return SetFloatArray(device, constant, values, 4);
    }
    HRESULT SetMatrix(IDirect3DDevice9* device, D3DXHANDLE constant, const D3DXMATRIX* matrix) override
    {
        if (matrix == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // The 16 floats go in memory order, never transposed, four to a register.
        return SetFloatArray(device, constant, &matrix->m[0][0], 16);
    }

    HRESULT SetFloatArray(
        IDirect3DDevice9* device, D3DXHANDLE constant, const FLOAT* values, UINT count) override
    {
        const TableConstant* c = find(constant);
        // Bool, int and sampler register sets are refused, as only SetVertexShaderConstantF and
        // SetPixelShaderConstantF are called below.
        if (device == nullptr || c == nullptr || values == nullptr || c->set != D3DXRS_FLOAT4) {
            return D3DERR_INVALIDCALL;
        }
        // m_scratch is reused between calls; the number of registers written is capped by the
        // constant's own register count.
        uint32_t registers = packRegisters(c->type, values, count, c->registerCount, m_scratch);
        if (registers == 0) {
            // Nothing to send is still a success, without touching the device.
            return D3D_OK;
        }
        return m_vertex ? device->SetVertexShaderConstantF(c->registerIndex, m_scratch.data(), registers)
                        : device->SetPixelShaderConstantF(c->registerIndex, m_scratch.data(), registers);
    }

private:
    // A constant handle gives its index after a range check; any other handle gives null before it
    // could be read as a string; anything else is compared as a name.
    const TableConstant* find(D3DXHANDLE constant) const
    {
        int64_t index = handleIndex(constant, kConstant);
        if (index >= 0) {
            return index < static_cast<int64_t>(m_constants.size()) ? &m_constants[static_cast<size_t>(index)]
                                                                    : nullptr;
        }
        // A handle of another kind is a small number, not text, and must not reach the name
        // comparison below.
        if (constant == nullptr || isHandle(constant)) {
            return nullptr;
        }
        for (const TableConstant& c : m_constants) {
            if (c.name == constant) {
                return &c;
            }
        }
        return nullptr;
    }

    std::string m_text;
    bool m_vertex;
    std::vector<TableConstant> m_constants;
    // Register scratch kept between calls, so frequent sets reuse one allocation.
    std::vector<float> m_scratch;
};

// ---------------------------------------------------------------------------
// The effect

class EffectImpl final : public CountedObject<ID3DXEffect> {
public:
    // The effect holds a reference to the device and to the pool (which may be null) until it is
    // destroyed; build must succeed before any other method is used.
    EffectImpl(IDirect3DDevice9* device, EffectPoolImpl* pool, Program program)
        : m_device(device)
        , m_pool(pool)
        , m_program(std::move(program))
    {
        // Released last in the destructor, after End and the shader releases have used the device.
        m_device->AddRef();
        if (m_pool != nullptr) {
            m_pool->AddRef();
        }
    }

    // An open Begin is ended first so the saved states and textures go back and the saved texture
    // references are released while the device and manager are still held.
    ~EffectImpl() override
    {
        if (m_begun) {
            End();
        }
        // Shaders that no pass references never got device objects, so their pointers stay null.
        for (ShaderRecord& s : m_shaders) {
            if (s.vertexShader != nullptr) {
                s.vertexShader->Release();
            }
            if (s.pixelShader != nullptr) {
                s.pixelShader->Release();
            }
        }
        // This effect's share of every store goes here; shared stores live on in the pool's map.
        m_stores.clear();
        if (m_manager != nullptr) {
            m_manager->Release();
        }
        if (m_pool != nullptr) {
            m_pool->Release();
        }
        m_device->Release();
    }

    // Values, shaders and handle tables; false with the reasons in `errors`.
    bool build(std::string& errors);

    // ID3DXBaseEffect
    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override;
    HRESULT GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc) override;
    HRESULT GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE parent, UINT index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE parent, LPCSTR name) override;
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic) override;
    D3DXHANDLE GetTechnique(UINT index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR name) override;
    D3DXHANDLE GetPass(D3DXHANDLE technique, UINT index) override;
    D3DXHANDLE GetPassByName(D3DXHANDLE technique, LPCSTR name) override;
    D3DXHANDLE GetAnnotation(D3DXHANDLE object, UINT index) override;
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE object, LPCSTR name) override;
    HRESULT SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes) override;
    HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) override;
    HRESULT SetBool(D3DXHANDLE parameter, BOOL value) override;
    HRESULT GetBool(D3DXHANDLE parameter, BOOL* value) override;
    HRESULT SetInt(D3DXHANDLE parameter, INT value) override;
    HRESULT GetInt(D3DXHANDLE parameter, INT* value) override;
    HRESULT SetFloat(D3DXHANDLE parameter, FLOAT value) override;
    HRESULT GetFloat(D3DXHANDLE parameter, FLOAT* value) override;
    HRESULT SetFloatArray(D3DXHANDLE parameter, const FLOAT* values, UINT count) override;
    HRESULT GetFloatArray(D3DXHANDLE parameter, FLOAT* values, UINT count) override;
    HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) override;
    HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) override;
    HRESULT SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count) override;
    HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) override;
    HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count) override;
    HRESULT GetString(D3DXHANDLE parameter, LPCSTR* text) override;
    HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) override;

    // ID3DXEffect
    HRESULT GetPool(ID3DXEffectPool** pool) override;
    HRESULT SetTechnique(D3DXHANDLE technique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT ValidateTechnique(D3DXHANDLE technique) override;
    HRESULT FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next) override;
    BOOL IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique) override;
    HRESULT Begin(UINT* passes, DWORD flags) override;
    HRESULT BeginPass(UINT pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;
    HRESULT SetStateManager(ID3DXEffectStateManager* manager) override;
    HRESULT GetStateManager(ID3DXEffectStateManager** manager) override;

private:
    // A slice of a flat table: first index and count in m_annotations or m_passes.
    struct Range {
        uint32_t first = 0;
        uint32_t count = 0;
    };
    // Maps a global pass index, the index inside a pass handle, back to its technique and its
    // place within that technique.
    struct PassRecord {
        uint32_t technique = 0;
        uint32_t index = 0;
        Range annotations;
    };
    struct TechniqueRecord {
        Range passes;
        Range annotations;
    };
    struct ShaderRecord {
        IDirect3DVertexShader9* vertexShader = nullptr;
        IDirect3DPixelShader9* pixelShader = nullptr;
        // Sized to length / 4 + 1 zeroed words, so the text always ends with a NUL: an 8-byte text
        // gets 3 words, and bytes 8 to 11 are zero.
        std::vector<DWORD> function; // the text, NUL-terminated, word-aligned
        // Starts at 0, which no store version equals, and is compared with the store versions on
        // CommitChanges.
        std::vector<uint64_t> sent; // per constant: the value version sent last
    };

    int64_t parameterIndex(D3DXHANDLE handle) const;
    int64_t techniqueIndex(D3DXHANDLE handle) const;
    int64_t passIndex(D3DXHANDLE handle) const;
    int64_t annotationIndex(D3DXHANDLE handle) const;
    const Annotation* annotationOf(D3DXHANDLE handle) const;
    // The value store of a numeric parameter, or null.
    ValueStore* numericStore(D3DXHANDLE handle);
    // Numbers as the parameter's words (converted), from word `first`.
    HRESULT writeFloats(D3DXHANDLE handle, const float* values, uint32_t count, const char* what);
    HRESULT readFloats(D3DXHANDLE handle, float* values, uint32_t count);
    Range annotationsOf(D3DXHANDLE object) const;
    // No range check: callers pass indices taken from a PassRecord or from m_technique and m_pass.
    const Pass& passOf(uint32_t technique, uint32_t pass) const
    {
        return m_program.techniques[technique].passes[pass];
    }

    // These helpers send through the state manager when one is set and to the device otherwise.
    void setRenderState(DWORD state, DWORD value);
    void setSamplerState(DWORD sampler, DWORD state, DWORD value);
    void setTexture(DWORD stage, IDirect3DBaseTexture9* texture);
    void sendShader(int32_t shader, bool all);

    IDirect3DDevice9* m_device;
    EffectPoolImpl* m_pool;
    ID3DXEffectStateManager* m_manager = nullptr;
    Program m_program;
    // Indexed like m_program.parameters; sampler parameters have no store and reach their texture
    // through the parameter index p.texture.
    std::vector<std::shared_ptr<ValueStore>> m_stores; // per parameter (samplers: none)
    std::vector<Range> m_parameterAnnotations;
    // Parameter annotations first, then for each technique its own annotations followed by those
    // of its passes; the Ranges of the records point into this table.
    std::vector<const Annotation*> m_annotations;
    std::vector<TechniqueRecord> m_techniques;
    std::vector<PassRecord> m_passes;
    std::vector<ShaderRecord> m_shaders;
    // Scratch for packed registers and converted floats, kept between sends.
    std::vector<float> m_registers;
    std::vector<float> m_floats;
    // Scratch for the sorted state sets that Begin builds.
    std::vector<DWORD> m_beginRenderStates;
    std::vector<std::pair<DWORD, DWORD>> m_beginSamplerStates;
    std::vector<DWORD> m_beginUnits;

    // -1 when the effect has no technique; build makes the first technique current when there is
    // one.
    int64_t m_technique = -1;
    bool m_begun = false;
    // -1 outside a pass; BeginPass sets it and EndPass and End clear it.
    int64_t m_pass = -1;
    // Only a flag: while set, Begin is refused.
    bool m_lost = false;
    DWORD m_beginFlags = 0;
    // What End writes back: render state and value pairs, sampler states, and textures with the
    // reference the device getter added.
    std::vector<std::pair<DWORD, DWORD>> m_savedRenderStates;
    struct SavedSampler {
        DWORD sampler;
        DWORD state;
        DWORD value;
    };
    std::vector<SavedSampler> m_savedSamplerStates;
    std::vector<std::pair<DWORD, IDirect3DBaseTexture9*>> m_savedTextures;
    // Set when shaders should be reset to none at End.
    bool m_restoreShaders = false;
};

bool EffectImpl::build(std::string& errors)
{
    // Values, shared ones through the pool.
    m_stores.resize(m_program.parameters.size());
    // Samplers get no store; everything else gets its own store or, when shared and a pool is
    // given, the pool's.
    for (size_t i = 0; i < m_program.parameters.size(); ++i) {
        const Parameter& p = m_program.parameters[i];
        if (p.type == ValueType::Sampler2D || p.type == ValueType::SamplerCube) {
            continue;
        }
        // An existing pool entry must match in type and element count; on a mismatch the loop
        // still goes on, so every conflicting parameter is reported in one pass.
        if (p.shared && m_pool != nullptr) {
            auto found = m_pool->shared.find(p.name);
            if (found != m_pool->shared.end()) {
                if (found->second->type != p.type || found->second->elements != p.elements) {
                    errors += "source(0): error: shared parameter \"" + p.name
                        + "\" is declared otherwise in another effect of the pool\n";
                    continue;
                }
                m_stores[i] = found->second;
                continue;
            }
        }
        // A new store starts from the compiler's initial words and gets a version of at least 1.
        auto store = std::make_shared<ValueStore>();
        store->type = p.type;
        store->elements = p.elements;
        store->words = p.initial;
        store->changed();
        // The first effect to declare a shared name puts its store into the pool; later effects
        // reuse it, so the first effect's initial value is the one kept.
        if (p.shared && m_pool != nullptr) {
            m_pool->shared[p.name] = store;
        }
        m_stores[i] = std::move(store);
    }
    // Conflicts stop here, before any handle tables or device objects are made.
    if (!errors.empty()) {
        return false;
    }
    // At most 4095 entries, indices 0 to 4094, all fit the 12 index bits of a handle; this check
    // runs before any handle is made.
    if (m_program.parameters.size() > kMaxHandleIndex || m_program.techniques.size() > kMaxHandleIndex) {
        errors += "source(0): error: the effect has more than 4095 parameters or techniques\n";
        return false;
    }

    // Handle tables.
    for (const Parameter& p : m_program.parameters) {
        // The pointers point into m_program, which build does not change after this point, so they
        // stay valid for the effect's life.
        Range range { static_cast<uint32_t>(m_annotations.size()),
            static_cast<uint32_t>(p.annotations.size()) };
        for (const Annotation& a : p.annotations) {
            m_annotations.push_back(&a);
        }
        m_parameterAnnotations.push_back(range);
    }
    // Passes get consecutive global indices, technique by technique: with 2 and 3 passes, the
    // first technique owns passes 0 to 1 and the second 2 to 4.
    for (size_t t = 0; t < m_program.techniques.size(); ++t) {
        const Technique& technique = m_program.techniques[t];
        TechniqueRecord record;
        record.annotations = { static_cast<uint32_t>(m_annotations.size()),
            static_cast<uint32_t>(technique.annotations.size()) };
        for (const Annotation& a : technique.annotations) {
            m_annotations.push_back(&a);
        }
        record.passes
            = { static_cast<uint32_t>(m_passes.size()), static_cast<uint32_t>(technique.passes.size()) };
        for (size_t p = 0; p < technique.passes.size(); ++p) {
            PassRecord pass;
            pass.technique = static_cast<uint32_t>(t);
            pass.index = static_cast<uint32_t>(p);
            pass.annotations = { static_cast<uint32_t>(m_annotations.size()),
                static_cast<uint32_t>(technique.passes[p].annotations.size()) };
            for (const Annotation& a : technique.passes[p].annotations) {
                m_annotations.push_back(&a);
            }
            m_passes.push_back(pass);
        }
        m_techniques.push_back(record);
    }
    // Passes and annotations count only once the tables are built, so their limit is checked here.
    if (m_passes.size() > kMaxHandleIndex || m_annotations.size() > kMaxHandleIndex) {
        errors += "source(0): error: the effect has more than 4095 passes or annotations\n";
        return false;
    }

    // The GL back end checks each pair of shaders a pass joins.
    std::set<std::pair<int32_t, int32_t>> checked;
    for (const Technique& technique : m_program.techniques) {
        for (const Pass& pass : technique.passes) {
            // Each distinct pair of vertex and pixel shader is checked once, however many passes
            // join it.
            if (!checked.insert({ pass.vertexShader, pass.pixelShader }).second) {
                continue;
            }
            static const std::string none;
            // -1 means the pass has no shader for that stage, and an empty text is checked in its
            // place.
            const std::string& vs = pass.vertexShader >= 0
                ? m_program.shaders[static_cast<size_t>(pass.vertexShader)].text
                : none;
            const std::string& ps = pass.pixelShader >= 0
                ? m_program.shaders[static_cast<size_t>(pass.pixelShader)].text
                : none;
            std::string log;
            // Failures are collected and name the technique and pass, so one build reports every
            // failing pair.
            if (!checkShaderPair(m_device, vs, ps, log)) {
                errors += "source(0): error: pass \"" + technique.name + "/" + pass.name
                    + "\" does not compile: " + log + "\n";
            }
        }
    }
    if (!errors.empty()) {
        return false;
    }

    // The device's shader objects.
    m_shaders.resize(m_program.shaders.size());
    // Only shaders some pass references get device objects and a function copy; the others keep
    // empty records.
    for (size_t i = 0; i < m_program.shaders.size(); ++i) {
        const Shader& shader = m_program.shaders[i];
        if (!shader.referenced) {
            continue;
        }
        ShaderRecord& record = m_shaders[i];
        record.function.assign(shader.text.size() / sizeof(DWORD) + 1, 0);
        // Only the text's bytes are copied; the zeroed extra word keeps the NUL that
        // D3DXGetShaderConstantTable relies on when it reads the function as text.
        std::memcpy(record.function.data(), shader.text.data(), shader.text.size());
        record.sent.assign(shader.constants.size(), 0);
        // The shader's stage chooses the device call; a refusal adds an error at the shader's file
        // and line.
        HRESULT hr = shader.vertex
            ? m_device->CreateVertexShader(record.function.data(), &record.vertexShader)
            : m_device->CreatePixelShader(record.function.data(), &record.pixelShader);
        if (FAILED(hr)) {
            errors += shader.file + "(" + std::to_string(shader.line)
                + "): error: the device refuses shader \"" + shader.name + "\"\n";
        }
    }
    if (!errors.empty()) {
        return false;
    }
    // This runs only after everything above succeeded, so a failed build leaves no technique
    // current.
    m_technique = m_program.techniques.empty() ? -1 : 0;
    return true;
}

int64_t EffectImpl::parameterIndex(D3DXHANDLE handle) const
{
    // Null is neither a handle nor a name.
    if (handle == nullptr) {
        return -1;
    }
    if (isHandle(handle)) {
        int64_t index = handleIndex(handle, kParameter);
        // A handle of another kind comes back from handleIndex as -1, which passes this bound
        // unchanged and so still fails.
        return index < static_cast<int64_t>(m_program.parameters.size()) ? index : -1;
    }
    // Names compare exactly; the first parameter with the name wins.
    for (size_t i = 0; i < m_program.parameters.size(); ++i) {
        if (m_program.parameters[i].name == handle) {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

// The same as parameterIndex for techniques; after build m_techniques has one record per
// technique.
int64_t EffectImpl::techniqueIndex(D3DXHANDLE handle) const
{
    if (handle == nullptr) {
        return -1;
    }
    if (isHandle(handle)) {
        int64_t index = handleIndex(handle, kTechnique);
        return index < static_cast<int64_t>(m_techniques.size()) ? index : -1;
    }
    for (size_t i = 0; i < m_program.techniques.size(); ++i) {
        if (m_program.techniques[i].name == handle) {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

// Passes are reached only by handle; a name gives -1 through handleIndex.
int64_t EffectImpl::passIndex(D3DXHANDLE handle) const
{
    int64_t index = handleIndex(handle, kPass);
    return index < static_cast<int64_t>(m_passes.size()) ? index : -1;
}

// Annotations too are reached only by handle.
int64_t EffectImpl::annotationIndex(D3DXHANDLE handle) const
{
    int64_t index = handleIndex(handle, kAnnotation);
    return index < static_cast<int64_t>(m_annotations.size()) ? index : -1;
}

const Annotation* EffectImpl::annotationOf(D3DXHANDLE handle) const
{
    int64_t index = annotationIndex(handle);
    return index >= 0 ? m_annotations[static_cast<size_t>(index)] : nullptr;
}

// Technique and pass handles are tried first, then parameters by handle or name, then techniques
// by name, so a name used by both a parameter and a technique resolves to the parameter.
EffectImpl::Range EffectImpl::annotationsOf(D3DXHANDLE object) const
{
    if (int64_t t = handleIndex(object, kTechnique);
        t >= 0 && t < static_cast<int64_t>(m_techniques.size())) {
        return m_techniques[static_cast<size_t>(t)].annotations;
    }
    if (int64_t p = passIndex(object); p >= 0) {
        return m_passes[static_cast<size_t>(p)].annotations;
    }
    if (int64_t p = parameterIndex(object); p >= 0) {
        return m_parameterAnnotations[static_cast<size_t>(p)];
    }
    if (int64_t t = techniqueIndex(object); t >= 0) {
        return m_techniques[static_cast<size_t>(t)].annotations;
    }
    // An unknown object gives an empty range, so GetAnnotation and GetAnnotationByName return null
    // for it.
    return Range {};
}

HRESULT EffectImpl::GetDesc(D3DXEFFECT_DESC* desc)
{
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    desc->Creator = "Kelmo effect compiler";
    desc->Parameters = static_cast<UINT>(m_program.parameters.size());
    desc->Techniques = static_cast<UINT>(m_program.techniques.size());
    // No separate shader functions are counted; shaders are reached through the passes.
    desc->Functions = 0;
    return D3D_OK;
}

HRESULT EffectImpl::GetParameterDesc(D3DXHANDLE parameter, D3DXPARAMETER_DESC* desc)
{
    // Annotation handles are accepted too and described as annotations; only when the handle is
    // not one is it resolved as a parameter.
    const Annotation* annotation = annotationOf(parameter);
    int64_t index = annotation == nullptr ? parameterIndex(parameter) : -1;
    if (desc == nullptr || (annotation == nullptr && index < 0)) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DXPARAMETER_DESC {};
    if (annotation != nullptr) {
        desc->Name = annotation->name.c_str();
        describe(annotation->type, desc->Class, desc->Type, desc->Rows, desc->Columns);
        desc->Flags = D3DX_PARAMETER_ANNOTATION;
        // An annotation's size is its own word count times 4, with no elements or semantic.
        desc->Bytes = static_cast<UINT>(annotation->words.size() * 4);
        return D3D_OK;
    }
    const Parameter& p = m_program.parameters[static_cast<size_t>(index)];
    desc->Name = p.name.c_str();
    desc->Semantic = p.semantic.empty() ? nullptr : p.semantic.c_str();
    describe(p.type, desc->Class, desc->Type, desc->Rows, desc->Columns);
    desc->Elements = p.elements;
    desc->Annotations = static_cast<UINT>(p.annotations.size());
    desc->Flags = p.shared ? D3DX_PARAMETER_SHARED : 0;
    // Numbers report their initial word count times 4 bytes; textures, samplers and strings report
    // the size of a texture pointer.
    desc->Bytes = isNumeric(p.type) ? static_cast<UINT>(p.initial.size() * 4)
                                    : static_cast<UINT>(sizeof(IDirect3DBaseTexture9*));
    return D3D_OK;
}

HRESULT EffectImpl::GetTechniqueDesc(D3DXHANDLE technique, D3DXTECHNIQUE_DESC* desc)
{
    int64_t index = techniqueIndex(technique);
    if (desc == nullptr || index < 0) {
        return D3DERR_INVALIDCALL;
    }
    const Technique& t = m_program.techniques[static_cast<size_t>(index)];
    desc->Name = t.name.c_str();
    desc->Passes = static_cast<UINT>(t.passes.size());
    desc->Annotations = static_cast<UINT>(t.annotations.size());
    return D3D_OK;
}

HRESULT EffectImpl::GetPassDesc(D3DXHANDLE pass, D3DXPASS_DESC* desc)
{
    int64_t index = passIndex(pass);
    if (desc == nullptr || index < 0) {
        return D3DERR_INVALIDCALL;
    }
    const PassRecord& record = m_passes[static_cast<size_t>(index)];
    const Pass& p = passOf(record.technique, record.index);
    desc->Name = p.name.c_str();
    desc->Annotations = static_cast<UINT>(p.annotations.size());
    desc->pVertexShaderFunction
        = p.vertexShader >= 0 ? m_shaders[static_cast<size_t>(p.vertexShader)].function.data() : nullptr;
    desc->pPixelShaderFunction
        = p.pixelShader >= 0 ? m_shaders[static_cast<size_t>(p.pixelShader)].function.data() : nullptr;
    return D3D_OK;
}

D3DXHANDLE EffectImpl::GetParameter(D3DXHANDLE parent, UINT index)
{
    // Only top-level parameters exist, so a parent gives null.
    if (parent != nullptr || index >= m_program.parameters.size()) {
        return nullptr;
    }
    return makeHandle(kParameter, index);
}

D3DXHANDLE EffectImpl::GetParameterByName(D3DXHANDLE parent, LPCSTR name)
{
    if (parent != nullptr || name == nullptr) {
        return nullptr;
    }
    // Resolved through parameterIndex, so it gives the same match as any method that takes a name.
    int64_t index = parameterIndex(name);
    return index >= 0 ? makeHandle(kParameter, static_cast<size_t>(index)) : nullptr;
}

D3DXHANDLE EffectImpl::GetParameterBySemantic(D3DXHANDLE parent, LPCSTR semantic)
{
    if (parent != nullptr || semantic == nullptr) {
        return nullptr;
    }
    // Parameters without a semantic never match; among the others the first case-insensitive match
    // wins.
    for (size_t i = 0; i < m_program.parameters.size(); ++i) {
        const std::string& s = m_program.parameters[i].semantic;
        if (!s.empty() && strcasecmp(s.c_str(), semantic) == 0) {
            return makeHandle(kParameter, i);
        }
    }
    return nullptr;
}

D3DXHANDLE EffectImpl::GetTechnique(UINT index)
{
    return index < m_techniques.size() ? makeHandle(kTechnique, index) : nullptr;
}

D3DXHANDLE EffectImpl::GetTechniqueByName(LPCSTR name)
{
    // A handle is refused here, so only a real name can resolve.
    if (name == nullptr || isHandle(name)) {
        return nullptr;
    }
    int64_t index = techniqueIndex(name);
    return index >= 0 ? makeHandle(kTechnique, static_cast<size_t>(index)) : nullptr;
}

D3DXHANDLE EffectImpl::GetPass(D3DXHANDLE technique, UINT index)
{
    int64_t t = techniqueIndex(technique);
    // The index counts within the technique; it is added to the technique's first global pass, so
    // pass 1 of the second technique in the build example is pass 3.
    if (t < 0 || index >= m_techniques[static_cast<size_t>(t)].passes.count) {
        return nullptr;
    }
    return makeHandle(kPass, m_techniques[static_cast<size_t>(t)].passes.first + index);
}

D3DXHANDLE EffectImpl::GetPassByName(D3DXHANDLE technique, LPCSTR name)
{
    int64_t t = techniqueIndex(technique);
    if (t < 0 || name == nullptr) {
        return nullptr;
    }
    const Technique& tech = m_program.techniques[static_cast<size_t>(t)];
    // Pass names compare exactly within this technique only.
    for (size_t p = 0; p < tech.passes.size(); ++p) {
        if (tech.passes[p].name == name) {
            return makeHandle(kPass, m_techniques[static_cast<size_t>(t)].passes.first + p);
        }
    }
    return nullptr;
}

D3DXHANDLE EffectImpl::GetAnnotation(D3DXHANDLE object, UINT index)
{
    Range range = annotationsOf(object);
    // The index counts within the object's own annotations and is offset into the flat table.
    return index < range.count ? makeHandle(kAnnotation, range.first + index) : nullptr;
}

D3DXHANDLE EffectImpl::GetAnnotationByName(D3DXHANDLE object, LPCSTR name)
{
    if (name == nullptr) {
        return nullptr;
    }
    Range range = annotationsOf(object);
    // Only the object's own annotations are searched; the first with the name wins.
    for (uint32_t i = 0; i < range.count; ++i) {
        if (m_annotations[range.first + i]->name == name) {
            return makeHandle(kAnnotation, range.first + i);
        }
    }
    return nullptr;
}

ValueStore* EffectImpl::numericStore(D3DXHANDLE handle)
{
    int64_t index = parameterIndex(handle);
    if (index < 0) {
        return nullptr;
    }
    ValueStore* store = m_stores[static_cast<size_t>(index)].get();
    // Null for samplers, which have no store, and for textures, strings and unknown handles.
    return store != nullptr && isNumeric(store->type) ? store : nullptr;
}

HRESULT EffectImpl::writeFloats(D3DXHANDLE handle, const float* values, uint32_t count, const char* what)
{
    ValueStore* store = numericStore(handle);
    if (store == nullptr || values == nullptr) {
        platform::logWarning("d3dx effect: %s on a parameter that is missing or not a number", what);
        return D3DERR_INVALIDCALL;
    }
    // Values past the parameter's words are dropped and fewer values leave the later words
    // unchanged: 6 floats into a 4-word parameter write 4.
    uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(store->words.size()));
    for (uint32_t i = 0; i < n; ++i) {
        // Each float is converted into the parameter's own encoding, so a float given for an Int
        // parameter is truncated.
        store->words[i] = floatToWord(store->type, values[i]);
    }
    store->changed();
    return D3D_OK;
}

HRESULT EffectImpl::readFloats(D3DXHANDLE handle, float* values, uint32_t count)
{
    const Annotation* annotation = annotationOf(handle);
    const std::vector<uint32_t>* words = nullptr;
    ValueType type = ValueType::Float;
    // Annotations are tried first, except strings; any other handle must name a numeric parameter.
    if (annotation != nullptr && annotation->type != ValueType::String) {
        words = &annotation->words;
        type = annotation->type;
    } else if (ValueStore* store = numericStore(handle)) {
        words = &store->words;
        type = store->type;
    }
    if (words == nullptr || values == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Positions past the value read as 0, so 4 floats asked from a 3-word value end with 0.
        values[i] = i < words->size() ? wordToFloat(type, (*words)[i]) : 0.0f;
    }
    return D3D_OK;
}

HRESULT EffectImpl::SetValue(D3DXHANDLE parameter, LPCVOID data, UINT bytes)
{
    ValueStore* store = numericStore(parameter);
    if (store == nullptr || data == nullptr) {
        platform::logWarning("d3dx effect: SetValue on a parameter that is missing or holds no numbers");
        return D3DERR_INVALIDCALL;
    }
    // bytes of D3DX_DEFAULT means the whole value; a larger count is refused and a smaller one
    // writes only the first bytes.
    size_t size = store->words.size() * 4;
    size_t count = bytes == D3DX_DEFAULT ? size : bytes;
    if (count > size) {
        platform::logWarning("d3dx effect: SetValue of %u bytes into a parameter of %zu", bytes, size);
        return D3DERR_INVALIDCALL;
    }
    // The bytes go in raw, with no conversion, so the caller must give them in the parameter's
    // encoding, integer bits for an Int and float bits for a Float.
    std::memcpy(store->words.data(), data, count);
    store->changed();
    return D3D_OK;
}

HRESULT EffectImpl::GetValue(D3DXHANDLE parameter, void* data, UINT bytes)
{
    ValueStore* store = numericStore(parameter);
    if (store == nullptr || data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    size_t size = store->words.size() * 4;
    // The whole value is always copied, so the buffer must hold all of it; with D3DX_DEFAULT the
    // caller's buffer must be large enough for it.
    if (bytes != D3DX_DEFAULT && bytes < size) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(data, store->words.data(), size);
    return D3D_OK;
}

HRESULT EffectImpl::SetBool(D3DXHANDLE parameter, BOOL value)
{
    // Passing 1.0f or 0.0f through writeFloats stores 1 or 0 whether the parameter is a Bool, an
    // Int or a Float.
    float f = value != 0 ? 1.0f : 0.0f;
    return writeFloats(parameter, &f, 1, "SetBool");
}

HRESULT EffectImpl::GetBool(D3DXHANDLE parameter, BOOL* value)
{
    float f = 0.0f;
    HRESULT hr = readFloats(parameter, &f, 1);
    if (SUCCEEDED(hr) && value != nullptr) {
        *value = f != 0.0f ? TRUE : FALSE;
    }
    // A null output fails even when the read itself succeeded.
    return value == nullptr ? D3DERR_INVALIDCALL : hr;
}

HRESULT EffectImpl::SetInt(D3DXHANDLE parameter, INT value)
{
    ValueStore* store = numericStore(parameter);
    // Other types go through a float, which rounds integers above 2^24: 16777217 would store as
    // 16777216.0f.
    if (store != nullptr && store->type == ValueType::Int) {
        store->words[0] = static_cast<uint32_t>(value); // exact, whatever its size
        store->changed();
        return D3D_OK;
    }
    auto f = static_cast<float>(value);
    return writeFloats(parameter, &f, 1, "SetInt");
}

HRESULT EffectImpl::GetInt(D3DXHANDLE parameter, INT* value)
{
    const Annotation* annotation = annotationOf(parameter);
    ValueStore* store = annotation == nullptr ? numericStore(parameter) : nullptr;
    if (value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // An Int annotation or parameter is read straight from its word; other types are read as float
    // and truncated, so 2.9 gives 2.
    if ((annotation != nullptr && annotation->type == ValueType::Int)
        || (store != nullptr && store->type == ValueType::Int)) {
        *value = static_cast<INT>(annotation != nullptr ? annotation->words[0] : store->words[0]);
        return D3D_OK;
    }
    float f = 0.0f;
    HRESULT hr = readFloats(parameter, &f, 1);
    if (SUCCEEDED(hr)) {
        *value = static_cast<INT>(f);
    }
    return hr;
}

HRESULT EffectImpl::SetFloat(D3DXHANDLE parameter, FLOAT value)
{
    return writeFloats(parameter, &value, 1, "SetFloat");
}

HRESULT EffectImpl::GetFloat(D3DXHANDLE parameter, FLOAT* value)
{
    // A null output is refused inside readFloats.
    return readFloats(parameter, value, 1);
}

HRESULT EffectImpl::SetFloatArray(D3DXHANDLE parameter, const FLOAT* values, UINT count)
{
    return writeFloats(parameter, values, count, "SetFloatArray");
}

HRESULT EffectImpl::GetFloatArray(D3DXHANDLE parameter, FLOAT* values, UINT count)
{
    return readFloats(parameter, values, count);
}

HRESULT EffectImpl::SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector)
{
    // One vector, so an array parameter gets only its first element.
    return SetVectorArray(parameter, vector, 1);
}

HRESULT EffectImpl::GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector)
{
    if (vector == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    float values[4] = {};
    HRESULT hr = readFloats(parameter, values, 4);
    // An annotation has no store and keeps all four components.
    ValueStore* store = numericStore(parameter);
    // Components past one element's width are zeroed, so a 2-wide parameter reads with z and w as
    // 0, and an array gives only its first element.
    uint32_t per = store != nullptr ? std::min<uint32_t>(4, wordsPerElement(store->type)) : 4;
    for (uint32_t i = per; i < 4; ++i) {
        values[i] = 0.0f;
    }
    *vector = D3DXVECTOR4 { values[0], values[1], values[2], values[3] };
    return hr;
}

HRESULT EffectImpl::SetVectorArray(D3DXHANDLE parameter, const D3DXVECTOR4* vectors, UINT count)
{
    ValueStore* store = numericStore(parameter);
    if (store == nullptr || vectors == nullptr) {
        platform::logWarning("d3dx effect: SetVector on a parameter that is missing or not a number");
        return D3DERR_INVALIDCALL;
    }
    // A vector fills one element (its first components), or a matrix row.
    uint32_t per = store->type == ValueType::Float4x4 ? 4 : wordsPerElement(store->type);
    // Kept between calls: a frame sets vectors on every draw.
    std::vector<float>& values = m_floats;
    values.clear();
    for (UINT v = 0; v < count; ++v) {
        const float components[4] = { vectors[v].x, vectors[v].y, vectors[v].z, vectors[v].w };
        // Only the element's own components are taken: two vectors for a 2-wide array give x0 y0
        // x1 y1.
        values.insert(values.end(), components, components + std::min<uint32_t>(per, 4));
    }
    // writeFloats clips to the parameter's words, so surplus vectors are dropped.
    return writeFloats(parameter, values.data(), static_cast<uint32_t>(values.size()), "SetVectorArray");
}

HRESULT EffectImpl::SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix)
{
    return SetMatrixArray(parameter, matrix, 1);
}

HRESULT EffectImpl::GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix)
{
    ValueStore* store = numericStore(parameter);
    if (matrix == nullptr || store == nullptr || store->type != ValueType::Float4x4) {
        return D3DERR_INVALIDCALL;
    }
    // Only the first matrix of an array is read, in memory order.
    std::memcpy(&matrix->m[0][0], store->words.data(), 64);
    return D3D_OK;
}

HRESULT EffectImpl::SetMatrixArray(D3DXHANDLE parameter, const D3DXMATRIX* matrices, UINT count)
{
    ValueStore* store = numericStore(parameter);
    if (store == nullptr || matrices == nullptr || store->type != ValueType::Float4x4) {
        platform::logWarning("d3dx effect: SetMatrix on a parameter that is missing or not a matrix");
        return D3DERR_INVALIDCALL;
    }
    // The count is clipped to the matrices the parameter holds, words / 16, and the raw floats are
    // copied without transposing.
    size_t n = std::min<size_t>(count, store->words.size() / 16);
    std::memcpy(store->words.data(), &matrices[0].m[0][0], n * 64);
    store->changed();
    return D3D_OK;
}

HRESULT EffectImpl::GetString(D3DXHANDLE parameter, LPCSTR* text)
{
    const Annotation* annotation = annotationOf(parameter);
    // Only string annotations are served; parameters are not.
    if (text == nullptr || annotation == nullptr || annotation->type != ValueType::String) {
        return D3DERR_INVALIDCALL;
    }
    *text = annotation->text.c_str();
    return D3D_OK;
}

HRESULT EffectImpl::SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture)
{
    int64_t index = parameterIndex(parameter);
    ValueStore* store = index >= 0 ? m_stores[static_cast<size_t>(index)].get() : nullptr;
    if (store == nullptr || store->type != ValueType::Texture) {
        platform::logWarning("d3dx effect: SetTexture on a parameter that is missing or not a texture");
        return D3DERR_INVALIDCALL;
    }
    // Taking the new reference before releasing the old one keeps a texture alive when the same
    // texture is set again.
    if (texture != nullptr) {
        texture->AddRef();
    }
    if (store->texture != nullptr) {
        store->texture->Release();
    }
    store->texture = texture;
    // The version bump makes the samplers that read this texture rebind it on the next
    // CommitChanges.
    store->changed();
    return D3D_OK;
}

HRESULT EffectImpl::GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture)
{
    int64_t index = parameterIndex(parameter);
    ValueStore* store = index >= 0 ? m_stores[static_cast<size_t>(index)].get() : nullptr;
    if (store == nullptr || store->type != ValueType::Texture) {
        return D3DERR_INVALIDCALL;
    }
    // A null texture is handed out as null; a texture that is set gains a reference for the
    // caller.
    return handOut(store->texture, texture);
}

HRESULT EffectImpl::GetPool(ID3DXEffectPool** pool)
{
    // Null when the effect was created without a pool.
    return handOut<ID3DXEffectPool>(m_pool, pool);
}

HRESULT EffectImpl::SetTechnique(D3DXHANDLE technique)
{
    int64_t index = techniqueIndex(technique);
    // Begin saved state and End restores it for the current technique, so it cannot change between
    // them.
    if (index < 0 || m_begun) {
        platform::logWarning(
            "d3dx effect: SetTechnique %s", index < 0 ? "of an unknown technique" : "between Begin and End");
        return D3DERR_INVALIDCALL;
    }
    m_technique = index;
    return D3D_OK;
}

D3DXHANDLE EffectImpl::GetCurrentTechnique()
{
    return m_technique >= 0 ? makeHandle(kTechnique, static_cast<size_t>(m_technique)) : nullptr;
}

// Only pass profiles and the limits read from the caps are checked; shaders were already compiled
// against the device in build.
HRESULT EffectImpl::ValidateTechnique(D3DXHANDLE technique)
{
    int64_t index = techniqueIndex(technique);
    if (index < 0) {
        return D3DERR_INVALIDCALL;
    }
    D3DCAPS9 caps {};
    if (FAILED(m_device->GetDeviceCaps(&caps))) {
        return E_FAIL;
    }
    for (const Pass& pass : m_program.techniques[static_cast<size_t>(index)].passes) {
        // Versions compare on their low 16 bits, where the Direct3D version encoding keeps major
        // and minor: caps of 2.0 (0x0200) fail a pass asking 3.0 (0x0300).
        if ((pass.vertexProfile & 0xFFFF) > (caps.VertexShaderVersion & 0xFFFF)
            || (pass.pixelProfile & 0xFFFF) > (caps.PixelShaderVersion & 0xFFFF)) {
            return E_FAIL;
        }
        if (pass.vertexShader >= 0) {
            const Shader& vs = m_program.shaders[static_cast<size_t>(pass.vertexShader)];
            // A cap of 0 is taken as no limit.
            if (caps.MaxVertexShaderConst != 0 && vs.registersUsed > caps.MaxVertexShaderConst) {
                return E_FAIL;
            }
        }
        if (pass.pixelShader >= 0) {
            const Shader& ps = m_program.shaders[static_cast<size_t>(pass.pixelShader)];
            // Each sampler constant of the pixel shader uses one texture stage.
            size_t samplers = std::count_if(ps.constants.begin(), ps.constants.end(),
                [](const ShaderConstant& c) { return c.set == D3DXRS_SAMPLER; });
            if (caps.MaxSimultaneousTextures != 0 && samplers > caps.MaxSimultaneousTextures) {
                return E_FAIL;
            }
        }
    }
    return D3D_OK;
}

HRESULT EffectImpl::FindNextValidTechnique(D3DXHANDLE technique, D3DXHANDLE* next)
{
    if (next == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *next = nullptr;
    int64_t start = 0;
    // An unknown technique is a bad argument, not the end of the search, so it gives
    // D3DERR_INVALIDCALL rather than E_FAIL.
    if (technique != nullptr) {
        int64_t index = techniqueIndex(technique);
        if (index < 0) {
            return D3DERR_INVALIDCALL;
        }
        start = index + 1;
    }
    // Handles are made fresh, so *next compares equal to GetTechnique of the same index.
    for (int64_t t = start; t < static_cast<int64_t>(m_techniques.size()); ++t) {
        D3DXHANDLE candidate = makeHandle(kTechnique, static_cast<size_t>(t));
        if (SUCCEEDED(ValidateTechnique(candidate))) {
            *next = candidate;
            return D3D_OK;
        }
    }
    return E_FAIL;
}

BOOL EffectImpl::IsParameterUsed(D3DXHANDLE parameter, D3DXHANDLE technique)
{
    int64_t p = parameterIndex(parameter);
    // A null technique means the current one; an effect without one gives FALSE.
    int64_t t = technique != nullptr ? techniqueIndex(technique) : m_technique;
    if (p < 0 || t < 0) {
        return FALSE;
    }
    for (const Pass& pass : m_program.techniques[static_cast<size_t>(t)].passes) {
        for (int32_t s : { pass.vertexShader, pass.pixelShader }) {
            // uses holds one flag per parameter for each shader, so the parameter counts as used
            // if either shader of any pass of the technique reads it.
            if (s >= 0 && m_program.shaders[static_cast<size_t>(s)].uses[static_cast<size_t>(p)]) {
                return TRUE;
            }
        }
    }
    return FALSE;
}

// Each of these three goes to the state manager when one is set and to the device otherwise.
void EffectImpl::setRenderState(DWORD state, DWORD value)
{
    if (m_manager != nullptr) {
        m_manager->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    } else {
        m_device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    }
}

void EffectImpl::setSamplerState(DWORD sampler, DWORD state, DWORD value)
{
    if (m_manager != nullptr) {
        m_manager->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    } else {
        m_device->SetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(state), value);
    }
}

void EffectImpl::setTexture(DWORD stage, IDirect3DBaseTexture9* texture)
{
    if (m_manager != nullptr) {
        m_manager->SetTexture(stage, texture);
    } else {
        m_device->SetTexture(stage, texture);
    }
}

// Sends the shader's constants: all of them, or those whose value changed
// since they were sent.
void EffectImpl::sendShader(int32_t index, bool all)
{
    // -1 means the pass has no shader for this stage.
    if (index < 0) {
        return;
    }
    const Shader& shader = m_program.shaders[static_cast<size_t>(index)];
    ShaderRecord& record = m_shaders[static_cast<size_t>(index)];
    for (size_t c = 0; c < shader.constants.size(); ++c) {
        const ShaderConstant& constant = shader.constants[c];
        const Parameter& p = m_program.parameters[static_cast<size_t>(constant.parameter)];
        if (constant.set == D3DXRS_SAMPLER) {
            // A sampler's version is its texture parameter's, so SetTexture on that parameter
            // triggers a rebind; with no texture parameter the version stays 0.
            ValueStore* texture = p.texture >= 0 ? m_stores[static_cast<size_t>(p.texture)].get() : nullptr;
            uint64_t version = texture != nullptr ? texture->version : 0;
            if (!all && version == record.sent[c]) {
                continue;
            }
            record.sent[c] = version;
            setTexture(constant.registerIndex, texture != nullptr ? texture->texture : nullptr);
            // Sampler states come from the effect text and do not change, so only the full send of
            // BeginPass sets them.
            if (all) {
                for (const auto& [state, value] : p.samplerStates) {
                    setSamplerState(constant.registerIndex, state, value);
                }
            }
            continue;
        }
        const ValueStore& store = *m_stores[static_cast<size_t>(constant.parameter)];
        // The sent versions are kept per shader, not per pass, so passes that share a shader also
        // share what counts as already sent.
        if (!all && store.version == record.sent[c]) {
            continue;
        }
        record.sent[c] = store.version;
        std::vector<float>& floats = m_floats;
        // Words are turned back into floats, so an Int of 5 reaches the register as 5.0f.
        floats.resize(store.words.size());
        for (size_t i = 0; i < floats.size(); ++i) {
            floats[i] = wordToFloat(store.type, store.words[i]);
        }
        uint32_t registers = packRegisters(store.type, floats.data(), static_cast<uint32_t>(floats.size()),
            constant.registerCount, m_registers);
        if (registers == 0) {
            continue;
        }
        if (shader.vertex) {
            if (m_manager != nullptr) {
                m_manager->SetVertexShaderConstantF(constant.registerIndex, m_registers.data(), registers);
            } else {
                m_device->SetVertexShaderConstantF(constant.registerIndex, m_registers.data(), registers);
            }
        } else if (m_manager != nullptr) {
            m_manager->SetPixelShaderConstantF(constant.registerIndex, m_registers.data(), registers);
        } else {
            m_device->SetPixelShaderConstantF(constant.registerIndex, m_registers.data(), registers);
        }
    }
}

// Begin needs a current technique, no open Begin and no lost device, and saves what the
// technique's passes will change.
HRESULT EffectImpl::Begin(UINT* passes, DWORD flags)
{
    if (m_technique < 0 || m_begun) {
        platform::logWarning("d3dx effect: Begin %s", m_begun ? "twice without End" : "without a technique");
        return D3DERR_INVALIDCALL;
    }
    if (m_lost) {
        platform::logWarning("d3dx effect: Begin between OnLostDevice and OnResetDevice");
        return D3DERR_INVALIDCALL;
    }
    m_beginFlags = flags;
    m_savedRenderStates.clear();
    m_savedSamplerStates.clear();
    m_savedTextures.clear();
    m_restoreShaders = false;
    const Technique& technique = m_program.techniques[static_cast<size_t>(m_technique)];
    // With DONOTSAVESTATE nothing is saved, shaders included, and End changes nothing.
    if ((flags & D3DXFX_DONOTSAVESTATE) == 0) {
        // Sorted sets in vectors kept between calls: every draw through an
        // effect begins it.
        std::vector<DWORD>& renderStates = m_beginRenderStates;
        std::vector<std::pair<DWORD, DWORD>>& samplerStates = m_beginSamplerStates;
        std::vector<DWORD>& units = m_beginUnits;
        renderStates.clear();
        samplerStates.clear();
        units.clear();
        // The states of all passes are gathered, so End restores the values from before Begin, not
        // a value left by an earlier pass; pass 0 setting {7, 27} and pass 1 setting {27, 15} save
        // {7, 15, 27}.
        for (const Pass& pass : technique.passes) {
            for (const auto& state : pass.renderStates) {
                renderStates.push_back(state.first);
            }
            // Only pixel shader samplers are gathered.
            if (pass.pixelShader < 0) {
                continue;
            }
            const Shader& ps = m_program.shaders[static_cast<size_t>(pass.pixelShader)];
            for (const ShaderConstant& c : ps.constants) {
                if (c.set != D3DXRS_SAMPLER) {
                    continue;
                }
                units.push_back(c.registerIndex);
                for (const auto& state :
                    m_program.parameters[static_cast<size_t>(c.parameter)].samplerStates) {
                    samplerStates.emplace_back(c.registerIndex, state.first);
                }
            }
        }
        makeSortedSet(renderStates);
        makeSortedSet(samplerStates);
        makeSortedSet(units);
        for (DWORD state : renderStates) {
            DWORD value = 0;
            // The values saved come from the device even when a state manager is set; a state the
            // device cannot give is not saved.
            if (SUCCEEDED(m_device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &value))) {
                m_savedRenderStates.emplace_back(state, value);
            }
        }
        if ((flags & D3DXFX_DONOTSAVESAMPLERSTATE) == 0) {
            for (const auto& [unit, state] : samplerStates) {
                DWORD value = 0;
                if (SUCCEEDED(
                        m_device->GetSamplerState(unit, static_cast<D3DSAMPLERSTATETYPE>(state), &value))) {
                    m_savedSamplerStates.push_back({ unit, state, value });
                }
            }
            for (DWORD unit : units) {
                IDirect3DBaseTexture9* texture = nullptr;
                // The device getter adds a reference, which End releases after putting the texture
                // back.
                if (SUCCEEDED(m_device->GetTexture(unit, &texture))) {
                    m_savedTextures.emplace_back(unit, texture);
                }
            }
        }
        // The device has no shader getters: End puts back "no shaders".
        m_restoreShaders = (flags & D3DXFX_DONOTSAVESHADERSTATE) == 0;
    }
    // The count is given even when no state was saved.
    if (passes != nullptr) {
        *passes = static_cast<UINT>(technique.passes.size());
    }
    m_begun = true;
    m_pass = -1;
    return D3D_OK;
}

HRESULT EffectImpl::BeginPass(UINT pass)
{
    // Passes do not nest: a pass must end before the next begins.
    if (!m_begun || m_pass >= 0) {
        platform::logWarning("d3dx effect: BeginPass %s", m_begun ? "inside a pass" : "without Begin");
        return D3DERR_INVALIDCALL;
    }
    const Technique& technique = m_program.techniques[static_cast<size_t>(m_technique)];
    if (pass >= technique.passes.size()) {
        platform::logWarning("d3dx effect: BeginPass %u of technique \"%s\" with %zu passes", pass,
            technique.name.c_str(), technique.passes.size());
        return D3DERR_INVALIDCALL;
    }
    const Pass& p = technique.passes[pass];
    // Render states go first, then shaders, then a full send of constants, textures and sampler
    // states.
    for (const auto& [state, value] : p.renderStates) {
        setRenderState(state, value);
    }
    IDirect3DVertexShader9* vs
        = p.vertexShader >= 0 ? m_shaders[static_cast<size_t>(p.vertexShader)].vertexShader : nullptr;
    IDirect3DPixelShader9* ps
        = p.pixelShader >= 0 ? m_shaders[static_cast<size_t>(p.pixelShader)].pixelShader : nullptr;
    if (m_manager != nullptr) {
        m_manager->SetVertexShader(vs);
        m_manager->SetPixelShader(ps);
    } else {
        m_device->SetVertexShader(vs);
        m_device->SetPixelShader(ps);
    }
    sendShader(p.vertexShader, true);
    sendShader(p.pixelShader, true);
    m_pass = pass;
    return D3D_OK;
}

HRESULT EffectImpl::CommitChanges()
{
    // Only changed values are sent, and only to the current pass's shaders.
    if (m_pass < 0) {
        platform::logWarning("d3dx effect: CommitChanges outside a pass");
        return D3DERR_INVALIDCALL;
    }
    const Pass& p = passOf(static_cast<uint32_t>(m_technique), static_cast<uint32_t>(m_pass));
    sendShader(p.vertexShader, false);
    sendShader(p.pixelShader, false);
    return D3D_OK;
}

HRESULT EffectImpl::EndPass()
{
    if (m_pass < 0) {
        platform::logWarning("d3dx effect: EndPass without BeginPass");
        return D3DERR_INVALIDCALL;
    }
    // Nothing is restored here; End restores the whole Begin.
    m_pass = -1;
    return D3D_OK;
}

HRESULT EffectImpl::End()
{
    if (!m_begun) {
        platform::logWarning("d3dx effect: End without Begin");
        return D3DERR_INVALIDCALL;
    }
    // The flags are cleared first, so End also closes an open pass and a failure below cannot
    // leave the effect begun.
    m_pass = -1;
    m_begun = false;
    for (const auto& [state, value] : m_savedRenderStates) {
        setRenderState(state, value);
    }
    for (const SavedSampler& s : m_savedSamplerStates) {
        setSamplerState(s.sampler, s.state, s.value);
    }
    // Each saved texture goes back, and the reference taken at Begin is released.
    for (auto& [unit, texture] : m_savedTextures) {
        setTexture(unit, texture);
        if (texture != nullptr) {
            texture->Release();
        }
    }
    // Cleared so the destructor or a later End cannot release these references twice.
    m_savedTextures.clear();
    if (m_restoreShaders) {
        if (m_manager != nullptr) {
            m_manager->SetVertexShader(nullptr);
            m_manager->SetPixelShader(nullptr);
        } else {
            m_device->SetVertexShader(nullptr);
            m_device->SetPixelShader(nullptr);
        }
    }
    return D3D_OK;
}

HRESULT EffectImpl::GetDevice(IDirect3DDevice9** device)
{
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *device = m_device;
    m_device->AddRef();
    return D3D_OK;
}

// Only a flag; values, shaders and saved state are all kept.
HRESULT EffectImpl::OnLostDevice()
{
    m_lost = true;
    return D3D_OK;
}

HRESULT EffectImpl::OnResetDevice()
{
    m_lost = false;
    return D3D_OK;
}

HRESULT EffectImpl::SetStateManager(ID3DXEffectStateManager* manager)
{
    // The new manager gets its reference first, so setting the same manager again keeps it alive.
    if (manager != nullptr) {
        manager->AddRef();
    }
    if (m_manager != nullptr) {
        m_manager->Release();
    }
    m_manager = manager;
    return D3D_OK;
}

HRESULT EffectImpl::GetStateManager(ID3DXEffectStateManager** manager)
{
    if (manager == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *manager = m_manager;
    if (m_manager != nullptr) {
        m_manager->AddRef();
    }
    return D3D_OK;
}

} // namespace
} // namespace d3dxfx

// The buffer starts zeroed and carries one reference for the caller.
HRESULT D3DXCreateBuffer(DWORD bytes, ID3DXBuffer** buffer)
{
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = new d3dxfx::BufferImpl(bytes);
    return D3D_OK;
}

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool)
{
    if (pool == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *pool = new d3dxfx::EffectPoolImpl();
    return D3D_OK;
}

HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table)
{
    if (table == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *table = nullptr;
    if (function == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The function is read as NUL-terminated text; the table parser finds the constants and
    // whether the shader is a vertex or a pixel one.
    const char* text = reinterpret_cast<const char*>(function);
    bool vertex = true;
    std::vector<d3dxfx::TableConstant> constants;
    if (!d3dxfx::readConstantTable(text, vertex, constants)) {
        platform::logWarning("d3dx: the shader function holds no constant table");
        return D3DERR_INVALIDCALL;
    }
    *table = new d3dxfx::ConstantTableImpl(text, vertex, std::move(constants));
    return D3D_OK;
}

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID sourceData, UINT sourceLength,
    const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
    ID3DXBuffer** errors)
{
    (void)flags; // matrices are always packed in memory order; nothing else applies
    // errors is cleared first, so it is non-null only after a failure.
    if (errors != nullptr) {
        *errors = nullptr;
    }
    if (effect == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    if (device == nullptr || sourceData == nullptr) {
        platform::logWarning("d3dx: D3DXCreateEffect without a device or a text");
        return D3DERR_INVALIDCALL;
    }
    d3dxfx::Program program;
    std::string errorText;
    bool compiled = false;
    // A compiler exception becomes one error line and the result is E_FAIL, like any other compile
    // failure.
    try {
        compiled = d3dxfx::compileEffect(
            static_cast<const char*>(sourceData), sourceLength, defines, include, program, errorText);
    } catch (const std::exception& e) {
        errorText += std::string("source(0): error: the compiler gave up: ") + e.what() + "\n";
    }
    d3dxfx::EffectImpl* created = nullptr;
    if (compiled) {
        // Pools of this layer are all ours; anything else is refused by type.
        auto* ownPool = dynamic_cast<d3dxfx::EffectPoolImpl*>(pool);
        if (pool != nullptr && ownPool == nullptr) {
            errorText += "source(0): error: the effect pool is not one of D3DXCreateEffectPool\n";
        } else {
            created = new d3dxfx::EffectImpl(device, ownPool, std::move(program));
            if (!created->build(errorText)) {
                // The effect's single reference is dropped, which frees it along with whatever
                // build had made.
                created->Release();
                created = nullptr;
            }
        }
    }
    if (created == nullptr) {
        // On every failure, the compiler's errors, a build failure or a bad pool, the error text
        // goes into a new buffer when the caller asked for one.
        if (errors != nullptr) {
            *errors = d3dxfx::textBuffer(errorText);
        }
        return E_FAIL;
    }
    *effect = created;
    return D3D_OK;
}
