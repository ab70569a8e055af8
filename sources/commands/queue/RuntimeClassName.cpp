// Decoding the compiler's type names for debug views.
#include "commands/queue/RuntimeClassName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string readableTypeName(const std::type_info& type)
{
    int status = 0;
    // The decoded text comes from malloc, so the handle frees it with free on both return paths.
    std::unique_ptr<char, void (*)(void*)> decoded(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status != 0 || decoded == nullptr) {
        return type.name();
    }
    return decoded.get();
}
