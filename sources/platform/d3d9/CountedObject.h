// Reference counting and IUnknown for the layer's COM-style objects.
#pragma once

#include "platform/d3d9/D3D9Types.h"

namespace d3d9 {

template <class Interface> class CountedObject : public Interface {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (object == nullptr) {
            return E_INVALIDARG;
        }
        if (riid == IID_IUnknown) {
            *object = this;
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        if (m_refs == 0) {
            return 0;
        }
        ULONG left = --m_refs;
        if (left == 0) {
            delete this;
        }
        return left;
    }

protected:
    ULONG m_refs = 1;
};

// A getter's answer: the held object, with a reference for the caller.
template <class Interface> HRESULT handOut(Interface* held, Interface** out)
{
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = held;
    if (held != nullptr) {
        held->AddRef();
    }
    return D3D_OK;
}

} // namespace d3d9
