// A private copy of paletrix.dll beside the test program, so that a test
// can load and unload a module of its own (its process attach and detach
// run then) while the other tests keep paletrix.dll loaded.
#ifndef PALETRIX_TESTS_DLL_COPY_H
#define PALETRIX_TESTS_DLL_COPY_H

#include <windows.h>

#include <string>

class DllCopy {
public:
    explicit DllCopy(const char *file_name)
    {
        char exe[MAX_PATH];
        const std::string exe_path(exe, GetModuleFileNameA(nullptr, exe, MAX_PATH));
        const std::string dir = exe_path.substr(0, exe_path.find_last_of("\\/") + 1);
        path_ = dir + file_name;
        copied_ = CopyFileA((dir + "paletrix.dll").c_str(), path_.c_str(), FALSE) != 0;
    }
    ~DllCopy() { DeleteFileA(path_.c_str()); }
    DllCopy(const DllCopy &) = delete;
    DllCopy &operator=(const DllCopy &) = delete;

    bool copied() const { return copied_; }
    const char *path() const { return path_.c_str(); }

private:
    std::string path_;
    bool copied_ = false;
};

#endif
