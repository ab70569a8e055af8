// The Win32 scalar types the engine's code is written with, shared by every
// platform stand-in (Direct3D, wave output, ...). Sizes are the original's:
// DWORD and LONG are 32-bit here too; the _PTR types are pointer-sized.
#pragma once

#include <cstdint>

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using INT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BOOL = int32_t;
using FLOAT = float;
using HRESULT = int32_t;
using LPCSTR = const char*;
using DWORD_PTR = uintptr_t;
