/*
 * Loads the window module from the program's own folder at run time, looks up its one exported
 * function and hands the host that makes to the caller, who owns it; a failed load or lookup
 * throws.
 */
#include "hosts/window/WindowModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace velorin {

namespace {

std::filesystem::path programFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without the link the current folder serves: "./velorin-window.so" still has a slash, so
    // dlopen takes it as a path and does not search the library directories.
    return error ? std::filesystem::path(".") : program.parent_path();
}

}  // namespace

std::unique_ptr<WindowHost> openWindow(const WindowOptions& options) {
    const std::filesystem::path file = programFolder() / kWindowModuleFile;
    // Never closed: the host's code is in it until the process ends.
    void* module = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
        // Read once into a variable, since dlerror clears its message when called.
        const char* why = ::dlerror();
        throw std::runtime_error("the window module cannot be loaded: " +
                                 std::string(why != nullptr ? why : file.string()));
    }
    auto* open = reinterpret_cast<OpenWindowFunction*>(::dlsym(module, kOpenWindowSymbol));
    if (open == nullptr) {
        throw std::runtime_error(file.string() + " is not VELORIN's window module: it lacks " +
                                 kOpenWindowSymbol);
    }
    return std::unique_ptr<WindowHost>(open(options));
}

}  // namespace velorin
