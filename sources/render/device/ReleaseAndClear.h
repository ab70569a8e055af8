// Letting go of a reference-counted device object and forgetting it.
#pragma once

template <class T> void releaseAndClear(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}
