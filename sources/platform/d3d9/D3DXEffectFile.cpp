// D3DXCreateEffectFromFileA: an effect compiled from a file read straight
// from the disk (not through the virtual file system).
#include "platform/d3d9/D3DX9Effect.h"

#include "platform/FileOS.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Effect texts are small; anything larger is not one.
constexpr uint64_t kMaxEffectFileBytes = 16u * 1024u * 1024u;

// The error buffer the caller asked for, holding `text`.
void reportError(ID3DXBuffer** errors, const std::string& text)
{
    if (errors == nullptr || FAILED(D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), errors))) {
        return;
    }
    std::memcpy((*errors)->GetBufferPointer(), text.c_str(), text.size() + 1);
}

bool readWholeFile(LPCSTR fileName, std::vector<char>& bytes, std::string& problem)
{
    platform::FileHandle file = platform::openFile(fileName, platform::FileOpenMode::read, false);
    if (file == platform::invalidFileHandle) {
        problem = "cannot open the file";
        return false;
    }
    uint64_t size = 0;
    bool ok = platform::getFileSize(file, size);
    if (ok && size > kMaxEffectFileBytes) {
        problem = "the file is too large for an effect";
        ok = false;
    }
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        ok = platform::readFile(file, bytes.data(), bytes.size()) == static_cast<int64_t>(size);
        if (!ok) {
            problem = "cannot read the file";
        }
    } else if (problem.empty()) {
        problem = "cannot read the file's size";
    }
    platform::closeFile(file);
    return ok;
}

} // namespace

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR fileName, const D3DXMACRO* defines,
    ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect, ID3DXBuffer** errors)
{
    if (errors != nullptr) {
        *errors = nullptr;
    }
    if (effect == nullptr || fileName == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *effect = nullptr;
    std::vector<char> bytes;
    std::string problem;
    if (!readWholeFile(fileName, bytes, problem)) {
        reportError(errors, std::string(fileName) + "(0): error: " + problem + "\n");
        return E_FAIL;
    }
    // An empty file still needs a pointer to compile (to nothing).
    bytes.push_back('\0');
    return D3DXCreateEffect(device, bytes.data(), static_cast<UINT>(bytes.size() - 1), defines, include,
        flags, pool, effect, errors);
}
