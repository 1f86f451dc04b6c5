// Mesa's GL and EGL libraries keep small allocations for the life of the process and
// are unloaded when SDL lets go of them; LeakSanitizer then reports them as leaks of an
// unknown module that no suppression can name. Held loaded, they keep their names,
// which lsan-gl.supp suppresses (and nothing of ours).
#include <dlfcn.h>

#include <initializer_list>

namespace {

struct KeepGlLoaded {
    KeepGlLoaded() {
        for (const char* lib : {"libEGL.so.1", "libEGL_mesa.so.0", "libGL.so.1", "libGLX_mesa.so.0", "libgbm.so.1",
                                "libglapi.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
            dlopen(lib, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
    }
} g_keep;

}  // namespace
