#include "platform/shared_library.hpp"

#include <dlfcn.h>

namespace mirefold::platform {

Result<LoadedLibrary> LoadedLibrary::open(const std::string& name)
{
    // Local binding: the library's symbols must not answer for other libraries' lookups.
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        return fail(reason ? reason : "unknown error");
    }
    return LoadedLibrary(handle);
}

void* LoadedLibrary::find(const char* symbol) const
{
    return dlsym(m_handle, symbol);
}

}
